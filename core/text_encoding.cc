// SPDX-License-Identifier: MIT
#include "text_encoding.h"

#include <cstdint>

#include "utf8.h"

namespace {

// Converts file bytes to UTF-8 for reading, and UTF-8 to UTF-16 for writing. On the way in, the
// leading mark decides the path: UTF-16 is rebuilt character by character in the caller's buffer,
// while other input is only viewed, without a check that it is valid UTF-8. The way out decodes
// one character at a time and undoes its output on the first invalid one.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Utf16ToUtf8(std::string_view units, bool bigEndian, std::string& out) {
  if (units.size() % 2 != 0) return false;
  out.clear();
  out.reserve(units.size() / 2);
  const auto unitAt = [&](size_t i) -> uint32_t {
    // Without the unsigned step, a byte from 0x80 up would sign-extend where char is signed and
    // spoil the unit.
    const uint32_t first = static_cast<unsigned char>(units[i]);
    const uint32_t second = static_cast<unsigned char>(units[i + 1]);
    return bigEndian ? first << 8 | second : second << 8 | first;
  };
  for (size_t i = 0; i < units.size(); i += 2) {
    uint32_t c = unitAt(i);
    // A pair consumes both its units below, so a low surrogate met here has no high one before it.
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 2 >= units.size()) return false;
      const uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, c);
  }
  return true;
}

void AppendUnitLittle(std::string& out, uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

}  // namespace

bool DecodeText(std::string_view bytes, std::string& converted, std::string_view& text) {
  if (bytes.starts_with(kUtf8Mark)) {
    text = bytes.substr(kUtf8Mark.size());
    return true;
  }
  const bool little = bytes.starts_with(kUtf16LittleMark);
  if (IsUtf16Text(bytes)) {
    // One of the two UTF-16 marks is present here, so not little means big-endian. On failure
    // `text` is left unset and `converted` may hold a partial result.
    if (!Utf16ToUtf8(bytes.substr(2), !little, converted)) return false;
    text = converted;
    return true;
  }
  text = bytes;
  return true;
}

bool IsUtf16Text(std::string_view head) {
  return head.starts_with(kUtf16LittleMark) || head.starts_with(kUtf16BigMark);
}

bool AppendUtf16LittleText(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out += kUtf16LittleMark;
  for (size_t at = 0; at < text.size();) {
    const Utf8Character read = ReadUtf8(text, at);
    if (read.length == 0) {
      // Drops the mark as well as the characters already appended.
      out.resize(start);
      return false;
    }
    if (read.c < 0x10000) {
      AppendUnitLittle(out, read.c);
    } else {
      AppendUnitLittle(out, 0xD800 + ((read.c - 0x10000) >> 10));
      AppendUnitLittle(out, 0xDC00 + ((read.c - 0x10000) & 0x3FF));
    }
    at += read.length;
  }
  return true;
}
