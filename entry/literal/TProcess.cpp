// Per-certificate coding: the date text, line preparation, the unjoined and joined passes over
// the cause lines with the choice between them, the line group table, the injury description,
// and the order of the steps up to the assembly and the post rules.
#include "entry/literal/TProcess.h"

#include <cstdio>
#include <memory>
#include <string>

#include "common/base/TraceLog.h"
#include "common/base/strfuns.h"
#include "common/tables/FieldText.h"
#include "entry/literal/EXTCAUSE.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/coded_entity.h"
#include "entry/literal/connectives.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/position_lookup.h"
#include "entry/literal/search_clock.h"
#include "entry/literal/stage_links.h"
#include "entry/literal/token_stage.h"
#include "entry/literal/word_variants.h"

namespace plox {

namespace {

bool reuse_unjoined_pass = true;
uint64_t unjoined_passes_taken_back = 0;
uint64_t joined_passes_left_out = 0;

constexpr size_t kPartIINoneKnownMaximum = 241;
constexpr size_t kWholeLineLookupMaximum = 72;

bool IsBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The group is free and holds nothing: what Reset leaves.
bool IsCleanFree(const line_group& g) {
  if (!g.text.Empty() || !g.modifier.Empty() || g.line_code != -1 || g.order_key != kFreeOrderKey) return false;
  for (const term_slot& s : g.slots)
    if (!s.term.Empty() || !s.ern.Empty()) return false;
  return true;
}

// Frees the group entirely unless it is free already (a free group holds nothing to clear).
void ResetGroup(line_group& g) {
  if (!IsCleanFree(g)) g.Reset();
}

// The table copied group by group: most groups of a certificate are free on both sides, and a
// group is large, so a free one is only reset where it is not free already.
void CopyLineGroups(std::array<line_group, kLineGroupCount>& to, const std::array<line_group, kLineGroupCount>& from) {
  for (size_t i = 0; i < to.size(); ++i) {
    if (IsCleanFree(from[i]))
      ResetGroup(to[i]);
    else
      to[i] = from[i];
  }
}

// Frees the group's text, code, key and slots; the modifier stays.
void ReleaseGroup(line_group& g) {
  if (!g.text.Empty()) g.text.Clear();
  g.line_code = -1;
  g.order_key = kFreeOrderKey;
  for (term_slot& s : g.slots)
    if (!s.term.Empty() || !s.ern.Empty()) s.Clear();
}

std::array<std::string_view, kCauseLineCount> LineViews(const PreparedLines& lines) {
  std::array<std::string_view, kCauseLineCount> v;
  for (size_t i = 0; i < lines.size(); ++i) v[i] = lines[i].View();
  return v;
}

// The text as trim_right (trim_left (text)) leaves it, without making a string: the blanks at
// both ends go and the text is cut at the helpers' general limit.
std::string_view TrimmedAsHelpersDo(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return TrimRightBlanks(text.substr(start, kGeneralLimit));
}

// The number in the first characters of the field, read as the runtime reads a number: leading
// blanks, a sign, digits; 0 without digits.
int32_t NumberAt(std::string_view text, size_t position, size_t n) {
  if (position >= text.size()) return 0;
  return to_long(text.substr(position, n));
}

}  // namespace

// --- The order of the steps -------------------------------------------------------------------

int TProcessCoder::ProcessRecord(TVorelFile* dataFile, TVorelFile* aiFile, bool recount, bool aiRecord, int mode) {
  (void)aiFile;
  SpecialCount = 0;
  Added900276 = 0;
  RecordIncomplete = 0;  // the run resets it too; a record never inherits the one before
  reset_certificate_standardization();
  JoinCacheValid = false;  // the dictionary or the tables may have changed since the last record
  BuildDeathDateText();

  const bool continued = work_record.HasFlag(kCertContinuedIb) || work_record.HasFlag(kCertContinuedIc) ||
                         work_record.HasFlag(kCertContinuedId) || work_record.HasFlag(kCertContinuedPartII);

  PreparedLines lines;
  for (size_t i = 0; i < lines.size(); ++i) PrepareLine(work_record.lines[i].text.View(), lines[i]);
  ReplaceAll(lines[4], "NONE KNOWN", kPartIINoneKnownMaximum, "");

  const bool join = LinesJoin(lines);
  PrepareInjury(work_record.injuryDescription.View(), InjuryText);

  IntervalBuffers intervals;
  int unjoined = 1;
  if (!continued) unjoined = CodeUnjoinedPass(lines, intervals);
  const bool joinedWanted = join || unjoined > 0;
  if (joinedWanted && !continued && !join && JoinedPassRepeatsUnjoined(lines)) {
    // The joined pass would code every line as the unjoined pass did and tie with it, and the
    // unjoined pass would then be taken back: the engine stays as the unjoined pass left it.
    ++joined_passes_left_out;
  } else if (joinedWanted) {
    if (!continued) KeepUnjoinedPass(intervals);
    const int joined = CodeCauseLines(lines, intervals, 2, continued);
    const bool preferUnjoined = (join && unjoined < joined) || (!join && joined >= unjoined);
    if (preferUnjoined && !continued) CodeUnjoinedPassAgain(lines, intervals);
  }

  for (int i = 0; i < kCauseLineCount; ++i) {
    const IntervalText& interval = intervals[static_cast<size_t>(i)];
    if (!interval.Empty()) apply_interval_modifier(interval.View(), i < 4 ? i : 9, 1);
  }

  CodeInjuryText(InjuryText.View());

  // The external-cause pass when it is on and no word was a prompt answer; the suspension ends
  // with the certificate.
  external_cause_step();

  if (mode == kProcessRejects || mode == kProcessAdditional) {
    if (PromptErrors(aiRecord, dataFile)) return 1;
  }

  AssembleCauseCodes(mode, recount);
  work_record.codedEntity = std::string(kCodedEntityWidth, ' ');
  PutText(work_record.codedEntity, EntityText.View().substr(0, kCodedPart1Width), kCodedEntityWidth + 1, 0);
  AssembleInjuryCodes(mode, recount);
  ApplyPostRules(mode, recount);
  return 0;
}

void TProcessCoder::BuildDeathDateText() {
  const int32_t year = to_long(current_header_copy.dataYear.View());
  work_record.dateOfDeath = pad_right(work_record.dateOfDeath.View(), 10);
  const std::string_view date = work_record.dateOfDeath.View();
  int32_t month = NumberAt(date, 0, 2);
  int32_t day = NumberAt(date, 3, 2);
  if (month < 1 || month > 12) month = 99;
  if (day < 1 || day > 31) day = 99;
  char text[40];
  if (year >= 0 && year <= 9999) {
    // "%02d/%02d/%4d" written out: month and day are 1-31 or 99 here.
    auto two = [&text](size_t at, int32_t v) {
      text[at] = static_cast<char>('0' + v / 10);
      text[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, month);
    text[2] = '/';
    two(3, day);
    text[5] = '/';
    int32_t y = year;
    for (size_t at = 9; at >= 6; --at) {
      text[at] = at == 9 || y > 0 ? static_cast<char>('0' + y % 10) : ' ';
      y /= 10;
    }
    death_date_text = std::string_view(text, 10);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%4d", static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(year));
    death_date_text = text;
  }
}

// --- The coding passes ------------------------------------------------------------------------

// The unjoined pass of a certificate reads its prepared lines and the record (both the same when
// it runs again after the joined pass), the tables, and a few values of the engine that the
// joined pass may have changed: the category-3 index of the line standardized last, the step of
// the connective splits, the position capacity and the date found last (a pass that
// standardizes no line leaves it as it was). It writes the line groups, the injury slots, the
// interval buffers, the group counters, those values, the coder's line and entity texts, and two
// flags that only ever get set while a certificate is coded (the external-cause suspension and
// whether a rule read the category-3 index). Run again from the same values it leaves the same
// state, so that state is taken back instead of coding the lines a third time; the flags keep
// what the joined pass set as well. The trace log, a search clock or stage links of a test, a
// search that stopped at its time bound, or tables read again: coded again.
struct UnjoinedPass {
  bool usable = false;  // the pass can be taken back: what it left is kept once `kept` is set
  bool kept = false;
  // What it started from.
  int32_t category3Start = 0;
  int32_t splitStepStart = 0;
  int32_t capacityStart = 0;
  FixedText<kFoundDateWidth> dateStart;
  bool category3ReadStart = false;
  uint64_t generation = 0;
  // What it left.
  std::array<line_group, kLineGroupCount> groups;
  std::array<term_slot, kInjurySlotCount> injury;
  IntervalBuffers intervals;
  int32_t groupCount = 0;
  int32_t currentGroup = 0;
  int32_t category3 = 0;
  int32_t splitStep = 0;
  FixedText<kFoundDateWidth> date;
  bool suspended = false;
  bool category3Read = false;
  FixedText<kLineTextWidth> lineText;
  FixedText<kEntityTextWidth> entityText;

  bool StartsAsNow() const {
    return category3Start == first_category3_index && splitStepStart == split_step &&
           capacityStart == position_capacity && dateStart == found_date_text.View() &&
           (!category3ReadStart || first_category3_index_read) && generation == dictionary_generation();
  }
};

void set_reuse_unjoined_pass(bool reuse) { reuse_unjoined_pass = reuse; }
uint64_t unjoined_pass_reuses() { return unjoined_passes_taken_back; }
uint64_t joined_passes_skipped() { return joined_passes_left_out; }

TProcessCoder::TProcessCoder() = default;
TProcessCoder::~TProcessCoder() = default;

int TProcessCoder::CodeUnjoinedPass(const PreparedLines& lines, IntervalBuffers& intervals) {
  if (!UnjoinedCopy) UnjoinedCopy = std::make_unique<UnjoinedPass>();
  UnjoinedPass& p = *UnjoinedCopy;
  p.usable = false;
  const bool keep = reuse_unjoined_pass && !LoggingOn() && !search_clock_installed() && !stage_links_installed();
  p.category3Start = first_category3_index;
  p.splitStepStart = split_step;
  p.capacityStart = position_capacity;
  p.dateStart = found_date_text.View();
  p.category3ReadStart = first_category3_index_read;
  const uint64_t timedOut = position_searches_timed_out();
  const int uncoded = CodeCauseLines(lines, intervals, 1, false);
  if (!keep || position_searches_timed_out() != timedOut) return uncoded;
  p.generation = dictionary_generation();
  p.usable = true;
  p.kept = false;
  return uncoded;
}

void TProcessCoder::KeepUnjoinedPass(const IntervalBuffers& intervals) {
  UnjoinedPass* pass = UnjoinedCopy.get();
  if (pass == nullptr || !pass->usable) return;
  UnjoinedPass& p = *pass;
  CopyLineGroups(p.groups, line_groups);
  p.injury = injury_slots;
  p.intervals = intervals;
  p.groupCount = line_group_count;
  p.currentGroup = current_line_group;
  p.category3 = first_category3_index;
  p.splitStep = split_step;
  p.date = found_date_text.View();
  p.suspended = external_cause_suspended;
  p.category3Read = first_category3_index_read;
  p.lineText = line_text.View();
  p.entityText = EntityText.View();
  p.kept = true;
}

void TProcessCoder::CodeUnjoinedPassAgain(const PreparedLines& lines, IntervalBuffers& intervals) {
  UnjoinedPass* p = UnjoinedCopy.get();
  if (p == nullptr || !p->usable || !p->kept || !p->StartsAsNow()) {
    CodeCauseLines(lines, intervals, 1, false);
    return;
  }
  p->usable = false;
  ++unjoined_passes_taken_back;
  CopyLineGroups(line_groups, p->groups);
  injury_slots = p->injury;
  intervals = p->intervals;
  line_group_count = p->groupCount;
  current_line_group = p->currentGroup;
  first_category3_index = p->category3;
  split_step = p->splitStep;
  found_date_text = p->date.View();
  external_cause_suspended = external_cause_suspended || p->suspended;
  first_category3_index_read = first_category3_index_read || p->category3Read;
  line_text = p->lineText.View();
  EntityText = p->entityText.View();
}

// The joined pass (after the unjoined one, on a certificate not continued) differs from the
// unjoined pass only where a line is put together with another (a line that continues the line
// above or runs on into the line below, Part II attached: then its text or its line changes),
// where the joiner's text of a line is not the line's own (a list marker replaced), where a line
// begins or ends with a link word (the unjoined pass marks it, the joined pass does not), and
// through the values a line's coding reads from the engine: the category-3 index (the joined pass
// sets it to the joiner's before each line; only a phrase rule reads it, and the flag
// first_category3_index_read says whether one did in the join or the unjoined pass), the step of
// the connective splits and the position capacity (as the unjoined pass found them), the tables
// and the record's flags. Where none of these applies it codes every line as the unjoined pass did,
// to the same count of incomplete terms, and with a joiner that changes no line the tie goes to
// the unjoined pass, which is then taken back as it was left.
bool TProcessCoder::JoinedPassRepeatsUnjoined(const PreparedLines& lines) const {
  const UnjoinedPass* p = UnjoinedCopy.get();
  if (p == nullptr || !p->usable || !JoinCache || !JoinCacheValid) return false;
  const JoinLines& joiner = *JoinCache;
  if (joiner.flags != work_record.flags || joiner.category3Read || first_category3_index_read) return false;
  if (split_step != p->splitStepStart || position_capacity != p->capacityStart ||
      p->generation != dictionary_generation())
    return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (joiner.starts[i] != 0 || joiner.ends[i] != 0 || joiner.source[i] != lines[i].View()) return false;
    if (i == 4 || lines[i].Empty()) continue;
    if (joiner.texts[i] != lines[i].View()) return false;
    const std::string_view t = TrimmedAsHelpersDo(lines[i].View().substr(0, kLineTextWidth)).substr(0, 250);
    if (starts_with_any_word(t, kLinkWords) != 0 || ends_with_any_word(t, kLinkWords) != 0) return false;
  }
  return true;
}

int TProcessCoder::CodeCauseLines(const PreparedLines& lines, IntervalBuffers& intervals, int joinMode, bool continued) {
  // The coding of a line consumes its interval text, so each pass starts from the record's.
  for (size_t i = 0; i < intervals.size(); ++i)
    intervals[i] = trim_right(trim_left(work_record.lines[i].duration.View()));

  ClearLineGroups();
  const bool partIIContinued = work_record.HasFlag(kCertContinuedPartII);
  int lastJoin = 0;
  FixedText<kJoinedLineWidth> joinedText;
  for (int j = 0; j < kCauseLineCount; ++j) {
    const PreparedLine& buffer = lines[static_cast<size_t>(j)];
    if (buffer.Empty()) continue;
    line_text = buffer.View();
    int k = j;
    if (j == 4 && lastJoin == 0 && !partIIContinued) {
      k = 9;
      EntityText = buffer.View();
    } else if (joinMode == 2 || continued) {
      lastJoin = join_cause_lines(StandardizedJoinLines(lines), k, joinedText);
      EntityText = joinedText.View();
    } else {
      EntityText = lines[static_cast<size_t>(k)].View();
    }
    if (k >= j) {
      const bool joined = joinMode == 2 && j < 4;
      IntervalText& interval = intervals[static_cast<size_t>(k <= 4 ? k : 4)];
      const std::string text = EntityText.Str();
      CodeLine(text, k, joined, interval);
    }
  }
  return CountIncompleteTerms();
}

void TProcessCoder::CodeLine(std::string_view text, int lineCode, bool joined, IntervalText& interval) {
  if (IsBlankText(text)) return;
  ClearGroupsOfLine(lineCode);
  const int key = GroupOrderKey(lineCode);
  CompactLineGroups();

  int free = -1;
  for (int i = 0; i < kLineGroupCount; ++i)
    if (line_groups[static_cast<size_t>(i)].IsFree()) {
      free = i;
      break;
    }
  if (free < 0) return;  // twelve groups in use: the line has no room and stays uncoded
  line_group_count = free;
  line_group& added = line_groups[static_cast<size_t>(free)];
  added.text = text;
  added.order_key = key;
  added.line_code = lineCode;

  for (int i = 0; i < kLineGroupCount; ++i) {
    line_group& g = line_groups[static_cast<size_t>(i)];
    if (g.line_code != lineCode) continue;
    current_line_group = i;
    FixedText<kPhraseWidth> phrase = g.text.View();
    FixedText<6> ern;
    const bool numberText = is_number_text(phrase.View()) != 0;
    // The line is measured without the blanks that frame it: a line of up to 72 characters is
    // looked up whole.
    if (TrimBlanks(phrase.View()).size() > kWholeLineLookupMaximum || numberText) {
      ern = kNotFoundErn;
    } else {
      std::string attribute;
      lookup_term_kept(phrase, ern, attribute);
    }
    if (ern != kNotFoundErn) {
      g.slots[0].term = phrase.View();
      g.slots[0].ern = ern.View();
    } else if (!numberText) {
      CodeLineTerms(lineCode, joined, interval);
    }
  }
  sort_line_groups();
  PlaceLineGroups();
}

void TProcessCoder::CodeLineTerms(int lineCode, bool joined, IntervalText& interval) {
  line_group* g = line_group_at(current_line_group);
  if (g == nullptr) return;
  free_position_lists();
  if (new_position() == 0) {
    // No position could be made: the line keeps no terms.
    for (term_slot& s : g->slots) s.term.Clear();
    return;
  }
  position_list& last = *position_lists[static_cast<size_t>(position_count - 1)];
  last.order_key = position_count * 10;
  const std::string text = g->text.Str();
  // A line the joiner has standardized (most lines of a pass are its lines as they stand) is
  // taken over from it where it would be standardized alike.
  if (const StandardizedLine* done = JoinerStandardized(text))
    standardize_cause_line_as(*done, text, last.tokens, interval, lineCode);
  else
    standardize_cause_line(text, last.tokens, interval, 0, lineCode);
  const int n = count_tokens(last.tokens);
  if (!joined) MarkLinkWords(line_text.View(), n, last.tokens);
  if (n > 1) {
    bool allCodable = true;
    for (int i = 0; i < n; ++i)
      if (last.tokens[static_cast<size_t>(i)].category <= 6) {
        allCodable = false;
        break;
      }
    if (allCodable) join_codable_tokens(last.tokens);
  }
  for (int j = 0; j < kPositionCount; ++j)
    if (position_list* p = position_at(j)) prepare_position(*p, j);
  sort_position_lists();

  // The group may have moved in the table only through the connective analysis, which adds
  // groups after it; its index stays current_line_group.
  g = line_group_at(current_line_group);
  for (term_slot& s : g->slots) s.term.Clear();
  code_positions(lineCode, 0);
  free_position_lists();
}

void TProcessCoder::CodeInjuryText(std::string_view text) {
  // An injury description of blanks (all of it phrases that preparation removes, such as
  // "AS ABOVE") is nothing to code: coding it would leave an uncoded slot without words, which
  // the error prompt would then show as an error in the injury description.
  if (IsBlankText(text)) return;
  // The injury description has four slots: the connective analysis makes no more positions than
  // that, so no words are split off into a position that no slot would hold.
  struct CapacityGuard {
    CapacityGuard() { position_capacity = kInjurySlotCount; }
    ~CapacityGuard() { position_capacity = kPositionCount; }
  } capacity;
  free_position_lists();
  if (new_position() == 0) {
    for (term_slot& s : injury_slots) s.term.Clear();
    return;
  }
  position_list& last = *position_lists[static_cast<size_t>(position_count - 1)];
  last.order_key = position_count * 10;
  if (is_number_text(text) == 0) {
    const std::string copy(text);
    IntervalText noInterval;
    standardize_cause_line(copy, last.tokens, noInterval, 0, 9);
  }
  // The connectives of an injury description: the due-to and secondary-to connectives become
  // AND (a description lists injuries, it does not chain causes); other connective words go.
  TokenArray& t = last.tokens;
  for (int j = 0; j < kTokenCount - 1 && t[static_cast<size_t>(j)].category >= 0; ++j) {
    Token& tok = t[static_cast<size_t>(j)];
    const std::string_view w = tok.word.View();
    if (w == "DUE2") {
      tok.word = "AND2";
    } else if (w == "SEC2") {
      tok.word = "AND2";
      Token& next = t[static_cast<size_t>(j + 1)];
      if (next.word == "(") {
        next.word = "AND2";
        ++j;
      }
    } else if (w == "DUE1") {
      tok.word = "AND";
    } else if (tok.category == 0 && w != "WITH" && w != "COMMA" && w != "AND") {
      tok.word.Clear();
    }
  }
  for (int j = 0; j < kPositionCount; ++j)
    if (position_list* p = position_at(j)) prepare_position(*p, j);
  sort_position_lists();
  for (term_slot& s : injury_slots) s.term.Clear();
  code_positions(0, 1);
  free_position_lists();
}

void TProcessCoder::MarkLinkWords(std::string_view text, int n, TokenArray& tokens) {
  const std::string_view t = TrimmedAsHelpersDo(text).substr(0, 250);
  if (starts_with_any_word(t, kLinkWords) != 0) mark_token_linked(0, tokens);
  if (n > 0 && ends_with_any_word(t, kLinkWords) != 0) mark_token_linked(n - 1, tokens);
}

bool TProcessCoder::ExternalCauseActive() { return external_cause_active(); }

const JoinLines& TProcessCoder::StandardizedJoinLines(const PreparedLines& lines) {
  if (!JoinCache) JoinCache = std::make_unique<JoinLines>();
  const auto views = LineViews(lines);
  if (!JoinCacheValid || !reuse_join_lines(views, *JoinCache)) {
    standardize_join_lines(views, *JoinCache);
    JoinCacheValid = true;
  }
  return *JoinCache;
}

const StandardizedLine* TProcessCoder::JoinerStandardized(std::string_view text) const {
  if (!JoinCache) return nullptr;
  for (const StandardizedLine& line : JoinCache->lines)
    if (line.recorded && line.text == text) return &line;
  return nullptr;
}

bool TProcessCoder::LinesJoin(const PreparedLines& lines) {
  FixedText<kJoinedLineWidth> result;
  for (int line = 1; line <= 2; ++line) {
    EntityText.Clear();
    int k = line;
    join_cause_lines(StandardizedJoinLines(lines), k, result);
    if (result.View() != lines[static_cast<size_t>(line)].View()) return true;
  }
  return false;
}

// --- Line group table -------------------------------------------------------------------------

void TProcessCoder::ClearLineGroups() {
  for (line_group& g : line_groups) ResetGroup(g);
  for (term_slot& s : injury_slots) s.Clear();
}

void TProcessCoder::ClearGroupsOfLine(int lineCode) {
  for (int i = 0; i < kLineGroupCount; ++i) {
    line_group& g = line_groups[static_cast<size_t>(i)];
    g.order_key = g.text.Empty() ? kFreeOrderKey : i * 20 + 20;
  }
  for (line_group& g : line_groups)
    if (g.line_code == lineCode) ReleaseGroup(g);
}

int TProcessCoder::GroupOrderKey(int lineCode) {
  if (lineCode == 0) return 20;
  int value = lineCode * 20 + 20;
  for (const line_group& g : line_groups)
    if (g.line_code == lineCode - 1 && g.order_key >= value) value = g.order_key + 10;
  return value;
}

void TProcessCoder::CompactLineGroups() {
  // Moving the groups after a free one down by one index, again while it stays free, is a stable
  // compaction: the used groups keep their order at the front and the entries after them are
  // free.
  size_t w = 0;
  for (size_t r = 0; r < line_groups.size(); ++r) {
    if (line_groups[r].IsFree()) continue;
    if (r != w) line_groups[w] = line_groups[r];
    ++w;
  }
  for (; w < line_groups.size(); ++w) ResetGroup(line_groups[w]);
}

void TProcessCoder::PlaceLineGroups() {
  for (int a = line_group_count; a >= 0; --a) {
    if (a >= kLineGroupCount) continue;
    line_group& g = line_groups[static_cast<size_t>(a)];
    if (g.IsFree()) continue;
    int b = g.line_code;
    const int expected = b * 20 + 20;
    if (g.order_key - expected > 19 || expected - g.order_key > 19) b = g.order_key / 20 - 1;
    if (b < 0) b = 0;
    if (b >= kLineGroupCount) b = kLineGroupCount - 1;
    if (a >= b) continue;
    if (!line_groups[static_cast<size_t>(b)].IsFree()) {
      const int bound = b <= 8 ? 9 : 11;
      int free = -1;
      for (int f = b + 1; f <= bound; ++f)
        if (line_groups[static_cast<size_t>(f)].IsFree()) {
          free = f;
          break;
        }
      // No room up to the bound: the group stays where it is rather than push another out.
      if (free < 0) continue;
      for (int f = free; f > b; --f) line_groups[static_cast<size_t>(f)] = line_groups[static_cast<size_t>(f - 1)];
    }
    line_groups[static_cast<size_t>(b)] = g;
    ReleaseGroup(g);
  }
}

int TProcessCoder::CountIncompleteTerms() {
  int n = 0;
  for (int i = 0; i < 10; ++i)
    for (int m = 0; m < 10; ++m)
      if (line_groups[static_cast<size_t>(i)].slots[static_cast<size_t>(m)].Uncoded()) ++n;
  return n;
}

// --- Text operations --------------------------------------------------------------------------

void TProcessCoder::PadLine(std::string_view source, PreparedLine& destination) {
  const std::string_view t = TrimmedAsHelpersDo(source).substr(0, kPreparedLineWidth);
  if (!t.empty() && t.size() <= kPreparedLineWidth - 1) {
    char framed[kPreparedLineWidth + 1];
    framed[0] = ' ';
    t.copy(framed + 1, t.size());
    framed[t.size() + 1] = ' ';
    destination = std::string_view(framed, t.size() + 2);
  } else {
    destination = source.substr(0, kPreparedLineWidth);
  }
}

void TProcessCoder::PrepareLine(std::string_view source, PreparedLine& destination) {
  PadLine(source, destination);
  ReplaceAll(destination, "VS.", kPreparedLineWidth + 1, "VS");
  ReplaceAll(destination, "ETC.", kPreparedLineWidth + 1, "ETC");
}

void TProcessCoder::ReplaceAll(std::string& text, std::string_view pattern, size_t maximum,
                               std::string_view replacement) {
  replace_every(text, pattern, replacement, maximum);
}

void TProcessCoder::PrepareInjury(std::string_view source, FixedText<kInjuryTextWidth>& destination) {
  PreparedLine prepared;
  PrepareLine(source, prepared);
  std::string t = prepared.Str();
  for (std::string_view phrase :
       {"AS ABOVE", "FOUND IN POOL", "UNDETERMINED CIRCUMSTANCES", "FOUND FLOATING IN WATER",
        "FOUND AT BOTTOM OF STAIRCASE", "UNKNOWN IF ACCIDENT OF INTENTIONAL", "UNKNOWN"})
    ReplaceAll(t, phrase, 251, "");
  destination = t;
}

}  // namespace plox
