// The translation of one record's entity axis into its record axis, the heart of the
// multiple-cause stage. The entity axis (160 characters) holds up to 20 items of 8 characters:
// line "1" to "6" (6 is Part II), position "1" to "8", code (5, blank-padded) and mark ("&" or a
// blank). Pairs of codes that the linkage tables of OBLXTAB.2KX link are replaced by their output
// code (a recode): table "CD" links a code with one on the next line, table "CM" with any other
// code. Then codes that a deletion entry names are deleted while their partner is present,
// duplicates removed, created codes converted and the underlying cause dropped; the record axis
// (101 characters) is the statistics character, the underlying cause and up to 19 codes.
//
// Statistics character: "3" a recode or a deletion was made, "4" an ambivalent linkage was met
// (always set; a deletion does not overwrite it), "5" duplicate codes were removed, "6" a created
// code was converted; "5", "6" and "3" for a recode only while the character is still blank.
//
// An ambivalent entry (rule character "1" to "5") is decided by the underlying cause when it
// names it, else by an indicator "0" and the certificate's last digit, else by the next entry for
// the same pair; when there is none the linkage is not taken.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "coding/engine/code_tables.h"

namespace plox::quil {

inline constexpr size_t kEntityAxisLength = 160;
inline constexpr size_t kRecordAxisLength = 101;
inline constexpr int kAxisItems = 20;
inline constexpr int kRecordAxisCodes = 19;

using Code5 = std::array<char, 5>;

// The per-record state of the translation, reset by LoadEntityAxis.
struct AxisState {
  struct Cell {
    Code5 code{};         // code[0] NUL: empty
    char status = '\0';   // "O" as read, "D" used
    bool Empty() const { return code[0] == '\0'; }
  };
  struct Item {
    int line = 0;
    int position = 0;
    Code5 code{};
  };
  // Rows 1 to 6 (lines), columns 1 to 8 (positions); row 0 and column 0 hold nothing.
  std::array<std::array<Cell, 9>, 7> grid{};
  std::array<Item, kAxisItems> items{};  // the entity-axis items as read
  int itemCount = 0;
  int nextItem = 0;
  Code5 anchor{};
  int anchorLine = 0, anchorPosition = 0;
  int partnerLine = 0, partnerPosition = 0;
  bool partnerFound = false;
  bool scanStarted = false;  // the partner scan of the anchor's present table has begun
  int scanIndex = 0;         // the cyclic scan of table "CM"
  int scanSteps = 0;
  bool reuseAnchor = false;
  std::array<Code5, kAxisItems> recodes{};  // each takes two cells and gives one: never more than the items
  int recodeCount = 0;
  Code5 uc{};
  char statistics = ' ';
  int queries = 0;
  // The axis items: code (5) and status ("O" or "R"), or 6 blanks.
  std::array<std::array<char, 6>, kAxisItems> axis{};
  int axisCount = 0;
};
AxisState& Axis();

// Builds the 101-character record axis of the entity axis; `record` is the .OIN record (its state
// code, certificate number and characters 44 to 48 head the record's trace).
void TranslateEntityAxis(std::string_view entityAxis, std::string_view uc, std::string& recordAxis,
                         std::string_view record);

// The steps of the translation, on the per-record state.
void LoadEntityAxis(std::string_view entityAxis, std::string_view uc, std::string_view record);
bool NextAnchorCandidate();
// The next partner of the anchor in the table: false when there is none (table "CM"); table
// "CD" always answers true and tells by partnerFound whether it found one.
bool NextLinkCandidate(std::string_view table);
bool TestSameTableCD(long entryOffset, Code5& recode);
bool TestSameTableCM(long entryOffset, Code5& recode);
bool TestAnotherTable(long& entryOffset);
bool ResolveAmbivalentLinkage(OblxEntry& entry, std::string_view partner, long& offset, std::string_view key);
bool IsDigitOfSet(char rule, char digit);
void ApplyRecode(const Code5& recode);
void WriteRevisedCodes();
void ResetAxisItems();
void CollectAxisItems();
void SortAxisItems();
bool DropDuplicateItems();
bool ApplyDeletionTable();
bool TestDeletionPair(std::string_view code, std::string_view partner, long offset);
void ConvertCreatedCodes();
bool DiscardUc();
void BuildRecordAxis(std::string& recordAxis);

}  // namespace plox::quil
