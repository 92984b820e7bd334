// SPDX-License-Identifier: MIT
#ifndef QV_CORE_LE32_H_
#define QV_CORE_LE32_H_

#include <cstdint>
#include <string>
#include <string_view>

/// Reads the little-endian 32-bit word that starts at p.
inline uint32_t LoadLe32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}

/// Reads the little-endian 32-bit word at byte offset `at` of `bytes`.
inline uint32_t LoadLe32(std::string_view bytes, size_t at) {
  return LoadLe32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

/// Writes v as four little-endian bytes at p.
inline void StoreLe32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  p[2] = static_cast<char>((v >> 16) & 0xFF);
  p[3] = static_cast<char>((v >> 24) & 0xFF);
}

/// Appends v to out as four little-endian bytes.
inline void AppendLe32(std::string& out, uint32_t v) {
  char bytes[4];
  StoreLe32(bytes, v);
  out.append(bytes, 4);
}

#endif  // QV_CORE_LE32_H_
