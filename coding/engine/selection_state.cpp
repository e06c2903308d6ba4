/*
 * Holds the single selection state the rules share, with bounds-checked access to its code table.
 * The tentative underlying cause lives in two places, its text in the work record and its place in
 * the state, and SetTucAt moves both together. Codes are withdrawn by a set-aside mark or by a
 * line count of 0, while their text stays in the table, so they can be brought back.
 */
#include "coding/engine/selection_state.h"

#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_state.h"

namespace plox::quil {

// The view points into the slot itself, so a later SetCode, MoveLine or Clear changes what it
// shows. Copy the text to keep it.
std::string_view CodeTable::Code(int line, int pos) const {
  if (!InRange(line, pos)) return {};
  const Line& l = lines_[line];
  return std::string_view(l.slots[pos].data, l.lengths[pos]);
}

void CodeTable::SetCode(int line, int pos, std::string_view code) {
  if (!InRange(line, pos)) return;
  Line& l = lines_[line];
  l.slots[pos].Set(code);
  l.lengths[pos] = static_cast<unsigned char>(l.slots[pos].Length());
}

void CodeTable::SetAmpersand(int line, int pos, int mark) {
  if (InRange(line, pos)) lines_[line].ampersand[pos] = mark;
}

void CodeTable::SetMark(int line, int pos, int mark) {
  if (InRange(line, pos)) lines_[line].setAside[pos] = mark;
}

void CodeTable::SetClass(int line, int pos, int value) {
  if (InRange(line, pos)) lines_[line].classes[pos] = value;
}

void CodeTable::SetCount(int line, int count) {
  if (ValidLine(line)) lines_[line].count = count < 0 ? 0 : count > kSlots ? kSlots : count;
}

void CodeTable::Clear() { lines_ = {}; }

void CodeTable::MoveLine(int from, int to) {
  // Without the from == to test, a line moved onto itself would be emptied.
  if (!ValidLine(from) || !ValidLine(to) || from == to) return;
  Line& source = lines_[from];
  Line& target = lines_[to];
  for (int p = 0; p < kSlots; ++p) {
    target.slots[p] = source.slots[p];
    target.lengths[p] = source.lengths[p];
    target.classes[p] = source.classes[p];
    target.ampersand[p] = source.ampersand[p];
    source.slots[p].Clear();
    source.lengths[p] = 0;
    source.classes[p] = 0;
    source.ampersand[p] = 0;
  }
  target.count = source.count;
  source.count = 0;
}

SelectionState& Selection() {
  static SelectionState state;
  return state;
}

// Assigns into the same static object, so references from Selection() stay valid. The TUC's text
// is in the work record and is not touched.
void ResetSelection() { Selection() = SelectionState(); }

std::string Tuc() {
  const std::string& work = Engine().record.work;
  // A record shorter than 55 characters gives five blanks; substr would throw for one shorter than
  // 50.
  return work.size() >= 55 ? work.substr(50, 5) : std::string(5, ' ');
}

void SetTuc(std::string_view code) {
  std::string& work = Engine().record.work;
  if (work.size() < kOinLength) work.resize(kOinLength, ' ');
  // Writes all five characters so nothing of an earlier code remains: "I21" over "I219" leaves
  // "I21" and two blanks.
  for (size_t i = 0; i < 5; ++i) work[50 + i] = i < code.size() ? code[i] : ' ';
}

std::string_view CodeAt(Place place) { return Selection().table.Code(place.line, place.pos); }

void SetTucAt(Place place) {
  Selection().tuc = place;
  SetTuc(CodeAt(place));
}

bool TucAmpersanded() {
  const SelectionState& s = Selection();
  // Goes by the place, not the text, so a bare SetTuc does not change the answer.
  return s.table.Ampersand(s.tuc.line, s.tuc.pos) != 0;
}

std::string_view Prefix(std::string_view code, size_t n) { return code.substr(0, n < code.size() ? n : code.size()); }

// Both ends are excluded and compared as text: between "I20" and "I25", "I20" itself fails but the
// longer "I200" passes.
bool Between(std::string_view prefix, std::string_view low, std::string_view high) { return low < prefix && prefix < high; }

std::string_view TrimCode(std::string_view code) {
  const size_t end = code.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : code.substr(0, end + 1);
}

const char* AnswerWord(int answer) {
  switch (answer) {
    case 0: return "NO";
    case 1: return "YES";
    case 2: return "MAYBE";
    default: return "";
  }
}

void Trace(std::string_view text) { WriteQuilMessage(text); }

int CountActiveCodesOnLine(int line) {
  const CodeTable& t = Selection().table;
  int n = 0;
  // Walks to the first empty slot; the count only switches the line on or off. Codes in slots 0 to
  // 2 with slot 1 marked give 2.
  for (int p = 0; p < kSlots && !t.Empty(line, p) && t.Count(line) != 0; ++p)
    if (t.Active(line, p)) ++n;
  return n;
}

int CountActivePartICodes() {
  int n = 0;
  for (int line = 0; line < kPartII; ++line) n += CountActiveCodesOnLine(line);
  return n;
}

int CountActiveCodes() { return CountActivePartICodes() + CountActiveCodesOnLine(kPartII); }

bool FindFirstActiveCode(int& line, int& pos) {
  const CodeTable& t = Selection().table;
  // The count must bound the search, because an empty slot also has mark 0 and would pass as
  // active. On false, line and pos keep their values.
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p)
      if (t.Active(l, p)) {
        line = l;
        pos = p;
        return true;
      }
  return false;
}

int FirstActivePositionOnLine(int line) {
  const CodeTable& t = Selection().table;
  for (int p = 0; p < t.Count(line); ++p)
    if (t.Active(line, p)) return p;
  return -1;
}

int LastActivePartILine() {
  for (int line = kPartII - 1; line >= 0; --line)
    if (CountActiveCodesOnLine(line) > 0) return line;
  return 0;
}

bool AnyCodeSetAside() {
  const CodeTable& t = Selection().table;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < t.Count(l); ++p)
      if (!t.Active(l, p)) return true;
  return false;
}

bool ClearSetAsideMark(int value) {
  CodeTable& t = Selection().table;
  bool changed = false;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < kSlots; ++p)
      if (t.Mark(l, p) == value) {
        // Value 0 matches the unmarked slots, where nothing changes, so it is not reported as a
        // change.
        changed = changed || value != 0;
        t.SetMark(l, p, 0);
      }
  return changed;
}

bool ClearSetAsideMark8() { return ClearSetAsideMark(kParked); }

void ClearAllSetAsideMarks() {
  CodeTable& t = Selection().table;
  for (int l = 0; l < kCodeLines; ++l)
    for (int p = 0; p < kSlots; ++p) t.SetMark(l, p, 0);
}

namespace {

// The line the intentional-reject code names, or -1 when it is not a digit "0" to "4".
int IntentionalRejectLine() {
  const std::string& work = Engine().record.work;
  const char code = work.size() > 42 ? work[42] : ' ';
  return code >= '0' && code <= '4' ? code - '0' : -1;
}

}  // namespace

bool SuppressIntentionalRejectLine() {
  const int line = IntentionalRejectLine();
  if (line < 0) return true;
  SelectionState& s = Selection();
  // Codes and marks stay in their slots, which lets the restore count them again.
  s.table.SetCount(line, 0);
  s.lineSuppressed = true;
  return true;
}

bool RestoreIntentionalRejectLine() {
  const int line = IntentionalRejectLine();
  if (line < 0) return true;
  SelectionState& s = Selection();
  int n = 0;
  for (int p = 0; p < kSlots && !s.table.Empty(line, p); ++p)
    if (s.table.Mark(line, p) != kDiscarded) ++n;
  s.table.SetCount(line, n);
  s.lineSuppressed = false;
  return true;
}

}  // namespace plox::quil
