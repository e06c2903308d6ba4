// The rows of a dictionary table in memory, each under its text key. The entity look-up and the
// word look-ups seek it for every word of every line, most of them keys the table does not hold,
// so it is kept in three blocks: the rows in the order they were added (a short key inside its
// row), the longer key texts one after the other, and a slot table (open addressing) holding each
// row's number and a part of its key's hash. A seek reads one slot for most keys that are not
// there, and a row (and a longer key's text) for a key that is. A key added again keeps its first row, as a table's index tag finds the
// first row of a key in physical order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plox {

template <class Value>
class TextKeyTable {
 public:
  static constexpr size_t kShortKey = 24;  // keys of up to this many characters stay in their row
  struct Row {
    uint32_t keyOffset = 0;  // of a longer key in the key texts
    uint32_t keyLength = 0;
    char shortKey[kShortKey] = {};
    Value value{};
  };

  void Clear() {
    keys_ = std::string();
    rows_ = std::vector<Row>();
    slots_ = std::vector<Slot>();
  }
  // Empties the table, keeping the room it has.
  void Reset() {
    keys_.clear();
    rows_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }
  // Room for that many rows: rows added up to that count stay where they are (a value found
  // stays valid while rows are added) until the table is emptied.
  void Reserve(size_t rows) {
    rows_.reserve(rows);
    if (SlotCountFor(rows) > slots_.size()) Rehash(SlotCountFor(rows));
  }
  size_t Size() const { return rows_.size(); }

  // Adds the row under the key unless the key is there already; answers whether it was added.
  bool Add(std::string_view key, Value value) {
    bool added = false;
    Place(key, added, value);
    return added;
  }

  // The row's value becomes `value`, the row added when the key is not there. Answers the
  // value in its row.
  Value& Put(std::string_view key, Value value) {
    bool added = false;
    Row& row = Place(key, added, value);
    if (!added) row.value = std::move(value);
    return row.value;
  }

  // The row of the key, or nullptr.
  const Row* Find(std::string_view key) const { return const_cast<TextKeyTable*>(this)->FindRow(key); }

  // (A view into the row for a short key: good while the row stays where it is.)
  std::string_view KeyOf(const Row& row) const {
    if (row.keyLength <= kShortKey) return std::string_view(row.shortKey, row.keyLength);
    return std::string_view(keys_).substr(row.keyOffset, row.keyLength);
  }

  // Calls f(key) for every key, in the order the rows were added.
  template <class F>
  void ForEachKey(F&& f) const {
    for (const Row& row : rows_) f(KeyOf(row));
  }

  // Calls f(key, value) for every row, in the order the rows were added.
  template <class F>
  void ForEachRow(F&& f) const {
    for (const Row& row : rows_) f(KeyOf(row), row.value);
  }

  static uint64_t Hash(std::string_view s) {
    uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) h = Mix(h, Word(s.data() + i, 8));
    if (i < s.size()) h = Mix(h, Word(s.data() + i, s.size() - i));
    h ^= h >> 32;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 29);
  }

 private:
  struct Slot {
    uint32_t fingerprint = 0;
    uint32_t row = 0;  // the row's number from 1; 0 an empty slot
  };

  // The row of the key, made with `value` (moved from) when the key is not there (`added`).
  Row& Place(std::string_view key, bool& added, Value& value) {
    if (SlotCountFor(rows_.size() + 1) > slots_.size()) Rehash(SlotCountFor(rows_.size() + 1));
    const uint64_t h = Hash(key);
    size_t i = SlotOf(h);
    for (; slots_[i].row != 0; i = (i + 1) & (slots_.size() - 1))
      if (Holds(slots_[i], h, key)) return rows_[slots_[i].row - 1];
    Row row;
    row.keyLength = static_cast<uint32_t>(key.size());
    if (key.size() <= kShortKey) {
      if (!key.empty()) std::memcpy(row.shortKey, key.data(), key.size());
    } else {
      row.keyOffset = static_cast<uint32_t>(keys_.size());
      keys_.append(key);
    }
    row.value = std::move(value);
    rows_.push_back(std::move(row));
    slots_[i] = Slot{Fingerprint(h), static_cast<uint32_t>(rows_.size())};
    added = true;
    return rows_.back();
  }

  Row* FindRow(std::string_view key) {
    if (slots_.empty()) return nullptr;
    const uint64_t h = Hash(key);
    for (size_t i = SlotOf(h); slots_[i].row != 0; i = (i + 1) & (slots_.size() - 1))
      if (Holds(slots_[i], h, key)) return &rows_[slots_[i].row - 1];
    return nullptr;
  }

  static uint64_t Word(const char* p, size_t n) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
  }
  static uint64_t Mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
  }
  static uint32_t Fingerprint(uint64_t h) { return static_cast<uint32_t>(h >> 32); }
  size_t SlotOf(uint64_t h) const { return static_cast<size_t>(h) & (slots_.size() - 1); }
  // At most half of the slots in use.
  static size_t SlotCountFor(size_t rows) {
    size_t n = 16;
    while (n < rows * 2) n *= 2;
    return n;
  }
  bool Holds(const Slot& slot, uint64_t h, std::string_view key) const {
    if (slot.fingerprint != Fingerprint(h)) return false;
    const Row& row = rows_[slot.row - 1];
    return row.keyLength == key.size() && KeyOf(row) == key;
  }
  void Rehash(size_t count) {
    std::vector<Slot> slots(count);
    for (size_t r = 0; r < rows_.size(); ++r) {
      const uint64_t h = Hash(KeyOf(rows_[r]));
      size_t i = static_cast<size_t>(h) & (count - 1);
      while (slots[i].row != 0) i = (i + 1) & (count - 1);
      slots[i] = Slot{Fingerprint(h), static_cast<uint32_t>(r + 1)};
    }
    slots_ = std::move(slots);
  }

  std::string keys_;
  std::vector<Row> rows_;
  std::vector<Slot> slots_;
};

}  // namespace plox
