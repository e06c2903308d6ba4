// An array of N entries that keeps how many entries from the first may have been written since
// it was last cleared (every entry past them holds T{}), so that clearing it rewrites those
// entries only. Every access that may write counts: the non-const operator[] marks its entry,
// the non-const iterators mark them all.
#pragma once

#include <array>
#include <cstddef>

namespace plox {

template <typename T, size_t N>
class ClearableArray {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  static constexpr size_t size() { return N; }

  ClearableArray() = default;
  // A copy writes the entries written in the source and clears those written here past them:
  // every other entry holds T{} on both sides already.
  ClearableArray(const ClearableArray& other) : used_(other.used_) {
    for (size_t i = 0; i < used_; ++i) entries_[i] = other.entries_[i];
  }
  ClearableArray& operator=(const ClearableArray& other) {
    if (this == &other) return *this;
    for (size_t i = 0; i < other.used_; ++i) entries_[i] = other.entries_[i];
    for (size_t i = other.used_; i < used_; ++i) entries_[i] = T{};
    used_ = other.used_;
    return *this;
  }

  const T& operator[](size_t i) const { return entries_[i]; }
  T& operator[](size_t i) {
    if (i >= used_) used_ = i + 1;
    return entries_[i];
  }

  const T* begin() const { return entries_.data(); }
  const T* end() const { return entries_.data() + N; }
  T* begin() {
    used_ = N;
    return entries_.data();
  }
  T* end() {
    used_ = N;
    return entries_.data() + N;
  }

  // How many entries from the first may have been written since the last Clear (every entry
  // from there on holds T{}).
  size_t Used() const { return used_; }

  // Every entry T{}.
  void Clear() {
    for (size_t i = 0; i < used_; ++i) entries_[i] = T{};
    used_ = 0;
  }

 private:
  std::array<T, N> entries_{};
  size_t used_ = 0;
};

}  // namespace plox
