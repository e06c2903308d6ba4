// A text of at most N characters in a fixed buffer of N + 1 bytes that always ends with a NUL.
// It stands where record images and engine buffers keep fixed-width texts: it has the layout of
// char[N + 1], and every write cuts at N characters, so it can never overrun.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace plox {

// The place of the first 0 byte among the eight at `bytes`, or 8 when none is.
inline size_t FirstZeroOf8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  const uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
  return zeros != 0 ? static_cast<size_t>(std::countr_zero(zeros)) / 8 : 8;
}

// Copies the characters of from[0, n) up to the first NUL among them to `to` and answers how
// many it copied; for the short pieces of a line (n at most 16). A piece of four characters or
// more is looked at as two words that may overlap, without a loop, when it holds no NUL.
inline size_t CopyShortUpToNul(const char* from, size_t n, char* to) {
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    if ((((head - 0x0101010101010101ull) & ~head) | ((tail - 0x0101010101010101ull) & ~tail)) &
        0x8080808080808080ull) {
      // A NUL among them: measured a character at a time below.
    } else {
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
      return n;
    }
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    if (((((head - 0x01010101u) & ~head) | ((tail - 0x01010101u) & ~tail)) & 0x80808080u) == 0) {
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
      return n;
    }
  }
  size_t i = 0;
  while (i < n && from[i] != '\0') {
    to[i] = from[i];
    ++i;
  }
  return i;
}

template <size_t N>
struct FixedText {
  static constexpr size_t kCapacity = N;

  char data[N + 1] = {};

  FixedText() = default;
  FixedText(std::string_view text) { Set(text); }  // NOLINT: converting on purpose

  // Replaces the text; answers false when it was cut.
  bool Set(std::string_view text) {
    size_t n = text.size() < N ? text.size() : N;
    if constexpr (N <= 16) {
      // A short text is read as two words that may overlap (or its few characters) before
      // anything is written, so that a text that lies in this one is safe; then the buffer is
      // cleared whole and the words put in place: cheaper than two calls or a loop. The words go
      // straight to the buffer (not through a buffer of their own), so that a read of the text
      // right after it is set waits for no copy.
      const char* from = text.data();
      bool done = false;
      // The text's first and last words of the word's size (overlapping where it is shorter).
      auto setWords = [&](auto word) {
        constexpr size_t w = sizeof word;
        decltype(word) head, tail;
        std::memcpy(&head, from, w);
        std::memcpy(&tail, from + n - w, w);
        std::memset(data, 0, N + 1);
        std::memcpy(data, &head, w);
        std::memcpy(data + n - w, &tail, w);
        done = true;
      };
      if constexpr (N >= 8) {
        if (n >= 8) setWords(uint64_t{});
      }
      if constexpr (N >= 4) {
        if (!done && n >= 4) setWords(uint32_t{});
      }
      if (!done) {
        // At most three characters (or the whole of a capacity below four).
        char few[N < 4 ? N + 1 : 4] = {};
        for (size_t i = 0; i < n && i < sizeof few; ++i) few[i] = from[i];
        std::memset(data, 0, N + 1);
        for (size_t i = 0; i < n && i < sizeof few; ++i) data[i] = few[i];
      }
    } else {
      if (n > 0) std::memmove(data, text.data(), n);
      std::memset(data + n, 0, N + 1 - n);
    }
    return n == text.size();
  }
  FixedText& operator=(std::string_view text) {
    Set(text);
    return *this;
  }
  // Appends as much as fits; answers false when it was cut.
  bool Append(std::string_view text) {
    size_t len = Length();
    size_t room = N - len;
    size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memmove(data + len, text.data(), n);
    data[len + n] = '\0';
    return n == text.size();
  }
  bool Append(char c) { return Append(std::string_view(&c, 1)); }
  void Clear() { std::memset(data, 0, N + 1); }

  size_t Length() const {
    if constexpr (N <= 16) {
      // A short text is measured in place: cheaper than a call for a handful of characters. Its
      // first four or eight bytes are looked at at once: the lowest byte that is 0 ends it.
      if constexpr (std::endian::native == std::endian::little && N + 1 >= 8) {
        uint64_t word;
        std::memcpy(&word, data, 8);
        const uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
        if (zeros != 0) return std::min<size_t>(static_cast<size_t>(std::countr_zero(zeros)) / 8, N);
        size_t n = 8;
        while (n < N && data[n] != '\0') ++n;
        return std::min(n, N);
      } else if constexpr (std::endian::native == std::endian::little && N + 1 >= 4) {
        uint32_t word;
        std::memcpy(&word, data, 4);
        const uint32_t zeros = (word - 0x01010101u) & ~word & 0x80808080u;
        if (zeros != 0) return std::min<size_t>(static_cast<size_t>(std::countr_zero(zeros)) / 8, N);
        size_t n = 4;
        while (n < N && data[n] != '\0') ++n;
        return std::min(n, N);
      } else {
        size_t n = 0;
        while (n < N && data[n] != '\0') ++n;
        return n;
      }
    } else if constexpr (std::endian::native == std::endian::little && N <= 96) {
      // A text of a middling capacity is most often far shorter than it: its bytes are looked at
      // eight at a time from the start, cheaper than a call that sets up for long texts.
      size_t n = 0;
      for (; n + 8 <= N + 1; n += 8) {
        const size_t zero = FirstZeroOf8(data + n);
        if (zero < 8) return std::min(n + zero, N);
      }
      while (n < N && data[n] != '\0') ++n;
      return std::min(n, N);
    } else {
      return strnlen(data, N);
    }
  }
  bool Empty() const { return data[0] == '\0'; }
  std::string_view View() const { return std::string_view(data, Length()); }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT
  const char* c_str() const { return data; }

  // Character access inside the buffer; positions past the capacity read as NUL and are not
  // written.
  char At(size_t i) const { return i < N ? data[i] : '\0'; }
  void SetAt(size_t i, char c) {
    if (i < N) data[i] = c;
  }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }
  // Both texts end at their first NUL, so the comparison stops there without measuring them.
  friend bool operator==(const FixedText& a, const FixedText& b) { return std::strncmp(a.data, b.data, N) == 0; }
};

}  // namespace plox
