// Reader: entry/literal/cause_line.cpp entry/literal/token_stage.cpp entry/literal/phrase_rules.cpp entry/literal/word_rules.cpp entry/literal/durations.cpp
// Any cause line and interval text through the cause-line standardization (token stage, phrase
// rules, word rules, interval search) and the interval code: the token array keeps its end mark
// within 100 entries, every word within 32 characters, the interval text within its field, and
// the interval code is three digits. An input whose first byte is odd is read as a sequence of
// words of the rules, so that the phrase rules meet each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "entry/literal/access.h"
#include "entry/literal/cause_line.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/durations.h"
#include "entry/literal/engine_state.h"

namespace {

// An input byte picks a word by its remainder over the array's length, so adding, removing or
// reordering words changes what a saved input spells.
const char* const kWords[] = {
    "AND",      "OR",        "OF",      "TO",       "IN",      "ON",         "BY",          "AT",      "AS",
    ",",        ".",         "-",       "/",        ";",       "(",          ")",           "?",       "&",
    "1",        "2",         "19",      "2008",     "123456",  "DUE",        "SECONDARY",   "UNKNOWN", "PRIMARY",
    "SITE",     "TYPE",      "M",       "MET",      "CANCER",  "PNEUMONIA",  "ASPIRATION",  "FALL",    "FELL",
    "HEAD",     "HIP",       "DASH",    "SEMCOL",   "COMMA",   "X",          "ETIOLOGY",    "NOT",     "NO",
    "RULE",     "OUT",       "ALCOHOL", "BLOOD",    "PERCENT", "GUNSHOT",    "WOUND",       "KNIFE",   "PUNCTURE",
    "BLUNT",    "FORCE",     "INJURY",  "DOA",      "OBS",     "SEPTIC",     "STREP",       "CAR",     "TRUCK",
    "WEEKS",    "DAYS",      "MAY",     "BIRTH",    "WEIGHT",  "LBS",        "OZ",          "PREMATURE", "MULTIPLE",
    "COMPLICATIONS", ">K01", "WITH",    "SEE",      "PENETRATING", "FIBROID", "CH",         "ACID",    "FOLIC"};

// Fills the dictionary from rows held in memory, so a run needs no table files, and sets the dates
// the engine reads from its globals.
void SetupTables() {
  auto source = std::make_shared<plox::MemoryRowSource>();
  source->SetRows(plox::DictTable::DICT, {{"AND", "AND", "0", "0", "0", "0"},
                                          {"OR_", "OR", "0", "0", "0", "0"},
                                          {"COMMA", "COMMA", "0", "0", "0", "0"},
                                          {"SEMCOL", "SEMCOL", "0", "0", "0", "0"},
                                          {"DASH", "DASH", "0", "0", "0", "0"},
                                          {"(__", "(", "0", "0", "0", "0"},
                                          {")__", ")", "0", "0", "0", "0"},
                                          {"CANCER", "CANCER", "8", "0", "0", "0"},
                                          {"PNEUMONIA", "PNEUMONIA", "7", "0", "113", "116"},
                                          {"FALL", "FALL", "7", "8", "110", "0"},
                                          {"HIP", "HIP", "5", "0", "801", "0"},
                                          {"NO_", "NO", "2", "0", "109", "0"},
                                          {"STREP", "STREP", "3", "0", "0", "0"},
                                          {"COCAINE", "COCAINE", "2", "2", "0", "0"}});
  // The keys here come back in THESAUR with #R added, so change the two sets together. The LOOP
  // pair maps a word to a text that contains that word again, a replacement that could grow if it
  // were applied repeatedly.
  source->SetRows(plox::DictTable::RULEDATA, {{"DUE900", "DUE TO"}, {"LOOP900", "LOOP"}});
  source->SetRows(plox::DictTable::THESAUR, {{"DUE900#R", "DUE2", "0", "0", "0", "0"},
                                             {"LOOP900#R", "LOOP LOOP", "0", "0", "0", "0"},
                                             {"WEEKS#T", "WEEKS", "0", "3", "0", "0"},
                                             {"DAYS#T", "DAYS", "0", "4", "0", "0"},
                                             {"YEARS#T", "YEARS", "0", "0", "0", "0"},
                                             {"CAR#I", "CAR", "1", "0", "0", "0"}});
  // These tables get no rows, so a look-up in them finds nothing.
  source->SetRows(plox::DictTable::BBD, {});
  source->SetRows(plox::DictTable::ERN, {});
  source->SetRows(plox::DictTable::EXT_ERN, {});
  // The rows are set and the source installed before the tables are opened.
  plox::set_dictionary_row_source(source);
  plox::open_dictionary_tables();
  // Both globals hold the same fixed date, so results do not vary with the day of the run.
  plox::death_date_text = "01/09/2009";
  plox::work_record.dateOfDeath = "01/09/2009";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression runs the setup once, on the first input; later inputs share the same
  // tables.
  static bool ready = (SetupTables(), true);
  (void)ready;
  // Bytes 0 and 1 are control bytes; with both present, split below is at least 2 and split - 2
  // cannot wrap.
  if (size < 2) return 0;

  std::string line;
  std::string interval;
  if ((data[0] & 1) != 0) {
    // The length is tested before a word is added, so the line can pass 600 by part of one word.
    // Byte 1 is unused here and the interval stays empty.
    for (size_t i = 2; i < size && line.size() < 600; ++i) {
      line += kWords[data[i] % (sizeof kWords / sizeof kWords[0])];
      line += ' ';
    }
  } else {
    // Byte 1 sets the interval's length, 0 to 23 bytes. With size 10 and byte 1 equal to 5, split
    // is 7: bytes 2 to 6 are the interval and 7 to 9 the line.
    const size_t split = std::min<size_t>(size, 2 + data[1] % 24);
    interval.assign(reinterpret_cast<const char*>(data) + 2, split - 2);
    line.assign(reinterpret_cast<const char*>(data) + split, size - split);
  }

  // Engine state lives in globals that outlast a call, so it is reset before each input to keep
  // one from affecting the next.
  plox::reset_working_state();
  plox::reset_certificate_standardization();
  plox::TokenArray tokens;
  plox::IntervalText text(interval);
  // Bit 1 of the first byte sets this argument independently of the word mode in bit 0: a first
  // byte of 3 gives words and 1, 2 gives raw text and 1.
  plox::standardize_cause_line(line, tokens, text, (data[0] & 2) != 0 ? 1 : 0, 0);
  const int n = plox::count_tokens(tokens);
  if (n > plox::kTokenCount) std::abort();
  // Goes over the whole array, not just the first n entries, so an overlong word left behind the
  // end mark is caught too.
  for (const plox::Token& t : tokens)
    if (t.word.Length() > plox::kTokenWordWidth) std::abort();

  // Built afresh from the input's interval, so this check does not depend on what the
  // standardization did with its own text.
  plox::IntervalText codeOf(interval);
  plox::FixedText<3> code;
  const int c = plox::interval_code(codeOf, code);
  // The number and its text are both checked: a value of 7 must still come with three characters.
  if (c < 0 || c > 999 || code.Length() != 3) std::abort();
  return 0;
}
