// Rheumatic heart disease instructions 4, 5, 6 and 7/8, each able to end the step, and the last
// instructions 10 to 13.
#include "converter/instructions/InstructionPattern.h"
#include "converter/instructions/RheumaticHeart.h"

namespace plox::vorel200 {

namespace {

// Covers the two numbers that share one path in instructions 4 and 7/8. Number 079317 is left out
// because instruction 4 treats it by a separate duration rule and instruction 5 uses it as its
// anchor.
bool IsRheumaticFever(std::string_view number) { return number == "079322" || number == "079319"; }

// Instruction 4 writes this after the subanchor is already deleted: a code from list 03 or 05 on
// the record holds back the recoding of the list-06 anchor, not the deletion.
constexpr std::string_view kDoNotConvert06 =
    "     LIST 03 OR 05 CODE ON RECORD. DO NOT CONVERT LIST 06 ENITY REFERENCE NO.";

// Recodes the anchor to its table-1 code and, without a new look-up, on to the table-2 code of
// the record in hand, with the two lines and counts of instruction 4.
void Table1ThenTable2(TRhdStep& s, const TGridPosition& at, std::string_view firstLabel) {
  // The anchor's own record must be in hand on entry, since both codes come from it. The second
  // recode overwrites the first, so the cell ends with the table-2 code while the report and the
  // counts show both steps.
  RecodeToTable(s, at.line, at.term, 1);
  WriteConversion(s, firstLabel, at.line, at.term);
  CountRule(s.p, "RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM");
  RecodeToTable(s, at.line, at.term, 2);
  WriteConversion(s, "     ANCHOR CODE RECONVERTED TO ", at.line, at.term);
  CountRule(s.p, "RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE");
}

}  // namespace

// Pairs the first list-06 term of Part 1 with the first rheumatic fever term on a lower line,
// deletes the fever term and recodes the anchor according to the two durations. Up to the deletion
// each failed condition returns kGoOn with the terms untouched; once the subanchor is deleted, the
// result is kStop on each path.
RhdResult RhdInstruction4(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  const auto& f = rec.rhdFlags;
  if (!f.IsSet(RhdFlag::kList06Part1) ||
      !(f.IsSet(RhdFlag::k079322Part1) || f.IsSet(RhdFlag::k079319Part1) || f.IsSet(RhdFlag::k079322Part2) ||
        f.IsSet(RhdFlag::k079319Part2) || f.IsSet(RhdFlag::k079317Part1)))
    return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 4 APPLICABLE");
  s.anchor = {};
  ScanRhdTerms(s, 1, rec.lastPart1Line, "     RHDST4 KEY NOT FOUND - ", [&](int line, int term) {
    SetCurrent(s, line, term);
    if (!InHandHas(rec, rhd_list::k06)) return false;
    s.anchor = {line, term};
    return true;
  });
  if (s.anchor.line == 0) {
    Say(s, "     NO CODE FROM LIST 06 FOUND");
    return RhdResult::kGoOn;
  }
  const TGridPosition anchor = s.anchor;
  Say(s, {"     LINE ", TTwoDigits(anchor.line).View(), " TERM# ", TTwoDigits(anchor.term).View(),
          " ENTITY REFERENCE NO.: ", RhdTableNumber(rec, anchor.line, anchor.term), " IS ANCHOR CODE FROM LIST06"});
  s.anchorDuration = DurationOf(rec, anchor.line, anchor.term);
  s.subanchor = {};
  bool fever = false;
  for (int line = anchor.line + 1; line <= rec.lastLine && s.subanchor.line == 0; ++line)
    for (int term = 1; term <= rec.TermsOn(line) && term < kGridSize && s.subanchor.line == 0; ++term) {
      const std::string_view number = CellNumber(rec, line, term);
      if (IsRheumaticFever(number) || number == "079317") {
        s.subanchor = {line, term};
        fever = number != "079317";
      }
    }
  if (s.subanchor.line == 0) {
    Say(s, {"     NO SUBANCHOR 079322, 079319 OR 079317 ", "FOUND ON LOWER LINE"});
    return RhdResult::kGoOn;
  }
  const TGridPosition sub = s.subanchor;
  WritePosition(s, "     SUBANCHOR IS ", sub);
  // The duration has to be read before the subanchor is deleted further down, because the tests
  // after the deletion still need it.
  s.subanchorDuration = DurationOf(rec, sub.line, sub.term);
  // Both are string views and own no characters, so neither duration in s may be reassigned while
  // a and d are in use.
  const std::string_view a = s.anchorDuration.View();
  const std::string_view d = s.subanchorDuration.View();
  const bool list03or05 = f.IsSet(RhdFlag::kList03) || f.IsSet(RhdFlag::kList05);
  if (!fever) {
    // A 079317 term is removed only when its duration is "000" or under one year. With another
    // duration nothing is deleted, and the later instructions still see both terms.
    if (d != "000" && !UnderOneYear(d)) {
      Say(s, {"     NO ACTION TAKEN. SUBANCHOR DURATION ", "DURATION NOT APPLICABLE"});
      return RhdResult::kGoOn;
    }
    DeleteRhdTerm(s, sub.line, sub.term);
    Say(s, "     SUBANCHOR DELETED");
    CountRule(s.p, "RHD: RHEUMATIC FEVER DELETED");
    if (list03or05) {
      Say(s, kDoNotConvert06);
      return RhdResult::kStop;
    }
    Table1ThenTable2(s, anchor, "     ANCHOR CODE CONVERTED TO ");
    return RhdResult::kStop;
  }
  // For 079322 and 079319 the deletion comes before the duration tests. Even the last branch,
  // which reports no action on the list-06 code, has therefore lost its subanchor and must stop.
  DeleteRhdTerm(s, sub.line, sub.term);
  CountRule(s.p, "RHD: RHEUMATIC FEVER DELETED");
  // Only the first digit is compared, and it must be 0 in both durations. A pair such as "000" and
  // "005" takes this branch, while "000" and "203" falls through to the test for under one year.
  if (a[0] == '0' && d[0] == '0') {
    Say(s, {"     ANCHOR AND SUBANCHOR DURATION NOT STATED ", "OR STATED AS 1 YEAR OR MORE"});
    Say(s, "     ACTION 1 TAKEN, BASED UPON ANCHOR DURATION");
    if (list03or05) {
      Say(s, kDoNotConvert06);
      return RhdResult::kStop;
    }
    RecodeToTable(s, anchor.line, anchor.term, 1);
    WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", anchor.line, anchor.term, " USING TABLE 1");
    CountRule(s.p, "RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM");
    // Without the conversion mark the anchor keeps its table-1 code; the step on to table 2 is
    // taken only when the mark is set.
    if (!f.IsSet(kRhdConversionMade)) {
      Say(s, "     INSTR 1 WAS NOT USED.  NO FURTHER ACTION.");
      return RhdResult::kStop;
    }
    Say(s, "     INSTRUCTION 1 APPLIED");
    // Here the table-2 code comes from the record of the recoded number, unlike in
    // Table1ThenTable2, which stays on the original record. The number is copied first, so the
    // message below still shows the key that was tried. If the key is missing, the table-1 code
    // stands.
    const FixedText<6> number = rec.conversion.currentNumber;
    if (ReadRhdForKey(s.p, number.View())) {
      RecodeToTable(s, anchor.line, anchor.term, 2);
      CountRule(s.p, "RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE");
    } else {
      Say(s, {"     RHD RECODED KEY NOT FOUND - ", number.View(), ": ", "NO ACTIVE RECODE AVAILABLE."});
    }
    return RhdResult::kStop;
  }
  // One short duration is enough, whichever of the two terms it belongs to.
  if (UnderOneYear(a) || UnderOneYear(d)) {
    Say(s, "     ACTION 2 TAKEN");
    Table1ThenTable2(s, anchor, "     ANCHOR CODE RECONVERTED TO ");
    return RhdResult::kStop;
  }
  Say(s, {"     NO ACTION TAKEN ON LIST 06 CODE.  ", "DURATIONS NOT APPLICABLE"});
  return RhdResult::kStop;
}

// Takes the first 079317 as anchor and the first list-03 or list-05 term as subanchor, deletes the
// anchor and recodes the subanchor. A list-05 code goes straight to table 2; a list-03 code goes
// through table 1 first, unless a list-04 code in a "due to" position blocks it.
RhdResult RhdInstruction5(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  auto& f = rec.rhdFlags;
  // Both marks are cleared before the entry test, so they do not carry over from earlier use even
  // when the instruction does not apply. The scan below then sets at most one of them.
  f.Set(kRhdSubanchorList03, '0');
  f.Set(kRhdSubanchorList05, '0');
  if (!(f.IsSet(RhdFlag::k079317Part1) || f.IsSet(RhdFlag::k079317Part2)) ||
      !(f.IsSet(RhdFlag::kList03) || f.IsSet(RhdFlag::kList05)))
    return RhdResult::kGoOn;
  f.Set(kRhdList04Found, '0');
  Say(s, "   INSTRUCTION 5 APPLICABLE");
  s.anchor = {};
  for (int line = 1; line <= rec.lastLine && s.anchor.line == 0; ++line)
    for (int term = 1; term <= rec.TermsOn(line) && term < kGridSize && s.anchor.line == 0; ++term)
      if (CellNumber(rec, line, term) == "079317") s.anchor = {line, term};
  if (s.anchor.line == 0) {
    Say(s, "     ERROR - ER# 079317 NOT FOUND");
    return RhdResult::kGoOn;
  }
  const TGridPosition anchor = s.anchor;
  WritePosition(s, "     ANCHOR IS ", anchor);
  s.subanchor = {};
  // List 03 is tested first, so a code on both lists is handled as list 03. The scan ends at the
  // first match in either list, whichever comes first on the record.
  ScanRhdTerms(s, 1, rec.lastLine, "     RHDST5 RECORD NOT FOUND - ", [&](int line, int term) {
    if (InHandHas(rec, rhd_list::k03))
      f.Set(kRhdSubanchorList03);
    else if (InHandHas(rec, rhd_list::k05))
      f.Set(kRhdSubanchorList05);
    else
      return false;
    s.subanchor = {line, term};
    return true;
  });
  if (s.subanchor.line == 0) {
    Say(s, "     ERROR - NEITHER LIST 03 NOR 05 CODE FOUND");
    return RhdResult::kGoOn;
  }
  const TGridPosition sub = s.subanchor;
  const bool from03 = f.IsSet(kRhdSubanchorList03);
  SetCurrent(s, sub);
  WritePosition(s, from03 ? "     SUBANCHOR FROM LIST 03 IS " : "     SUBANCHOR FROM LIST 05 IS ", sub);
  // The anchor goes only after a subanchor has been found. The position in sub is used again
  // below, so the deletion has to leave it pointing at the same term.
  DeleteRhdTerm(s, anchor.line, anchor.term);
  Say(s, "     ANCHOR CODE DELETED");
  CountRule(s.p, "RHD: RHEUMATIC FEVER DELETED");
  constexpr std::string_view kNotFound = "     RHDST5 KEY NOT FOUND - ";
  if (!from03) {
    // A failed look-up stops the step with the anchor already deleted and the subanchor unchanged.
    if (!LookUpRhd(s.p, sub.line, sub.term)) {
      WriteNotFound(s, kNotFound, sub.line, sub.term);
      return RhdResult::kStop;
    }
    RecodeToTable(s, sub.line, sub.term, 2);
    WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", sub.line, sub.term);
    CountRule(s.p, "RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE");
    return RhdResult::kStop;
  }
  const bool table1 = !f.IsSet(RhdFlag::kList04) || sub.line >= rec.lastPart1Line ||
                      (rec.TermsOn(sub.line + 1) == 0 && rec.TermsOn(rec.lastPart1Line) > 2);
  // When a list-04 code is found the subanchor keeps its code, but the 079317 anchor has already
  // been deleted, so the result is still kStop.
  if (!table1 && FindList04DueTo(s, sub.line + 1, anchor)) {
    f.Set(kRhdList04Found, '0');
    Say(s, {"     CODES FROM LIST 04 IN A DUE TO", " POSITION; THEREFORE, NO ACTION TAKEN"});
    return RhdResult::kStop;
  }
  Say(s, {"     NO CODES FROM LIST 04 IN A DUE TO", " POSITION; THEREFORE,"});
  // The record in hand is the subanchor's, from the scan (the "due to" search reads no table).
  RecodeToTable(s, sub.line, sub.term, 1);
  WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", sub.line, sub.term, " USING TABLE 1");
  CountRule(s.p, "RHD: RHEUMATIC FVR, CNVT HRT DX RHEUM");
  // The cell now holds the table-1 code, and the table-2 code must come from that code's own
  // record. If there is none, the subanchor stays at table 1.
  if (!LookUpRhd(s.p, sub.line, sub.term)) {
    WriteNotFound(s, kNotFound, sub.line, sub.term);
    return RhdResult::kStop;
  }
  RecodeToTable(s, sub.line, sub.term, 2);
  WriteConversion(s, "     SUBANCHOR CODE RECONVERTED TO ", sub.line, sub.term, " USING TABLE 2");
  CountRule(s.p, "RHD: RHEUMATIC FEVER, CNVT RHD ACTIVE");
  return RhdResult::kStop;
}

// Recodes list-03, list-05, 7A and 7B terms where they stand, visiting the Part 1 lines and then
// the first Part 2 line. The conversion mark carries the outcome from the visitor to the final
// return.
RhdResult RhdInstruction6(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  auto& f = rec.rhdFlags;
  // A conversion made by an earlier instruction ends the step here, before any term is looked at.
  if (f.IsSet(kRhdConversionMade)) return RhdResult::kStop;
  const bool l03 = f.IsSet(RhdFlag::kList03), l05 = f.IsSet(RhdFlag::kList05);
  const bool a = f.IsSet(RhdFlag::kList7A), b = f.IsSet(RhdFlag::kList7B), c = f.IsSet(RhdFlag::kList7C);
  // The four list conditions together reduce to two accepted pairs: list 03 with 7C, or list 05
  // with 7A or 7B. List 03 with only 7A fails on the second condition, and list 05 with only 7C
  // fails on the fourth. At least two look-ups must also have been counted.
  if (rec.rhdLookUpCount < 2 || !(l03 || l05) || !(c || l05) || !(a || b || c) || !(a || b || l03))
    return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 6 APPLICABLE");
  constexpr std::string_view kNotFound = "     RHDST6 KEY NOT FOUND - ";
  // The visitor returns false on every path, so the scan never ends early and several terms can be
  // converted in one pass. The order of the tests gives list 03 precedence over list 05, and list
  // 05 over the 7A to 7C lists.
  const auto visit = [&](int line, int term) {
    SetCurrent(s, line, term);
    if (InHandHas(rec, rhd_list::k03)) {
      WritePosition(s, "     ANCHOR FROM LIST 03 IS ", line, term);
      RecodeToTable(s, line, term, 1);
      WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", line, term);
      CountRule(s.p, "RHD: HEART DX(LIST3), CNVT RHEUMATIC");
      // Set as soon as the table-1 code is in place, so the early returns below still count as a
      // conversion.
      f.Set(kRhdConversionMade);
      // A list-04 code on the next lower Part 1 line holds the anchor at its table-1 code. The
      // check that this line has terms comes first, so the search is not made on an empty line.
      if (f.IsSet(RhdFlag::kList04) && NextLineInPart1HasTerms(rec, line) && FindList04OnLine(s, line + 1)) {
        f.Set(kRhdList04Found, '0');
        Say(s, {"     CODES FROM LIST 04 ON NEXT LOWER ", "LINE. NO FURTHER ACTION TAKEN."});
        return false;
      }
      Say(s, {"     NO CODES FROM LIST 04 ON NEXT LOWER ", "LINE."});
      if (!LookUpRhd(s.p, line, term)) {
        WriteNotFound(s, kNotFound, line, term);
        return false;
      }
      RecodeToTable(s, line, term, 2);
      WriteConversion(s, "     NEW ANCHOR CODE CONVERTED TO ", line, term);
      CountRule(s.p, "RHD: CNVT RHEUMATIC HEART DX ACTIVE");
      f.Set(kRhdList04Found, '0');
    } else if (InHandHas(rec, rhd_list::k05)) {
      WritePosition(s, "     ANCHOR FROM LIST 05 IS ", line, term);
      RecodeToTable(s, line, term, 2);
      WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", line, term);
      CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE");
      f.Set(kRhdConversionMade);
    } else if (InHandHas(rec, rhd_list::k7A) || InHandHas(rec, rhd_list::k7B) || InHandHas(rec, rhd_list::k7C)) {
      WritePosition(s, "     SUBANCHOR FROM LIST 7A, 7B OR 7C IS ", line, term);
      // A 7C code only serves as the partner of a list-03 code and is never recoded here. This
      // also holds for a code that is on 7A or 7B as well.
      if (InHandHas(rec, rhd_list::k7C)) return false;
      RecodeToTable(s, line, term, 1);
      WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", line, term);
      CountRule(s.p, "RHD: HEART DX, CONVERT RHEUMATIC");
      if (!LookUpRhd(s.p, line, term)) {
        WriteNotFound(s, kNotFound, line, term);
        return false;
      }
      // A table-2 code of "000000" means that the record has no such recode. The term then keeps
      // its table-1 code, and the conversion mark is set all the same.
      if (InHandCode(rec, 2) != "000000") {
        RecodeToTable(s, line, term, 2);
        WriteConversion(s, "     NEW SUBANCHOR CODE CONVERTED TO ", line, term);
        CountRule(s.p, "RHD: CNVT RHEUMATIC HEART DX ACTIVE");
      } else {
        Say(s, {"     NO RECORD FOR NEW SUBANCHOR IN ", "TABLE 2. NO FURTHER ACTION REQUIRED"});
      }
      f.Set(kRhdConversionMade);
    }
    return false;
  };
  ScanRhdTerms(s, 1, rec.lastPart1Line, kNotFound, visit);
  ScanRhdTerms(s, kFirstPart2Line, kFirstPart2Line, kNotFound, visit);
  // The mark was clear on entry, so finding it set here shows that one of the two scans converted
  // something.
  if (f.IsSet(kRhdConversionMade)) return RhdResult::kStop;
  Say(s, "     NO CODE FROM APPROPRIATE LIST FOUND");
  return RhdResult::kGoOn;
}

// The first scan looks for one list-09 anchor whose duration, or the age in its place, allows
// conversion. Only after such a conversion does the second scan delete the fever terms and deal
// with the list-05 codes.
RhdResult RhdInstruction78(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  auto& f = rec.rhdFlags;
  const bool partner = f.IsSet(RhdFlag::kList05) || f.IsSet(RhdFlag::k079322Part1) ||
                       f.IsSet(RhdFlag::k079322Part2) || f.IsSet(RhdFlag::k079319Part1) ||
                       f.IsSet(RhdFlag::k079319Part2);
  if (!f.IsSet(RhdFlag::kList09) || !partner) return RhdResult::kGoOn;
  // This mark has another meaning within this instruction: it tells the second scan whether the
  // anchor was accepted on its duration.
  f.Set(kRhdList04Found, '0');
  Say(s, "   INSTRUCTION 7 &/ OR 8 APPLICABLE");
  constexpr std::string_view kNotFound = "     RHDST78 KEY NOT FOUND - ";
  ScanRhdTerms(s, 1, kFirstPart2Line, kNotFound, [&](int line, int term) {
    SetCurrent(s, line, term);
    if (!InHandHas(rec, rhd_list::k09)) return false;
    WritePosition(s, "     ANCHOR FROM LIST 09 IS ", line, term);
    s.anchorDuration = DurationOf(rec, line, term);
    f.Set(kRhdList04Found);  // the short-duration mark
    const std::string_view d = s.anchorDuration.View();
    // Durations starting with 0, 1 or 9, those starting with 7 except "702" and "706", and those
    // above "212" are not short enough by themselves. "212" is accepted on duration, because its
    // last two digits are not above "12"; "213" is not. The comparison is on text and relies on
    // two-digit values.
    const bool ageDecides = d[0] == '0' || d[0] == '1' || d[0] == '9' || (d[0] == '7' && d != "702" && d != "706") ||
                            (d[0] == '2' && d.substr(1) > "12");
    if (ageDecides) {
      f.Set(kRhdList04Found, '0');
      // Age can help only a duration of "000". A "213" is therefore rejected whatever the age, and
      // the scan moves on to the next list-09 term.
      if (d != "000" || !AgeBelowFifteenWithoutDuration(rec)) {
        Say(s, {"     NEITHER DURATION NOR AGE SATISFY THE ", "CONDITIONS.  FIND ANOTHER ANCHOR CODE."});
        return false;
      }
    }
    f.Set(kRhdConversionMade);
    RecodeToTable(s, line, term, 1);
    WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", line, term, " USING TABLE 1");
    CountRule(s.p, "RHD: HEART DX, CONVERT RHEUMATIC");
    // The anchor counts as converted even when its new code has no record; it then stays at table
    // 1 and the scan still ends.
    if (LookUpRhd(s.p, line, term)) {
      RecodeToTable(s, line, term, 2);
      WriteConversion(s, "     NEW ANCHOR CODE CONVERTED TO ", line, term, " USING TABLE 2");
      CountRule(s.p, "RHD: CNVT RHEUMATIC HEART DX ACTIVE");
    } else {
      WriteNotFound(s, kNotFound, line, term);
    }
    return true;
  });
  // Without a converted list-09 term the instruction goes on: the rheumatic fever terms and the
  // list-05 codes are left to the instructions after it.
  if (!f.IsSet(kRhdConversionMade)) {
    Say(s, "      CONDITIONS NOT APPROPRIATE TO CONVERT CODES");
    return RhdResult::kGoOn;
  }
  // Returns false throughout, so all fever terms on the record are deleted, not just the first,
  // and each list-05 term is considered.
  ScanRhdTerms(s, 1, rec.lastLine, "    RHDST78 KEY NOT FOUND - ", [&](int line, int term) {
    if (IsRheumaticFever(CellNumber(rec, line, term))) {
      WritePosition(s, "     SUBANCHOR IS ", line, term);
      DeleteRhdTerm(s, line, term);
      Say(s, "     SUBANCHOR DELETED.");
      CountRule(s.p, "RHD: RHEUMATIC FEVER DELETED");
    }
    if (InHandHas(rec, rhd_list::k05)) {
      SetCurrent(s, line, term);
      WritePosition(s, "     SUBANCHOR FROM LIST 05 IS ", line, term);
      // The mark is still set only if the anchor was accepted on its duration. After an anchor
      // accepted on age, the list-05 codes stay as they are.
      if (f.IsSet(kRhdList04Found)) {
        RecodeToTable(s, line, term, 2);
        WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", line, term, " USING TABLE 2");
        CountRule(s.p, "RHD: CNVT RHEUMATIC HEART DX ACTIVE");
      } else {
        Say(s, {"     CONDITIONS NOT APPROPRIATE ", "TO CONVERT LST 05 CODE"});
      }
    }
    return false;
  });
  return RhdResult::kStop;
}

// Recodes to table 2 each list-05 term that has duration "000" when the age test holds. The result
// tells only that a list-05 code was flagged; it is true even when no term was converted.
bool RhdInstruction10(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  if (!rec.rhdFlags.IsSet(RhdFlag::kList05)) return false;
  Say(s, "   INSTRUCTION 10 APPLICABLE");
  ScanRhdTerms(s, 1, kFirstPart2Line, "     RHDST10 KEY NOT FOUND - ", [&](int line, int term) {
    SetCurrent(s, line, term);
    if (!InHandHas(rec, rhd_list::k05)) return false;
    WritePosition(s, "     ANCHOR FROM LIST 05 IS ", line, term);
    s.anchorDuration = DurationOf(rec, line, term);
    if (s.anchorDuration.View() == "000" && AgeBelowFifteenWithoutDuration(rec)) {
      RecodeToTable(s, line, term, 2);
      WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", line, term, " USING TABLE 2");
      CountRule(s.p, "RHD: CNVT RHEUMATIC HEART DX ACTIVE");
    } else {
      Say(s, {"     NEITHER DURATION NOR AGE SATISFY THE ", "CONDITIONS.  FIND ANOTHER ANCHOR CODE."});
    }
    return false;
  });
  return true;
}

// Recodes at most one term, the first list-13 code that is not itself mitral stenosis, provided
// that mitral stenosis is also flagged. The result is kGoOn whether or not a term was recoded.
RhdResult RhdInstruction11(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  if (!rec.rhdFlags.IsSet(RhdFlag::kList13) || !rec.rhdFlags.IsSet(RhdFlag::kMitralStenosis)) return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 11 APPLICABLE");
  const bool converted = ScanRhdTerms(s, 1, rec.lastLine, "     RHDST11 KEY NOT FOUND - ", [&](int line, int term) {
    if (IsMitralStenosis(CellNumber(rec, line, term)) || !InHandHas(rec, rhd_list::k13)) return false;
    SetCurrent(s, line, term);
    WritePosition(s, "     ANCHOR FROM LIST 13 IS ", line, term);
    RecodeToTable(s, line, term, 1);
    WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", line, term);
    CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST,CNVT ACTIVE");
    return true;
  });
  if (!converted) Say(s, "     INSTRUCTION DOES NOT APPLY");
  return RhdResult::kGoOn;
}

// A list-04 code that stands first on the last Part 1 line sends the list-08 codes on the lines
// above it to table 3, and every path goes on to the next instruction.
RhdResult RhdInstruction12(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  if (!rec.rhdFlags.IsSet(RhdFlag::kList04Part1) || !rec.rhdFlags.IsSet(RhdFlag::kList08Part1))
    return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 12 APPLICABLE");
  const int last = rec.lastPart1Line;
  if (!CellFlag(rec, last, 1, entry::kRhdList04)) {
    Say(s, "     INSTRUCTION DOES NOT APPLY");
    return RhdResult::kGoOn;
  }
  SetCurrent(s, last, 1);
  WritePosition(s, "     ANCHOR FROM LIST 04 IS ", last, 1);
  // Needed because the visitor returns false to reach every list-08 term, so the result of the
  // scan cannot show whether one was found.
  bool any = false;
  ScanRhdTerms(s, 1, last - 1, "     RHDST12 KEY NOT FOUND - ", [&](int line, int term) {
    if (!InHandHas(rec, rhd_list::k08)) return false;
    any = true;
    WritePosition(s, "     SUBANCHOR IS ", line, term);
    RecodeToTable(s, line, term, 3);
    WriteConversion(s, "     SUBANCHOR CODE CONVERTED TO ", line, term);
    CountRule(s.p, "RHD: VALVULAR HEART CNVT NON-RHEUM");
    return false;
  });
  if (!any) Say(s, "     NO CODES ON UPPER LINE IN PT 1 FROM LIST 08");
  return RhdResult::kGoOn;
}

// Recodes a list-10 code to table 1 when mitral stenosis follows it, later on the same line or on
// a lower one. Mitral stenosis that stands only before the anchor does not count.
RhdResult RhdInstruction13(TRhdStep& s) {
  TWorkRecord& rec = s.rec;
  if (!rec.rhdFlags.IsSet(RhdFlag::kList10) || !rec.rhdFlags.IsSet(RhdFlag::kMitralStenosis)) return RhdResult::kGoOn;
  Say(s, "   INSTRUCTION 13 APPLICABLE");
  constexpr std::string_view kNotFound = "     RHDST13 KEY NOT FOUND - ";
  s.anchor = {};
  // Only the first list-10 code is tried as anchor. If no mitral stenosis follows it, a later
  // list-10 code is not considered.
  ScanRhdTerms(s, 1, rec.lastLine, kNotFound, [&](int line, int term) {
    if (IsMitralStenosis(CellNumber(rec, line, term)) || !InHandHas(rec, rhd_list::k10)) return false;
    s.anchor = {line, term};
    return true;
  });
  if (s.anchor.line == 0) {
    Say(s, "     INSTRUCTION DOES NOT APPLY");
    return RhdResult::kGoOn;
  }
  const TGridPosition anchor = s.anchor;
  SetCurrent(s, anchor);
  WritePosition(s, "     ANCHOR FROM LIST 10 IS ", anchor);
  s.subanchor = {};
  for (int line = anchor.line; line <= rec.lastLine && s.subanchor.line == 0; ++line)
    for (int term = line == anchor.line ? anchor.term + 1 : 1;
         term <= rec.TermsOn(line) && term < kGridSize && s.subanchor.line == 0; ++term)
      if (IsMitralStenosis(CellNumber(rec, line, term))) s.subanchor = {line, term};
  if (s.subanchor.line == 0) {
    Say(s, "     MITRAL STENOSIS NOT FOUND.  NO ACTION");
    return RhdResult::kGoOn;
  }
  SetCurrent(s, s.subanchor);
  WritePosition(s, "     SUBANCHOR IS ", s.subanchor);
  // Reads the anchor's record again after the current position has moved to the subanchor, so the
  // recode below works from the anchor's codes. If the look-up fails, the anchor is left
  // unchanged.
  if (!LookUpRhd(s.p, anchor.line, anchor.term)) {
    WriteNotFound(s, kNotFound, anchor.line, anchor.term);
    return RhdResult::kGoOn;
  }
  RecodeToTable(s, anchor.line, anchor.term, 1);
  WriteConversion(s, "     ANCHOR CODE CONVERTED TO ", anchor.line, anchor.term);
  CountRule(s.p, "RHD: RHD(LIST5)/MTRL ST,CNVT HRT RHEUM");
  return RhdResult::kGoOn;
}

}  // namespace plox::vorel200
