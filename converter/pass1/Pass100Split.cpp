// The splitting of a record's coded cause text into lines and terms: the text end, the
// parentheses, the trailing separators, the line limit, the bounds and counts of the text, and
// the three walks (Part I, Part II, the injury description) that code the terms and durations.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"

namespace plox::vorel200 {

using namespace pass100;

void TPass100::SetRejectedCode() {
  SetCode(1, 1, kNotFound);
  termCounts_[1] = 1;
}

namespace {

// The first position from `from` (up to `to`) that holds `a` or `b`, or `to`; eight characters
// are looked at a time while none of them is either.
int FindEither(const std::string& text, int from, int to, char a, char b) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t aa = kOnes * static_cast<unsigned char>(a);
  const uint64_t bb = kOnes * static_cast<unsigned char>(b);
  const char* data = text.data();
  int p = std::max(from, 0);
  for (uint64_t word; p + 8 <= to; p += 8) {
    std::memcpy(&word, data + p, 8);
    const uint64_t xa = word ^ aa;
    const uint64_t xb = word ^ bb;
    if ((((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb)) & kHighs) break;
  }
  for (; p < to; ++p)
    if (data[p] == a || data[p] == b) return p;
  return to;
}

// The first position from `from` (up to `to`) that holds a term separator, or `to`.
int NextTermSeparator(const std::string& text, int from, int to) {
  static const std::array<bool, 256> kSeparator = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = IsTermSeparator(static_cast<char>(c));
    return t;
  }();
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  int p = std::max(from, 0);
  // The text is blanks for the most part: eight of them are passed over at once.
  for (uint64_t word; p + 8 <= to; p += 8) {
    std::memcpy(&word, data + p, 8);
    if (word == kEightBlanks) continue;
    for (int i = p; i < p + 8; ++i)
      if (kSeparator[data[i]]) return i;
  }
  while (p < to && !kSeparator[data[p]]) ++p;
  return p;
}

// The last position from `from` up to `to` (exclusive) that holds no blank, or -1.
int LastNotBlank(const std::string& text, int from, int to) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  const char* data = text.data();
  const int first = std::max(from, 0);
  int end = to;
  for (uint64_t word; end - 8 >= first; end -= 8) {
    std::memcpy(&word, data + end - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (end > first && data[end - 1] == ' ') --end;
  return end > first ? end - 1 : -1;
}

}  // namespace

int TPass100::SplitTerms() {
  // 1. The record buffer's limit, and a duration written after a separator.
  if (record_.size() > 505) record_.resize(505);
  const size_t joined = record_.find(";&");
  if (joined != std::string::npos) record_.replace(joined, 2, "&");

  // 2. The text end (exclusive): all of part 1 for the 2002 layout (60-359), 342 for the 2003
  // layout, whose last character of part 1 is then not read.
  const int start = offsets_.part1;
  textEnd_ = layout_ == 2002 ? 360 : 342;

  // 3. Parentheses.
  for (size_t open = record_.find('('); open != std::string::npos; open = record_.find('(')) {
    const size_t close = record_.find(')');
    if (close == std::string::npos) {
      record_[open] = ' ';
      continue;
    }
    const int at = static_cast<int>(open);
    const bool dropped = IsListSeparator(At(at - 1)) || at == start || at == kPart2Start;
    record_[open] = dropped ? ' ' : ';';
    record_[close] = IsListSeparator(At(static_cast<int>(close) + 1)) ? ' ' : ';';
  }

  // 4. Separators at the end of the text.
  while (textEnd_ > start && IsListSeparator(At(textEnd_ - 1))) {
    --textEnd_;
    record_[static_cast<size_t>(textEnd_)] = '\0';
  }

  // 5. The line limit: nine lines in Part I, Part II and the injury description up to line 12.
  int line = 1;
  bool star = false;
  const int textLimit = std::min(textEnd_, static_cast<int>(record_.size()));
  for (int p = FindEither(record_, start, textLimit, '*', '/'); p < textLimit;
       p = FindEither(record_, p + 1, textLimit, '*', '/')) {
    const char c = record_[static_cast<size_t>(p)];
    if (c == '*' && !star) {
      star = true;
      line = 10;
    } else if (c == '/') {
      if ((!star && line == 9) || (star && line == 12)) record_[static_cast<size_t>(p)] = ';';
      else ++line;
    }
  }
  if (line < 10) line = 10;
  for (int p = kPart2Start; p <= kPart2End; ++p) {
    if (At(p) != '/') continue;
    if (line == 12) record_[static_cast<size_t>(p)] = ';';
    else ++line;
  }

  // 6. Bounds.
  injuryStart_ = kPart2Start;
  part2Seen_ = false;
  injuryTextSeen_ = false;
  if (At(start) == '&') {
    ReportRecordError(13);
    SetRejectedCode();
    return 13;
  }

  // 7 and 8. The counts over the cause text and over part 2.
  int terms = 1;
  int lines = 1;
  int durations = 0;
  int stars = 0;
  int blankRun = 0;
  bool injuryStartSet = false;
  auto count = [&](int p, bool lastNonBlank) {
    const char c = At(p);
    switch (c) {
      case ';':
      case ':':
      case ',':
      case '>':
      case '?':
        ++terms;
        break;
      case '/':
        ++terms;
        ++lines;
        break;
      case '&':
        ++durations;
        break;
      case '*':
        ++stars;
        part2Seen_ = true;
        if (endPart1_ < 0) endPart1_ = p;
        break;
      default:
        break;
    }
    if (c != ' ' && lastNonBlank) lastNonBlank_ = p;
    if (p >= kPart2Start) {
      if (c != ' ') {
        injuryTextSeen_ = true;
        if (!injuryStartSet) {
          injuryStartSet = true;
          if (p < 370) injuryStart_ = p;
        }
        injuryEnd_ = p;
        blankRun = 0;
      } else if (p > kPart2Start && ++blankRun >= 7) {
        return false;
      }
    }
    return true;
  };
  // The cause text ends before part 2 (at 360 at most), so over it the count needs only the
  // separators and the last character that is not a blank; the text past the record reads as
  // blanks.
  for (int p = NextTermSeparator(record_, start, textLimit); p < textLimit; p = NextTermSeparator(record_, p + 1, textLimit))
    count(p, false);
  if (const int last = LastNotBlank(record_, start, textLimit); last >= 0) lastNonBlank_ = last;
  // The end of part 1, or of part 2 after a '*', when the text runs to its last character.
  if (textEnd_ > 359 && start <= 359) {
    if (endPart1_ < 0) endPart1_ = lastNonBlank_;
    else endPart2_ = lastNonBlank_;
  }
  bool counting = true;
  for (int p = kPart2Start; p <= kPart2End && counting; ++p) counting = count(p, false);

  // 9. Unset ends.
  if (endPart1_ < 0) endPart1_ = lastNonBlank_;
  if (endPart2_ < 0) endPart2_ = lastNonBlank_;

  // 10. Limits.
  if (terms > 15 || durations > 15) {
    ReportRecordError(8);
    Status() = '2';
  } else if (lines > kLines) {
    ReportRecordError(1);
    SetRejectedCode();
    return 1;
  } else if (stars > 1) {
    ReportRecordError(4);
  }
  splitDone_ = true;
  return 0;
}

void TPass100::WalkTerms(int end, bool partOne) {
  while (cursor_ <= end && (!partOne || line_ < 13)) {
    char separator = CodeTerm(end);
    while (separator == '&') separator = CodeDuration(end);
    if (separator == '/') {
      if (line_ >= 1 && line_ <= kLines) termCounts_[static_cast<size_t>(line_)] = position_ - 1;
      ++line_;
      position_ = 1;
      ++cursor_;
    } else if (separator != '>') {
      // A '>' stays under the cursor: the next term is the external-cause term it introduces.
      ++cursor_;
    }
  }
}

void TPass100::ProcessTerms() {
  auto setCount = [&] {
    if (line_ >= 1 && line_ <= kLines) termCounts_[static_cast<size_t>(line_)] = position_ - 1;
  };
  auto countOfLine = [&] { return line_ >= 1 && line_ <= kLines ? termCounts_[static_cast<size_t>(line_)] : 0; };

  // 1. Part I.
  line_ = 1;
  position_ = 1;
  cursor_ = offsets_.part1;
  WalkTerms(endPart1_, true);
  setCount();
  if (countOfLine() == 0) --line_;
  lastPart1Line_ = line_;
  lastLine_ = line_;

  // 2. Part II.
  if (part2Seen_) {
    line_ = 10;
    position_ = 1;
    WalkTerms(endPart2_, false);
    setCount();
    lastLine_ = line_;
  }

  // 3. The injury description, on line 10 or after the last Part II term.
  if (injuryTextSeen_) {
    cursor_ = injuryStart_;
    if (line_ < 10) {
      line_ = 10;
      position_ = 1;
    }
    if (!part2Seen_) injuryWithoutPart2_ = true;
    WalkTerms(injuryEnd_, false);
    setCount();
    lastLine_ = line_;
  }
}

char TPass100::CodeDuration(int end) {
  ++cursor_;  // past the '&'
  std::string text;
  int read = 0;
  bool digits = true;
  while (cursor_ <= end && !IsTermSeparator(At(cursor_))) {
    const char c = At(cursor_);
    if (text.size() < 4) text += c;
    if (!IsDigit(c)) digits = false;
    ++read;
    ++cursor_;
  }
  const char separator = cursor_ <= end ? At(cursor_) : '\0';
  const int term = position_ - 1;
  if (!digits) {
    ReportRecordError(6);
    SetDuration(line_, term, "888");
  } else if (read != 3) {
    ReportRecordError(5);
    SetDuration(line_, term, "888");
  } else {
    // "%5s%02d%7s%02d%16s%.70s" of "LINE ", the line, "TERM# ", the term, " DURATION CODE: " and
    // the code.
    // The message is written from its pieces (none when no message is wanted: an empty one).
    const TNumberPiece lineNumber(line_);
    const TNumberPiece termNumber(term);
    const std::string_view parts[] = {"LINE ", lineNumber.View(), " TERM# ", termNumber.View(), " DURATION CODE: ",
                                      UpToNul(text).substr(0, 70)};
    const std::string_view none;
    const bool wanted = MessagesWanted();
    const std::string_view* pieces = wanted ? parts : &none;
    const size_t pieceCount = wanted ? std::size(parts) : 1;
    const std::string_view slot = Duration(line_, term);
    if (slot == "771" || slot == "772") {
      WriteMessageParts(pieces, pieceCount);
      WriteMessage100("                  OVER-RIDDEN BY WORD DELETED");
    } else {
      SetDuration(line_, term, text);
      WriteMessageParts(pieces, pieceCount);
    }
  }
  return separator;
}

// ---- the grids --------------------------------------------------------------------------------

namespace {
template <size_t N>
void Store(std::array<char, N>& slot, std::string_view text) {
  for (size_t i = 0; i < N; ++i) slot[i] = i < text.size() ? text[i] : ' ';
}
}  // namespace

void TPass100::SetCode(int line, int position, std::string_view code) {
  if (InGrid(line, position)) Store(codes_[static_cast<size_t>(line)][static_cast<size_t>(position)], code);
}

void TPass100::SetDuration(int line, int position, std::string_view duration) {
  if (InGrid(line, position)) Store(durations_[static_cast<size_t>(line)][static_cast<size_t>(position)], duration);
}


}  // namespace plox::vorel200
