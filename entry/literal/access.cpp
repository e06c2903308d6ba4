#include "entry/literal/access.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/base/TraceLog.h"
#include "common/base/Utilfuns.h"
#include "entry/literal/text_key_table.h"

namespace plox {

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// The value an xBase numeric key takes from a field's text: leading blanks skipped, an optional
// sign, digits and one decimal point; no digits read as 0. Only whole values within 64 bits can
// ever equal a seek for an entity number; others answer false.
bool NumericKey(std::string_view text, int64_t& key) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long double value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      if (text[i++] != '0') return false;
  }
  if (value > 9.0e18L) return false;
  key = static_cast<int64_t>(value);
  if (negative) key = -key;
  return true;
}

// One table held in memory, keyed as its unique index tag keys it: by number.
template <class Entry>
struct NumberStore {
  bool open = false;
  std::unordered_map<int64_t, Entry> rows;

  void Close() {
    open = false;
    rows = decltype(rows)();
  }
};

// ... or by text.
template <class Entry>
struct TextStore {
  bool open = false;
  TextKeyTable<Entry> rows;

  void Close() {
    open = false;
    rows.Clear();
  }
};

// The key-text table. The entity look-up runs for every word of every line, so its node holds
// what elookup needs beside the key (the key text is the key itself unless the stored text
// began with blanks); the full entries stand in a vector beside it.
struct BbdNode {
  FixedText<6> ern;
  FixedText<1> attrib;
  bool keyIsKeyText = true;
  uint32_t index = 0;
};

// Which runs of one, two and three characters occur in the key texts of a table: a text with a
// run that no key holds is part of no key. Characters are folded into 64 classes (letters and
// digits each their own, a few signs, the rest one class), so that a text may pass without being
// part of a key, never the other way round.
class KeyFragments {
 public:
  void Clear() {
    built_ = false;
    singles_ = 0;
    pairs_.assign(pairs_.size(), 0);
    triples_.assign(triples_.size(), 0);
  }
  template <class Keys>
  void Build(const Keys& keys) {
    Clear();
    // Each character classed once; the pairs and triples that end at it noted.
    keys.ForEachKey([this](std::string_view k) {
      unsigned a = 0;  // the classes of the two characters before
      unsigned b = 0;
      for (size_t i = 0; i < k.size(); ++i) {
        const unsigned c = Class(k[i]);
        singles_ |= uint64_t{1} << c;
        if (i >= 1) Set(pairs_, b * 64 + c);
        if (i >= 2) Set(triples_, (a * 64 + b) * 64 + c);
        a = b;
        b = c;
      }
    });
    built_ = true;
  }
  bool Built() const { return built_; }
  bool MayHold(std::string_view text) const {
    if (text.empty()) return true;
    if (text.size() == 1) return ((singles_ >> Class(text[0])) & 1u) != 0;
    if (text.size() == 2) return Get(pairs_, Class(text[0]) * 64 + Class(text[1]));
    for (size_t i = 0; i + 2 < text.size(); ++i)
      if (!Get(triples_, (Class(text[i]) * 64 + Class(text[i + 1])) * 64 + Class(text[i + 2]))) return false;
    return true;
  }

 private:
  static constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (size_t c = 0; c < classes.size(); ++c) classes[c] = 63;
    for (char c = 'A'; c <= 'Z'; ++c) classes[static_cast<unsigned char>(c)] = static_cast<uint8_t>(c - 'A');
    for (char c = '0'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = static_cast<uint8_t>(26 + (c - '0'));
    constexpr std::string_view kSigns = "_>/-&. '(),;:#*+!?";
    for (size_t s = 0; s < kSigns.size(); ++s) classes[static_cast<unsigned char>(kSigns[s])] = static_cast<uint8_t>(36 + s);
    return classes;
  }();
  static unsigned Class(char c) { return kClasses[static_cast<unsigned char>(c)]; }
  static void Set(std::vector<uint64_t>& bits, unsigned i) { bits[i / 64] |= uint64_t{1} << (i % 64); }
  static bool Get(const std::vector<uint64_t>& bits, unsigned i) { return ((bits[i / 64] >> (i % 64)) & 1u) != 0; }

  bool built_ = false;
  uint64_t singles_ = 0;
  std::vector<uint64_t> pairs_ = std::vector<uint64_t>(64 * 64 / 64);
  std::vector<uint64_t> triples_ = std::vector<uint64_t>(64 * 64 * 64 / 64);
};

// The key texts of a table written backwards, in order: the keys that end with a text are those
// whose backward form begins with the text written backwards.
class KeyEnds {
 public:
  void Clear() {
    built_ = false;
    backwards_ = std::vector<std::string>();
  }
  template <class Keys>
  void Build(const Keys& keys) {
    Clear();
    backwards_.reserve(keys.Size());
    keys.ForEachKey([this](std::string_view k) { backwards_.emplace_back(k.rbegin(), k.rend()); });
    std::sort(backwards_.begin(), backwards_.end());
    built_ = true;
  }
  bool Built() const { return built_; }
  bool SomeEndsWith(std::string_view text) const {
    const std::string back(text.rbegin(), text.rend());
    auto it = std::lower_bound(backwards_.begin(), backwards_.end(), back);
    return it != backwards_.end() && it->compare(0, back.size(), back) == 0;
  }

 private:
  bool built_ = false;
  std::vector<std::string> backwards_;
};

struct BbdStore {
  bool open = false;
  TextKeyTable<BbdNode> rows;
  std::vector<BbdEntry> entries;
  // Built on first use after the table is read.
  KeyFragments fragments;
  KeyEnds ends;

  void Close() {
    open = false;
    rows.Clear();
    entries = decltype(entries)();
    fragments.Clear();
    ends.Clear();
  }
  const TextKeyTable<BbdNode>::Row* Find(std::string_view key) const {
    if (!open || key.size() > 80) return nullptr;
    return rows.Find(TrimRightBlanks(key));
  }
};

struct Tables {
  BbdStore bbd;
  TextStore<DictEntry> dict;
  NumberStore<ErnEntry> ern;
  NumberStore<ExtErnEntry> extErn;
  TextStore<RuleEntry> rule;
  TextStore<DictEntry> thesaur;
};

Tables& T() {
  static Tables tables;
  return tables;
}

std::filesystem::path& MainTablePath() {
  static std::filesystem::path path;
  return path;
}

std::filesystem::path& TableFolderCopy() {
  static std::filesystem::path path;
  return path;
}

std::shared_ptr<IDictionaryRowSource>& SourceSlot() {
  static std::shared_ptr<IDictionaryRowSource> source;
  return source;
}

IDictionaryRowSource& Source() {
  if (!SourceSlot()) SourceSlot() = MakeDefaultRowSource();
  return *SourceSlot();
}

template <class Entry>
const Entry* FindText(const TextStore<Entry>& store, std::string_view key, size_t width) {
  if (!store.open || key.size() > width) return nullptr;
  const auto* row = store.rows.Find(TrimRightBlanks(key));
  return row == nullptr ? nullptr : &row->value;
}

template <class Entry>
const Entry* FindNumber(const NumberStore<Entry>& store, uint32_t number) {
  if (!store.open) return nullptr;
  auto it = store.rows.find(static_cast<int64_t>(number));
  return it == store.rows.end() ? nullptr : &it->second;
}

// --- Filling the entries from a row ---

// The text of a numeric field as the table gives it back: the number without leading zeros.
std::string NumberText(std::string_view text) {
  int32_t v = 0;
  std::string_view t = TrimBlanks(text);
  return ParseWholeNumber(t, v) ? std::to_string(v) : std::string(t);
}

class RowReader {
 public:
  RowReader(const TableData& data, DictTable table) {
    for (const FieldLayout& f : dictionary_layout(table).fields) index_.push_back(data.FieldIndex(f.name));
  }
  bool Complete() const {
    for (int i : index_)
      if (i < 0) return false;
    return true;
  }
  // The text of the layout's field number `field` in `row`.
  std::string_view Get(const std::vector<std::string>& row, size_t field) const {
    int i = index_[field];
    return i >= 0 && static_cast<size_t>(i) < row.size() ? std::string_view(row[static_cast<size_t>(i)]) : std::string_view();
  }

 private:
  std::vector<int> index_;
};

// The key text of a character column: cut at its width, trailing blanks insignificant.
std::string TextKey(std::string_view value, size_t width) { return std::string(TrimRightBlanks(value.substr(0, width))); }

void LoadBbd(const TableData& data, const RowReader& r) {
  BbdStore& store = T().bbd;
  store.rows.Reserve(data.rows.size());
  store.entries.reserve(data.rows.size());
  for (const auto& row : data.rows) {
    const std::string key = TextKey(r.Get(row, 3), 80);
    if (store.rows.Find(key) != nullptr) continue;  // the first row of a key is found
    BbdEntry e;
    e.ERN = TrimBlanks(r.Get(row, 0));
    std::string_view attrib = TrimBlanks(r.Get(row, 1));
    e.ATTRIB = attrib.empty() ? std::string_view("0") : attrib;
    // A QRYLEVEL that is not a whole number reads as 0; the rest of the row is still read.
    e.QRYLEVEL = WholeNumberOrZero(r.Get(row, 2));
    e.KEYTXT = TrimBlanks(r.Get(row, 3));
    BbdNode node;
    node.ern = e.ERN.View();
    node.attrib = e.ATTRIB.View();
    node.keyIsKeyText = e.KEYTXT.View() == key;
    node.index = static_cast<uint32_t>(store.entries.size());
    store.entries.push_back(e);
    store.rows.Add(key, node);
  }
}

void LoadDictLike(TextStore<DictEntry>& store, const TableData& data, const RowReader& r) {
  store.rows.Reserve(data.rows.size());
  // Fields of the layout: SUBDICT, LITERAL, CATEGORY, ATTRIB, RULE1, RULE2. Each number on its
  // own: one that is not a whole number reads as 0, for THESAUR as for DICT.
  for (const auto& row : data.rows) {
    DictEntry e;
    e.LITERAL = TrimBlanks(r.Get(row, 1));
    e.CATEGORY = WholeNumberOrZero(r.Get(row, 2));
    e.ATTRIB = WholeNumberOrZero(r.Get(row, 3));
    e.RULE1 = WholeNumberOrZero(r.Get(row, 4));
    e.RULE2 = WholeNumberOrZero(r.Get(row, 5));
    store.rows.Add(TextKey(r.Get(row, 0), 33), e);
  }
}

void LoadErn(const TableData& data, const RowReader& r) {
  auto& rows = T().ern.rows;
  rows.reserve(data.rows.size());
  for (const auto& row : data.rows) {
    int64_t key = 0;
    if (!NumericKey(r.Get(row, 0), key)) continue;
    ErnEntry e;
    e.ERN = NumberText(r.Get(row, 0));
    e.TERM = TrimBlanks(r.Get(row, 1));
    rows.try_emplace(key, e);
  }
}

void LoadExtErn(const TableData& data, const RowReader& r) {
  auto& rows = T().extErn.rows;
  for (const auto& row : data.rows) {
    int64_t key = 0;
    if (!NumericKey(r.Get(row, 0), key)) continue;
    ExtErnEntry e;
    e.ERN = NumberText(r.Get(row, 0));
    rows.try_emplace(key, e);
  }
}

void LoadRule(const TableData& data, const RowReader& r) {
  auto& rows = T().rule.rows;
  rows.Reserve(data.rows.size());
  for (const auto& row : data.rows) {
    RuleEntry e;
    e.KEY = TrimBlanks(r.Get(row, 0));
    e.RULE = TrimBlanks(r.Get(row, 1));
    rows.Add(TextKey(r.Get(row, 0), 35), e);
  }
}

uint64_t& Generation() {
  static uint64_t generation = 0;
  return generation;
}

bool& OpenFlag(DictTable table) {
  switch (table) {
    case DictTable::BBD: return T().bbd.open;
    case DictTable::DICT: return T().dict.open;
    case DictTable::ERN: return T().ern.open;
    case DictTable::EXT_ERN: return T().extErn.open;
    case DictTable::RULEDATA: return T().rule.open;
    case DictTable::THESAUR: return T().thesaur.open;
  }
  return T().bbd.open;
}

// Reads the table whole. The table counts as open afterwards even when it could not be read
// (it then finds nothing), so that the engine goes on.
void Load(DictTable table) {
  ++Generation();
  OpenFlag(table) = true;
  TableData data;
  RowReadResult result = Source().ReadTable(TableFolderCopy(), table, data);
  if (result.status == RowReadResult::kMissing) return;
  if (result.status != RowReadResult::kRead) {
    ShowMessage(result.message);
    return;
  }
  RowReader reader(data, table);
  if (!reader.Complete()) {
    ShowMessage("File is not of the correct type, please reselect");
    return;
  }
  switch (table) {
    case DictTable::BBD: LoadBbd(data, reader); break;
    case DictTable::DICT: LoadDictLike(T().dict, data, reader); break;
    case DictTable::ERN: LoadErn(data, reader); break;
    case DictTable::EXT_ERN: LoadExtErn(data, reader); break;
    case DictTable::RULEDATA: LoadRule(data, reader); break;
    case DictTable::THESAUR: LoadDictLike(T().thesaur, data, reader); break;
  }
}

}  // namespace

// --- Settings ---

void set_table_folder(const std::filesystem::path& folder) { MainTablePath() = folder; }
const std::filesystem::path& table_folder() { return TableFolderCopy(); }
void set_dictionary_row_source(std::shared_ptr<IDictionaryRowSource> source) { SourceSlot() = std::move(source); }

// --- Opening and closing ---

void open_table(DictTable table) {
  TableFolderCopy() = MainTablePath();
  if (!OpenFlag(table)) Load(table);
}

void open_bbd_table() { open_table(DictTable::BBD); }
void open_dict_table() { open_table(DictTable::DICT); }
void open_ern_table() { open_table(DictTable::ERN); }
void open_ext_ern_table() { open_table(DictTable::EXT_ERN); }
void open_ruledata_table() { open_table(DictTable::RULEDATA); }
void open_thesaur_table() { open_table(DictTable::THESAUR); }

void open_dictionary_tables() {
  for (DictTable t : kDictTables) open_table(t);
}

void close_table(DictTable table) {
  ++Generation();
  switch (table) {
    case DictTable::BBD: T().bbd.Close(); break;
    case DictTable::DICT: T().dict.Close(); break;
    case DictTable::ERN: T().ern.Close(); break;
    case DictTable::EXT_ERN: T().extErn.Close(); break;
    case DictTable::RULEDATA: T().rule.Close(); break;
    case DictTable::THESAUR: T().thesaur.Close(); break;
  }
}

void close_bbd_table() { close_table(DictTable::BBD); }
void close_dict_table() { close_table(DictTable::DICT); }
void close_ern_table() { close_table(DictTable::ERN); }
void close_ext_ern_table() { close_table(DictTable::EXT_ERN); }
void close_ruledata_table() { close_table(DictTable::RULEDATA); }
void close_thesaur_table() { close_table(DictTable::THESAUR); }

void close_dictionary_tables() {
  for (DictTable t : kDictTables) close_table(t);
}

bool table_is_open(DictTable table) { return OpenFlag(table); }

uint64_t dictionary_generation() { return Generation(); }

size_t table_row_count(DictTable table) {
  switch (table) {
    case DictTable::BBD: return T().bbd.rows.Size();
    case DictTable::DICT: return T().dict.rows.Size();
    case DictTable::ERN: return T().ern.rows.size();
    case DictTable::EXT_ERN: return T().extErn.rows.size();
    case DictTable::RULEDATA: return T().rule.rows.Size();
    case DictTable::THESAUR: return T().thesaur.rows.Size();
  }
  return 0;
}

// --- Seeks ---

const BbdEntry* seek_key_text(std::string_view keyText) {
  const auto* hit = T().bbd.Find(keyText);
  return hit != nullptr ? &T().bbd.entries[hit->value.index] : nullptr;
}

const DictEntry* seek_dictionary(DictTable table, std::string_view key) {
  if (table == DictTable::DICT) return FindText(T().dict, key, 33);
  if (table == DictTable::THESAUR) return FindText(T().thesaur, key, 33);
  return nullptr;
}

const RuleEntry* seek_rule(std::string_view key) { return FindText(T().rule, key, 35); }
const ErnEntry* seek_ern(uint32_t number) { return FindNumber(T().ern, number); }
const ExtErnEntry* seek_ext_ern(uint32_t number) { return FindNumber(T().extErn, number); }

// --- Look-ups ---

namespace detail {

namespace {

// The rule texts of the table rewrites (rows <word>900, <word>901, ...), found through their first
// three characters.
struct RewritePhrases {
  uint64_t generation = UINT64_MAX;
  std::vector<std::string> phrases;
  std::array<uint64_t, 4096 / 64> starts{};  // bit h: a phrase begins with three characters of hash h

  static unsigned StartHash(const char* t) {
    const auto u = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)); };
    return (u(t[0]) * 961u + u(t[1]) * 31u + u(t[2])) & 4095u;
  }
  bool MayStartAt(const char* t) const {
    const unsigned h = StartHash(t);
    return ((starts[h / 64] >> (h % 64)) & 1u) != 0;
  }
};

// The key ends in a run of digits whose number is 900 or more. A key that rule_text finds for a
// word and a number n of 900 or more ends in n's digits, and the run of digits they end holds
// a number at least n.
bool EndsInNumberFrom900(std::string_view key) {
  size_t start = key.size();
  while (start > 0 && key[start - 1] >= '0' && key[start - 1] <= '9') --start;
  std::string_view digits = key.substr(start);
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits.size() > 3 || (digits.size() == 3 && digits.front() == '9');
}

RewritePhrases& Phrases() {
  static RewritePhrases phrases;
  if (phrases.generation != Generation()) {
    phrases.generation = Generation();
    phrases.phrases.clear();
    phrases.starts.fill(0);
    const auto& rows = T().rule.rows;
    if (T().rule.open) {
      rows.ForEachRow([&](std::string_view key, const RuleEntry& e) {
        if (!EndsInNumberFrom900(key)) return;
        // The rule text as rule_text gives it.
        FixedText<120> rule = e.RULE.View();
        if (!rule.Empty() && rule.View().back() == '\n') rule.SetAt(rule.Length() - 1, '\0');
        if (rule.Length() <= 2) return;
        const unsigned h = RewritePhrases::StartHash(rule.View().data());
        phrases.starts[h / 64] |= uint64_t{1} << (h % 64);
        phrases.phrases.emplace_back(rule.View());
      });
    }
  }
  return phrases;
}

}  // namespace

bool text_holds_rewrite_phrase(std::string_view text) {
  const RewritePhrases& p = Phrases();
  if (p.phrases.empty()) return false;
  for (size_t i = 0; i + 3 <= text.size(); ++i) {
    if (!p.MayStartAt(text.data() + i)) continue;
    const std::string_view rest = text.substr(i);
    for (const std::string& phrase : p.phrases)
      if (rest.substr(0, phrase.size()) == phrase) return true;
  }
  return false;
}

bool key_text_indexes(bool needed) {
  // A table of this many keys or fewer has them in a few million instructions, fewer than its
  // first searches save.
  constexpr size_t kSmallTable = 4096;
  BbdStore& bbd = T().bbd;
  if (!bbd.open) return false;
  if (bbd.fragments.Built() && bbd.ends.Built()) return true;
  if (!needed && bbd.rows.Size() > kSmallTable) return false;
  if (!bbd.fragments.Built()) bbd.fragments.Build(bbd.rows);
  if (!bbd.ends.Built()) bbd.ends.Build(bbd.rows);
  return true;
}

bool key_texts_may_hold(std::string_view text) {
  BbdStore& bbd = T().bbd;
  if (!bbd.open) return false;
  if (!bbd.fragments.Built()) bbd.fragments.Build(bbd.rows);
  return bbd.fragments.MayHold(text);
}

bool some_key_text_ends_with(std::string_view text) {
  BbdStore& bbd = T().bbd;
  if (!bbd.open) return false;
  if (!bbd.ends.Built()) bbd.ends.Build(bbd.rows);
  return bbd.ends.SomeEndsWith(text);
}

bool entity_lookup(std::string_view w, EntityHit& out) {
  // Short keys are kept in the table padded with underscores.
  char padded[4];
  std::string_view key = w;
  auto pad = [&](size_t to) {
    for (size_t i = 0; i < to; ++i) padded[i] = i < w.size() ? w[i] : '_';
    key = std::string_view(padded, to);
  };
  if (w.size() == 1)
    pad(3);
  else if (w.size() == 2)
    pad(w[0] == '>' ? 4 : 3);
  else if (w.size() == 3 && w[0] == '>')
    pad(4);
  const auto* hit = T().bbd.Find(key);
  if (LoggingOn()) {
    if (hit != nullptr)
      TraceLog().Write("access", "elookup", 495, "FOUND", std::string(key));
    else
      TraceLog().Write("access", "elookup", 500, "NOTFOUND", std::string(key));
  }
  if (hit == nullptr) return false;
  const BbdNode& node = hit->value;
  out.keyText = node.keyIsKeyText ? T().bbd.rows.KeyOf(*hit) : T().bbd.entries[node.index].KEYTXT.View();
  out.ern = node.ern.View();
  out.attribute = node.attrib.View();
  return true;
}

}  // namespace detail

std::string& trim(std::string& text) {
  std::string_view t = TrimBlanks(text);
  text = std::string(t);
  return text;
}

int lookup_by_kind(Token& entry, char kind) {
  const DictEntry* hit = nullptr;
  if (kind == 'N') {
    if (!table_is_open(DictTable::EXT_ERN)) open_ext_ern_table();
    std::string_view w = TrimBlanks(entry.word.View());
    uint32_t number = w == "?" ? 999999u : static_cast<uint32_t>(WholeNumberOrZero(w));
    return seek_ext_ern(number) != nullptr ? 1 : 0;
  }
  trim(entry.word);
  // The key in a buffer of its own (a word holds at most 32 characters).
  char key[TokenWord::kCapacity + 2];
  const std::string_view word = entry.word.View();
  word.copy(key, word.size());
  size_t n = word.size();
  if (kind == ' ') {
    if (!table_is_open(DictTable::DICT)) open_dict_table();
    while (n < 3) key[n++] = '_';
    hit = seek_dictionary(DictTable::DICT, std::string_view(key, n));
  } else {
    if (!table_is_open(DictTable::THESAUR)) open_thesaur_table();
    key[n++] = '#';
    key[n++] = kind;
    hit = seek_dictionary(DictTable::THESAUR, std::string_view(key, n));
  }
  if (hit == nullptr) return 0;
  entry.word = hit->LITERAL.View();
  entry.category = hit->CATEGORY;
  entry.attributes = static_cast<uint32_t>(hit->ATTRIB);
  entry.rule1 = hit->RULE1;
  entry.rule2 = hit->RULE2;
  return 1;
}

int rule_text(std::string_view prefix, int32_t n, FixedText<120>& rule) {
  // The key in a buffer of its own when it fits (a word and a number always do).
  char buffer[64];
  const std::string number = std::to_string(n);
  std::string longKey;
  std::string_view key;
  if (prefix.size() + number.size() <= sizeof buffer) {
    prefix.copy(buffer, prefix.size());
    number.copy(buffer + prefix.size(), number.size());
    key = std::string_view(buffer, prefix.size() + number.size());
  } else {
    longKey = std::string(prefix) + number;
    key = longKey;
  }
  const RuleEntry* hit = seek_rule(TrimBlanks(key));
  if (hit == nullptr) return 0;
  rule = hit->RULE.View();
  if (!rule.Empty() && rule.View().back() == '\n') rule.SetAt(rule.Length() - 1, '\0');
  return 1;
}

int ern_text(int32_t number, FixedText<80>& term) {
  const ErnEntry* hit = seek_ern(static_cast<uint32_t>(number));
  if (hit == nullptr) return 0;
  term = hit->TERM.View();
  return 1;
}

int ern_attribute(std::string_view entityNumber, std::string& attribute) {
  const ErnEntry* row = seek_ern(static_cast<uint32_t>(WholeNumberOrZero(entityNumber)));
  if (row == nullptr) return 0;
  const BbdEntry* bbd = seek_key_text(WithoutBlanks(row->TERM.View()));
  if (bbd == nullptr) return 0;
  attribute.assign(TrimBlanks(bbd->ATTRIB.View()));
  return 1;
}

int term_query_level(std::string_view text, int32_t& level) {
  const BbdEntry* hit = seek_key_text(WithoutBlanks(text));
  if (hit == nullptr) return 0;
  level = hit->QRYLEVEL;
  return 1;
}

}  // namespace plox
