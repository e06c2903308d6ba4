#include "entry/literal/connectives.h"

#include <chrono>
#include <ctime>

#include "common/base/strfuns.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/and_rules.h"
#include "entry/literal/line_join.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/token_scan.h"

namespace plox {

int32_t split_step = 1;
int32_t position_capacity = kPositionCount;

using namespace token_scan;

bool continuation_flag(int n) {
  const uint32_t flags = static_cast<uint32_t>(work_record.flags);
  if (n >= 1 && n <= 3) return bit_is_set(flags, n) != 0;
  if (n == 4) return bit_is_set(flags, 16) != 0;
  return false;
}

CalendarDate today_date() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int valid_date(std::string_view text, const CalendarDate& today) {
  if (text.size() > 10) return 0;
  const int month = to_long(substring(text, 0, 2));
  const int day = to_long(substring(text, 3, 2));
  const int year = to_long(substring(text, 6, 4));
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      if (day != 99 && (day < 1 || day > 31)) return 0;
      break;
    case 4: case 6: case 9: case 11:
      if (day != 99 && (day < 1 || day > 30)) return 0;
      break;
    case 2:
      if (day != 99 && (day < 1 || day > 29 || (day == 29 && !is_leap_year(year)))) return 0;
      break;
    case 99:
      if (day != 99) return 0;
      break;
    default:
      return 0;
  }
  if (year > today.year) return 0;
  if (year == today.year && month != 99) {
    if (month > today.month) return 0;
    if (month == today.month && day != 99 && day > today.day) return 0;
  }
  return 1;
}

int valid_date(std::string_view text) { return valid_date(text, today_date()); }

int make_position() {
  if (position_count >= position_capacity) return 0;
  return new_position();
}

int32_t position_order_key(int position) {
  const position_list* p = position_at(position);
  return p != nullptr ? p->order_key : 0;
}

int split_position(TokenArray& tokens, const TokenArray& before, const TokenArray& after, int32_t& count,
                   int position, const Token& connective) {
  if (split_step != 1 && split_step != 5) split_step = 1;
  const int step = split_step;
  split_step = 1;
  if (make_position() == 0) return 0;
  position_list* made = position_at(position_count - 1);
  made->tokens = after;
  made->order_key = position_order_key(position) + (connective.word == "AND2" ? -step : step);
  tokens = before;
  count = count_tokens(tokens);
  return 1;
}

int split_position_excluding(TokenArray& tokens, int32_t& count, int position, int c, int32_t k, int start,
                             TokenArray& before, TokenArray& after) {
  if (c < 0 || c >= count) return 0;
  int b = start;
  int a = start;
  for (int i = 0; i < count; ++i) {
    if (i == c || tokens[i].category == k) continue;
    if (i < c) {
      if (b < kTokenCount) before[b++] = tokens[i];
    } else if (a < kTokenCount) {
      after[a++] = tokens[i];
    }
  }
  const Token connective = tokens[c];
  return split_position(tokens, before, after, count, position, connective);
}

namespace {

// The step between the key of the current line group and that of a group split off from it.
int32_t group_step(int32_t key) {
  const int32_t s = (key % 20) / 2;
  return s != 0 ? s : 10;
}

// Writes the split-off group at `index` (which must be free). 1 when written.
int write_split_group(int index, std::string_view text, int sign) {
  line_group* target = line_group_at(index);
  const line_group* current = line_group_at(current_line_group);
  if (target == nullptr || current == nullptr || !target->IsFree() || index == current_line_group) return 0;
  const int32_t key = current->order_key;
  const int32_t code = current->line_code;
  target->Release();
  target->text = text;
  target->line_code = code;
  target->order_key = key + sign * group_step(key);
  return 1;
}

bool group_counter_has_room() { return line_group_count >= -1 && line_group_count + 1 < kLineGroupCount; }

bool IsDueWord(std::string_view w) { return w == "DUE1" || w == "DUE2" || w == "SEC2"; }

bool IsMarker(std::string_view w) { return w == "M" || w == "MES" || w == "MIS"; }

bool IsDetachedPhrase(std::string_view w) {
  return w == "STATUS POST" || w == "POST STATUS" || w == "SELF INFLICTED" || w == "PRIMARY SITE UNKNOWN";
}

bool IsSuicideWord(const Token& t) { return (t.word == "SUICIDE" || t.word == "SUICIDAL") && t.category == 0; }

bool IsLineLetter(std::string_view w) {
  return w.size() == 1 && std::string_view("ABCD1234").find(w[0]) != std::string_view::npos;
}

bool DiseaseSiteOrQualifierBefore(const TokenArray& t, int c) {
  return disease_before(t, c) || category_before(t, c, 5) || category_before(t, c, 1);
}
bool DiseaseSiteOrQualifierAfter(const TokenArray& t, int c) {
  return disease_after(t, c) || category_after(t, c, 5) || category_after(t, c, 1);
}

// "X DUE2 A": the line letter after a due-to connective becomes "( A )", the tokens behind it
// moving two places (whole entries, so that every word keeps its category and the array its end
// mark). Needs room for the two tokens.
void bracket_line_letter(TokenArray& tokens, int32_t& count, int d) {
  if (count + 2 > kTokenCount) return;
  Token open;
  open.word = "(";
  open.category = 0;
  Token close;
  close.word = ")";
  close.category = 0;
  insert_empty_token(tokens, count, d + 1);
  tokens[d + 1] = open;
  insert_empty_token(tokens, count, d + 3);
  tokens[d + 3] = close;
}

}  // namespace

int add_split_line_group(std::string_view text, int sign) {
  if (!group_counter_has_room()) return 0;
  if (write_split_group(line_group_count + 1, text, sign) == 0) return 0;
  ++line_group_count;
  return 1;
}

void split_line_at_due(TokenArray& tokens, int d, int32_t& count) {
  if (d < 0 || d >= count) return;
  // The counter grows for every due-to connective, split or not, while the table has room.
  const bool room = group_counter_has_room();
  if (room) ++line_group_count;
  const std::string_view w = tokens[d].word.View();
  const bool split = w == "SEC2" || ((disease_before(tokens, d) || category_before(tokens, d, 3)) &&
                                     (disease_after(tokens, d) || category_after(tokens, d, 3)));
  if (!split) {
    delete_token(tokens, count, d);
    return;
  }
  if (!room) return;  // no group can be made: the words stay in the position
  const std::string text = trimmed(join_words(tokens, d + 1, count));
  if (text.empty()) return;
  line_group* current = line_group_at(current_line_group);
  const int sign = w == "DUE1" ? -1 : 1;
  if (write_split_group(line_group_count, text, sign) == 0) return;
  if (current != nullptr) current->text = replace_substring(current->text.View(), text, "", kPhraseWidth);
  for (int i = d; i < count; ++i) {
    tokens[i].word.Clear();
    tokens[i].category = -1;
  }
  count = count_tokens(tokens);
}

void resolve_with(TokenArray& tokens, int32_t& count, int position, int c) {
  if (c < 0 || c >= count) return;
  bool done = false;
  auto split_here = [&] {
    TokenArray before;
    TokenArray after;
    clear_tokens(before);
    clear_tokens(after);
    if (split_position_excluding(tokens, count, position, c, -1, 0, before, after) == 0) return false;
    position_at(position_count - 1)->order_key = position_order_key(position) + 10;
    return true;
  };

  const std::string head = trimmed(join_words(tokens, 0, c));
  bool headFound = false;
  if (head.size() < 72) {
    FixedText<kPhraseWidth> phrase(head);
    FixedText<6> ern;
    std::string attribute;
    LookupTerm(phrase, ern, attribute);
    headFound = ern != kNotFoundErn;
  }
  if (headFound) {
    done = split_here();
  } else {
    const bool nine = category_before(tokens, c, 9) && category_after(tokens, c, 9);
    const bool threeOneSide = category_before(tokens, c, 3) != category_after(tokens, c, 3);
    const bool metastasisAllowed = !(nine && threeOneSide);
    if (disease_before(tokens, c) && disease_after(tokens, c)) {
      done = split_here();
    } else if (tokens_have_word(tokens, count, "M") && metastasisAllowed) {
      done = resolve_metastasis(tokens, count, position) != 0;
    }
  }
  // After a split the connective is no longer in the array (the delete below then finds nothing).
  if (c < count && tokens[c].word == "WITH" && attribute3_at_or_before(tokens, c) &&
      attribute3_at_or_after(tokens, c)) {
    delete_token(tokens, count, c);
    done = true;
  }
  if (!done && c < count && tokens[c].word == "WITH") tokens[c].word = "AND";
}

void resolve_parentheses(TokenArray& tokens, int32_t& count, int position, int k) {
  if (k < 0 || k >= count) return;
  bool disease = false;
  bool neoplasm = false;
  bool substance = false;
  bool site = false;
  bool primary = false;
  bool toOrFrom = false;
  FixedText<kTokenWordWidth> siteWord;
  int close = count;
  for (int i = k + 1; i < count; ++i) {
    const Token& t = tokens[i];
    if (t.word == ")") {
      close = i;
      break;
    }
    if (is_disease_category(t.category)) disease = true;
    if (t.category == 8) neoplasm = true;
    if (t.HasBit(1)) substance = true;
    if (t.category == 5 && !site) {
      site = true;
      siteWord = t.word.View();
    }
    if (t.word == "PRIMARY") primary = true;
    if (t.word == "TO" || t.word == "FROM") toOrFrom = true;
  }

  auto become_primary = [&] {
    tokens[k].word = "PRIMARY";
    tokens[k].category = 2;
    tokens[k].attributes = 1;
    const int last = close < count ? close : count - 1;
    for (int i = last; i > k; --i) delete_token(tokens, count, i);
  };

  if (neoplasm && site && toOrFrom) {
    delete_token(tokens, count, close);
    delete_token(tokens, count, k);
    return;
  }
  if (primary && !neoplasm && !site) {
    become_primary();
    return;
  }
  if (primary && site && !neoplasm &&
      (token_index_of_word(tokens, k + 1, siteWord.View()) >= 0 || siteWord == "PRIMARY" || siteWord == "SITE")) {
    become_primary();
    return;
  }
  const bool spansAll = k == 0 && close == count - 1;
  const bool diseaseBefore = disease_before(tokens, k);
  const bool diseaseAfterClose = close < count && disease_after(tokens, close);
  if (disease && (diseaseBefore || diseaseAfterClose) && !spansAll) {
    if (make_position() == 0) return;  // no room: the words stay in the position
    position_list* made = position_at(position_count - 1);
    made->order_key = position_order_key(position) + (diseaseBefore ? 1 : -1);
    int n = 0;
    for (int i = k + 1; i < close; ++i) made->tokens[n++] = tokens[i];
    for (int i = close - 1; i > k; --i) delete_token(tokens, count, i);
    delete_token(tokens, count, k);
    return;
  }
  if (site || substance) {
    const TokenArray saved = tokens;
    int32_t n = count;
    sort_tokens_by_category(tokens, n);
    TokenArray probe = tokens;
    FixedText<80> term;
    FixedText<6> ern;
    lookup_position(probe, term, ern, -1, 0, 0);
    if (ern != kNotFoundErn) return;
    tokens = saved;
    for (int i = 0; i < count;) {
      if (tokens[i].word == "(") {
        tokens[i].word = "AND";
        ++i;
      } else if (tokens[i].word == ")") {
        delete_token(tokens, count, i);
      } else {
        ++i;
      }
    }
    return;
  }
  for (int i = 0; i < count;) {
    if (tokens[i].word == "(" || tokens[i].word == ")") {
      delete_token(tokens, count, i);
    } else {
      ++i;
    }
  }
}

void detach_phrase(TokenArray& tokens, int32_t& count, int position, int i) {
  if (i < 0 || i >= count) return;
  const int step = disease_before(tokens, i) && !disease_after(tokens, i) ? 1 : -1;
  const Token detached = tokens[i];
  // The detached word needs a position of its own; without one it stays where it is.
  if (make_position() == 0) return;
  position_list* made = position_at(position_count - 1);
  made->tokens[0] = detached;
  made->order_key = position_order_key(position) + step;
  if (i != 0 && i != count - 1) {
    tokens[i].word = "AND";
    tokens[i].category = 0;
    tokens[i].attributes = 1;
  } else {
    delete_token(tokens, count, i);
  }
}

void analyse_connectives(position_list& list, int32_t& count, int position) {
  TokenArray& t = list.tokens;
  // 1. A leading OR.
  if (count > 0 && t[0].word == "OR") delete_token(t, count, 0);
  // 2. A line letter after a due-to connective: "DUE2 A" becomes "DUE2 ( A )".
  for (int i = 0; i < count; ++i) {
    if (IsDueWord(t[i].word.View()) && i + 1 < count && IsLineLetter(t[i + 1].word.View()) &&
        (i + 2 >= kTokenCount || t[i + 2].category <= 0)) {
      bracket_line_letter(t, count, i);
    }
  }
  // 3. Line references.
  for (int i = 0; i < count; ++i)
    if (t[i].word == "(") resolve_line_reference(t, count, i);
  // 4. Due-to connectives.
  for (int i = 0; i < count; ++i)
    if (IsDueWord(t[i].word.View())) split_line_at_due(t, i, count);
  // 5. WITH.
  split_step = 5;
  for (int i = 0; i < count; ++i)
    if (t[i].word == "WITH") resolve_with(t, count, position, i);
  // 6. Parentheses.
  for (int i = 0; i < count; ++i)
    if (t[i].word == "(") resolve_parentheses(t, count, position, i);
  // 7. A metastasis marker, once.
  for (int i = 0; i < count; ++i) {
    if (IsMarker(t[i].word.View())) {
      resolve_metastasis(t, count, position);
      break;
    }
  }
  // 8. AND between words (not the last token).
  for (int i = 0; i < count; ++i)
    if (t[i].word == "AND" && i != count - 1) resolve_and(t, count, position, i);
  // 9. COMMA between conditions, sites or qualifiers.
  split_step = 1;
  for (int i = 0; i < count; ++i)
    if (t[i].word == "COMMA" && DiseaseSiteOrQualifierBefore(t, i) && DiseaseSiteOrQualifierAfter(t, i))
      resolve_and(t, count, position, i);
  // 10. Detached phrases; the other connective words go (OR stays).
  for (int i = 0; i < count;) {
    if (IsDetachedPhrase(t[i].word.View()) || IsSuicideWord(t[0])) {
      if (count > 1) detach_phrase(t, count, position, i);
      ++i;
    } else if (t[i].category == 0 && t[i].word != "OR") {
      delete_token(t, count, i);
    } else {
      ++i;
    }
  }
  // 11. Metastasis markers.
  for (int i = 0; i < count; ++i)
    if (IsMarker(t[i].word.View())) resolve_metastasis(t, count, position);
  // 12. AND, the last one included.
  for (int i = 0; i < count; ++i)
    if (t[i].word == "AND") resolve_and(t, count, position, i);
}

}  // namespace plox
