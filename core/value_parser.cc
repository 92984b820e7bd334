// SPDX-License-Identifier: MIT
#include "value_parser.h"

#include <string>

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
// Clean: one or more digits and nothing else, within 32 bits.
uint32_t ParseHex(std::string_view digits, bool& clean) {
  clean = !digits.empty();
  uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) {
      clean = false;
      break;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) {
      clean = false;
      return UINT32_MAX;
    }
  }
  return static_cast<uint32_t>(value);
}

// An optional sign and decimal digits, saturating at the int32 limits.
// Clean: a sign or none, one or more digits and nothing else, in range.
uint32_t ParseDecimal(std::string_view text, bool& clean) {
  size_t i = 0;
  // Vertical tab and form feed are the only white space a token can hold.
  while (i < text.size() && (text[i] == '\v' || text[i] == '\f')) ++i;
  clean = i == 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t firstDigit = i;
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) {
      magnitude = kLimit;
      clean = false;
    }
  }
  if (i == firstDigit || i != text.size() || (!negative && magnitude == kLimit)) clean = false;
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// The value of a token, and whether the token means exactly that value.
uint32_t ParseToken(std::string_view token, bool& clean) {
  const int32_t symbol = FindSymbol(token);
  if (symbol >= 0) {
    clean = true;
    return SymbolTable[symbol].value;
  }
  if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    return ParseHex(token.substr(2), clean);
  }
  return ParseDecimal(token, clean);
}

}  // namespace

uint32_t ParseValue(std::string_view token) {
  bool clean;
  return ParseToken(token, clean);
}

bool IsCleanValue(std::string_view token) {
  bool clean;
  ParseToken(token, clean);
  return clean;
}

uint32_t ParseTextValue(std::string_view token) {
  bool clean;
  const uint32_t value = ParseToken(token, clean);
  if (!clean) {
    std::string message = "value ";
    message += token;
    message += " is not a number or a known constant; read as 0x";
    AppendHex(message, value);
    message += '\n';
    PrintLineWarning(MessageKind::kUnknownValue, message);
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
    if (!buffer.ReadToken(token, false)) return false;
    if (token == ")") return true;
    if (token != "|") field |= ParseTextValue(token);
  }
}
