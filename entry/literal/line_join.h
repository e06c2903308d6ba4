// Cause lines put back together before they are coded: a condition broken over two lines, a line
// that begins with a connective belonging to the line above, Part II continuing Part I, and a
// reference to another line by its letter ("... DUE TO (A)"). Also the interval modifier of a
// line group and the order of the line groups.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/token.h"

namespace plox {

inline constexpr int kCauseLineCount = 5;  // Ia, Ib, Ic, Id, Part II
inline constexpr size_t kJoinedLineWidth = 499;

using CauseLineTexts = std::array<std::string, kCauseLineCount>;

// The five cause lines as the joiner reads them, standardized once per certificate and reused by
// every join of that certificate: each text cut to 499 characters with its list marker replaced,
// its tokens (with what a coding pass of the same text needs to take them over) and their count,
// and whether the line continues the line above (`starts`) or runs on into the line below
// (`ends`). A phrase rule may read whether the line standardized before
// left a category-3 index (first_category3_index >= 0): when one did, the lines are standardized
// again if that answer differs from the one they had. A reuse leaves the index as standardizing
// them again would: at `category3After` when a line was standardized.
struct JoinLines {
  std::array<std::string, kCauseLineCount> source;  // the lines as given
  int32_t flags = 0;                                 // the record's flags they were standardized under
  bool category3Read = false;
  bool category3Before = false;                      // first_category3_index >= 0 before them
  bool anyStandardized = false;
  int32_t category3After = 0;
  CauseLineTexts texts;
  std::array<StandardizedLine, kCauseLineCount> lines;
  std::array<int, kCauseLineCount> counts{};
  std::array<int, kCauseLineCount> starts{};
  std::array<int, kCauseLineCount> ends{};
};
void standardize_join_lines(const std::array<std::string_view, kCauseLineCount>& lines, JoinLines& out);
// True when `standardized` holds these lines standardized as they would be now (the same texts,
// record flags and, when a rule read it, category-3 answer); first_category3_index is then left
// as a new standardization would leave it.
bool reuse_join_lines(const std::array<std::string_view, kCauseLineCount>& lines, const JoinLines& standardized);

// Decides for each of the five cause lines whether it continues the line above or runs on into
// the line below. `line` (in and out) is the line being coded; it becomes the line under which
// the joined text is coded, and `result` receives that text (at most 499 characters). 1 when
// Part II was attached to a Part I line because it begins with a due-to connective, else 0.
// The caller's texts are not changed.
int join_cause_lines(const std::array<std::string_view, kCauseLineCount>& lines, int& line, std::string& result);
// The same from lines standardized by standardize_join_lines.
int join_cause_lines(const JoinLines& lines, int& line, std::string& result);
template <typename Lines, size_t N>
int join_cause_lines(const Lines& lines, int& line, FixedText<N>& result) {
  std::string r;
  const int attached = join_cause_lines(lines, line, r);
  result = r;
  return attached;
}

// AND, AND2, (, DUE2, SEC2, TO, ALSO, DUE1, FROM, WITH, OF.
int is_connective(std::string_view word);
// 1 when the line (its tokens) continues the line above.
int line_starts_continued(const TokenArray& tokens, int count, int line);
// 1 when the line runs on into the line below.
int line_ends_open(const TokenArray& tokens, int count);
// Index of the first connective not beginning with "(" (-1 when none); `after` receives the index
// after it (the count when none); `continued` may be set to 1 or 0 as line_starts_continued
// decides from it.
int first_connective(const TokenArray& tokens, int count, int line, int& after, int& continued);
// Text i receives " " and text i + 1 (cut to 499 characters); the line groups of line i + 1 are
// cleared.
void append_next_line(CauseLineTexts& texts, int i);
// Appends the separator and the text, then cuts the destination to limit - 1 characters.
void join_texts(std::string& destination, std::string_view separator, std::string_view text, size_t limit);
// The group's line code becomes -1, its text and the terms and entity numbers of its slots empty.
void clear_line_group(int index);
// Sorts the line groups up to the group counter (the group just added included) by order key,
// keeping the order of equal keys.
void sort_line_groups();
// Stores the interval code of the text as the modifier of the first line group of the line code,
// unless that group already has 771, 772 or 703 or the text codes as 999. With `chronic` set the
// text CHRONIC codes as 703.
void apply_interval_modifier(std::string_view interval, int lineCode, int chronic);
// "( X )" at index a, X a line letter (A-D or 1-4): the words of the position that refer to line
// X are ordered against that line; the rest of the line goes to a line group of its own.
void resolve_line_reference(TokenArray& tokens, int32_t& count, int a);

}  // namespace plox
