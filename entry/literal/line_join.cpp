#include "entry/literal/line_join.h"

#include <algorithm>
#include <utility>

#include "entry/literal/cause_line.h"
#include "entry/literal/connectives.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/stage_links.h"
#include "entry/literal/token_scan.h"

namespace plox {

using namespace token_scan;

namespace {

bool IsBlank(std::string_view text) { return TrimBlanks(text).empty(); }

bool BeginsWith(const Token& t, char c) { return t.word.At(0) == c; }

bool AnyDiseaseOrInjuryIn(const TokenArray& t, int n) {
  for (int i = 0; i < n && i < kTokenCount; ++i)
    if (t[i].category >= 7 && t[i].category <= 10) return true;
  return false;
}

bool AnyDiseaseIn(const TokenArray& t, int n) {
  for (int i = 0; i < n && i < kTokenCount; ++i)
    if (is_disease_category(t[i].category)) return true;
  return false;
}

bool AnyBitIn(const TokenArray& t, int n, int bit) {
  for (int i = 0; i < n && i < kTokenCount; ++i)
    if (t[i].HasBit(bit)) return true;
  return false;
}

void ClearGroupsOfLineCode(int code) {
  for (int g = 0; g < kLineGroupCount; ++g)
    if (line_groups[static_cast<size_t>(g)].line_code == code) clear_line_group(g);
}

int LineLetterIndex(std::string_view w) {
  if (w.size() != 1) return -1;
  const size_t letter = std::string_view("ABCD").find(w[0]);
  if (letter != std::string_view::npos) return static_cast<int>(letter);
  const size_t digit = std::string_view("1234").find(w[0]);
  return digit != std::string_view::npos ? static_cast<int>(digit) : -1;
}

}  // namespace

int is_connective(std::string_view word) {
  return one_of(word, {"AND", "AND2", "(", "DUE2", "SEC2", "TO", "ALSO", "DUE1", "FROM", "WITH", "OF"}) ? 1 : 0;
}

int first_connective(const TokenArray& tokens, int count, int line, int& after, int& continued) {
  const int n = std::clamp(count, 0, kTokenCount);
  int k = -1;
  for (int j = 0; j < n; ++j) {
    if (is_connective(tokens[j].word.View()) != 0 && !BeginsWith(tokens[j], '(')) {
      k = j;
      break;
    }
  }
  after = k >= 0 ? k + 1 : n;
  if (k < 0) {
    if (!AnyDiseaseIn(tokens, n) && line != 0) continued = 1;
  } else if (!disease_before(tokens, k + 1)) {
    if (n < 3) {
      continued = 1;
    } else {
      continued = tokens[0].word == "IN" && tokens[2].word == "IN" ? 0 : 1;
    }
  }
  return k;
}

int line_starts_continued(const TokenArray& tokens, int count, int line) {
  const int n = std::clamp(count, 0, kTokenCount);
  if (n == 0) return 0;
  int c = 0;
  int k = -1;
  if (is_connective(tokens[0].word.View()) != 0) {
    c = 1;
  } else {
    if (BeginsWith(tokens[0], '>')) return 0;
    if (continuation_flag(line)) return 1;
    int after = n;
    k = first_connective(tokens, n, line, after, c);
  }
  if (k >= 0) {
    const bool diseaseAfter = disease_after(tokens, k);
    if (k >= 1 && k + 1 < n && tokens[k - 1].category == 1 && tokens[k + 1].category == 1 && diseaseAfter) c = 0;
    if ((category_before(tokens, k, 5) || category_before(tokens, k, 4)) &&
        (category_after(tokens, k, 5) || category_after(tokens, k, 4)) && diseaseAfter)
      c = 0;
    if (bit1_before(tokens, k) && bit1_after(tokens, k) && diseaseAfter) c = 0;
    if (k >= 1 && tokens[k - 1].category == 2) c = 0;
  }
  if (AnyBitIn(tokens, n, 3)) c = 0;
  if (tokens[0].category == 1) c = 0;
  return c;
}

int line_ends_open(const TokenArray& tokens, int count) {
  const int n = std::clamp(count, 0, kTokenCount);
  if (n == 0) return 0;
  int c = 0;
  int k = -1;
  if (is_connective(tokens[n - 1].word.View()) != 0) {
    c = 1;
  } else {
    for (int j = n - 2; j >= 0; --j) {
      if (is_connective(tokens[j].word.View()) != 0) {
        k = j;
        break;
      }
    }
    if (k >= 0 && !disease_after(tokens, k)) c = 1;
  }
  if (c == 0 && !AnyDiseaseOrInjuryIn(tokens, n)) c = 1;  // a line without a condition runs on
  if (k >= 1) {
    const std::string_view w = tokens[k].word.View();
    if (w == "AND") {
      const bool d = disease_before(tokens, n - 3);
      for (int32_t b : {5, 4, 1})
        if (category_before(tokens, k, b) && category_after(tokens, k, b) && d) c = 0;
      if (tokens[k - 1].HasBit(1) && tokens[k + 1].HasBit(1)) c = 0;
    }
    const bool marker = tokens_have_word(tokens, n, "M") || tokens_have_word(tokens, n, "MIS") ||
                        tokens_have_word(tokens, n, "MES");
    if (marker && w == "TO" && category_after(tokens, k, 5)) c = 0;
    if (one_of(w, {"FROM", "TO", "OF"}) && category_after(tokens, k, 5)) c = 0;
  }
  const std::string_view last = tokens[n - 1].word.View();
  if (last == ")") c = 0;
  if (one_of(last, {"APPARENTLY", "POSSIBLY", "PRESUMABLY", "PROBABLY", "PROBABLE", "POSSIBLE"}) &&
      (n < 2 || !one_of(tokens[n - 2].word.View(), {"AND", "WITH"})))
    c = 0;
  if (BeginsWith(tokens[0], '>')) c = 0;
  return c;
}

void join_texts(std::string& destination, std::string_view separator, std::string_view text, size_t limit) {
  destination.append(separator);
  destination.append(text);
  if (limit > 0 && destination.size() > limit - 1) destination.resize(limit - 1);
}

void append_next_line(CauseLineTexts& texts, int i) {
  if (i < 0 || i + 1 >= kCauseLineCount) return;
  join_texts(texts[static_cast<size_t>(i)], " ", texts[static_cast<size_t>(i) + 1], kJoinedLineWidth + 1);
  ClearGroupsOfLineCode(i + 1);
}

void clear_line_group(int index) {
  line_group* g = line_group_at(index);
  if (g == nullptr) return;
  g->line_code = -1;
  g->text.Clear();
  for (term_slot& s : g->slots) s.Clear();
}

void sort_line_groups() {
  // The counter is the index of the group added last: it is part of the sort.
  const int n = std::clamp(line_group_count + 1, 0, kLineGroupCount);
  for (int pass = 0; pass < n; ++pass)
    for (int k = 0; k + 1 < n; ++k)
      if (line_groups[static_cast<size_t>(k) + 1].order_key < line_groups[static_cast<size_t>(k)].order_key)
        std::swap(line_groups[static_cast<size_t>(k)], line_groups[static_cast<size_t>(k) + 1]);
}

void apply_interval_modifier(std::string_view interval, int lineCode, int chronic) {
  for (line_group& g : line_groups) {
    if (g.line_code != lineCode) continue;
    std::string code = stage_interval_code(interval);
    if (chronic != 0 && interval == "CHRONIC") code = "703";
    if (!one_of(g.modifier.View(), {"771", "772", "703"}) && code != "999") g.modifier = code;
    return;
  }
}

void resolve_line_reference(TokenArray& tokens, int32_t& count, int a) {
  TokenArray& t = tokens;
  if (a < 0 || a >= count) return;
  int w = -1;
  for (int j = 0; j < count; ++j) {
    if (t[j].word == ")") {
      w = j;
      break;
    }
  }
  if (w != a + 2 || LineLetterIndex(t[a + 1].word.View()) < 0) return;
  const int x = LineLetterIndex(t[a + 1].word.View());

  enum class Mode { kDue1, kDue2 } mode;
  if (tokens_have_word(t, count, "DUE1")) {
    mode = Mode::kDue1;
  } else if (tokens_have_word(t, count, "DUE2") || tokens_have_word(t, count, "SEC2")) {
    mode = Mode::kDue2;
  } else {
    // No due-to connective: the reference reads as AND.
    t[a].word = "AND";
    for (int j = w; j > a; --j) delete_token(t, count, j);
    return;
  }
  auto skipped = [mode](std::string_view word) {
    return mode == Mode::kDue1 ? word == "DUE1" : (word == "DUE2" || word == "SEC2");
  };
  int s = 0;
  for (int j = a - 1; j >= 1; --j) {
    if (is_connective(t[j].word.View()) != 0 && !skipped(t[j].word.View())) {
      s = j;
      break;
    }
  }
  int e = count;
  for (int j = w + 1; j < count; ++j) {
    if (is_connective(t[j].word.View()) != 0 && !skipped(t[j].word.View())) {
      e = j;
      break;
    }
  }

  line_group* current = line_group_at(current_line_group);
  if (current == nullptr || current->line_code >= 9) {
    // Part II: the reference and its due-to words go; nothing else changes.
    const std::string_view due = mode == Mode::kDue1 ? "DUE1" : "DUE2";
    for (int j = std::min(e, count - 1); j >= s; --j)
      if (t[j].word == due || (j >= a && j <= w)) delete_token(t, count, j);
    return;
  }

  std::string rest;
  for (int j = 0; j < count; ++j) {
    if (j < s || j > e) {
      rest.append(t[j].word.View());
      rest.push_back(' ');
    }
    if (j == a) rest.push_back(';');
  }
  bool narrow = true;
  if (rest.size() > 2) {
    // The rest of the line becomes a line group of its own when the table has room; otherwise
    // the words stay in the position.
    line_group* next = line_group_at(line_group_count + 1);
    if (line_group_count >= -1 && next != nullptr && next->IsFree() && line_group_count + 1 != current_line_group) {
      *next = *current;
      next->text = rest;
      ++line_group_count;
    } else {
      narrow = false;
    }
  }
  if (narrow) {
    const int last = std::min(e, count - 1);
    TokenArray part;
    clear_tokens(part);
    for (int j = s; j <= last; ++j) part[static_cast<size_t>(j - s)] = t[j];
    t = part;
    count = last - s + 1;
    a -= s;
    w -= s;
  }

  bool found = false;
  int32_t key = 0;
  for (int g = 0; g < kLineGroupCount; ++g) {
    const line_group& lg = line_groups[static_cast<size_t>(g)];
    if (lg.line_code != x) continue;
    if (!found) {
      key = lg.order_key;
      found = true;
    } else if (mode == Mode::kDue1) {
      key = std::max(key, lg.order_key);
    } else {
      key = std::min(key, lg.order_key);
    }
  }
  if (mode == Mode::kDue1) {
    current->order_key = found ? key + 10 : (x + 1) * 20 + 10;
  } else {
    current->order_key = found ? key - 10 : (x + 1) * 20 - 10;
  }
  for (int j = w; j >= a; --j) delete_token(t, count, j);
}

void standardize_join_lines(const std::array<std::string_view, kCauseLineCount>& lines, JoinLines& out) {
  out.flags = work_record.flags;
  out.category3Before = first_category3_index >= 0;
  out.anyStandardized = false;
  first_category3_index_read = false;
  for (int i = 0; i < kCauseLineCount; ++i) {
    const size_t u = static_cast<size_t>(i);
    out.source[u].assign(lines[u]);
    std::string& l = out.texts[u];
    l.assign(lines[u].substr(0, kJoinedLineWidth));
    stage_replace_list_marker(l);
    if (l.size() > kJoinedLineWidth) l.resize(kJoinedLineWidth);
    out.counts[u] = 0;
    StandardizedLine& line = out.lines[u];
    if (IsBlank(l)) {
      clear_tokens(line.tokens);
      line.recorded = false;
    } else {
      std::string scratch = l;
      stage_standardize_recorded_line(scratch, line, i);
      out.anyStandardized = true;
      out.counts[u] = count_tokens(line.tokens);
    }
  }
  out.category3After = first_category3_index;
  out.category3Read = first_category3_index_read;
  const auto& n = out.counts;
  for (size_t i = 0; i < kCauseLineCount; ++i) {
    out.starts[i] = line_starts_continued(out.lines[i].tokens, n[i], static_cast<int>(i));
    out.ends[i] = n[i] > 0 ? line_ends_open(out.lines[i].tokens, n[i]) : 0;
  }
  for (size_t i = 0; i < kCauseLineCount; ++i) {
    if (i > 0 && n[i - 1] == 0) out.starts[i] = 0;
    if (i < kCauseLineCount - 1 && n[i + 1] == 0) out.ends[i] = 0;
  }
}

bool reuse_join_lines(const std::array<std::string_view, kCauseLineCount>& lines, const JoinLines& standardized) {
  if (standardized.flags != work_record.flags) return false;
  if (standardized.category3Read && standardized.category3Before != (first_category3_index >= 0)) return false;
  for (size_t i = 0; i < kCauseLineCount; ++i)
    if (standardized.source[i] != lines[i]) return false;
  if (standardized.anyStandardized) first_category3_index = standardized.category3After;
  return true;
}

int join_cause_lines(const std::array<std::string_view, kCauseLineCount>& lines, int& line, std::string& result) {
  JoinLines standardized;
  standardize_join_lines(lines, standardized);
  return join_cause_lines(standardized, line, result);
}

int join_cause_lines(const JoinLines& standardized, int& line, std::string& result) {
  // The texts and the open ends change as lines are put together; the tokens do not.
  CauseLineTexts texts = standardized.texts;
  const auto& lines = standardized.lines;
  const auto& n = standardized.counts;
  const auto& starts = standardized.starts;
  std::array<int, kCauseLineCount> ends = standardized.ends;

  int target = 0;
  bool partTwoJoined = false;
  for (int i = kCauseLineCount - 1; i >= 0; --i) {
    const size_t u = static_cast<size_t>(i);
    if (ends[u] != 0 && i < kCauseLineCount - 1) append_next_line(texts, i);
    if (starts[u] != 0 && i > 0 && !IsBlank(texts[u - 1])) {
      join_texts(texts[u - 1], continuation_flag(i) ? " AND " : " ", texts[u], kJoinedLineWidth + 1);
      ends[u - 1] = 0;
      ClearGroupsOfLineCode(i);
      if (i == kCauseLineCount - 1) partTwoJoined = true;
    }
    if (i == 0) {
      target = 0;
      break;
    }
    if (line >= i && starts[u] == 0 && ends[u - 1] == 0) {
      target = i;
      break;
    }
  }

  int attached = 0;
  const TokenArray& partTwo = lines[kCauseLineCount - 1].tokens;
  if (starts[kCauseLineCount - 1] != 0 && n[kCauseLineCount - 1] > 0 &&
      one_of(partTwo[0].word.View(), {"DUE2", "SEC2", "DUE1"})) {
    // Part II continues Part I. When the loop above has already put it under the line above, it
    // is not appended a second time.
    if (!partTwoJoined) {
      for (int i = kCauseLineCount - 2; i >= 0; --i) {
        if (!IsBlank(texts[static_cast<size_t>(i)])) {
          join_texts(texts[static_cast<size_t>(i)], " ", texts[kCauseLineCount - 1], kJoinedLineWidth + 1);
          break;
        }
      }
    }
    attached = 1;
  }
  line = target;
  result = texts[static_cast<size_t>(target)];
  if (result.size() > kJoinedLineWidth) result.resize(kJoinedLineWidth);
  return attached;
}

}  // namespace plox
