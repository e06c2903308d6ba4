// The intent-of-certifier step's frame: the anchor scan, the chain of anchor records, the
// dispatch by instruction number, the searches for a subanchor and the conversions.
#include "converter/instructions/IntentOfCertifier.h"

#include <array>
#include <charconv>

#include "converter/instructions/AnchorSteps.h"
#include "converter/instructions/InjurySteps.h"

namespace plox::vorel200 {

namespace {

constexpr size_t kW99Words = 7;
constexpr size_t k2K8Words = 8;
constexpr std::string_view kConversionRule = "INTENT OF CERTIFIER CONVERSION";

bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool Flag(const TSubanchorFlags& flags, int n) { return ServesInstruction(flags, n); }

// The instruction numbers of one row of the dispatch and the handling they get.
struct TDispatchRow {
  int low;
  int high;
  IntentOutcome (*handle)(TIntentStep&);
};

// The rows are tried in their order: 108, in the lower-lines row and in the manner group, is
// handled by the lower lines (and belongs to the manner group where the searches ask for it).
constexpr std::array<TDispatchRow, 29> kDispatch = {{
    {1, 15, SearchLowerLines},        {58, 58, SearchLowerLines},     {62, 62, SearchLowerLines},
    {64, 65, SearchLowerLines},       {67, 77, SearchLowerLines},     {91, 93, SearchLowerLines},
    {95, 98, SearchLowerLines},       {103, 103, SearchLowerLines},   {108, 108, SearchLowerLines},
    {16, 17, SearchUpperLines},       {99, 99, SearchUpperLines},     {18, 21, SearchSameLine},
    {59, 59, SearchSameLine},         {61, 61, SearchSameLine},       {66, 66, SearchSameLine},
    {118, 118, SearchSameLine},       {24, 25, SearchFollowingPosition}, {57, 57, SearchFollowingPosition},
    {101, 102, SearchNextLowerLine},  {26, 56, MannerGroup},          {79, 90, MannerGroup},
    {104, 111, MannerGroup},          {113, 113, MannerGroup},        {22, 23, Anywhere},
    {119, 119, Anywhere},             {60, 60, DiseaseOnNextLowerLine}, {78, 78, DurationAgainstAge},
    {100, 100, DiseaseThenAnywhere},  {112, 112, NextLowerLineOrP783},
}};

std::string_view Decimal(int value, std::array<char, 12>& buffer) {
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string_view(buffer.data(), static_cast<size_t>(end - buffer.data()));
}

IntentOutcome Dispatch(TIntentStep& s) {
  const int n = s.Instruction();
  for (const TDispatchRow& row : kDispatch)
    if (n >= row.low && n <= row.high) return row.handle(s);
  std::array<char, 12> buffer{};
  WriteMessage200(s.p, {"   ERROR IN IC INSTRUCTION FLAG", " - ", Decimal(n, buffer)});
  return IntentOutcome::kDone;
}

// Reads the term's subanchor record into the last one read: false when it has none.
bool ReadSubanchor(TIntentStep& s, int line, int term) {
  TSubanchorFlags flags;
  if (!LookUpIntentSubanchor(s.p, CellNumber(s.rec, line, term), flags)) return false;
  s.flags = flags;
  return true;
}

void WriteExternalConditionLine(TIntentStep& s, int line) {
  WriteTermLine(s.p, line, 1, " IS AN EXTERNAL CONDITION.");
}

// The subanchor found on a lower line (line sl, term st): what the instruction makes of it.
IntentOutcome FoundBelow(TIntentStep& s, int sl, int st) {
  TWorkRecord& rec = s.rec;
  const int n = s.Instruction();
  if ((n >= 1 && n <= 11) || n == 19 || n == 20 || (n >= 26 && n <= 59)) return ConvertAnchor(s);
  switch (n) {
    case 12:
      return OneOf(rec.header.ageUnit, "3456") ? NotAllowed(s) : ConvertAnchor(s);
    case 13:
      return rec.flags.IsSet(GeneralFlag::kEntriesMade) ? NotAllowed(s) : ConvertAnchor(s);
    case 14:
      if (!IsExternalCondition(rec, sl, 1)) return ConvertAnchor(s);
      WriteExternalConditionLine(s, sl);
      return NotAppropriate(s);
    case 15:
      SetCellStatus(rec, sl, st, '1');
      WriteMessage200(s.p, {"   LINE", Digits2(sl).View(), " TERM# ", Digits2(st).View(), " DELETED"});
      return ConvertAnchor(s);
    default:
      break;
  }
  // The subanchor must also stand on the line right below the anchor.
  if (s.line != 9 && FirstSubanchorOnLine(s, s.line + 1, n) != 0) return ConvertAnchor(s);
  WriteMessage200(s.p, "     NO SUBANCHOR ON IMMEDIATE LOWER LINE");
  return IntentOutcome::kNextRecord;
}

// One anchor: its anchor records in sequence until one is done with it.
void HandleAnchor(TIntentStep& s, int line, int term) {
  s.line = line;
  s.term = term;
  s.anchor = CellNumber(s.rec, line, term);
  s.flags.reset();
  TAnchorInstruction record;
  if (!FindAnchorInstruction(s.p, Pass200Table::kIcatin, 1, s.anchor.View(), record)) {
    WriteAnchorTableError(s);
    return;
  }
  for (;;) {
    s.record = record;
    s.lastLoaded = record.number;
    FixedText<24> table(" IN TAB.: ");
    table.Append(Digits2(record.number).View());
    WriteAnchorLine(s.p, line, term, s.anchor.View(), table.View());
    if (Dispatch(s) == IntentOutcome::kDone || !s.record.Continues()) return;
    const int next = s.record.sequence + 1;
    if (next > kLastInstructionSequence ||
        !FindAnchorInstruction(s.p, Pass200Table::kIcatin, next, s.anchor.View(), record)) {
      WriteAnchorTableError(s);
      return;
    }
  }
}

}  // namespace

// ---- tables and terms ---------------------------------------------------------------------------

bool LookUpIntentSubanchor(TPass200& p, std::string_view ern, TSubanchorFlags& flags) {
  // The table is chosen at each look-up, as the folder stands then.
  const bool twoK8 = p.tables.Exists(Pass200Table::kIcstin2K8);
  return FindSubanchorFlags(p, twoK8 ? Pass200Table::kIcstin2K8 : Pass200Table::kIcstinW99, ern,
                            twoK8 ? k2K8Words : kW99Words, flags);
}

bool IntentSubanchorTest(const TSubanchorFlags& flags, int n) {
  if (n == 118) return Flag(flags, 106);
  if (n == 119) return Flag(flags, 107);
  return Flag(flags, n);
}

bool IsSubanchorFor(TIntentStep& s, int line, int term, int n) {
  return ReadSubanchor(s, line, term) && IntentSubanchorTest(s.flags, n);
}

int FirstSubanchorOnLine(TIntentStep& s, int line, int n) {
  for (int term = 1; term <= LastScanTerm(s.rec, line); ++term)
    if (IsSubanchorFor(s, line, term, n)) return term;
  return 0;
}

bool IsExternalCondition(const TWorkRecord& rec, int line, int term) {
  return line <= kLastGridLine && CellFlag(rec, line, term, entry::kECode);
}

int NextLineWithinPart(const TIntentStep& s) {
  const int last = s.part2 ? s.rec.lastLine : s.rec.lastPart1Line;
  return s.line < last ? s.line + 1 : 0;
}

bool InMannerGroup(int n) {
  return (n >= 26 && n <= 56) || (n >= 79 && n <= 90) || (n >= 104 && n <= 111) || n == 113;
}

// ---- message lines ------------------------------------------------------------------------------

void WriteAnchorTableError(TIntentStep& s) {
  std::array<char, 12> buffer{};
  WriteMessage200(s.p, {"   ERROR IN IC ANCHOR TABLE", " - ", Decimal(s.lastLoaded, buffer)});
}

void WriteTermLine(TPass200& p, int line, int term, std::string_view tail) {
  WriteMessage200(p, {"   LINE ", Digits2(line).View(), " TERM# ", Digits2(term).View(), " ENTITY REFERENCE NO.: ",
                      CellNumber(p.rec, line, term), tail});
}

// ---- outcomes -----------------------------------------------------------------------------------

IntentOutcome NotAppropriate(TIntentStep& s) {
  WriteMessage200(s.p, {"   CONDITIONS NOT APPROPRIATE TO CONVERT ", "ANCHOR"});
  return IntentOutcome::kNextRecord;
}

IntentOutcome NotAllowed(TIntentStep& s) {
  WriteMessage200(s.p, "     CONDITION NOT APPROPRIATE TO CONVERT ANCHOR");
  CountRule(s.p, "INTENT OF CERTIFIER NOT ALLOWED");
  return IntentOutcome::kNextRecord;
}

bool RecodeAnchor(TIntentStep& s, std::string_view number) {
  const FixedText<6> result(number);
  const int made = ReselectRecode(s.p, result.View());
  if (made == 0) return false;
  PutRecode(s.rec, s.line, s.term, result.View(), made);
  return true;
}

IntentOutcome ConvertAnchor(TIntentStep& s) {
  TWorkRecord& rec = s.rec;
  if (InMannerGroup(s.Instruction())) {
    const char manner = rec.header.manner;
    if (manner == 'A') SetCellStatus(rec, s.line, s.term, '2');
    if (OneOf(manner, "SCHP")) return NotAppropriate(s);
  }
  CountRule(s.p, kConversionRule);
  const FixedText<6> result = s.record.result;
  if (!RecodeAnchor(s, result.View())) return IntentOutcome::kDone;
  WriteConvertedLine(s.p, s.line, s.term, result.View());
  // The late-effect check reads the anchor at the current and the work cursors, and its newest
  // entry, the one just made.
  rec.currentLine = rec.workLine = s.line;
  rec.currentTerm = rec.workTerm = s.term;
  CheckLateEffects(s.p);
  return IntentOutcome::kDone;
}

IntentOutcome SimpleConversion(TIntentStep& s, std::string_view heading) {
  const FixedText<6> result = s.record.result;
  if (!RecodeAnchor(s, result.View())) return IntentOutcome::kDone;
  if (!heading.empty()) WriteMessage200(s.p, heading);
  WriteConvertedLine(s.p, s.line, s.term, result.View());
  return IntentOutcome::kDone;
}

// ---- searches -----------------------------------------------------------------------------------

IntentOutcome SearchLowerLines(TIntentStep& s) {
  const TWorkRecord& rec = s.rec;
  const int n = s.Instruction();
  const int end = s.part2 ? rec.lastLine : rec.lastPart1Line;
  for (int line = s.line + 1; line <= end; ++line) {
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      if (!ReadSubanchor(s, line, term)) continue;
      if (n == 17 && Flag(s.flags, 18) && !Flag(s.flags, 17)) return ConvertAnchor(s);
      if (IntentSubanchorTest(s.flags, n)) return FoundBelow(s, line, term);
    }
  }
  if (n == 14) {
    if (!IsExternalCondition(rec, end + 1, 1)) return SearchSameLine(s);
    WriteExternalConditionLine(s, end + 1);
    return NotAppropriate(s);
  }
  WriteMessage200(s.p, "     NO SUBANCHOR ON LOWER LINE");
  return InMannerGroup(n) ? SearchPrecedingPosition(s) : IntentOutcome::kNextRecord;
}

IntentOutcome SearchUpperLines(TIntentStep& s) {
  const int n = s.Instruction();
  // Lines 1 (10 for a Part II anchor) to the line above the anchor: none for an anchor on line 1,
  // or on line 10 in Part II.
  for (int line = s.part2 ? kFirstPart2Line : 1; line < s.line; ++line)
    if (FirstSubanchorOnLine(s, line, n) != 0) return ConvertAnchor(s);
  WriteMessage200(s.p, "     NO SUBANCHOR ON UPPER LINE");
  return n == 17 ? SearchSameLine(s) : IntentOutcome::kNextRecord;
}

IntentOutcome SearchSameLine(TIntentStep& s) {
  const int n = s.Instruction();
  for (int term = 1; term <= LastScanTerm(s.rec, s.line); ++term) {
    if (CellNumber(s.rec, s.line, term) == s.anchor.View() || !ReadSubanchor(s, s.line, term)) continue;
    if ((n == 14 && Flag(s.flags, 21)) || (n == 17 && Flag(s.flags, 18))) return ConvertAnchor(s);
    if ((n == 14 && Flag(s.flags, 14)) || (n == 17 && Flag(s.flags, 17))) continue;
    if (IntentSubanchorTest(s.flags, n)) return ConvertAnchor(s);
  }
  if (n == 17 || n == 18 || n == 19 || n == 20 || n == 59 || n == 61 || n == 118) return SearchLowerLines(s);
  WriteMessage200(s.p, "     NO SUBANCHOR ON SAME LINE");
  return IntentOutcome::kNextRecord;
}

IntentOutcome SearchPrecedingPosition(TIntentStep& s) {
  if (s.term == 1) return IntentOutcome::kNextRecord;
  if (IsSubanchorFor(s, s.line, s.term - 1, s.Instruction())) return ConvertAnchor(s);
  WriteMessage200(s.p, "     NO SUBANCHOR IN PRECEDING POSITION");
  return SearchFollowingPosition(s);
}

IntentOutcome SearchFollowingPosition(TIntentStep& s) {
  if (s.term == 1) return IntentOutcome::kNextRecord;
  // A last term of its line has no following term: the cell after it is empty (after term 12
  // there is none), and nothing past the line is read.
  const int next = s.term + 1;
  if (next <= LastScanTerm(s.rec, s.line) && IsSubanchorFor(s, s.line, next, s.Instruction())) return ConvertAnchor(s);
  WriteMessage200(s.p, "     NO SUBANCHOR IMMEDIATELY FOLLOWING ANCHOR.");
  return IntentOutcome::kNextRecord;
}

IntentOutcome SearchNextLowerLine(TIntentStep& s) {
  if (s.line == 9 || s.line == kLastGridLine || s.rec.TermsOn(s.line + 1) == 0) return IntentOutcome::kNextRecord;
  if (FirstSubanchorOnLine(s, s.line + 1, s.Instruction()) != 0) return ConvertAnchor(s);
  WriteMessage200(s.p, "     NO SUBANCHOR ON NEXT LOWER LINE");
  return IntentOutcome::kNextRecord;
}

// ---- the step -----------------------------------------------------------------------------------

int CheckIntentOfCertifier(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TIntentStep s(p);
  WriteMessage200(p, "   INTENT OF CERTIFIER TABLE POSSIBLE");
  for (int line = 1; line <= rec.lastLine; ++line) {
    if (line >= kFirstPart2Line) s.part2 = true;
    for (int term = 1; term <= LastScanTerm(rec, line); ++term) {
      // The candidate anchor is the current term and the work term.
      rec.currentLine = rec.workLine = line;
      rec.currentTerm = rec.workTerm = term;
      if (CellNumber(rec, line, term) == "000000" || rec.entryIndex.At(line, term) == 0 ||
          EntryAt(CellEntry(rec, line, term), entry::kIntentAnchor) == '0')
        continue;
      HandleAnchor(s, line, term);
    }
  }
  return 1;
}

}  // namespace plox::vorel200
