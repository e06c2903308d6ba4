// Rheumatic heart disease instructions 9, 1, 2 and 3: the first four instructions of the step,
// which always let it go on.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/RheumaticHeart.h"

namespace plox::vorel200 {

namespace {

// The numbers instruction 2 accepts as its anchor. They must stay in step with the four fever
// flags tested there, or its search ends with the ERROR line.
bool IsRheumaticFever(std::string_view number) { return number == "079322" || number == "079319"; }

bool SameCell(const TGridPosition& a, int line, int term) { return a.line == line && a.term == term; }

// The first term from line 1 whose record has `list`, stored into `at`.
bool FirstOnList(TRhdStep& s, size_t list, std::string_view notFound, TGridPosition& at) {
  // Returning true ends the scan at the first hit; `at` is left alone when there is none. The scan
  // changes the record in hand, so a caller must read what it needs from its own term's record
  // before this call.
  return ScanRhdTerms(s, 1, s.rec.lastLine, notFound, [&](int line, int term) {
    if (!InHandHas(s.rec, list)) return false;
    at = {line, term};
    return true;
  });
}

}  // namespace

// Finds one term from list 10 and one from list 11, then recodes to table 1 each of the two that
// has no list 04 term in a due-to position below it. The positions and the two converted marks
// stay in the step, where instruction 3 reads them.
RhdResult RhdInstruction9(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  const auto& f = rec.rhdFlags;
  if (!f.IsSet(RhdFlag::kList11) || !f.IsSet(RhdFlag::kList10)) return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 9 APPLICABLE");
  constexpr std::string_view kNotFound = "     RHD RECORD NOT FOUND - ";
  TGridPosition first;
  bool firstOn10 = false;
  const bool any = ScanRhdTerms(s, 1, rec.lastLine, kNotFound, [&](int line, int term) {
    if (!InHandHas(rec, rhd_list::k10) && !InHandHas(rec, rhd_list::k11)) return false;
    first = {line, term};
    firstOn10 = InHandHas(rec, rhd_list::k10);
    return true;
  });
  if (!any) {
    Say(s, "     NO CODE FROM LIST 10 OR 11 FOUND. NO ACTION.");
    return RhdResult::kGoOn;
  }
  constexpr std::string_view kAnchorLabel = "     ANCHOR FROM LIST 11 IS ";
  constexpr std::string_view kSubanchorLabel = "     SUBANCHOR FROM LIST 10 IS ";
  if (firstOn10) {
    // Stored before the second search. If that search fails the position remains, but the
    // converted mark is not set here, and instruction 3 tests the mark first.
    s.subanchor9 = first;
    SetCurrent(s, first);
    WritePosition(s, kSubanchorLabel, first);
    if (!FirstOnList(s, rhd_list::k11, kNotFound, s.anchor9)) {
      Say(s, {"     INSTRUCTION DOES NOT APPLY; ", "NO CODES FROM LIST 11 ON THE SAME LINE"});
      return RhdResult::kGoOn;
    }
    SetCurrent(s, s.anchor9);
    WritePosition(s, kAnchorLabel, s.anchor9);
  } else {
    s.anchor9 = first;
    SetCurrent(s, first);
    WritePosition(s, kAnchorLabel, first);
    if (!FirstOnList(s, rhd_list::k10, kNotFound, s.subanchor9)) {
      Say(s, {"     INSTRUCTION DOES NOT APPLY; ", "NO CODES FROM LIST 10 ON THE SAME LINE"});
      return RhdResult::kGoOn;
    }
    SetCurrent(s, s.subanchor9);
    WritePosition(s, kSubanchorLabel, s.subanchor9);
  }
  // Each search below one term of the pair passes over the other.
  bool belowAnchor = false;
  // Both stay false when the list 04 flag is not set, so both terms then go on to the recodes
  // without a search.
  bool belowSubanchor = false;
  if (f.IsSet(RhdFlag::kList04)) {
    if (NextLineInPart1HasTerms(rec, s.anchor9.line))
      belowAnchor = FindList04DueTo(s, s.anchor9.line + 1, s.subanchor9);
    // Cleared between the two searches, so a list 04 hit below the anchor does not carry over to
    // the subanchor's search.
    rec.rhdFlags.Set(kRhdList04Found, '0');
    if (NextLineInPart1HasTerms(rec, s.subanchor9.line))
      belowSubanchor = FindList04DueTo(s, s.subanchor9.line + 1, s.anchor9);
    // Only a hit below both terms stops the instruction. With a hit below the anchor alone, the
    // anchor keeps its number and the subanchor is still recoded.
    if (belowAnchor && belowSubanchor) {
      Say(s, {"     CODES FROM LIST 04 IN A DUE TO ", "POSITION; THEREFORE, NO ACTION TAKEN."});
      return RhdResult::kGoOn;
    }
  }
  if (!belowAnchor) {
    Say(s, {"     NO CODES FROM LIST 04 IN A DUE TO ", "POSITION TO ANCHOR; THEREFORE,"});
    // The scans above left another term's record in hand, so the anchor is looked up again before
    // its recode. A failure here also leaves the subanchor unconverted.
    if (!LookUpRhd(s.p, s.anchor9.line, s.anchor9.term)) return RhdResult::kGoOn;
    RecodeToTable(s, s.anchor9.line, s.anchor9.term, 1);
    WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", s.anchor9.line, s.anchor9.term);
    // Set only after the recode. Instruction 3 uses it to recognise the cell and leave the new
    // number alone.
    s.anchor9Converted = true;
  }
  if (!belowSubanchor) {
    Say(s, {"     NO CODES FROM LIST 04 IN A DUE TO ", "POSITION TO SUBANCHOR; THEREFORE,"});
    if (!LookUpRhd(s.p, s.subanchor9.line, s.subanchor9.term)) return RhdResult::kGoOn;
    RecodeToTable(s, s.subanchor9.line, s.subanchor9.term, 1);
    WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", s.subanchor9.line, s.subanchor9.term);
    // Counted with the subanchor's conversion; the branch that converts only the anchor does not
    // count it.
    CountRule(s.p, "RHD: AORTIC,MITRAL CNVT RHEUMATIC");
    s.subanchor9Converted = true;
  }
  return RhdResult::kGoOn;
}

// Recodes every list 05 term to table 2 first, then the term at pericarditisPosition to table 1,
// and after that the mitral stenosis terms to table 2. A line of 0 in that position means there is
// no such term. The conversion flag set here is read again by instructions 2 and 3.
RhdResult RhdInstruction1(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  if (rec.pericarditisPosition.line == 0 || !rec.rhdFlags.IsSet(RhdFlag::kList05)) return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 1 APPLICABLE");
  ScanRhdTerms(s, 1, rec.lastLine, "    RHDST1 - RECORD NOT FOUND - ", [&](int line, int term) {
    if (!InHandHas(rec, rhd_list::k05)) return false;
    SetCurrent(s, line, term);
    WritePosition(s, "     SUBANCHOR FROM LIST 05 IS ", line, term);
    // No look-up is needed, as the scan has just put this term's record in hand. The callback
    // returns false even after a recode, so the remaining list 05 terms are reached too.
    RecodeToTable(s, line, term, 2);
    WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", line, term);
    rec.rhdFlags.Set(kRhdConversionMade);
    return false;
  });
  // The flag is not cleared in this function, so the test relies on it being clear on entry.
  if (!rec.rhdFlags.IsSet(kRhdConversionMade)) {
    Say(s, "     ERROR - NO SUBANCHOR FROM LIST 05 FOUND. NO ACTION.");
    return RhdResult::kGoOn;
  }
  CountRule(s.p, "RHD: PERICARDITIS, OTHER RHD ACTIVE");
  const TGridPosition at = rec.pericarditisPosition;
  WritePosition(s, "     ANCHOR IS ", at);
  // When this look-up fails, the list 05 recodes made above stay, and the mitral stenosis terms
  // are not tried.
  if (!LookUpRhd(s.p, at.line, at.term)) {
    WriteNotFound(s, "     RHDST1 RECORD NOT FOUND - ", at.line, at.term);
    return RhdResult::kGoOn;
  }
  RecodeToTable(s, at.line, at.term, 1);
  WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", at.line, at.term);
  CountRule(s.p, "RHD: PERICARDITIS CNVTED RHEUMATIC");
  if (!rec.rhdFlags.IsSet(RhdFlag::kMitralStenosis)) return RhdResult::kGoOn;
  for (int line = 1; line <= rec.lastLine; ++line) {
    // The kGridSize bound keeps the term index inside the grid whatever the line's term count
    // says.
    for (int term = 1; term <= rec.TermsOn(line) && term < kGridSize; ++term) {
      if (!IsMitralStenosis(CellNumber(rec, line, term))) continue;
      SetCurrent(s, line, term);
      Say(s, {"     MITRAL STENOSIS IS ", " ON LINE ", TTwoDigits(line).View(), " TERM# ", TTwoDigits(term).View()});
      if (!LookUpRhd(s.p, line, term)) return RhdResult::kGoOn;
      RecodeToTable(s, line, term, 2);
      WriteConversion(s, "     ER# CONVERTED TO ", line, term);
      // Counted for each term here, but once for all list 05 terms above: with two mitral stenosis
      // terms recoded, this rule grows by 3 in one run.
      CountRule(s.p, "RHD: PERICARDITIS, OTHER RHD ACTIVE");
    }
  }
  return RhdResult::kGoOn;
}

namespace {

// In order of precedence: RhdInstruction2 tests list 03 first, so a term on both lists is handled
// as list 03.
enum class CandidateKind { kList03, kList05, kMitralStenosis };

constexpr std::string_view kNotFound2 = "     RHDST2 NOT FOUND - ";

// Looks the term up again and recodes it to its table-2 code with the instruction-2 lines.
void Reconvert2(TRhdStep& s, int line, int term) {
  // When the look-up fails, the cell keeps its number, and the not-found line is written instead
  // of the rule being counted.
  if (!LookUpRhd(s.p, line, term)) {
    WriteNotFound(s, kNotFound2, line, term);
    return;
  }
  RecodeToTable(s, line, term, 2);
  WriteConversion(s, "     SUBANCHOR CODE RECONVERTED TO ", line, term, " USING TABLE 2");
  CountRule(s.p, "RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE");
}

// Steps 4 to 9 of instruction 2 for one candidate.
void HandleCandidate2(TRhdStep& s, CandidateKind kind, int line, int term) {
  TWorkRecord& rec = s.rec;
  // Both flags are rewritten for each candidate and are both '0' for mitral stenosis. The list 04
  // flag is cleared as well, so a hit for an earlier candidate does not steer the action tests
  // below.
  rec.rhdFlags.Set(kRhdSubanchorList03, kind == CandidateKind::kList03 ? '1' : '0');
  rec.rhdFlags.Set(kRhdSubanchorList05, kind == CandidateKind::kList05 ? '1' : '0');
  rec.rhdFlags.Set(kRhdList04Found, '0');
  SetCurrent(s, line, term);
  if (kind == CandidateKind::kList03)
    WritePosition(s, "     SUBANCHOR FROM LIST 03 IS ", line, term);
  else if (kind == CandidateKind::kList05)
    WritePosition(s, "     SUBANCHOR FROM LIST 05 IS ", line, term);
  else
    Say(s, {"     SUBANCHOR IS MITRAL STENOSIS", " ON LINE ", TTwoDigits(line).View(), " TERM# ", TTwoDigits(term).View()});
  // Read before the deletion and the recodes. The anchor's duration was saved in RhdInstruction2
  // for the same reason, since the anchor is about to go.
  s.subanchorDuration = DurationOf(rec, line, term);
  // The anchor is deleted only once a candidate has been found; a record without one keeps it.
  DeleteRhdTerm(s, s.anchor.line, s.anchor.term);
  Say(s, "     ANCHOR CODE DELETED");
  CountRule(s.p, "RHD: RHEUMATIC FEVER DELETED");
  const std::string_view anchorDuration = s.anchorDuration.View();
  // Tested by number, not by kind, so a list 03 or list 05 term with a mitral stenosis number is
  // recoded here too and then goes on. A candidate that is mitral stenosis alone ends just after.
  if (IsMitralStenosis(CellNumber(rec, line, term)) && UnderOneYear(anchorDuration)) {
    Say(s, "     ANCHOR DURATION STATED AS < 1 YEAR");
    if (!LookUpRhd(s.p, line, term)) {
      WriteNotFound(s, kNotFound2, line, term);
      return;
    }
    RecodeToTable(s, line, term, 2);
    WriteConversion(s, "     SUBANCHOR CODE RECONVERTED TO ", line, term, " USING TABLE 2");
    CountRule(s.p, "RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE");
  }
  if (kind == CandidateKind::kMitralStenosis) return;
  if (kind == CandidateKind::kList03) {
    bool table1 = line >= rec.lastPart1Line || (rec.TermsOn(line + 1) == 0 && rec.TermsOn(rec.lastPart1Line) > 2);
    if (!table1) {
      if (FindList04DueTo(s, line + 1, s.anchor))
        Say(s, {"     CODES FROM LIST 04 IN A DUE TO", " POSITION; THEREFORE, NO ACTION TAKEN"});
      else
        table1 = true;
    }
    if (table1) {
      Say(s, {"     NO CODES FROM LIST 04 IN A DUE TO", " POSITION; THEREFORE,"});
      // A failure ends this candidate only; the scan in RhdInstruction2 goes on with the next
      // term.
      if (!LookUpRhd(s.p, line, term)) {
        WriteNotFound(s, kNotFound2, line, term);
        return;
      }
      RecodeToTable(s, line, term, 1);
      WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", line, term, " USING TABLE 1");
      CountRule(s.p, "RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM");
      // Remembered for action 2, which takes this cell on to table 2.
      s.priorTable1 = {line, term};
    }
  }
  const std::string_view subanchorDuration = s.subanchorDuration.View();
  bool action1 = false;
  // The decedent's age is tested first, then the subanchor's duration, and either one leads to
  // action 1. The anchor's duration counts only when both fail: "000" leads to action 2, while
  // "702" and "706" end the candidate with any table 1 recode kept.
  if (UnderFifteenOrMonths(rec)) {
    action1 = true;
  } else if (UnderOneYear(subanchorDuration) || subanchorDuration == "702" || subanchorDuration == "706") {
    Say(s, "     SUBANCHOR DURATION STATED AS < 1 YEAR");
    action1 = true;
  } else if (anchorDuration[0] == '0' ||
             (anchorDuration[0] == '7' && anchorDuration != "702" && anchorDuration != "706")) {
    Say(s, {"     SUBANCHOR DURATION NOT STATED OR STATED", " AS 1 YEAR OR MORE"});
  } else {
    Say(s, "     NEITHER AGE NOR DURATIONS SPECIFY FURTHER ACTION");
    return;
  }
  if (action1) {
    Say(s, {"     ACTION 1 TAKEN, BASED UPON AGE OF DECEDENT ", "OR SUBANCHOR DURATION"});
    // Mitral stenosis candidates have already left, so this concerns list 03: one with a list 04
    // term below did not go through table 1 and stays as it is.
    if (kind != CandidateKind::kList05 && rec.rhdFlags.IsSet(kRhdList04Found)) {
      Say(s, "     TABLE 2 CONVERSION NOT REQUIRED");
      return;
    }
    Reconvert2(s, line, term);
    return;
  }
  Say(s, "     ACTION 2 TAKEN, BASED UPON ANCHOR DURATION");
  // Action 2 changes something only for a list 03 term that went through table 1 in a record where
  // the conversion flag is set; the other branches just write why nothing happens.
  if (kind == CandidateKind::kList05) {
    Say(s, "     LIST 5 CODE DOES NOT REQUIRE FURTHER ACTION");
  } else if (rec.rhdFlags.IsSet(kRhdList04Found)) {
    Say(s, "     TABLE 1 WAS NOT USED.  NO FURTHER ACTION.");
  } else if (!rec.rhdFlags.IsSet(kRhdConversionMade)) {
    Say(s, "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION.");
  } else {
    Say(s, "     INSTRUCTION 1 APPLIED");
    // Only a candidate that went through table 1 reaches here with a prior table-1 position.
    if (s.priorTable1.line == 0) return;
    SetCurrent(s, s.priorTable1);
    WritePosition(s, "     PRIOR TABLE 1 CODE IS ", s.priorTable1);
    Reconvert2(s, s.priorTable1.line, s.priorTable1.term);
  }
}

}  // namespace

// Takes the first fever term in reading order as the anchor and hands each list 03, list 05 or
// mitral stenosis term to HandleCandidate2, which deletes the anchor and recodes the candidate.
RhdResult RhdInstruction2(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  auto& f = rec.rhdFlags;
  f.Set(kRhdSubanchorList03, '0');
  f.Set(kRhdSubanchorList05, '0');
  // Cleared so that a position left from an earlier use of the step is not taken for a table 1
  // recode of this instruction.
  s.priorTable1 = {};
  const bool fever = f.IsSet(RhdFlag::k079322Part1) || f.IsSet(RhdFlag::k079322Part2) ||
                     f.IsSet(RhdFlag::k079319Part1) || f.IsSet(RhdFlag::k079319Part2);
  const bool heart = f.IsSet(RhdFlag::kList03) || f.IsSet(RhdFlag::kList05) || f.IsSet(RhdFlag::kMitralStenosis);
  if (!fever || !heart) return RhdResult::kGoOn;
  f.Set(kRhdList04Found, '0');
  Say(s, "   INSTRUCTION 2 APPLICABLE");
  s.anchor = {};
  // Both loop conditions test s.anchor.line, so the search stops at the first match and a later
  // fever term is not used.
  for (int line = 1; line <= rec.lastLine && s.anchor.line == 0; ++line)
    for (int term = 1; term <= rec.TermsOn(line) && term < kGridSize && s.anchor.line == 0; ++term)
      if (IsRheumaticFever(CellNumber(rec, line, term))) s.anchor = {line, term};
  if (s.anchor.line == 0) {
    Say(s, "     ERROR - NEITHER ER# 079322 NOR 079319 FOUND");
    return RhdResult::kGoOn;
  }
  WritePosition(s, "     ANCHOR IS ", s.anchor);
  s.anchorDuration = DurationOf(rec, s.anchor.line, s.anchor.term);
  ScanRhdTerms(s, 1, rec.lastLine, "     RHDST2 RECORD NOT FOUND - ", [&](int line, int term) {
    CandidateKind kind;
    // The lists are read from the record the scan has just put in hand, so the kind must be
    // settled before HandleCandidate2 makes its own look-ups.
    if (InHandHas(rec, rhd_list::k03))
      kind = CandidateKind::kList03;
    else if (InHandHas(rec, rhd_list::k05))
      kind = CandidateKind::kList05;
    else if (IsMitralStenosis(CellNumber(rec, line, term)))
      kind = CandidateKind::kMitralStenosis;
    else {
      Say(s, "     ------- NEITHER LIST 03 NOR 05 CODE FOUND");
      return false;
    }
    HandleCandidate2(s, kind, line, term);
    return false;
  });
  return RhdResult::kGoOn;
}

namespace {

constexpr std::string_view kKeyNotFound3 = "     RHDST3 KEY NOT FOUND - ";
constexpr std::string_view kNotFound3 = "     RHDST3 NOT FOUND - ";

// Facts about the subanchor fixed at the start, because later searches put other records in hand
// and recodes change the cell.
struct TSubanchor3 {
  bool onList09 = false;
  bool recode9 = false;
};

// Steps 3 to 10 of instruction 3 for the list-03 term at (line, term); kStop ends the instruction.
RhdResult HandleSubanchor3(TRhdStep& s, int line, int term, bool& anchorRecode9) {
  // Chooses the anchor if there is none yet, tries table 1 for the subanchor, then lets the
  // durations pick action A1, which may reconvert the prior table 1 term, or B1, which takes
  // subanchor and anchor to table 2.
  TWorkRecord& rec = s.rec;
  auto& f = rec.rhdFlags;
  f.Set(kRhdList04Found, '0');
  TSubanchor3 sub;
  SetCurrent(s, line, term);
  WritePosition(s, "     SUBANCHOR FROM LIST 03 IS ", line, term);
  // Two tests, each with its line: a term that was both instruction 9's anchor and its
  // subanchor is written twice.
  const auto markRecode9 = [&](bool converted, const TGridPosition& at) {
    if (!converted || !SameCell(at, line, term)) return;
    WritePosition(s, "     SUBANCHOR IS RECODE FROM INST 9 ", line, term);
    sub.recode9 = true;
  };
  markRecode9(s.anchor9Converted, s.anchor9);
  markRecode9(s.subanchor9Converted, s.subanchor9);
  s.subanchorDuration = DurationOf(rec, line, term);
  // Must come before the list 05 search below, which replaces the record in hand.
  sub.onList09 = InHandHas(rec, rhd_list::k09);
  // "000" is the mark RhdInstruction3 sets for an anchor not yet chosen. Once a real duration is
  // stored, later subanchors reuse the same anchor and its anchorRecode9 value.
  if (s.anchorDuration.View() == "000") {
    TGridPosition found;
    if (!FirstOnList(s, rhd_list::k05, kKeyNotFound3, found)) {
      Say(s, "     ERROR - LIST05 CODE NOT FOUND");
      return RhdResult::kStop;
    }
    s.anchor = found;
    WritePosition(s, "     ANCHOR IS ", found);
    s.anchorDuration = DurationOf(rec, found.line, found.term);
    anchorRecode9 = false;
    const auto markRecode = [&](bool converted, const TGridPosition& at) {
      if (!converted || !SameCell(at, found.line, found.term)) return;
      Say(s, {"     ANCHOR ", CellNumber(rec, found.line, found.term), " ON LINE ", TTwoDigits(found.line).View(),
              " TERM# ", TTwoDigits(found.term).View(), " IS RECODE FROM INST 9."});
      anchorRecode9 = true;
    };
    markRecode(s.anchor9Converted, s.anchor9);
    markRecode(s.subanchor9Converted, s.subanchor9);
  }
  bool table1 = !f.IsSet(RhdFlag::kList04) || line >= rec.lastPart1Line ||
                (rec.TermsOn(line + 1) == 0 && rec.TermsOn(rec.lastPart1Line) > 1);
  if (!table1) {
    if (FindList04DueTo(s, line + 1, s.anchor))
      Say(s, {"     CODES FROM LIST 04 IN A DUE TO ", "POSITION.  NO ACTION TAKEN."});
    else
      table1 = true;
  }
  if (table1) {
    Say(s, {"     NO CODES FROM LIST 04 IN A DUE TO ", "POSITION."});
    if (!LookUpRhd(s.p, line, term)) {
      WriteNotFound(s, kKeyNotFound3, line, term);
      return RhdResult::kGoOn;
    }
    // A number given by instruction 9 stays. The return also skips the duration tests, so this
    // subanchor causes no change to the anchor either.
    if (sub.recode9) {
      Say(s, "     SUBANCHOR CANNOT BE CHANGED.");
      return RhdResult::kGoOn;
    }
    RecodeToTable(s, line, term, 1);
    WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", line, term);
    CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM");
    s.priorTable1 = {line, term};
  }
  // Taken only now, because the block above may have stored a new duration, and the view must show
  // that one.
  const std::string_view anchorDuration = s.anchorDuration.View();
  bool actionB1 = false;
  // 702 and 706 are added for the anchor only; for the subanchor UnderOneYear decides alone.
  // Instruction 2 adds them for the subanchor instead.
  if (UnderOneYear(anchorDuration) || anchorDuration == "702" || anchorDuration == "706") {
    Say(s, "     ANCHOR DURATION STATED AS < 1 YEAR");
    actionB1 = true;
  } else if (UnderOneYear(s.subanchorDuration.View())) {
    Say(s, "     SUBANCHOR DURATION STATED AS < 1 YEAR");
    actionB1 = true;
  }
  if (!actionB1) {
    Say(s, "     DURATIONS NOT STATED AS LESS THAN 1 YEAR");
    Say(s, "     ACTION A1 TAKEN");
    // This branch leads to table 2 even when instruction 1 converted nothing; the other ways on
    // require its conversion flag.
    if (sub.onList09 && UnderFifteenOrMonths(rec)) {
      Say(s, "     AGE OF DECEDENT < 15");
      // A subanchor that did not go through table 1 has no table-1 code to reconvert.
      if (!SameCell(s.priorTable1, line, term)) return RhdResult::kGoOn;
    } else if (f.IsSet(kRhdList04Found)) {
      Say(s, "     TABLE 1 WAS NOT USED.  NO FURTHER ACTION.");
      return RhdResult::kGoOn;
    } else if (!f.IsSet(kRhdConversionMade)) {
      Say(s, "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION.");
      return RhdResult::kGoOn;
    } else {
      Say(s, "     INSTRUCTION 1 APPLIED");
    }
    if (s.priorTable1.line == 0) return RhdResult::kGoOn;
    const TGridPosition prior = s.priorTable1;
    SetCurrent(s, prior);
    WritePosition(s, "     PRIOR TABLE 1 CODE IS ", prior);
    if (!LookUpRhd(s.p, prior.line, prior.term)) {
      WriteNotFound(s, kNotFound3, prior.line, prior.term);
      return RhdResult::kGoOn;
    }
    RecodeToTable(s, prior.line, prior.term, 2);
    WriteConversion(s, "     SUBANCHOR CODE RECONVERTED TO ", prior.line, prior.term, " USING TABLE 2");
    CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE");
    return RhdResult::kGoOn;
  }
  Say(s, "     ACTION B1 TAKEN, BASED UPON DURATION");
  // A list 04 hit spares the subanchor only; the anchor is still tried for table 2 below.
  if (!f.IsSet(kRhdList04Found)) {
    if (!LookUpRhd(s.p, line, term)) {
      WriteNotFound(s, kKeyNotFound3, line, term);
      return RhdResult::kGoOn;
    }
    if (!sub.recode9) {
      RecodeToTable(s, line, term, 2);
      WriteConversion(s, "     SUBANCHOR CODE RECONVERTED TO ", line, term, " USING TABLE 2");
      CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST, RHD ACTIVE");
    }
  }
  const TGridPosition anchor = s.anchor;
  if (!LookUpRhd(s.p, anchor.line, anchor.term)) {
    WriteNotFound(s, kNotFound3, anchor.line, anchor.term);
    return RhdResult::kGoOn;
  }
  // An anchor that instruction 9 recoded keeps its number. The look-up comes first, so a missing
  // record is reported in that case too.
  if (anchorRecode9) return RhdResult::kGoOn;
  RecodeToTable(s, anchor.line, anchor.term, 2);
  WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", anchor.line, anchor.term, " USING TABLE 2");
  CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE");
  return RhdResult::kGoOn;
}

}  // namespace

// Handles each list 03 term as a subanchor against one anchor, the first list 05 term, chosen when
// the first subanchor is met.
RhdResult RhdInstruction3(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  const auto& f = rec.rhdFlags;
  if (!(f.IsSet(RhdFlag::kList05) || f.IsSet(RhdFlag::kMitralStenosis)) || !f.IsSet(RhdFlag::kList03))
    return RhdResult::kGoOn;
  s.priorTable1 = {};
  s.anchorDuration = std::string_view("000");
  Say(s, "   INSTRUCTION 3 APPLICABLE");
  bool anchorRecode9 = false;
  // Lines go from the bottom up, terms from left to right. When a subanchor searches the lines
  // below it for list 04, those lines have already been through this loop and hold their new
  // numbers.
  for (int line = rec.lastLine; line >= 1; --line) {
    for (int term = 1; term <= rec.TermsOn(line) && term < kGridSize; ++term) {
      if (!HasRhdTableNumber(rec, line, term)) continue;
      if (!LookUpRhd(s.p, line, term)) {
        WriteNotFound(s, kKeyNotFound3, line, term);
        continue;
      }
      if (!InHandHas(rec, rhd_list::k03)) continue;
      // kStop means that no list 05 anchor exists, so further subanchors would fail alike. It ends
      // both loops here but is not passed on to the caller.
      if (HandleSubanchor3(s, line, term, anchorRecode9) == RhdResult::kStop) return RhdResult::kGoOn;
    }
  }
  return RhdResult::kGoOn;
}

}  // namespace plox::vorel200
