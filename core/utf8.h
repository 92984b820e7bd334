// SPDX-License-Identifier: MIT
#ifndef QV_CORE_UTF8_H_
#define QV_CORE_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

/// A character read from UTF-8 text, and the number of bytes it took.
struct Utf8Character {
  uint32_t c;
  /// 0 when no valid UTF-8 character starts at the byte read.
  size_t length;
};

/// The character that starts at `text[at]`: a valid one is not cut short,
/// not an overlong form, not a surrogate and not beyond U+10FFFF.
inline Utf8Character ReadUtf8(std::string_view text, size_t at) {
  const uint32_t lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  // The length that the lead byte gives, the lead's own bits, and the least
  // character of that length: a smaller one would be an overlong form.
  size_t length = 0;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  }
  if (length == 0 || text.size() - at < length) return {0, 0};
  constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint32_t byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return {0, 0};
    c = c << 6 | (byte & 0x3F);
  }
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

/// True when all of `text` is valid UTF-8.
inline bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = ReadUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

#endif  // QV_CORE_UTF8_H_
