// The checks of the header information dialog, without a toolkit: what leaving each field
// decides, what a change of the state field leads to, and what OK writes into the batch's header
// record, its .HDR file and the program's current header copy.
//
// A failed check puts back the value that the current header copy holds for the field and keeps
// the focus in the field. Numbers are read from the whole field: a field of digits with a blank
// between them is not a number and reads as 0.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/LocalClock.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsStateList.h"

namespace plox {

class TVorelHeader;

enum class HeaderField { Shipment, Lot, Section, DataYear, StateCode, CoderStatus };
inline constexpr int kHeaderFieldCount = 6;

inline constexpr const char* kShipmentMessage = "Shipment number must be 1-999 or A01-Z99";
inline constexpr const char* kLotMessage = "Lot number must be 1 - 9999";
inline constexpr const char* kSectionMessage = "Section number must be 0 - 9";
inline constexpr const char* kFutureYearMessage = "Data year cannot be beyond the present year (future death!)";
inline constexpr const char* kEarlyYearMessage = "Data year invalid. Must be >= 1990";
inline constexpr const char* kStateBlankMessage = "This field cannot be left blank";
inline constexpr const char* kCoderStatusMessage = "Coder stats must be 0 - 9";
inline constexpr const char* kHeaderWriteFailedMessage = "The header file could not be written.";

// The six fields as the dialog shows them.
struct HeaderValues {
  std::string shipment, lot, section, dataYear, stateCode, coderStatus;
  std::string& operator[](HeaderField field);
  const std::string& operator[](HeaderField field) const;
  bool operator==(const HeaderValues&) const = default;
};

// The current header copy's values of the six fields.
HeaderValues ValuesOf(const HeaderRecord& header);

// What leaving a field decides.
struct FieldCheck {
  bool ok = true;
  std::string value;    // the field's text afterwards
  std::string message;  // shown in an information box when not empty
  bool keepFocus = false;
  bool enableOk = false;
};

// What a change of the state field leads to.
enum class StateChange { Nothing, Picker, ToCoderStatus, RefuseThenPicker };
struct StateChangeResult {
  StateChange kind = StateChange::Nothing;
  std::string message;
};

// Where OK writes: the record file's header record and the rewrite of its .HDR file.
struct HeaderTarget {
  HeaderRecord* record = nullptr;
  std::function<bool()> rewrite;
  static HeaderTarget Of(TVorelHeader& header);
};

// The whole text, blanks around it left out, as a number; 0 when it is not all digits.
long ReadWholeNumber(std::string_view text);

// The field moves the focus on by itself: the caret at the end of the shown text and the value,
// trimmed, as long as the field.
bool FieldFilled(std::string_view value, size_t caret, size_t shownLength, size_t maxLength);

class THeaderChecks {
 public:
  // `states` is the dialog's copy of the state table; null when States03.txt was not found.
  THeaderChecks(const TStateList* states, int presentYear);

  bool HasStateTable() const { return states_ != nullptr; }

  // Leaving a field with `value`; `restore` is the current header copy's value for it.
  FieldCheck Leave(HeaderField field, std::string_view value, std::string_view restore) const;

  // A change of the state field to `value` with the caret at `caret`.
  StateChangeResult StateChanged(std::string_view value, size_t caret) const;

  // The numeric code of an alpha state code for a data year; nothing when the table lacks it.
  std::optional<std::string> NumericCode(std::string_view alpha, std::string_view dataYear) const;

  // OK. Every field is checked again (the value of a field that passes may be rewritten, as
  // leaving it would); a failure names the field and its message and writes nothing. A state
  // code that the state table lacks is refused. Then the trimmed values go into the target's
  // record and the .HDR file is rewritten; a failed rewrite puts the record back and is refused
  // too. On success the current header copy takes the values.
  struct OkResult {
    bool written = false;
    HeaderValues values;  // after the checks
    HeaderField field = HeaderField::Shipment;  // the field to return to when refused
    std::string message;
  };
  OkResult Accept(const HeaderValues& values, const HeaderTarget& target, HeaderRecord& currentCopy) const;

 private:
  const TStateList* states_;
  int presentYear_;
};

}  // namespace plox
