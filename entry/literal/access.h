// The dictionary module: the literal coding engine's only door to its six dictionary tables
// (BBD, DICT, ERN, EXT_ERN, RULEDATA, THESAUR in the table folder), and the small operations that
// the whole engine shares (trimming, flag bits, the leap-year test).
//
// The tables are read whole through a row source (dictionary_rows.h) when they are opened and
// held in memory until they are closed, keyed as their index tags key them: a text key is the
// column's text up to its width with trailing blanks insignificant, and a seek key must equal it
// exactly (a longer key finds nothing; letter case is never changed); a repeated key keeps the
// first row in physical order. A table that is open but could not be read finds nothing, and so
// does every look-up on a table that is not open.
//
// Results: 1 found, 0 not found. Texts are written into bounded buffers (FixedText) and cut at
// their widths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/FixedText.h"
#include "common/tables/DictEntries.h"
#include "common/tables/FieldText.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/token.h"

namespace plox {

// --- Settings ---------------------------------------------------------------------------------

// The table folder that the open operations use (the program's TablePath setting). Each open
// operation copies it, also when its table is already open.
void set_table_folder(const std::filesystem::path& folder);
const std::filesystem::path& table_folder();

// The row source the tables are read through; nullptr goes back to MakeDefaultRowSource().
// Tables already open keep what they read.
void set_dictionary_row_source(std::shared_ptr<IDictionaryRowSource> source);

// --- Opening and closing ----------------------------------------------------------------------

// Each opens its table when it is not open (reading it whole); opening again changes nothing.
void open_bbd_table();
void open_dict_table();
void open_ern_table();
void open_ext_ern_table();
void open_ruledata_table();
void open_thesaur_table();
void open_table(DictTable table);
// The six in the order BBD, DICT, ERN, EXT_ERN, RULEDATA, THESAUR.
void open_dictionary_tables();

void close_bbd_table();
void close_dict_table();
void close_ern_table();
void close_ext_ern_table();
void close_ruledata_table();
void close_thesaur_table();
void close_table(DictTable table);
void close_dictionary_tables();

// True while the table is open (also when it could not be read and finds nothing).
bool table_is_open(DictTable table);
// A number that changes whenever a table is opened (read) or closed, so that an answer kept from
// the tables stays good while the number stays the same.
uint64_t dictionary_generation();
// Rows kept under a key of the open table (0 when it is not open).
size_t table_row_count(DictTable table);

// --- The seeks of the tables (keys as the index tags hold them) ----------------------------------

// Each answers the entry of the row found, or nullptr (also when the table is not open).
const BbdEntry* seek_key_text(std::string_view keyText);
const DictEntry* seek_dictionary(DictTable table, std::string_view key);  // DICT or THESAUR
const RuleEntry* seek_rule(std::string_view key);
const ErnEntry* seek_ern(uint32_t number);
const ExtErnEntry* seek_ext_ern(uint32_t number);

// --- Look-ups of the engine -----------------------------------------------------------------

namespace detail {
// What an entity look-up found: views into the open BBD table.
struct EntityHit {
  std::string_view keyText;
  std::string_view ern;
  std::string_view attribute;
};
// Seeks the trimmed key text of an entity look-up, padded with underscores as the table keeps
// short keys; writes the trace line when the trace log is on.
bool entity_lookup(std::string_view trimmedWord, EntityHit& hit);
// Whether the two indexes of the key texts of the open BBD table that the next two calls read are
// there: each is built on its first use after the table is read, which takes a pass over every key
// text (and a sort of them). A small table has them built at once; a large one only when `needed`
// (a search of thousands of candidates, which they cut down by far more than they cost). False
// when BBD is not open.
bool key_text_indexes(bool needed);
// False when no key text of the open BBD table holds the text anywhere (so that no entity
// look-up of a key holding it can find anything); true when one may. False when BBD is not open.
bool key_texts_may_hold(std::string_view text);
// True when a key text of the open BBD table ends with the text. False when BBD is not open.
bool some_key_text_ends_with(std::string_view text);
// True when the text holds, anywhere, the rule text (as rule_text gives it, of three characters
// or more) of a RULEDATA row whose key ends in a number of 900 or more: the phrases of the table
// rewrites. A text that holds none of them takes no table rewrite. False when RULEDATA is not
// open.
bool text_holds_rewrite_phrase(std::string_view text);
}  // namespace detail

template <size_t N>
FixedText<N>& trim(FixedText<N>& text);
std::string& trim(std::string& text);

// Entity look-up of one key text. The word is trimmed in place whatever the outcome (unless the
// BBD table is not open: then nothing changes). A one- or two-character key, and a three-
// character key beginning with ">", is padded with "_" (A to A__, AB to AB_, >A to >A__, >AB to
// >AB_). On a hit the word receives the row's key text (a final line feed removed), the entity
// number its ERN and the attribute its ATTRIB; on a miss the outputs stay as they were.
template <size_t W, size_t E>
int elookup(FixedText<W>& word, FixedText<E>& ern, std::string& attribute) {
  static_assert(W >= 80, "the word receives key texts of up to 80 characters");
  static_assert(E >= 6, "the entity number has six characters");
  if (!table_is_open(DictTable::BBD)) return 0;
  trim(word);
  detail::EntityHit hit;
  if (!detail::entity_lookup(word.View(), hit)) return 0;
  word = hit.keyText;
  if (!word.Empty() && word.View().back() == '\n') word.SetAt(word.Length() - 1, '\0');
  ern = hit.ern;
  attribute.assign(hit.attribute);
  return 1;
}

// Dictionary, external-cause and thesaurus checks. For every kind but 'N' the token's word is
// trimmed in place first.
// - kind ' ': DICT, key = the word padded with "_" to three characters; a hit writes the row
//   over the token (word = LITERAL cut at 32 characters, category, attributes = ATTRIB, rules).
//   DICT is opened first when it is not open.
// - kind 'N': EXT_ERN, the word read as a whole decimal number (0 when it is not one; "?" stands
//   for 999999); the token is not changed. EXT_ERN is opened first when it is not open.
// - any other kind k: THESAUR, key = the word, "#" and k (HOME#P); a hit writes the row over the
//   token as for DICT. THESAUR is opened first when it is not open.
int lookup_by_kind(Token& entry, char kind);

// RULEDATA row whose key is the prefix followed by n in decimal (ABC and 12 give ABC12): the
// rule text, trimmed, a final line feed removed.
int rule_text(std::string_view prefix, int32_t n, FixedText<120>& rule);
// Term text of an entity number (ERN must be open).
int ern_text(int32_t number, FixedText<80>& term);
// BBD attribute of the term of an entity number (ERN must be open): the ERN row's TERM with
// every blank removed is looked up in BBD.
int ern_attribute(std::string_view entityNumber, std::string& attribute);
// QRYLEVEL of the BBD row of a term text (every blank removed); `level` is left as it was on a
// miss.
int term_query_level(std::string_view text, int32_t& level);

// --- Small operations ---------------------------------------------------------------------------

// (word >> (bit AND 31)) AND 1.
inline int bit_is_set(uint32_t word, int bit) { return static_cast<int>((word >> (bit & 31)) & 1u); }
inline int bit_is_set(int32_t word, int bit) { return bit_is_set(static_cast<uint32_t>(word), bit); }
// Sets the bit (taken modulo 32) when `on` is not 0, clears it otherwise.
inline void set_bit(uint32_t& word, int bit, int on) {
  const uint32_t mask = 1u << (bit & 31);
  word = on != 0 ? (word | mask) : (word & ~mask);
}
inline void set_bit(int32_t& word, int bit, int on) {
  uint32_t w = static_cast<uint32_t>(word);
  set_bit(w, bit, on);
  word = static_cast<int32_t>(w);
}
inline bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// --- Inline definitions -----------------------------------------------------------------------

template <size_t N>
FixedText<N>& trim(FixedText<N>& text) {
  const std::string_view all = text.View();
  const std::string_view t = TrimBlanks(all);
  if (t.size() != all.size()) text.Set(t);
  return text;
}

inline TokenWord& trim(TokenWord& word) {
  const std::string_view all = word.View();
  const std::string_view t = TrimBlanks(all);
  if (t.size() != all.size()) word.Set(t);
  return word;
}

}  // namespace plox
