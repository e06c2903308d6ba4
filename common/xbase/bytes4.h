// Byte order of the numbers in our files: DBF headers and binary fields are little-endian, FPT
// headers big-endian, CDX nodes both. One set of readers and writers for raw bytes and for the
// char buffers that hold records and headers.
#pragma once

#include <cstdint>

namespace xbase {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline const uint8_t* AsBytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }
inline uint8_t* AsBytes(char* p) { return reinterpret_cast<uint8_t*>(p); }

inline uint16_t Le16(const char* p) { return Le16(AsBytes(p)); }
inline uint32_t Le32(const char* p) { return Le32(AsBytes(p)); }
inline uint16_t Be16(const char* p) { return Be16(AsBytes(p)); }
inline uint32_t Be32(const char* p) { return Be32(AsBytes(p)); }
inline void PutLe16(char* p, uint32_t v) { PutLe16(AsBytes(p), v); }
inline void PutLe32(char* p, uint32_t v) { PutLe32(AsBytes(p), v); }
inline void PutBe32(char* p, uint32_t v) { PutBe32(AsBytes(p), v); }

}  // namespace xbase
