// The Part I lines of a record: the check that the durations do not grow up the lines (a record
// whose durations contradict each other gets an intentional reject code, which sends it to a
// coder), and the limit of five Part I lines that the QIN code line holds.
#include <cstdio>

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/OutputPhase.h"

namespace plox::vorel200 {

namespace {

constexpr int kLastPart1Line = 9;
constexpr int kCodeLineParts = 5;

// The compatibility of two durations of which one has a category 1 to 6: row the lower line's
// category, column the upper line's ('1' consistent, '0' a violation).
constexpr const char* kCompatible[12] = {
    "100000100000", "110000110000", "111000111000", "111100111100", "111110111110", "111111111111",
    "100000111111", "110000111111", "111000111111", "111100111111", "111110111111", "111111111111",
};

// Needs a unit digit followed by two digits, which DurationCategory has ensured for categories 7
// and up. Unit 1 continues the years of unit 0 from one hundred: 105 is 5 * 525600 + 52560000
// minutes, or 105 years. A month counts as 30 days and a year as 365.
long DurationMinutes(std::string_view duration) {
  const long n = (duration[1] - '0') * 10 + (duration[2] - '0');
  switch (duration[0]) {
    case '0': return n * 525600;
    case '1': return n * 525600 + 52560000;
    case '2': return n * 43200;
    case '3': return n * 10080;
    case '4': return n * 1440;
    case '5': return n * 60;
    default: return n;  // '6'
  }
}

TLineDurationMarks& Line(TWorkRecord& rec, int line) {
  // A line outside the grid gets this spare, blanked on each such request, so reading it finds
  // empty marks and writing to it does not reach the record.
  static TLineDurationMarks outside;
  if (line < 0 || line >= kGridSize) {
    outside = TLineDurationMarks{};
    return outside;
  }
  return rec.durationCheck.lines[static_cast<size_t>(line)];
}
// The text 000 stands for no duration throughout the check.
bool HasDuration(TWorkRecord& rec, int line) { return Line(rec, line).duration != std::string_view("000"); }
bool BothCancer(TWorkRecord& rec, int a, int b) { return Line(rec, a).cancer == '1' && Line(rec, b).cancer == '1'; }

// Compares line `upper` with line `lower` in the check's mode.
void Compare(TPass200& p, int upper, int lower) {
  // The outcome is not returned: CompareDurations puts it into the found mark or the violation
  // count, depending on the mode set beforehand.
  TDurationCheck& c = p.rec.durationCheck;
  c.first = Line(p.rec, upper).duration;
  c.second = Line(p.rec, lower).duration;
  CompareDurations(p);
}

void RejectForDurations(TPass200& p, char code) {
  p.rec.intentionalReject = code;
  p.rec.echo.Set(EchoFlag::kDurationRejectCode);
}

// The next line after `from` up to N with a duration, skipping a line that would pair two cancer
// lines; 0 when there is none.
int NextComparable(TWorkRecord& rec, int from) {
  for (int m = from + 1; m <= rec.durationCheck.lineCount; ++m)
    if (HasDuration(rec, m) && !BothCancer(rec, from, m)) return m;
  return 0;
}

// Compares `from` with every later line up to N that has a duration, except cancer pairs.
void CompareWithEveryLater(TPass200& p, int from) {
  for (int m = from + 1; m <= p.rec.durationCheck.lineCount; ++m) {
    if (!HasDuration(p.rec, m) || BothCancer(p.rec, from, m)) continue;
    ++p.rec.durationCheck.comparisons;
    Compare(p, from, m);
  }
}

// The first line from `from` below N with a duration, or 0.
int FirstWithDuration(TWorkRecord& rec, int from) {
  // The last line is left out because it has no later line to be compared with.
  for (int l = from; l < rec.durationCheck.lineCount; ++l)
    if (HasDuration(rec, l)) return l;
  return 0;
}

// The lines and marks of a grid line: cells, entry and cancer indexes, terms and (when
// `withDurations`) durations and the duration check's marks.
void CopyLine(TWorkRecord& rec, int to, int from, bool withDurations) {
  for (int t = 1; t <= kLastGridLine; ++t) {
    rec.entities.Set(to, t, rec.entities.At(from, t));
    rec.entryIndex.Set(to, t, rec.entryIndex.At(from, t));
    rec.cancerIndex.Set(to, t, rec.cancerIndex.At(from, t));
    if (withDurations) rec.durations.Set(to, t, rec.durations.At(from, t));
  }
  rec.SetTermsOn(to, rec.TermsOn(from));
  if (withDurations) Line(rec, to) = Line(rec, from);
}
void ClearLine(TWorkRecord& rec, int line, bool withDurations) {
  for (int t = 1; t <= kLastGridLine; ++t) {
    rec.entities.Set(line, t, TEntityCell{});
    rec.entryIndex.Set(line, t, 0);
    rec.cancerIndex.Set(line, t, 0);
    if (withDurations) rec.durations.Set(line, t, TDurationCell{});
  }
  rec.SetTermsOn(line, 0);
  if (withDurations) Line(rec, line) = TLineDurationMarks{};
}

// Removes Part I line `line`: the lines below it up to the last Part I line move one line up.
void RemoveLine(TWorkRecord& rec, int line, bool withDurations) {
  for (int l = line; l < rec.lastPart1Line; ++l) CopyLine(rec, l, l + 1, withDurations);
  ClearLine(rec, rec.lastPart1Line, withDurations);
  --rec.lastPart1Line;
}

bool OnlyTermDeleted(const TWorkRecord& rec, int line) {
  return rec.TermsOn(line) == 1 && rec.entities.At(line, 1).Status() == '1';
}

}  // namespace

// Categories 1 to 6 are a unit without a definite number, 7 to 12 a unit with one, both rising
// from minutes to years; 0 means not comparable. The text 000 would come out as 12, which is why
// the callers leave out lines without a duration before comparing.
int DurationCategory(std::string_view d) {
  if (d.size() < 3) return 0;
  // The codes ending in 00 or 99 must be tested first, since they are also digits and would
  // otherwise pass as definite amounts.
  if (d == "600" || d == "699") return 1;
  if (d == "500" || d == "599") return 2;
  if (d == "400" || d == "499") return 3;
  if (d == "300" || d == "399") return 4;
  if (d == "200" || d == "299") return 5;
  if (d == "099") return 6;
  if (d[1] < '0' || d[1] > '9' || d[2] < '0' || d[2] > '9') return 0;
  switch (d[0]) {
    case '6': return 7;
    case '5': return 8;
    case '4': return 9;
    case '3': return 10;
    case '2': return 11;
    case '0':
    case '1': return 12;
    default: return 0;
  }
}

// The first duration is the upper line's, which may not be longer than the lower line's. Ten days
// (410, 14400 minutes) above two weeks (302, 20160) is consistent; five months (205, 216000) above
// two weeks is not. A duration that has no category never contradicts.
bool DurationsContradict(std::string_view first, std::string_view second) {
  const int a = DurationCategory(first);
  const int b = DurationCategory(second);
  if (a == 0 || b == 0) return false;
  if (a >= 7 && b >= 7) return DurationMinutes(first) > DurationMinutes(second);
  // Categories start at 1 and the table at 0. Upper 500 over lower 600 reads row 0, column 1, a
  // violation; the reverse reads row 1, column 0, which is consistent.
  return kCompatible[b - 1][a - 1] == '0';
}

int CompareDurations(TPass200& p) {
  TDurationCheck& c = p.rec.durationCheck;
  if (!DurationsContradict(c.first.View(), c.second.View())) return 1;
  // While searching for the place of a violation only the mark is set, so the violation count
  // stays as it was.
  if (c.finding) c.found = true;
  else ++c.violations;
  return 1;
}

int PrepareLineDurations(TPass200& p) {
  TWorkRecord& rec = p.rec;
  for (int l = 1; l <= rec.durationCheck.lineCount; ++l) {
    TLineDurationMarks& m = Line(rec, l);
    const std::string_view d = rec.durations.At(l, 1).code.View();
    m.duration = d;
    // Must come before the general test for 7 below, which would discard it. The decedent's age
    // becomes the duration: age 45 gives 045, read as 45 years.
    if (d == "701") {
      char age[16];
      std::snprintf(age, sizeof age, "%03d", rec.header.ageNumber);
      m.duration = std::string_view(age, 3);
      m.unknown = '0';
    } else if (!d.empty() && (d[0] == '7' || d[0] == '9')) {
      // The unknown mark tells this line apart from one that simply has no duration, and so keeps
      // FindFirstViolation from filling it from the line above.
      m.duration = "000";
      m.unknown = '1';
    }
    // A line with a second term takes no part with a duration of its own, though its unknown mark
    // stays as set above.
    if (!rec.entities.At(l, 2).Empty()) m.duration = "000";
  }
  return 1;
}

// Answers 0, which ends the whole check, when no line that has an entity holds a duration and
// there are fewer than six lines.
int MarkLineContents(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TDurationCheck& c = rec.durationCheck;
  bool any = false;
  for (int l = 1; l <= c.lineCount; ++l) {
    TLineDurationMarks& m = Line(rec, l);
    const TEntityCell& first = rec.entities.At(l, 1);
    const std::string_view code = rec.entries.At(rec.entryIndex.At(l, 1)).codeSlots[1].View().substr(0, 3);
    m.empty = first.Number() == "000000" ? '1' : '0';
    m.present = m.empty == '0' && HasDuration(rec, l) ? '1' : '0';
    // The range is compared as text on three characters, with C00 and D48 included.
    m.cancer = code.size() == 3 && code >= "C00" && code <= "D48" ? '1' : '0';
    any = any || m.present == '1';
  }
  c.linesAfterFirstEmpty = 0;
  c.emptyLinesHandled = 0;
  return any || c.lineCount >= 6 ? 1 : 0;
}

// Fills gaps in two directions. An empty line draws the durations below it upward, while a line
// that has an entity but no duration, and is not marked unknown, takes over the marks of the line
// above.
int FillDurationGaps(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TDurationCheck& c = rec.durationCheck;
  const int n = c.lineCount;
  bool firstEmptySeen = false;
  for (int l = 1; l < n; ++l) {
    TLineDurationMarks& line = Line(rec, l);
    if (line.empty == '1') {
      if (!firstEmptySeen) {
        firstEmptySeen = true;
        c.linesAfterFirstEmpty = n - l;
      }
      bool shiftedThisLine = false;
      for (;;) {
        int shifts = 0;
        for (int m = l; m < n && (!HasDuration(rec, m) || Line(rec, m).unknown == '1'); ++m) {
          Line(rec, m).duration = Line(rec, m + 1).duration;
          Line(rec, m).unknown = Line(rec, m + 1).unknown;
          ++shifts;
        }
        // However many looks a line takes, its shifting is counted only once here.
        if (shifts > 0 && !shiftedThisLine) {
          shiftedThisLine = true;
          ++c.emptyLinesHandled;
        }
        if (HasDuration(rec, l) || line.empty != '1') break;
        if (l == n - 1 && shifts == 0) return 1;
        if (line.unknown != '0' || c.emptyLinesHandled >= c.linesAfterFirstEmpty) break;
        // Each look again counts as one line handled, so that the looks end after the lines noted
        // even when no line below holds a duration.
        ++c.emptyLinesHandled;
      }
      continue;
    }
    if (!HasDuration(rec, l) && line.unknown == '0' && l != 1) {
      for (int m = l; m < n && !HasDuration(rec, m); ++m) {
        Line(rec, m).duration = Line(rec, m - 1).duration;
        // The cancer mark travels with the duration, so that the exemption of cancer pairs still
        // holds for the filled line.
        Line(rec, m).cancer = Line(rec, m - 1).cancer;
        Line(rec, m).empty = Line(rec, m - 1).empty;
      }
    }
  }
  return 1;
}

// Tests one line against all the later ones. Two or more violations point to that line
// contradicting the rest, and the record gets reject code 5; the answer 1 ends the check.
int CountFirstLineViolations(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TDurationCheck& c = rec.durationCheck;
  if (c.lineCount < 3) return 0;
  const int first = FirstWithDuration(rec, 1);
  if (first == 0) return 0;
  CompareWithEveryLater(p, first);
  if (c.comparisons >= 2 && c.violations >= 2) {
    RejectForDurations(p, '5');
    return 1;
  }
  return 0;
}

// First compares each line with the next comparable one; two violations reject at once and none
// ends the step. After exactly one, a second look decides whether it lies among the early lines or
// near the end.
int CountChainViolations(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TDurationCheck& c = rec.durationCheck;
  const int n = c.lineCount;
  for (int l = 1; l < n; ++l) {
    if (!HasDuration(rec, l)) continue;
    const int m = NextComparable(rec, l);
    if (m == 0) break;
    Compare(p, l, m);
    if (c.violations > 1) {
      RejectForDurations(p, '5');
      return 1;
    }
  }
  if (c.violations == 0) return 0;
  // The count restarts because the second look repeats comparisons already made.
  c.violations = 0;
  int l = 1;
  // Covers only lines with at least three lines after them. Of five lines these are 1 and 2, and
  // the loop leaves l at 3, where the search below begins.
  for (; l < n && n - l >= 3; ++l) {
    if (!HasDuration(rec, l)) continue;
    const int m = NextComparable(rec, l);
    if (m == 0) continue;
    Compare(p, l, m);
    // The violation lies among the early lines, so the step ends without a code and
    // FindFirstViolation goes on to name the line.
    if (c.violations > 0) return 0;
  }
  const int from = FirstWithDuration(rec, l);
  if (from == 0) return 0;
  // The violation is near the end, so the first remaining line with a duration is tested against
  // all the lines after it.
  CompareWithEveryLater(p, from);
  if (c.violations > 1) {
    RejectForDurations(p, '5');
    return 1;
  }
  return 0;
}

// Walks neighbouring lines and stops at the first contradiction, whose upper line number becomes
// the reject code. At most nine lines are checked, so that number is at most 8 and fits one digit.
int FindFirstViolation(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TDurationCheck& c = rec.durationCheck;
  c.finding = true;
  c.found = false;
  for (int l = 1; l < c.lineCount; ++l) {
    if (!HasDuration(rec, l) || BothCancer(rec, l, l + 1)) continue;
    if (HasDuration(rec, l + 1)) {
      Compare(p, l, l + 1);
      if (c.found) {
        RejectForDurations(p, static_cast<char>('0' + l));
        return 1;
      }
    } else if (Line(rec, l + 1).unknown == '0') {
      Line(rec, l + 1).duration = Line(rec, l).duration;
      Line(rec, l + 1).cancer = Line(rec, l).cancer;
      Line(rec, l + 1).empty = Line(rec, l).empty;
    }
  }
  return 1;
}

// The steps depend on each other: the durations are prepared before the lines are marked, and gaps
// are filled before anything is counted. The tests then run from several violations to a single
// one, and the first that rejects ends the check.
int CheckDurationSequence(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TDurationCheck& c = rec.durationCheck;
  // PrepareLineDurations does not reset the mark for an ordinary duration, so one left from before
  // would persist.
  for (int l = 0; l <= kLastPart1Line; ++l) Line(rec, l).unknown = '0';
  c.lineCount = rec.lastPart1Line < 0 ? 0 : rec.lastPart1Line > kLastPart1Line ? kLastPart1Line : rec.lastPart1Line;
  PrepareLineDurations(p);
  if (MarkLineContents(p) == 0) return 1;
  if (rec.durationCount > 1) FillDurationGaps(p);
  c.finding = false;
  c.violations = 0;
  c.comparisons = 0;
  if (CountFirstLineViolations(p) == 1) return 1;
  if (c.lineCount > 3) {
    // The test of the first line may have left one violation, which must not count towards the
    // chain's limit.
    c.violations = 0;
    if (CountChainViolations(p) == 1) return 1;
  }
  FindFirstViolation(p);
  return 1;
}

int CompressPartOneLines(TPass200& p) {
  TWorkRecord& rec = p.rec;
  rec.echo.Set(EchoFlag::kMoreThan5Lines);
  for (int l = 1; l < rec.lastPart1Line && rec.lastPart1Line > kCodeLineParts; ++l)
    if (rec.entities.At(l, 1).Number() == "000000") RemoveLine(rec, l, true);
  for (int l = 1; l < rec.lastPart1Line && rec.lastPart1Line > kCodeLineParts; ++l)
    if (OnlyTermDeleted(rec, l)) RemoveLine(rec, l, true);
  if (rec.lastPart1Line <= kCodeLineParts) return 1;

  // Set only when removing lines was not enough and terms have to be merged.
  rec.intentionalReject = '9';
  rec.echo.Set(EchoFlag::kDurationRejectCode);
  int terms = rec.TermsOn(kCodeLineParts);
  bool lost = false;
  for (int l = kCodeLineParts + 1; l <= rec.lastPart1Line; ++l) {
    for (int t = 1; t <= rec.TermsOn(l); ++t) {
      // Line 5 holds 12 terms: a term beyond them has no cell to go to.
      if (terms >= kLastGridLine) {
        lost = true;
        break;
      }
      ++terms;
      rec.entities.Set(kCodeLineParts, terms, rec.entities.At(l, t));
      rec.entryIndex.Set(kCodeLineParts, terms, rec.entryIndex.At(l, t));
      rec.cancerIndex.Set(kCodeLineParts, terms, rec.cancerIndex.At(l, t));
      rec.durations.Set(kCodeLineParts, terms, rec.durations.At(l, t));
    }
    // The emptied lines still count in lastPart1Line; the loop in CheckPartOneLines finds them
    // without terms and removes them one at a time.
    ClearLine(rec, l, false);
  }
  rec.SetTermsOn(kCodeLineParts, terms);
  // Written once per record, however many terms found no room.
  if (lost) WriteRejectReason(p, 9);
  return 1;
}

int CheckPartOneLines(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.lastPart1Line > kCodeLineParts) CompressPartOneLines(p);
  while (rec.lastPart1Line > kCodeLineParts) {
    ++p.counts.Record(RecordCount::kMoreThan5Lines);
    WriteMessage200(p, "RECORD HAS MORE THAN 5 LINES IN PART 1");
    for (int l = 1; l <= rec.lastPart1Line; ++l) {
      if (!OnlyTermDeleted(rec, l)) continue;
      // With its term count at zero the line qualifies for the search for an empty line below.
      rec.SetTermsOn(l, 0);
      WriteMessage200(p, {"LINE ", Digits2(l).View(), " TERM# ", Digits2(1).View(), " ENTITY REFERENCE NO.: ",
                          rec.entities.At(l, 1).Number(), " DELETED"});
    }
    int empty = 0;
    for (int l = 1; l <= rec.lastPart1Line && empty == 0; ++l)
      if (rec.TermsOn(l) == 0) empty = l;
    // Without this exit the loop would never end, as nothing would shorten the record.
    if (empty == 0) break;
    WriteMessage200(p, {"LINE ", Digits2(empty).View(), " HAS NO CODES.  ADJUST PRECEDING LINES ACCORDINGLY"});
    RemoveLine(rec, empty, false);
  }
  return 1;
}

}  // namespace plox::vorel200
