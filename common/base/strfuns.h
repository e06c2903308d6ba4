// The suite's string module: small functions over 8-bit texts that the record readers, the
// settings and the coding engine share. Positions are 0-based and a blank is the space character
// only (a tab is an ordinary character).
//
// Results are returned by value. Each result is cut at the capacity of the buffer that older
// callers relied on, so texts keep the same limits: kGeneralLimit for most functions,
// kReplaceLimit for replace_substring and remove_chars, kCenterLimit for center_text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

inline constexpr size_t kGeneralLimit = 2048;
inline constexpr size_t kReplaceLimit = 1023;
inline constexpr size_t kCenterLimit = 256;

// "%02d" of the numbers 0 to 99, two characters each, made once: TwoDigitText(n) for 0 <= n < 100.
inline constexpr std::string_view kTwoDigitTable =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "404142434445464748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
static_assert(kTwoDigitTable.size() == 200);
inline std::string_view TwoDigitText(int n) { return kTwoDigitTable.substr(static_cast<size_t>(n) * 2, 2); }

// True when the path exists (file or folder); no access right is tested.
bool file_exists(const std::string& path);
// Size of the file in bytes; 0 when it cannot be examined.
unsigned long long file_size(const std::string& path);

// One line of at most n characters, with every CR and LF at its end removed; nothing at the end
// of the file or on a read error. A longer line comes back in pieces.
std::optional<std::string> read_line(std::FILE* file, size_t n);

// The first occurrence of `old_text` replaced by `new_text`, unless the result would be longer
// than `limit` (then the text comes back unchanged). An empty `old_text` puts `new_text` first.
std::string replace_substring(std::string_view text, std::string_view old_text,
                              std::string_view new_text, size_t limit);

std::string repeat_char(char c, int n);
bool char_in_set(char c, std::string_view set);
std::string trim_right(std::string_view text);
// The lines of a whole text without their line ends (CR LF or LF; a CR inside a line is a
// character of it). A last line without a line end counts; a text that ends in a line end has no
// empty line after it.
std::vector<std::string> split_lines(std::string_view text);
std::string trim_left(std::string_view text);
// The characters of `blanks` (the blank alone unless told) removed at both ends; cut at
// kGeneralLimit as trim_left and trim_right cut.
std::string trim(std::string_view text, std::string_view blanks = " ");
// Padded with blanks to exactly n characters; a longer text is cut.
std::string pad_right(std::string_view text, int n);
// Padded with blanks to n characters; a longer text is returned whole.
std::string PadRight(const std::string& text, int n);
// Up to n characters from `position`; empty when the position is outside the text or n <= 0.
std::string substring(std::string_view text, int position, int n);
// `c` inserted before `position`; a position equal to the length appends; past it, unchanged.
std::string insert_char(char c, std::string_view text, int position);
// Every character of `set` removed.
std::string remove_chars(std::string_view text, std::string_view set);
// `count` characters removed from `position`; a position past the end leaves the text unchanged.
std::string delete_chars(std::string_view text, int position, int count);
// Position of the first `c`, -1 when absent; the NUL character gives the text's length.
int index_of_char(std::string_view text, char c);
// Leading white space, an optional sign, then digits up to the first non-digit; 0 when no digit
// follows. Values outside the 32-bit range stop at its ends.
int32_t to_long(std::string_view text);
// hh:mm:ss read from positions 0-1, 3-4 and 6-7 (separators not checked): hours 0-23, minutes and
// seconds 0-59. A text shorter than eight characters is not valid.
bool valid_hms(std::string_view text);
int32_t hms_to_seconds(std::string_view text);
// The text centred in n columns: a left margin of n/2 - length/2 blanks, the text cut at n, then
// blanks up to exactly n characters.
std::string center_text(std::string_view text, int n);

// The number with a comma between each group of three digits ("1,234,567").
std::string WithThousands(unsigned long long value);

}  // namespace plox
