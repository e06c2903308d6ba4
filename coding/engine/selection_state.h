// The per-record state of the underlying-cause selection: the code table of the record (six lines
// of eight slots, Part I lines 1 to 5 at indexes 0 to 4 and Part II at index 5) and the selection
// state the rules read and move (the tentative underlying cause with its place, the flags, the
// surgery and tetanus codes). Also the small counting operations every rule uses and the trace
// helpers of the rules.
//
// The code table cannot overrun: a slot outside lines 0 to 5 or positions 0 to 7 reads as empty
// (with marks, class and ampersand of 0) and is never written.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"

namespace plox::quil {

inline constexpr int kCodeLines = 6;  // Part I lines 1 to 5 and Part II
inline constexpr int kPartII = 5;     // the index of Part II
inline constexpr int kSlots = 8;      // codes per line

// Set-aside marks (0 is active).
inline constexpr int kDiscarded = 1;
inline constexpr int kLinkedAway = 2;    // replaced by a linkage of Rule C
inline constexpr int kIllDefAside = 5;   // an ill-defined code set aside by Rule B
inline constexpr int kParked = 8;        // parked by Rule C while it reselects

class CodeTable {
 public:
  static bool InRange(int line, int pos) { return line >= 0 && line < kCodeLines && pos >= 0 && pos < kSlots; }
  static bool ValidLine(int line) { return line >= 0 && line < kCodeLines; }

  // The code of a slot as stored (at most 5 characters); empty outside the table.
  std::string_view Code(int line, int pos) const;
  bool Empty(int line, int pos) const { return Code(line, pos).empty(); }
  void SetCode(int line, int pos, std::string_view code);

  int Ampersand(int line, int pos) const { return InRange(line, pos) ? lines_[line].ampersand[pos] : 0; }
  void SetAmpersand(int line, int pos, int mark);
  int Mark(int line, int pos) const { return InRange(line, pos) ? lines_[line].setAside[pos] : 0; }
  void SetMark(int line, int pos, int mark);
  bool Active(int line, int pos) const { return Mark(line, pos) == 0; }
  int Class(int line, int pos) const { return InRange(line, pos) ? lines_[line].classes[pos] : 0; }
  void SetClass(int line, int pos, int value);

  int Count(int line) const { return ValidLine(line) ? lines_[line].count : 0; }
  void SetCount(int line, int count);  // kept within 0 to 8

  // Every slot empty, every mark, class and ampersand 0, every count 0.
  void Clear();
  // Line `from` moves into line `to` (codes, classes, ampersand marks and count); the source's
  // slots become empty with 0 and 0, its count 0. Set-aside marks stay where they are.
  void MoveLine(int from, int to);

 private:
  struct Line {
    std::array<FixedText<5>, kSlots> slots;  // a 6-byte slot: 5 characters and a terminator
    std::array<unsigned char, kSlots> lengths{};  // of each slot's code, kept with it
    std::array<int, kSlots> ampersand{};
    std::array<int, kSlots> setAside{};
    std::array<int, kSlots> classes{};
    int count = 0;
  };
  std::array<Line, kCodeLines> lines_{};
};

struct Place {
  int line = 0;
  int pos = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// The selection state of the record being selected. The tentative underlying cause itself is the
// selected cause of the work record (offset 50, 5 characters).
struct SelectionState {
  CodeTable table;
  Place tuc;                // the TUC's place in the code table
  FixedText<5> messageCode; // handed to WriteRejectMessage with the state
  bool maybe = false;       // a decision rested on a "maybe" answer
  bool intentionalReject = false;
  bool lineSuppressed = false;
  bool linkageLock = false;
  bool hasSurgery = false;  // a code beginning "Y83" or "Y84"
  Place surgery;
  bool hasTetanus = false;  // a code beginning "A35"
  Place tetanus;
  int initialLine = 0;      // the line of the cause the General Principle last chose
  int partICodes = 0;       // codes on lines 1 to 5 as read
  bool firstLine = false;
  // How deep SelectInitialTuc is nested now, and the deepest it went for the record.
  int reselectDepth = 0;
  int deepestReselect = 0;
};

SelectionState& Selection();
// Back to the state of a record before its selection starts.
void ResetSelection();

// The tentative underlying cause: the work record's selected cause (5 characters).
std::string Tuc();
// Sets it, blank-padded (or cut) to 5 characters.
void SetTuc(std::string_view code);
// The TUC takes the code at the place and the place.
void SetTucAt(Place place);
std::string_view CodeAt(Place place);
bool TucAmpersanded();
// The first `n` characters of a code (fewer when it is shorter).
std::string_view Prefix(std::string_view code, size_t n = 3);
// low < prefix < high, as texts.
bool Between(std::string_view prefix, std::string_view low, std::string_view high);
// The code without its trailing blanks.
std::string_view TrimCode(std::string_view code);

// "NO", "YES", "MAYBE" for 0, 1, 2; an empty word for anything else.
const char* AnswerWord(int answer);
// Writes a trace line of the record (WriteQuilMessage).
void Trace(std::string_view text);

// Counting operations.
int CountActiveCodesOnLine(int line);
int CountActivePartICodes();
// Active Part I codes plus active Part II codes.
int CountActiveCodes();
bool FindFirstActiveCode(int& line, int& pos);
int FirstActivePositionOnLine(int line);
int LastActivePartILine();
bool AnyCodeSetAside();
bool ClearSetAsideMark(int value);
bool ClearSetAsideMark8();
void ClearAllSetAsideMarks();

// The line named by the intentional-reject code (work record 42, a digit "0" to "4"): suppress
// gives it a count of 0; restore counts its codes that are not discarded again. Both change
// nothing for any other code; both return true.
bool SuppressIntentionalRejectLine();
bool RestoreIntentionalRejectLine();

}  // namespace plox::quil
