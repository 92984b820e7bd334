// SPDX-License-Identifier: MIT
#include "notation_text.h"

// Turns words of a notation into bounded numbers and, for messages, into short printable quotes,
// keeping no state between calls; value is written only when the whole word is a number within
// max.
bool ReadBoundedNumber(std::string_view word, uint64_t max, bool allowHex, uint64_t& value) {
  uint64_t base = 10;
  if (allowHex && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return false;
  uint64_t result = 0;
  for (const char c : word) {
    const bool digit = base == 16 ? IsHexDigit(c) : c >= '0' && c <= '9';
    if (!digit) return false;
    const uint64_t d = HexDigitValue(c);
    // Tests before multiplying, so nothing wraps. For a max of 2147483647 and a result of
    // 214748364, a 7 passes, while an 8 lowers the quotient to 214748363 and is refused.
    if (d > max || result > (max - d) / base) return false;
    result = result * base + d;
  }
  value = result;
  return true;
}

std::string QuoteWord(std::string_view word) {
  constexpr size_t kLongest = 40;
  std::string out = "\"";
  for (const char c : word.substr(0, kLongest)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7F ? c : '?';
  }
  if (word.size() > kLongest) out += "...";
  out += '"';
  return out;
}
