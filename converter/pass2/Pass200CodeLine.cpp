// The final code line: the codes of the codes line written into the 120-character codes field of
// the QIN record, the codes of one line one after the other, slashes for each change of line in
// Part I, an asterisk before Part II, the ampersand kept before an external cause.
#include "common/base/strfuns.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

std::string_view SlotAt(const TWorkRecord& rec, int position) {
  return rec.codesLine.View().substr(static_cast<size_t>(position), kCodeSlotLength);
}
// A slot's parts: line (2), number on its line (2), '&' or a blank, the code (5).
std::string_view SlotLine(std::string_view slot) { return slot.substr(0, 2); }
std::string_view SlotNumber(std::string_view slot) { return slot.substr(2, 2); }
bool SlotHasAmpersand(std::string_view slot) { return slot.size() > 4 && slot[4] == '&'; }
std::string_view SlotCode(std::string_view slot) { return slot.size() > 5 ? slot.substr(5, 5) : std::string_view(); }

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
// A slot whose first 8 characters are blank ends the codes.
bool EndsTheCodes(std::string_view slot) { return slot.size() < 8 || IsBlank(slot.substr(0, 8)); }
// A slot whose code is 5 blanks holds no code.
bool HoldsNoCode(std::string_view slot) { return IsBlank(SlotCode(slot)); }

void BlankSlotCode(TWorkRecord& rec, int position) {
  for (size_t i = 5; i < kCodeSlotLength; ++i) rec.codesLine.SetAt(static_cast<size_t>(position) + i, ' ');
}

// Calls `visit(position, slot)` for each slot of the codes line up to the first that ends them.
template <typename Visit>
void WalkSlots(const TWorkRecord& rec, Visit visit) {
  for (int position = kFirstSlot; position <= kLastSlot; position += kCodeSlotLength) {
    const std::string_view slot = SlotAt(rec, position);
    if (EndsTheCodes(slot)) return;
    visit(position, slot);
  }
}

// The width of the working copy's code in the field: 5 for a code of three characters, else 6,
// one more with its ampersand.
int CodeWidth(std::string_view slot) {
  const std::string_view code = SlotCode(slot);
  int w = code.size() > 3 && code[3] == ' ' ? 5 : 6;
  if (SlotHasAmpersand(slot)) ++w;
  return w;
}

void PutField(TWorkRecord& rec, int position, char c) {
  if (position >= 0 && static_cast<size_t>(position) < kCodesFieldLength) rec.SetOutput(kCodesFieldStart + static_cast<size_t>(position), c);
}

// PutField of each character of `text` (none of them a NUL) from `position`: the image's length
// is measured once, as characters other than NUL leave it as it is.
void PutFields(TWorkRecord& rec, int position, std::string_view text) {
  const size_t length = rec.output.Length();
  for (size_t i = 0; i < text.size(); ++i, ++position) {
    if (position < 0 || static_cast<size_t>(position) >= kCodesFieldLength) continue;
    const size_t column = kCodesFieldStart + static_cast<size_t>(position);
    if (column < length) rec.output.SetAt(column, text[i]);
  }
}

// Writes the working copy's code (with its ampersand before it) at `position`.
void WriteCode(TWorkRecord& rec, int position) {
  const std::string_view slot = rec.codeLine.slot.View();
  if (SlotHasAmpersand(slot)) PutField(rec, position++, '&');
  PutFields(rec, position, SlotCode(slot));
}

void WriteMarks(TWorkRecord& rec, int position, char mark, int count) {
  static constexpr std::string_view kMarks = "//////////////////////////////////////////////////";
  if (mark == '/' && count >= 0 && static_cast<size_t>(count) <= kMarks.size()) {
    PutFields(rec, position, kMarks.substr(0, static_cast<size_t>(count)));
    return;
  }
  for (int i = 0; i < count; ++i) PutField(rec, position + i, mark);
}

int CopyLine(const TCodeLineState& state) { return to_long(SlotLine(state.slot.View())); }

}  // namespace

int FormatCodeLine(TPass200& p) {
  TWorkRecord& rec = p.rec;
  static const std::string kBlankField(kCodesFieldLength, ' ');
  rec.SetOutput(kCodesFieldStart, kBlankField);
  rec.codeLine = TCodeLineState{};
  DeleteIllDefinedCodes(p);
  BuildCodeLine(p);
  DropSingleAmpersand(p);
  return 1;
}

int DeleteIllDefinedCodes(TPass200& p) {
  TWorkRecord& rec = p.rec;
  const auto mark = [&](IllDefinedMark m) { return rec.illDefinedMarks[static_cast<size_t>(m)]; };
  if (rec.illDefinedCount == 0) return 1;
  if (rec.illDefinedCount == 1 && mark(IllDefinedMark::kOther) == '0') return 1;
  if (mark(IllDefinedMark::kOther) == '1') {
    WalkSlots(rec, [&](int position, std::string_view slot) {
      const std::string_view code = SlotCode(slot);
      for (std::string_view ill : kIllDefinedCodes) {
        if (code != ill) continue;
        BlankSlotCode(rec, position);
        rec.echo.Set(EchoFlag::kIllDefinedDeleted);
        WriteMessage200(p, "     ILL DEFINED DELETED.");
        break;
      }
    });
    return 1;
  }
  constexpr IllDefinedMark kMarks[] = {IllDefinedMark::kR960, IllDefinedMark::kR961, IllDefinedMark::kR98, IllDefinedMark::kR99};
  std::string_view kept;
  for (size_t i = 0; i < kIllDefinedCodes.size(); ++i) {
    if (mark(kMarks[i]) == '1') {
      kept = kIllDefinedCodes[i];
      break;
    }
  }
  if (kept.empty()) return 1;
  WalkSlots(rec, [&](int position, std::string_view slot) {
    const std::string_view code = SlotCode(slot);
    if (code != kept && code.substr(0, 3) != "R97") BlankSlotCode(rec, position);
  });
  return 1;
}

int BuildCodeLine(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TCodeLineState& s = rec.codeLine;
  WalkSlots(rec, [&](int position, std::string_view slot) {
    s.slotPosition = position;
    if (HoldsNoCode(slot)) return;
    s.slot = slot;
    if (SlotLine(slot) > std::string_view("10")) {
      s.slot.SetAt(0, '1');
      s.slot.SetAt(1, '0');
      if (SlotNumber(slot) == "01") WriteMessage200(p, "     REFORMAT TO DELETE DUE TO IN PART II");
    }
    ++s.codeCount;
    const int w = CodeWidth(s.slot.View());
    if (s.codeCount == 1) {
      const int line = CopyLine(s);
      if (line == 10) {
        PutField(rec, 0, '*');
        WriteCode(rec, 1);
        s.outputPosition = 1 + w;
      } else {
        const int slashes = line > 1 ? line - 1 : 0;
        WriteMarks(rec, 0, '/', slashes);
        WriteCode(rec, slashes);
        s.outputPosition = slashes + w;
      }
      s.outputLine = line;
      return;
    }
    if (PlaceNextCode(p) == 1) return;
    s.outputPosition = s.outputPosition > 0 ? s.outputPosition - 1 : 0;
    WriteMarks(rec, s.outputPosition, '/', s.lineGap);
    s.outputPosition += s.lineGap;
    WriteCode(rec, s.outputPosition);
    s.outputPosition += w;
  });
  return 1;
}

int PlaceNextCode(TPass200& p) {
  TWorkRecord& rec = p.rec;
  TCodeLineState& s = rec.codeLine;
  const int v = CopyLine(s);
  const int w = CodeWidth(s.slot.View());
  if (v != s.outputLine) {
    if (v == 10) {
      s.outputPosition = s.outputPosition > 0 ? s.outputPosition - 1 : 0;
      PutField(rec, s.outputPosition, '*');
      WriteCode(rec, s.outputPosition + 1);
      s.outputPosition += 1 + w;
      s.outputLine = 10;
      return 1;
    }
    // A line before the current one has no slashes to write.
    s.lineGap = v > s.outputLine ? v - s.outputLine : 0;
    s.outputLine = v;
    if (v <= 5) return 0;
    // A Part I line beyond the fifth: its codes follow on the current output line.
    if (rec.OutputAt(kIntentionalColumn) != '9') {
      rec.SetOutput(kIntentionalColumn, '9');
      rec.echo.Set(EchoFlag::kDurationRejectCode);
      WriteMessage200(p, "ASSIGN INTENTIONAL REJECT CODE 9");
    }
  }
  WriteCode(rec, s.outputPosition);
  s.outputPosition += w;
  return 1;
}

int DropSingleAmpersand(TPass200& p) {
  TWorkRecord& rec = p.rec;
  if (rec.codeLine.codeCount != 1 || rec.OutputAt(kCodesFieldStart) != '&') return 1;
  for (size_t i = 0; i < 5; ++i) rec.SetOutput(kCodesFieldStart + i, rec.OutputAt(kCodesFieldStart + i + 1));
  // The code's last place and the one after it: a five-character code keeps no copy of its last
  // character behind it.
  rec.SetOutput(kCodesFieldStart + 5, ' ');
  rec.SetOutput(kCodesFieldStart + 6, ' ');
  WriteMessage200(p, "     & DELETED FROM SINGLE CODE ON RECORD");
  return 1;
}

}  // namespace plox::vorel200
