/*
 * Turns one record's coded conditions into a sorted list of codes, in two phases that share the
 * single state returned by Axis(). In the first, TranslateEntityAxis loads a grid of cells, walks
 * the anchors and tries each against partner cells; a linkage marks both cells used and makes the
 * output code the next anchor. In the second, the surviving cells and the recodes are collected as
 * six-character items, then sorted, reduced and written out. The steps read what earlier ones left
 * in the state, so LoadEntityAxis must come first and the order in TranslateEntityAxis matters.
 */
#include "coding/engine/oblonix_axis.h"

#include <cstring>

#include "coding/engine/oblonix_stage.h"
#include "coding/engine/text_lines.h"

namespace plox::quil {

namespace {

// Five characters of code and one of status, all blank. A blank sorts before letters and digits,
// which SortAxisItems relies on to find the unused slots at the front.
constexpr std::array<char, 6> kBlankItem = {' ', ' ', ' ', ' ', ' ', ' '};

bool Tracing() { return Oblonix().trace; }

// The views point into the array they are given, so they hold only while that array lives and show
// later changes to it.
std::string_view View(const Code5& code) { return std::string_view(code.data(), code.size()); }
std::string_view CodeOf(const std::array<char, 6>& item) { return std::string_view(item.data(), 5); }
std::string_view View(const std::array<char, 6>& item) { return std::string_view(item.data(), item.size()); }

// Pads short text with blanks and cuts long text at five characters. Empty text gives five blanks,
// not a NUL, so a cell filled from it does not count as Empty().
Code5 ToCode(std::string_view text) {
  Code5 code;
  code.fill(' ');
  std::memcpy(code.data(), text.data(), text.size() < code.size() ? text.size() : code.size());
  return code;
}

bool BlankCode(std::string_view code) { return code.find_first_not_of(' ') == std::string_view::npos; }
bool BlankItem(const std::array<char, 6>& item) { return item == kBlankItem; }

// " YES" and " NO" as the trace completes its queries.
const char* Answer(bool yes) { return yes ? "YES" : " NO"; }

AxisState::Cell& CellAt(int line, int position) { return Axis().grid[static_cast<size_t>(line)][static_cast<size_t>(position)]; }

// The key of a table's entries for a code: the code, a blank and the table id.
std::string TableKey(std::string_view code, std::string_view table) {
  // The key has a fixed width of 8 with a two-letter table id: code "I10" and table "CM" give
  // "I10", three blanks and "CM".
  std::string key(code.substr(0, 5));
  key.resize(5, ' ');
  key += ' ';
  key += table.substr(0, 2);
  return key;
}

// Tables 1 ("CD"), 2 ("CM") and 3 (deletion) of the statistics.
int TableNumber(std::string_view table) {
  // The second letter is tested first because "CD" and "CM" share their first one; "DE" fails that
  // test and is caught by its leading D.
  if (table.size() == 2 && table[1] == 'M') return 2;
  if (!table.empty() && table[0] == 'D') return 3;
  return 1;
}

// The linkage test of both tables: the anchor's entries of the table read from the entry for one
// whose range holds the partner.
bool TestSameTable(std::string_view table, long entryOffset, Code5& recode) {
  AxisState& a = Axis();
  TOBXstats& stats = Oblonix().stats;
  const int number = TableNumber(table);
  const AxisState::Cell& partnerCell = CellAt(a.partnerLine, a.partnerPosition);
  const std::string_view partner = View(partnerCell.code);
  const std::string key = TableKey(View(a.anchor), table);
  OblxEntry entry;
  // A local copy, so that stepping to further entries for an ambivalent pair leaves the caller's
  // start unchanged for the anchor's next partner.
  long at = entryOffset;
  bool yes = LookupOblxLinkage(entry, at, key, partner, 8);
  // Remembered from the first entry found, because `entry` may have moved to a later one by the
  // time the counters are raised.
  const bool ambivalent = yes && entry.Rule() != ' ';
  if (ambivalent) {
    stats.Raise(TOBXstats::kMaybesMet, number);
    yes = ResolveAmbivalentLinkage(entry, partner, at, key);
  }
  if (Tracing())
    WriteOblonixTraceLine(FormatText("                %.5s %1d %1d IN THE SAME TABLE WITH ANCHOR CODE  ", std::string(partner).c_str(),
                                     a.partnerLine, a.partnerPosition) + Answer(yes));
  if (yes) {
    // The output comes from the entry that settled the pair, which for an ambivalent linkage need
    // not be the first one found.
    recode = ToCode(entry.Output());
    stats.Raise(ambivalent ? TOBXstats::kAmbivalentUsed : TOBXstats::kNonAmbivalentUsed, number);
  }
  return yes;
}

// Places `p` to 8 of the partner line: the first cell neither empty nor used. A scan that goes on
// from an earlier partner ends at an empty cell.
bool ScanPartnerLine(int p, bool goingOn) {
  // The first scan of a line passes over leading empty cells, but a continued one stops at a gap.
  // With codes at positions 2, 3 and 5, it offers 2, then 3, and ends at 4.
  AxisState& a = Axis();
  for (; p <= 8; ++p) {
    const AxisState::Cell& c = CellAt(a.partnerLine, p);
    if (c.Empty()) {
      if (goingOn) break;
      continue;
    }
    if (c.status == 'D') continue;
    a.partnerPosition = p;
    return true;
  }
  a.partnerPosition = 9;  // nothing further on this line
  return false;
}

}  // namespace

// One state serves the whole process, so records are translated one at a time and a reference to
// it stays valid across records while its contents are replaced.
AxisState& Axis() {
  static AxisState state;
  return state;
}

void LoadEntityAxis(std::string_view entityAxis, std::string_view uc, std::string_view record) {
  AxisState& a = Axis();
  a = AxisState();
  a.uc = ToCode(uc);
  a.statistics = ' ';
  for (int i = 0; i < kAxisItems; ++i) {
    const size_t at = static_cast<size_t>(i) * 8;
    // Only whole items of 8 characters are read. Item 3 starts at offset 24 and needs the text to
    // reach at least 32 characters.
    if (at + 8 > entityAxis.size()) break;
    const char line = entityAxis[at];
    const char position = entityAxis[at + 1];
    if (line < '1' || line > '6' || position < '1' || position > '8') break;  // a blank line ends it too
    AxisState::Item& item = a.items[static_cast<size_t>(a.itemCount++)];
    item.line = line - '0';
    item.position = position - '0';
    item.code = ToCode(entityAxis.substr(at + 2, 5));
    // The grid tracks whether a code is used, while `items` keeps the reading order. The two are
    // tied by line and position, so later steps look up an item's status through its cell.
    AxisState::Cell& cell = CellAt(item.line, item.position);
    cell.code = item.code;
    cell.status = 'O';
  }
  if (!Tracing()) return;
  // The start is clamped to the record's length because substr throws when it lies beyond the end;
  // a short record just gives shorter fields.
  auto field = [&](size_t at, size_t n) { return std::string(record.substr(at < record.size() ? at : record.size(), n)); };
  WriteOblonixTraceLine(" ");
  WriteOblonixTraceLine("ST CERT_#  SEQ#     UC");
  WriteOblonixTraceLine(FormatText("%.2s %.6s  %06ld  %.5s", field(4, 2).c_str(), field(6, 6).c_str(), Oblonix().recordCount,
                                   field(44, 5).c_str()));
  WriteOblonixTraceLine(FormatText("   ENTITY AX.:   %.120s", std::string(entityAxis.substr(0, 120)).c_str()));
  WriteOblonixTraceLine("   ANCHOR CODE  QUERY                                     RESULTS");
  WriteOblonixTraceLine("    #    L# C#  CODE L# C#");
}

// Offers a fresh recode first, then the remaining items in reading order. `nextItem` only moves
// forward, so an item that failed as anchor is not tried as one again, though it can still be a
// partner.
bool NextAnchorCandidate() {
  AxisState& a = Axis();
  // ApplyRecode has already put the recode in `anchor`. Line and position stay those of the
  // original anchor, so table "CD" still looks at the line after it.
  if (a.reuseAnchor) {
    a.reuseAnchor = false;
    return true;
  }
  while (a.nextItem < a.itemCount) {
    const AxisState::Item& item = a.items[static_cast<size_t>(a.nextItem++)];
    if (CellAt(item.line, item.position).status == 'D') continue;
    a.anchor = item.code;
    a.anchorLine = item.line;
    a.anchorPosition = item.position;
    return true;
  }
  return false;
}

// Resumes from the scan fields in the state, so the caller must clear `scanStarted` for each new
// anchor and when it changes table; otherwise the old scan would go on.
bool NextLinkCandidate(std::string_view table) {
  AxisState& a = Axis();
  const char kind = table.size() == 2 ? table[1] : '\0';
  if (kind == 'D') {
    const bool goingOn = a.scanStarted;
    a.scanStarted = true;
    if (!goingOn) {
      a.partnerLine = a.anchorLine + 1;
      // Position 0 makes the first scan start at 1, since the call below always adds one to the
      // last position tried.
      a.partnerPosition = 0;
    }
    // Lines 5 and 6 have no next line in table "CD".
    a.partnerFound = a.anchorLine < 5 && ScanPartnerLine(a.partnerPosition + 1, goingOn);
    if (!a.partnerFound) a.partnerLine = 0;
    return true;
  }
  if (kind != 'M') {
    a.partnerFound = false;
    return false;
  }
  // The cyclic scan begins with the item after the anchor and wraps round. With 4 items and the
  // anchor at index 1, `nextItem` is 2 and the indices visited are 2, 3, 0, then 1, the anchor's
  // own cell, which ends it.
  if (!a.scanStarted) {
    a.scanStarted = true;
    a.scanIndex = a.nextItem;
    a.scanSteps = 0;
  } else {
    ++a.scanIndex;
    ++a.scanSteps;
  }
  a.partnerFound = false;
  for (; a.scanSteps < a.itemCount; ++a.scanSteps, ++a.scanIndex) {
    const AxisState::Item& item = a.items[static_cast<size_t>(a.scanIndex % a.itemCount)];
    if (item.line == a.anchorLine && item.position == a.anchorPosition) break;
    const AxisState::Cell& c = CellAt(item.line, item.position);
    if (c.Empty() || c.status == 'D') continue;
    a.partnerLine = item.line;
    a.partnerPosition = item.position;
    a.partnerFound = true;
    return true;
  }
  a.scanSteps = a.itemCount;  // a later call finds nothing either
  return false;
}

bool TestSameTableCD(long entryOffset, Code5& recode) { return TestSameTable("CD", entryOffset, recode); }
bool TestSameTableCM(long entryOffset, Code5& recode) { return TestSameTable("CM", entryOffset, recode); }

// The offset is changed only on success. The caller then uses it as the start of the "CM" entries
// in place of the "CD" ones.
bool TestAnotherTable(long& entryOffset) {
  long at = entryOffset;
  const bool yes = LookupOblxMaybe(at, View(Axis().anchor), 5);
  if (Tracing()) WriteOblonixTraceLine(std::string("                IS ANCHOR CODE IN ANOTHER TABLE?              ") + (yes ? "YES    TABLE CM" : " NO"));
  if (yes) entryOffset = at;
  return yes;
}

// Each pass tries the underlying cause, then the digit rule, then moves to another entry. `entry`
// and `offset` are updated in place, so the caller sees the entry that decided.
bool ResolveAmbivalentLinkage(OblxEntry& entry, std::string_view partner, long& offset, std::string_view key) {
  AxisState& a = Axis();
  const std::string_view uc = View(a.uc);
  a.statistics = '4';
  if (Tracing()) WriteOblonixTraceLine(FormatText("                %.5s  CREATES AMBIVALENT LINKAGE", std::string(partner).c_str()));
  for (;;) {
    int decided = -1;  // the underlying cause's answer: 1 yes, 0 no
    const char kind = entry.Table()[0];
    // For a deletion, yes when the cause is the partner, which stays, and no when it is the code
    // to be deleted. For a linkage, yes when the output is the cause, and no when the cause is one
    // of the two codes that the output would replace.
    if (kind == 'D') {
      if (partner == uc) decided = 1;
      else if (entry.Code() == uc) decided = 0;
    } else if (kind == 'C') {
      if (entry.Output() == uc) decided = 1;
      else if (entry.Code() == uc || partner == uc) decided = 0;
    }
    if (decided >= 0) {
      if (Tracing())
        WriteOblonixTraceLine(FormatText("                AMBIVALENT RULE #%c USING UC, MAYBE BECOMES ", entry.Rule()) + Answer(decided == 1));
      return decided == 1;
    }
    if (entry.Indicator() == '0') {
      const bool yes = IsDigitOfSet(entry.Rule(), Oblonix().lastDigit);
      if (Tracing()) {
        WriteOblonixTraceLine("                       UC DOES NOT RESOLVE AMBIVALENCE");
        WriteOblonixTraceLine(FormatText("                       USING FLAG %c - MAYBE DETERMINED TO BE  ", entry.Rule()) + Answer(yes));
      }
      return yes;
    }
    // The next entry for the same pair decides.
    offset += kOblxRecordLength;
    if (!LookupOblxLinkage(entry, offset, key, partner, 8)) {
      if (Tracing()) {
        WriteOblonixTraceLine("                       UC DOES NOT RESOLVE AMBIVALENCE");
        WriteOblonixTraceLine(std::string("                       NO FURTHER ENTRY - MAYBE DETERMINED TO BE  ") + Answer(false));
      }
      return false;
    }
  }
}

// Rule 2 with digit 6 gives true and with digit 4 false. Rule 5 holds for any digit, even a
// missing one, while a character outside 1 to 5 gives false.
bool IsDigitOfSet(char rule, char digit) {
  const char* set = nullptr;
  switch (rule) {
    case '1': set = "5"; break;
    case '2': set = "1367"; break;
    case '3': set = "013457"; break;
    case '4': set = "012356789"; break;
    case '5': return true;
    default: return false;
  }
  // The NUL test is needed because strchr also finds the terminator of the set and would report a
  // missing digit as a member.
  return digit != '\0' && std::strchr(set, digit) != nullptr;
}

// Needs the anchor and partner positions of the pair just linked. If A and B give X, `recodes`
// holds X; if X as anchor then links with C to give Y, Y overwrites X and the count stays 1.
void ApplyRecode(const Code5& recode) {
  AxisState& a = Axis();
  if (Tracing()) WriteOblonixTraceLine("                           RECODE = " + std::string(View(recode)));
  // A recode used again as anchor replaces its own slot.
  if ((a.recodeCount == 0 || a.recodes[static_cast<size_t>(a.recodeCount - 1)] != a.anchor) && a.recodeCount < kAxisItems)
    ++a.recodeCount;
  a.recodes[static_cast<size_t>(a.recodeCount - 1)] = recode;
  a.reuseAnchor = true;
  if (a.statistics == ' ') a.statistics = '3';
  // Both cells leave the grid's live codes, so neither can link again or be collected. The recode
  // itself is kept only in `recodes`, not in a cell.
  CellAt(a.anchorLine, a.anchorPosition).status = 'D';
  CellAt(a.partnerLine, a.partnerPosition).status = 'D';
  WriteRevisedCodes();
  // Set last, because the slot test above compares the previous recode with the old anchor.
  a.anchor = recode;
}

// Shows used cells too, as it does not test the status, and reads each line up to its first empty
// position.
void WriteRevisedCodes() {
  if (!Tracing()) return;
  std::string line = " REV. CODES:  ";
  for (int l = 1; l <= 6; ++l)
    for (int p = 1; p <= 8 && !CellAt(l, p).Empty(); ++p) (line += ' ') += View(CellAt(l, p).code);
  WriteOblonixTraceLine(line);
}

// Must run before collecting: a new state holds NULs in `axis`, which BlankItem would not
// recognise as free slots.
void ResetAxisItems() {
  Axis().axis.fill(kBlankItem);
  Axis().axisCount = 0;
}

// Fills the slots from the front with the unused cells in line order, then the recodes marked R.
// Items beyond the 20 slots are ignored.
void CollectAxisItems() {
  AxisState& a = Axis();
  size_t n = 0;
  auto add = [&](const Code5& code, char status) {
    if (n >= a.axis.size()) return;
    std::memcpy(a.axis[n].data(), code.data(), 5);
    a.axis[n++][5] = status;
  };
  for (int l = 1; l <= 6; ++l)
    for (int p = 1; p <= 8 && !CellAt(l, p).Empty(); ++p)
      if (CellAt(l, p).status != 'D') add(CellAt(l, p).code, CellAt(l, p).status);
  for (int r = 0; r < a.recodeCount; ++r) add(a.recodes[static_cast<size_t>(r)], 'R');
}

// A Shell sort with gaps 10, 5, 2 and 1 over all 20 slots. The comparison covers code and status,
// so for equal codes the one marked O precedes the one marked R.
void SortAxisItems() {
  auto& items = Axis().axis;
  auto greater = [](const std::array<char, 6>& x, const std::array<char, 6>& y) { return std::memcmp(x.data(), y.data(), 6) > 0; };
  for (int gap : {10, 5, 2, 1}) {
    for (int i = gap; i < kAxisItems; ++i) {
      const std::array<char, 6> moving = items[static_cast<size_t>(i)];
      int j = i;
      for (; j >= gap && greater(items[static_cast<size_t>(j - gap)], moving); j -= gap)
        items[static_cast<size_t>(j)] = items[static_cast<size_t>(j - gap)];
      items[static_cast<size_t>(j)] = moving;
    }
  }
  // The entries from the first whose second character is not a blank go to the front.
  int first = 0;
  while (first < kAxisItems && items[static_cast<size_t>(first)][1] == ' ') ++first;
  for (int i = 0; i < kAxisItems; ++i)
    items[static_cast<size_t>(i)] = i + first < kAxisItems ? items[static_cast<size_t>(i + first)] : kBlankItem;
}

// Needs sorted items, since only neighbours are compared, and by code alone. The earlier of two is
// blanked, so of an O and an R with the same code the R remains. The gaps left need another sort.
bool DropDuplicateItems() {
  AxisState& a = Axis();
  bool dropped = false;
  for (int i = 0; i + 1 < kAxisItems && !BlankItem(a.axis[static_cast<size_t>(i)]); ++i) {
    if (std::memcmp(a.axis[static_cast<size_t>(i)].data(), a.axis[static_cast<size_t>(i + 1)].data(), 5) != 0) continue;
    a.axis[static_cast<size_t>(i)] = kBlankItem;
    dropped = true;
    if (a.statistics == ' ') a.statistics = '5';
  }
  return dropped;
}

// Asks whether `code` may be deleted because of `partner`. It works like TestSameTable but takes
// no output code, as a deletion replaces nothing.
bool TestDeletionPair(std::string_view code, std::string_view partner, long offset) {
  TOBXstats& stats = Oblonix().stats;
  const std::string key = TableKey(code, "DE");
  OblxEntry entry;
  long at = offset;
  bool yes = LookupOblxLinkage(entry, at, key, partner, 8);
  const bool ambivalent = yes && entry.Rule() != ' ';
  if (ambivalent) {
    stats.Raise(TOBXstats::kMaybesMet, 3);
    yes = ResolveAmbivalentLinkage(entry, partner, at, key);
  }
  if (Tracing())
    WriteOblonixTraceLine(FormatText("                %.5s     IN THE SAME TABLE WITH ANCHOR CODE  ", std::string(partner).c_str()) +
                          Answer(yes));
  if (yes) stats.Raise(ambivalent ? TOBXstats::kAmbivalentUsed : TOBXstats::kNonAmbivalentUsed, 3);
  return yes;
}

bool ApplyDeletionTable() {
  AxisState& a = Axis();
  // A deletion needs a partner that is still present, so a single code cannot be deleted.
  if (a.axisCount <= 1) return false;
  bool deleted = false;
  for (auto& x : a.axis) {
    if (BlankCode(CodeOf(x))) continue;
    ++a.queries;
    long offset = -1;
    const bool listed = LookupOblxDeletion(CodeOf(x), offset) == 1;
    if (Tracing())
      WriteOblonixTraceLine(FormatText("%2d %.5s        IN DELETION TABLE?                            ", a.queries,
                                       std::string(CodeOf(x)).c_str()) + Answer(listed));
    if (!listed) continue;
    for (const auto& y : a.axis) {
      // Codes deleted earlier in the pass no longer count as partners. If A and B would each
      // delete the other, A goes first and B then stays.
      if (&y == &x || BlankCode(CodeOf(y))) continue;
      if (!TestDeletionPair(CodeOf(x), CodeOf(y), offset)) continue;
      // Only the code is blanked; the status character stays until the caller's sort drops the
      // slot.
      std::memset(x.data(), ' ', 5);
      if (a.statistics != '4') a.statistics = '3';
      deleted = true;
      break;
    }
  }
  return deleted;
}

void ConvertCreatedCodes() {
  AxisState& a = Axis();
  for (int i = 0; i < a.axisCount && i < kAxisItems; ++i) {
    auto& item = a.axis[static_cast<size_t>(i)];
    std::string code(CodeOf(item));
    // Kept for the trace, because the conversion changes `code` in place.
    const std::string was = code;
    if (ConvertCreatedCode(code) != 1) continue;
    code.resize(5, ' ');
    if (Tracing()) WriteOblonixTraceLine(FormatText("Created code %.5s  converted to %.5s", was.c_str(), code.c_str()));
    std::memcpy(item.data(), code.data(), 5);
    Oblonix().stats.Raise(TOBXstats::kCreatedConverted);
    if (a.statistics == ' ') a.statistics = '6';
  }
}

// Blanks the first match and lowers the count, which leaves a hole. With 3 items and the cause at
// index 1 the count becomes 2, so the caller must sort or the item at index 2 would fall outside
// it.
bool DiscardUc() {
  AxisState& a = Axis();
  for (int i = 0; i < a.axisCount && i < kAxisItems; ++i) {
    auto& item = a.axis[static_cast<size_t>(i)];
    if (CodeOf(item) != View(a.uc)) continue;
    item = kBlankItem;
    --a.axisCount;
    if (Tracing()) WriteOblonixTraceLine(FormatText("    UC %.5s DISCARDED", std::string(View(a.uc)).c_str()));
    return true;
  }
  return false;
}

// The statistics character is at 0, the cause at 1 to 5 and code i at 6 + 5i. Nineteen codes end
// exactly at 101 characters, and unused places stay blank.
void BuildRecordAxis(std::string& recordAxis) {
  AxisState& a = Axis();
  recordAxis.assign(kRecordAxisLength, ' ');
  recordAxis[0] = a.statistics;
  recordAxis.replace(1, 5, View(a.uc));
  std::string codes;
  for (int i = 0; i < a.axisCount && i < kRecordAxisCodes; ++i) codes += CodeOf(a.axis[static_cast<size_t>(i)]);
  recordAxis.replace(6, codes.size(), codes);
  if (Tracing()) WriteOblonixTraceLine("    RECORD AX.: " + codes);
}

void TranslateEntityAxis(std::string_view entityAxis, std::string_view uc, std::string& recordAxis, std::string_view record) {
  recordAxis.assign(kRecordAxisLength, ' ');
  LoadEntityAxis(entityAxis, uc, record);
  AxisState& a = Axis();
  // The anchors, each tried against its partners in its tables.
  while (a.itemCount >= 2 && NextAnchorCandidate()) {
    ++a.queries;
    a.partnerLine = a.partnerPosition = 0;
    a.partnerFound = false;
    a.scanStarted = false;
    std::string table;
    long entry = LookupOblxAnchor(View(a.anchor), table);
    if (Tracing())
      WriteOblonixTraceLine(FormatText("%2d %.5s %2d %2d  IS ANCHOR CODE IN TABLE 1 OR 2?               ", a.queries,
                                       std::string(View(a.anchor)).c_str(), a.anchorLine, a.anchorPosition) +
                            (entry < 0 ? std::string(" NO") : "YES    TABLE " + table));
    if (entry < 0) continue;
    while (NextLinkCandidate(table)) {
      Code5 recode;
      recode.fill(' ');
      bool linked = false;
      // Partners on the next line are tried first. Once they run out, the anchor may go on to
      // table "CM"; changing `table` and clearing the scan makes the next call start the cyclic
      // scan.
      if (table[1] == 'D') {
        if (a.partnerFound) {
          linked = TestSameTableCD(entry, recode);
        } else if (TestAnotherTable(entry)) {
          table = "CM";
          a.partnerLine = a.partnerPosition = 0;
          a.scanStarted = false;
          continue;
        } else {
          break;
        }
      } else {
        linked = TestSameTableCM(entry, recode);
      }
      if (linked) {
        ApplyRecode(recode);
        // Leaves the partner loop only. The outer loop then takes the recode as anchor and looks
        // it up afresh, so it may belong to a different table.
        break;
      }
    }
  }
  // The axis items.
  ResetAxisItems();
  CollectAxisItems();
  SortAxisItems();
  // The first sort brings equal codes together, and the second closes the gaps that dropping them
  // leaves. The count is taken only afterwards.
  if (DropDuplicateItems()) SortAxisItems();
  a.axisCount = 0;
  for (const auto& item : a.axis) a.axisCount += BlankItem(item) ? 0 : 1;
  if (Tracing()) {
    std::string line = "    TEM R/A CD:  ";
    for (const auto& item : a.axis)
      if (!BlankItem(item)) (line += ' ') += View(item);
    WriteOblonixTraceLine(line);
  }
  if (ApplyDeletionTable()) {
    SortAxisItems();
    if (Tracing()) {
      std::string revised = " REV. CODES:  ";
      for (int i = 0; i < a.axisCount; ++i) (revised += ' ') += View(a.axis[static_cast<size_t>(i)]);
      WriteOblonixTraceLine(revised);
    }
  }
  // Conversion comes before the cause is dropped, so a created code that becomes equal to the
  // cause can be dropped as well.
  ConvertCreatedCodes();
  if (DiscardUc() && a.axisCount > 0) SortAxisItems();
  BuildRecordAxis(recordAxis);
}

}  // namespace plox::quil
