// Conversions of the expression language between texts, numbers and dates, shared by the
// evaluator and the readers of stored field values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

using ExprDate = std::int32_t;  // Julian day number; 0 the blank date

// VAL: leading blanks skipped, an optional sign, digits with at most one decimal point; what
// follows is ignored. 0 when no digit comes.
double ValText(std::string_view text);

// Julian day number of a day of the proleptic Gregorian calendar; 0 when the day does not exist
// or the year is outside 1..9999.
ExprDate DateFromCivil(int year, int month, int day);
void CivilFromDate(ExprDate date, int* year, int* month, int* day);

// CTOD: the text read position by position after `format`, whose letters C (century), Y (year),
// M (month) and D (day) stand for one digit each and whose other characters hold places that are
// not examined. The text may go on after the format's length. The blank date for anything
// malformed. A format with Y but no C reads two-digit years as 19YY.
ExprDate CtodText(std::string_view text, std::string_view format);

// The stored form of a date field, CCYYMMDD; blank (or malformed) gives the blank date.
ExprDate DateFromStored(std::string_view stored);
// CCYYMMDD, or 8 blanks for the blank date.
std::string DateToStored(ExprDate date);

// Character comparison with trailing blanks insignificant: negative, 0 or positive as a sorts
// before, equal to or after b, byte by byte (unsigned) with the shorter padded with blanks.
int CompareText(std::string_view a, std::string_view b);

// A number as text: right-aligned in `width` with `decimals` decimals (asterisks when it does not
// fit); with width 0 its shortest exact form.
std::string FormatNumber(double value, int width, int decimals);

}  // namespace xbase
