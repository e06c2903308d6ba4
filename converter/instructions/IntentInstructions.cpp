// The intent-of-certifier instructions with rules of their own: the manner group, the duration
// against the age (78), the disease conditions (100 and 60), the "P783" rule (112) and the
// search anywhere on the record (22, 23, 119).
#include <cstdio>

#include "converter/instructions/IntentOfCertifier.h"

namespace plox::vorel200 {

namespace {

bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

bool IsInjuryTerm(const TWorkRecord& rec, int line, int term) {
  return CellFlag(rec, line, term, entry::kNCode) || CellFlag(rec, line, term, entry::kNECode);
}
int InjuryTerms(const TWorkRecord& rec, int line) {
  int count = 0;
  for (int term = 1; term <= LastScanTerm(rec, line); ++term) count += IsInjuryTerm(rec, line, term) ? 1 : 0;
  return count;
}
bool IsDiseaseCondition(const TWorkRecord& rec, int line, int term) {
  return CellNumber(rec, line, term) != "000000" && CellFlag(rec, line, term, entry::kDisease);
}
bool IsAnchorCandidate(const TWorkRecord& rec, int line, int term) {
  return CellNumber(rec, line, term) != "000000" && rec.entryIndex.At(line, term) != 0 &&
         EntryAt(CellEntry(rec, line, term), entry::kIntentAnchor) != '0';
}
bool NoDuration(std::string_view d) { return d == "000" || d.find_first_not_of(' ') == std::string_view::npos; }

// The first subanchor for `n` among the terms of lines `from` to `to`, the anchor left out.
bool SubanchorInLines(TIntentStep& s, int from, int to, int n) {
  for (int line = from; line <= to; ++line)
    for (int term = 1; term <= LastScanTerm(s.rec, line); ++term) {
      if (line == s.line && term == s.term) continue;
      if (IsSubanchorFor(s, line, term, n)) return true;
    }
  return false;
}

// The first disease condition of the line: its term, 0 when there is none.
int FirstDiseaseCondition(const TWorkRecord& rec, int line) {
  for (int term = 1; term <= LastScanTerm(rec, line); ++term)
    if (IsDiseaseCondition(rec, line, term)) return term;
  return 0;
}

void WriteDiseaseConditionLine(TIntentStep& s, int line, int term) {
  WriteTermLine(s.p, line, term, " IS A DISEASE CONDITION.");
}

// Manner 'N': the anchor alone among the injuries of its neighbourhood. Line 12 has no line
// below it: the missing line 13 is a line without terms.
bool ConvertsByManner(const TIntentStep& s) {
  const TWorkRecord& rec = s.rec;
  if (s.line == kLastGridLine && s.term == rec.TermsOn(kLastGridLine)) return true;
  if (s.line == 9) return true;
  const int next = s.line + 1;
  if (rec.TermsOn(next) == 0) return true;
  return InjuryTerms(rec, next) == 0 && InjuryTerms(rec, s.line) == 1;
}

}  // namespace

IntentOutcome MannerGroup(TIntentStep& s) {
  TWorkRecord& rec = s.rec;
  const char manner = rec.header.manner;
  if (rec.flags.IsSet(GeneralFlag::kECodePresent) || OneOf(manner, "SCHAP")) {
    WriteMessage200(s.p, {"  E CODE - NOT APPROPRIATE TO ", "CONVERT ANCHOR"});
    return IntentOutcome::kDone;
  }
  if (manner == 'N') {
    WriteMessage200(s.p, "     MANNER OF DEATH = 'N'");
    if (ConvertsByManner(s)) return SimpleConversion(s, "     CONVERT BASED ON MANNER OF DEATH");
    WriteMessage200(s.p, "     MULTIPLE INJURIES ENCOUNTERED");
    WriteMessage200(s.p, {"     LINE ", Digits2(s.line).View(), " TERM# ", Digits2(s.term).View(),
                          " INJURY NOT CONVERTED BASED ON MANNER OF DEATH."});
  }
  return SearchLowerLines(s);
}

IntentOutcome DurationAgainstAge(TIntentStep& s) {
  TWorkRecord& rec = s.rec;
  // An anchor of instruction 99 on the next line keeps this one as it is; the look-ahead leaves
  // the anchor's own record alone.
  if (const int next = NextLineWithinPart(s); next != 0) {
    for (int term = 1; term <= LastScanTerm(rec, next); ++term) {
      if (!IsAnchorCandidate(rec, next, term)) continue;
      TAnchorInstruction first;
      if (!FindAnchorInstruction(s.p, Pass200Table::kIcatin, 1, CellNumber(rec, next, term), first)) {
        WriteAnchorTableError(s);
        continue;
      }
      if (first.number == 99) {
        WriteTermLine(s.p, next, term, " IS ANCHOR CODE IN TAB.: 99");
        return NotAppropriate(s);
      }
    }
  }
  const FixedText<3> duration(rec.durations.At(s.line, s.term).code.View());
  if (duration == std::string_view("701")) {
    WriteMessage200(s.p, {"  DURATION OF ANCHOR REPORTED", " AS 701"});
    return NotAppropriate(s);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%03d", rec.header.ageNumber);
  const FixedText<3> age(text);
  if (duration == age) {
    WriteMessage200(s.p, {"  DURATION OF ANCHOR EQUALS ", "AGE OF DECEDENT"});
    return NotAppropriate(s);
  }
  if (!NoDuration(duration.View())) {
    rec.firstDuration = duration.View();
    rec.secondDuration = age.View();
    CompareDurationAgainstAge(rec);
    if (rec.durationGreater == '1') {
      WriteMessage200(s.p, {"   DURATION GREATER THAN AGE. ", " NO ACTION TAKEN"});
      return NotAppropriate(s);
    }
  }
  if (SubanchorInLines(s, 1, rec.lastLine, 78)) return SimpleConversion(s);
  WriteMessage200(s.p, "   NO VALID SUBANCHOR ON RECORD.");
  return NotAppropriate(s);
}

IntentOutcome DiseaseThenAnywhere(TIntentStep& s) {
  const TWorkRecord& rec = s.rec;
  if (const int next = NextLineWithinPart(s); next != 0) {
    if (const int term = FirstDiseaseCondition(rec, next); term != 0) {
      WriteDiseaseConditionLine(s, next, term);
      return NotAppropriate(s);
    }
  }
  if (SubanchorInLines(s, 1, rec.lastLine, 100)) return SimpleConversion(s);
  WriteMessage200(s.p, "   NO VALID SUBANCHOR ON RECORD.");
  if (OneOf(rec.header.manner, "SHA")) return SimpleConversion(s);
  return NotAppropriate(s);
}

IntentOutcome DiseaseOnNextLowerLine(TIntentStep& s) {
  const TWorkRecord& rec = s.rec;
  const int below = s.line + 1;
  if (s.line == 9 || s.line == kLastGridLine || rec.TermsOn(below) == 0) return IntentOutcome::kNextRecord;
  if (const int term = FirstDiseaseCondition(rec, below); term != 0) {
    WriteDiseaseConditionLine(s, below, term);
    if (!OneOf(rec.header.manner, "USCHAP")) return ConvertAnchor(s);
    WriteMessage200(s.p, {"  MANNER OF DEATH - NOT APPROPRIATE TO ", "CONVERT ANCHOR"});
    return IntentOutcome::kNextRecord;
  }
  WriteMessage200(s.p, "     NO DISEASE CONDITION ON NEXT LOWER LINE");
  return IntentOutcome::kNextRecord;
}

IntentOutcome NextLowerLineOrP783(TIntentStep& s) {
  const TWorkRecord& rec = s.rec;
  if (s.line >= 9) return IntentOutcome::kNextRecord;
  const int below = s.line + 1;
  if (FirstSubanchorOnLine(s, below, 105) != 0) return ConvertAnchor(s);
  const std::string_view code1 = EntryField(CellEntry(rec, s.line, s.term), entry::kCode1, entry::kCodeWidth);
  if (rec.TermsOn(below) != 0 && code1.substr(0, 4) != "P783") {
    WriteMessage200(s.p, "     NO SUBANCHOR ON NEXT LOWER LINE");
    CountRule(s.p, "INTENT OF CERTIFIER CONVERSION");
    if (RecodeAnchor(s, "086087")) WriteConvertedLine(s.p, s.line, s.term, "086087");
  }
  return IntentOutcome::kNextRecord;
}

IntentOutcome Anywhere(TIntentStep& s) {
  const TWorkRecord& rec = s.rec;
  if (rec.flags.IsSet(GeneralFlag::kECodePresent)) return NotAppropriate(s);
  const bool alone = rec.TermsOn(s.line) == 1;
  if (alone && (s.line == rec.lastPart1Line || s.line == rec.lastLine)) return NotAppropriate(s);
  const int from = s.part2 ? 1 : s.line;
  const int to = s.part2 ? rec.lastLine : rec.lastPart1Line;
  if (SubanchorInLines(s, from, to, s.Instruction())) return SimpleConversion(s);
  return NotAppropriate(s);
}

}  // namespace plox::vorel200
