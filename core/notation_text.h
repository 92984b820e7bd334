// SPDX-License-Identifier: MIT
#ifndef QV_CORE_NOTATION_TEXT_H_
#define QV_CORE_NOTATION_TEXT_H_

// Small pieces that the readers of other programs' timing notations share:
// blanks, bounded numbers and the quoting of a word in a message.

#include <cstdint>
#include <string>
#include <string_view>

/// True for a blank, a tab, a carriage return or a line feed.
inline bool IsNotationBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// True for 0-9, a-f and A-F.
inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// The value of a hexadecimal digit.
inline uint32_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  return static_cast<uint32_t>(c - 'A' + 10);
}

/// Reads `word`, all decimal digits (or, when `allowHex` holds, "0x" and
/// hexadecimal digits), as a number of at most `max`. False for anything
/// else, an empty word and a number past `max`; never overflows.
bool ReadBoundedNumber(std::string_view word, uint64_t max, bool allowHex, uint64_t& value);

/// `word` in double quotes for a message; a word longer than 40 bytes is
/// cut there with "...", and bytes that do not print become "?".
std::string QuoteWord(std::string_view word);

#endif  // QV_CORE_NOTATION_TEXT_H_
