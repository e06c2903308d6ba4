// The coding of one term of the cause text: a number through the entity-number table and
// SUBERN.FIL, a text through the variant search of the dictionary (Pass100Variants.cpp), an
// external-cause term through the dictionary with and without its '>', each with its message
// lines, counts and reject reasons.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"

namespace plox::vorel200 {

using namespace pass100;

void TPass100::WritePositionParts(std::initializer_list<std::string_view> rest) {
  // "%5s%02d%7s%02d" of "LINE ", the line, "TERM# " and the position.
  char head[48];
  size_t length = 0;
  auto put = [&](std::string_view text) {
    std::memcpy(head + length, text.data(), text.size());
    length += text.size();
  };
  auto putNumber = [&](int number) {
    if (number >= 0 && number < 100) {
      head[length++] = static_cast<char>('0' + number / 10);
      head[length++] = static_cast<char>('0' + number % 10);
    } else {
      length += static_cast<size_t>(std::snprintf(head + length, sizeof head - length, "%02d", number));
    }
  };
  put("LINE ");
  putNumber(line_);
  put(" TERM# ");
  putNumber(position_);
  std::array<std::string_view, 8> pieces;
  size_t count = 0;
  pieces[count++] = std::string_view(head, length);
  for (std::string_view piece : rest)
    if (count < pieces.size()) pieces[count++] = piece;
  WriteMessageParts(pieces.data(), count);
}

char TPass100::ReadTerm(int end, std::string& term) {
  while (cursor_ <= end && At(cursor_) == ' ') ++cursor_;
  const int from = cursor_;
  while (cursor_ <= end && !IsTermSeparator(At(cursor_))) ++cursor_;
  // The term keeps its first characters, up to its limit.
  if (term.size() < kTermLimit) {
    const int count = std::min(cursor_ - from, static_cast<int>(kTermLimit - term.size()));
    if (from >= 0 && static_cast<size_t>(from + count) <= record_.size()) {
      term.append(record_, static_cast<size_t>(from), static_cast<size_t>(count));
    } else {
      for (int p = from; p < from + count; ++p) term += At(p);
    }
  }
  return cursor_ <= end ? At(cursor_) : '\0';
}

void TPass100::WriteTermError(const std::string& termAsTyped) {
  if (files_ == nullptr) return;
  files_->termErrorsFile.Write(Padded(termAsTyped, 90) + ident_ + " \r\n");
}

char TPass100::CodeTerm(int end) {
  const char at = At(cursor_);
  // 1. Separators that hold no term, an external-cause term, a primary site unknown.
  if (at == '*' || at == '/' || at == ';') return at;
  if (at == '>') {
    ++cursor_;
    ++counters_.externalTerms;
    return CodeExternalTerm(end);
  }
  if (at == '?') {
    WritePositionMessage({": ?"});
    WritePositionMessage({": CANCER, PRIMARY SITE UNKNOWN "});
    ++counters_.termsEntered;
    ++counters_.enteredAsQuestion;
    primaryUnknown_ = true;
    const char next = cursor_ + 1 <= end ? At(cursor_ + 1) : '\0';
    if (IsListSeparator(next)) {
      ++cursor_;
      return next;
    }
    return ' ';
  }

  // 2. The term.
  ++counters_.termsEntered;
  std::string term;
  const char separator = ReadTerm(end, term);
  bool text = !AllDigits(term);

  // 3. A thirteenth term on the line.
  if (position_ > kPositions) {
    ReportRecordError(7);
    --counters_.termsEntered;
    return separator;
  }
  // 4. Terms of 900181 are dropped.
  if (StartsWith(term, "900181")) {
    WritePositionMessage({": ", term, " - DELETED"});
    return separator;
  }
  // 5. The echo, and the self-inflicted words as their number.
  WritePositionMessage({": ", term});
  const std::string asTyped = term;
  if (term == "SELF INFLICTED" || term == "SELF-INFLICTED") {
    term = "900276";
    text = false;
  }
  // 6. Counts.
  if (term.size() == 6 && term[0] == '9') {
    ++counters_.externalTerms;
  } else if (text) {
    ++counters_.enteredAsText;
    term += ' ';
  } else {
    ++counters_.enteredAsNumber;
  }

  std::string code;
  std::string result;
  if (!text && term.size() > 6) {
    // 7. Too long for an entity number.
    ReportRecordError(10);
    code = kNotFound;
    WritePositionMessage({" WAS INVALID ERN;  999999 SUBSTITUTED"});
  } else if (!text && term.size() == 6 && term[0] == '9' && term != kNotFound) {
    // 8. An external-cause number. A match counts as an external-cause match, as one through
    // its '>' does: the statistics count these numbers among the external-cause terms and would
    // otherwise list every one of them as a term the dictionary did not match.
    if (MatchTermInDictionary(term, result)) {
      code = result;
      ++counters_.externalMatches;
      WritePositionMessage({": ", term});
    } else {
      code = kNotFound;
      ReportRecordError(11);
      WriteTermError(asTyped);
    }
  } else {
    // 9. The dictionary.
    const bool matched = MatchTermInDictionary(term, result);
    if (matched && !text) {
      code = result;
      WritePositionMessage({": ", term});
      ++counters_.dictionaryMatches;
    } else if (matched) {
      code = result;
      WritePositionMessage({" ERN: ", std::string_view(code).substr(0, 6)});
      if (qualifiers_.degree) ++counters_.degreeWithBurns;
      if (qualifiers_.history) {
        ++counters_.oldRemoteHealed;
        SetDuration(line_, position_, "772");
      }
      if (chronicDuration_ && code != kNotFound) {
        SetDuration(line_, position_, "772");
        WritePositionMessage({" DURATION CODE: 772"});
      }
      ++counters_.dictionaryMatches;
    } else if (!text) {
      code = asTyped.size() < 6 ? std::string(6 - asTyped.size(), '0') + asTyped : asTyped;
      WritePositionMessage({" WAS ARTIFICIAL ERN;  ", term});
    } else {
      code = result == kEmptiedTerm ? kEmptiedTerm : kNotFound;
      ReportRecordError(9);
      WriteTermError(asTyped);
      if (qualifiers_.history) {
        ++counters_.oldRemoteHealed;
        SetDuration(line_, position_, "772");
      }
    }
  }
  // 10. The next position.
  SetCode(line_, position_, code);
  ++position_;
  return separator;
}

char TPass100::CodeExternalTerm(int end) {
  // 1. A line end right after the '>'.
  if (At(cursor_) == '/') return '/';
  // 2. The term with its '>'.
  std::string term = ">";
  const char separator = ReadTerm(end, term);
  ++counters_.termsEntered;
  std::string asTyped = term;
  if (separator != '\0') asTyped += separator;
  if (position_ > kPositions) {
    // A thirteenth term on the line, as CodeTerm counts it: the grid has twelve positions.
    ReportRecordError(7);
    --counters_.termsEntered;
    return separator;
  }
  WritePositionMessage({" : ", std::string_view(term).substr(0, 80)});
  // 3. The two place codes, and no blanks.
  auto squeeze = [](std::string& t) { t.erase(std::remove(t.begin(), t.end(), ' '), t.end()); };
  for (const auto& [from, to] : {std::pair<const char*, const char*>{">L01SS", ">L0199"}, {">L02SS", ">L0299"}}) {
    const size_t at = term.find(from);
    if (at != std::string::npos) term.replace(at, 6, to);
  }
  squeeze(term);
  // 4. The dictionary, with the '>' and without it.
  std::string ern;
  int attributeClass = 0;
  bool found = LookUpWord(term, ern, attributeClass);
  if (!found) {
    std::string bare = term.substr(1);
    squeeze(bare);
    found = LookUpWord(bare, ern, attributeClass);
  }
  std::string code;
  if (found) {
    code = ern;
    WritePositionMessage({" ERN: ", std::string_view(code).substr(0, 6)});
    ++counters_.externalMatches;
    ++counters_.firstAttemptMatches;
  } else {
    code = kNotFound;
    ReportRecordError(11);
    WriteTermError(asTyped);
  }
  // 5. The next position.
  SetCode(line_, position_, code);
  ++position_;
  return separator;
}

bool TPass100::MatchTermInDictionary(std::string& term, std::string& result) {
  matchedVariant_ = -1;
  qualifiers_ = TQualifierFlags();
  chronicDuration_ = false;
  if (term.compare(0, 6, "?     ") == 0) {
    result = "?     ";
    return true;
  }
  if (AllDigits(term)) return MatchNumber(term, result);
  return MatchText(term, result);
}

bool TPass100::MatchNumber(std::string& term, std::string& result) {
  // The number of the term's first six characters (the term is all digits).
  long number = 0;
  const size_t digits = std::min<size_t>(term.size(), 6);
  bool allDigits = true;
  for (size_t i = 0; i < digits && allDigits; ++i) {
    allDigits = IsDigit(term[i]);
    number = number * 10 + (term[i] - '0');
  }
  if (!allDigits) {
    const std::string six = term.substr(0, 6);
    number = std::stol(six);
  }
  if (number == 0 || number >= 999999) return false;
  std::string& text = ernText_;
  const bool inTable = LookUpErn(number, text);
  const std::optional<long> substitute = SearchSubernFile(number);
  auto converted = [&](long to) {
    WriteMessage100(Format("%s%06ld%s%s", "ERN CONVERTED FROM ", number, " TO ", SixDigits(to).c_str()));
  };
  if (!inTable) {
    if (!substitute) return false;
    std::string substituteText;
    if (!LookUpErn(*substitute, substituteText)) return false;
    term = substituteText;
    result = SixDigits(*substitute);
    converted(*substitute);
  } else {
    term = text;
    result = SixDigits(number);
    if (substitute) {
      result = SixDigits(*substitute);
      converted(*substitute);
    }
  }
  term.resize(80, ' ');
  ++counters_.firstAttemptMatches;
  return true;
}

}  // namespace plox::vorel200
