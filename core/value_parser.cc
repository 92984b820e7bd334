// SPDX-License-Identifier: MIT
#include "value_parser.h"

#include "console.h"
#include "number_format.h"
#include "symbol_table.h"

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits after the "0x" prefix, up to the first non-digit; saturates.
uint32_t ParseHex(std::string_view digits) {
  uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

// An optional sign and decimal digits, saturating at the int32 limits.
uint32_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  // Vertical tab and form feed are the only white space a token can hold.
  while (i < text.size() && (text[i] == '\v' || text[i] == '\f')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

}  // namespace

uint32_t ParseValue(std::string_view token) {
  const int32_t symbol = FindSymbol(token);
  if (symbol >= 0) return SymbolTable[symbol].value;
  if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    return ParseHex(token.substr(2));
  }
  return ParseDecimal(token);
}

bool IsCleanValue(std::string_view token) {
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    uint64_t value = 0;
    for (char c : token.substr(2)) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint64_t>(digit);
      if (value > UINT32_MAX) return false;
    }
    return true;
  }
  std::string_view digits = token;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty()) return FindSymbol(token) >= 0;
  int64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return FindSymbol(token) >= 0;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  return negative || magnitude <= INT32_MAX;
}

uint32_t ParseTextValue(std::string_view token) {
  const uint32_t value = ParseValue(token);
  if (!IsCleanValue(token)) {
    g_console += "Warning: line ";
    g_console += std::to_string(g_lineNumber);
    g_console += " - value ";
    g_console += token;
    g_console += " is not a number or a known constant; read as 0x";
    AppendHex(g_console, value);
    g_console += '\n';
  }
  return value;
}

bool ReadFieldValue(TextBuffer& buffer, std::string_view& token, uint32_t& field) {
  if (token != "(") {
    field = ParseTextValue(token);
    return true;
  }
  field = 0;
  for (;;) {
    if (!ReadToken(buffer, token, false)) return false;
    if (token == ")") return true;
    if (token != "|") field |= ParseTextValue(token);
  }
}
