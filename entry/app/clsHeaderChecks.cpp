/*
 * Decides what the header dialog does with typed values, without showing anything itself. Leave
 * checks one field and returns its new text, StateChanged reacts to typing in the state field, and
 * Accept runs Leave over all six fields before it writes. Accept works in a fixed order: checks,
 * numeric state code, record, .HDR file, and last the current header copy, so a refusal at any
 * stage leaves the record and the copy as they were. The class keeps only the state table pointer,
 * which may be null, and the present year.
 */
#include "entry/app/clsHeaderChecks.h"

#include <cstdio>

#include "common/base/strfuns.h"
#include "common/tables/clsVorelHeader.h"

namespace plox {

namespace {

// A plain range test, independent of the locale and valid for negative char values, which
// std::isdigit does not accept.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The format must take exactly one long. Numbers from ReadWholeNumber have at most nine digits, so
// they fit the buffer.
std::string Formatted(const char* format, long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

FieldCheck Refused(std::string_view restore, const char* message) {
  FieldCheck check;
  check.ok = false;
  check.value = std::string(restore);
  check.message = message;
  check.keepFocus = true;
  return check;
}

FieldCheck Passed(std::string value) {
  FieldCheck check;
  check.value = std::move(value);
  return check;
}

}  // namespace

std::string& HeaderValues::operator[](HeaderField field) {
  switch (field) {
    case HeaderField::Shipment: return shipment;
    case HeaderField::Lot: return lot;
    case HeaderField::Section: return section;
    case HeaderField::DataYear: return dataYear;
    case HeaderField::StateCode: return stateCode;
    case HeaderField::CoderStatus: return coderStatus;
  }
  // Reached only by a value outside the enumeration; it gives the function a reference to return.
  return shipment;
}

const std::string& HeaderValues::operator[](HeaderField field) const {
  // The cast lets one switch serve both forms. It relies on the non-const operator only choosing a
  // member and changing nothing.
  return const_cast<HeaderValues&>(*this)[field];
}

HeaderValues ValuesOf(const HeaderRecord& header) {
  // The order must match the declaration of HeaderValues. All members are strings, so the compiler
  // would not notice two that were swapped.
  return {header.shipment.Str(), header.lot.Str(),        header.section.Str(),
          header.dataYear.Str(), header.alphaState.Str(), header.coderStatus.Str()};
}

HeaderTarget HeaderTarget::Of(TVorelHeader& header) {
  // Both the pointer and the lambda refer to `header`, so the target must not be used after it is
  // gone.
  return {&header.Record(), [&header] { return header.Write(); }};
}

long ReadWholeNumber(std::string_view text) {
  const std::string trimmed = trim(text);
  // Nine digits is the most that fits a 32-bit long whatever the digits are; longer texts read as
  // 0 instead of overflowing.
  if (trimmed.empty() || trimmed.size() > 9) return 0;
  long value = 0;
  for (char c : trimmed) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool FieldFilled(std::string_view value, size_t caret, size_t shownLength, size_t maxLength) {
  return caret >= shownLength && trim(value).size() == maxLength;
}

THeaderChecks::THeaderChecks(const TStateList* states, int presentYear) : states_(states), presentYear_(presentYear) {}

FieldCheck THeaderChecks::Leave(HeaderField field, std::string_view value, std::string_view restore) const {
  switch (field) {
    case HeaderField::Shipment: {
      if (TVorelHeader::IsAllDigits(value)) {
        const long number = ReadWholeNumber(value);
        // A text that cannot be read as a number gives 0 and is refused here too.
        if (number < 1 || number > 999) return Refused(restore, kShipmentMessage);
        return Passed(Formatted("%03ld", number));
      }
      // The value is not trimmed here: it must be exactly a capital and two digits other than
      // "00". "B12" passes, "Z00" and "A5" do not.
      const bool letterAndNumber = value.size() == 3 && value[0] >= 'A' && value[0] <= 'Z' && IsDigit(value[1]) &&
                                   IsDigit(value[2]) && value.substr(1) != "00";
      if (!letterAndNumber) return Refused(restore, kShipmentMessage);
      return Passed(std::string(value));
    }
    case HeaderField::Lot: {
      const long lot = ReadWholeNumber(value);
      // One test covers an empty field, a text with other characters and a typed zero, since each
      // reads as 0.
      if (lot == 0) return Refused(restore, kLotMessage);
      return Passed(Formatted("%04ld", lot));
    }
    case HeaderField::Section:
      if (trim(value).size() != 1) return Refused(restore, kSectionMessage);
      return Passed(std::string(value));
    case HeaderField::DataYear: {
      const long year = ReadWholeNumber(value);
      if (year > presentYear_) return Refused(restore, kFutureYearMessage);
      // An empty or unreadable year reads as 0, passes the test above and is refused here with the
      // early-year message.
      if (year < 1990) return Refused(restore, kEarlyYearMessage);
      return Passed(std::string(value));
    }
    case HeaderField::StateCode: {
      const std::string trimmed = trim(value);
      if (trimmed.empty()) return Refused(restore, kStateBlankMessage);
      if (TVorelHeader::IsAllDigits(value)) return Passed(Formatted("%02ld", ReadWholeNumber(value)));
      FieldCheck check = Passed(std::string(value));
      // The result stays ok while the focus is kept. Callers must test both flags, as Accept does.
      check.keepFocus = trimmed.size() == 1;  // no message: the second character is still to come
      return check;
    }
    case HeaderField::CoderStatus: {
      if (trim(value).size() != 1) return Refused(restore, kCoderStatusMessage);
      FieldCheck check = Passed(std::string(value));
      // Passing the coder status is the only check that asks for the OK button to be enabled.
      check.enableOk = true;
      return check;
    }
  }
  return Passed(std::string(value));
}

StateChangeResult THeaderChecks::StateChanged(std::string_view value, size_t caret) const {
  const std::string trimmed = trim(value);
  // Tested before the length, so "?" opens the picker although it is only one character.
  if (!trimmed.empty() && trimmed[0] == '?') {
    return {states_ != nullptr ? StateChange::Picker : StateChange::Nothing, {}};
  }
  // With the caret just after the first character, a two-character text is taken as still being
  // edited: "ZX" with caret 1 does nothing.
  if (caret == 1 || trimmed.size() != 2) return {};
  if (states_ == nullptr) return {StateChange::ToCoderStatus, {}};  // no table to look the code up in
  if (TStateList::IndexOf(states_->AlphaCodes(), trimmed)) return {StateChange::ToCoderStatus, {}};
  std::string message = std::string(value) + " is not a valid state code";
  // A number such as "06" has the right length but is not among the alpha codes, so the message
  // gains a hint.
  if (TVorelHeader::IsAllDigits(trimmed)) message += ". Must use alpha code only!";
  return {StateChange::RefuseThenPicker, message};
}

std::optional<std::string> THeaderChecks::NumericCode(std::string_view alpha, std::string_view dataYear) const {
  if (states_ == nullptr) return std::nullopt;
  // The year takes part in the look-up because a state's numeric code can differ between years; an
  // unreadable year is passed as 0.
  return states_->NumericForAlpha(trim(alpha), ReadWholeNumber(dataYear));
}

THeaderChecks::OkResult THeaderChecks::Accept(const HeaderValues& values, const HeaderTarget& target,
                                              HeaderRecord& currentCopy) const {
  OkResult result;
  result.values = values;
  const HeaderValues restore = ValuesOf(currentCopy);
  for (HeaderField field : {HeaderField::Shipment, HeaderField::Lot, HeaderField::Section, HeaderField::DataYear,
                            HeaderField::StateCode, HeaderField::CoderStatus}) {
    const FieldCheck check = Leave(field, result.values[field], restore[field]);
    // Stored even on refusal, so the caller gets the restored text for the failing field, and
    // rewritten texts such as "007" for those before it.
    result.values[field] = check.value;
    // keepFocus without a failure is the one-letter state code. Leave gives no message for it, so
    // one is built below.
    if (!check.ok || check.keepFocus) {
      result.field = field;
      result.message = check.ok ? check.value + " is not a valid state code" : check.message;
      return result;
    }
  }

  std::string numeric;
  if (states_ != nullptr) {
    std::optional<std::string> code = NumericCode(result.values.stateCode, result.values.dataYear);
    // Looked up before anything is written, so an unknown code needs no undoing.
    if (!code) {
      result.field = HeaderField::StateCode;
      result.message = result.values.stateCode + " is not a valid state code";
      return result;
    }
    numeric = *code;
  }

  if (target.record != nullptr) {
    // A full copy, because the .HDR rewrite can fail after the record has been changed.
    const HeaderRecord before = *target.record;
    HeaderRecord& record = *target.record;
    record.shipment = trim(result.values.shipment);
    record.lot = trim(result.values.lot);
    record.section = trim(result.values.section);
    record.dataYear = trim(result.values.dataYear);
    record.numericState = numeric;
    record.alphaState = result.values.stateCode;
    record.coderStatus = trim(result.values.coderStatus);
    // A target without a rewrite function counts as written.
    if (target.rewrite && !target.rewrite()) {
      record = before;
      result.message = kHeaderWriteFailedMessage;
      return result;
    }
  }

  // Updated last, so a failed rewrite never reaches it. A target without a record still updates
  // this copy.
  currentCopy.shipment = result.values.shipment;
  currentCopy.lot = result.values.lot;
  currentCopy.section = result.values.section;
  currentCopy.dataYear = result.values.dataYear;
  currentCopy.numericState = numeric;
  currentCopy.alphaState = result.values.stateCode;
  currentCopy.coderStatus = result.values.coderStatus;
  result.written = true;
  return result;
}

}  // namespace plox
