// The record flags that the conversion entries of a record's terms set: the table-possible flags
// of the instruction families, the code-group flags, the drug-therapy class, the post-operative
// numbers, the cancer entries with their list flags, and the flags a new entry gives at once
// (rheumatic heart disease, E-code and N-code presence, poison, asphyxia, surgery count).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace plox::vorel200 {

struct TPass200;
struct TWorkRecord;

inline constexpr size_t kCantinSize = 56;

// The columns of a cancer entry (121 characters).
namespace cancer {
inline constexpr size_t kErn = 0;
inline constexpr size_t kCodes = 6;     // eight codes of 5 characters
inline constexpr size_t kCodeWidth = 5;
inline constexpr size_t kList = 46;     // two digits, "00" none
inline constexpr size_t kFlags = 49;    // flag words 1 to 4 (16 each), then 8 of word 5
inline constexpr size_t kSixMark = 54;  // the ".6" mark of lists 12.6 and 22.6
}  // namespace cancer

inline constexpr size_t kRhdtinSize = 24;

// The four numbers that mark a post-operative condition.
inline constexpr std::array<std::string_view, 4> kPostOperativeNumbers = {"000200", "097683", "107134", "108594"};
bool IsPostOperativeNumber(std::string_view ern);

// Sets the record flags from the current entry (the newest) for the term at the current line and
// term; a cancer term also gets its cancer entry and its cancer list flags. Answers 1.
int SetRecordFlags(TPass200& p);
// The same, for a step that has just made a new entry for a recoded term.
int SetRecordFlagsAfterRecode(TPass200& p);

// The cancer list flags and counts of a cancer term of `list` at the current line (the Part I or
// Part II flag by the line).
void ClassifyCancerTerm(TWorkRecord& rec, int list, bool sixMark);

// The cancer-table record of a number (56 bytes) into `record`: true when found; the buffer is
// left as it was otherwise.
bool ReadCancerRecord(TPass200& p, std::span<char> record, std::string_view ern);
// Looks the current number up in the cancer table and appends its cancer entry when found; the
// not-found flag of the conversion state tells the result. Answers 1.
int ReadCancerEntry(TPass200& p);
// The rheumatic-heart-disease table record of a table number (24 bytes): true when found.
bool ReadRhdRecord(TPass200& p, std::span<char> record, std::string_view tableNumber);

// The flags of the entry the reselection step has just made; nothing outside the reselection
// step. Ends with SetNewEntryFlags. Answers 1.
int SetRhdFlags(TPass200& p);
// The E-code, N-code, poison, asphyxia, late-effect E-code and entries-made flags and the surgery
// count of the newest entry. Answers 1.
int SetNewEntryFlags(TPass200& p);

}  // namespace plox::vorel200
