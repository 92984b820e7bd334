// SPDX-License-Identifier: MIT
#include "number_format.h"

namespace {

// Writes the digits of value backwards from `end`, at least `minDigits` of
// them, and returns where they start. Callers cap minDigits at the most
// digits their values have (20 decimal for 64 bits, 8 hexadecimal for 32),
// and their buffers hold that many and a sign.
char* PutDigits(char* end, uint64_t value, unsigned base, int minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char* p = end;
  do {
    *--p = kDigits[value % base];
    value /= base;
    --minDigits;
  } while (value != 0 || minDigits > 0);
  return p;
}

}  // namespace

void AppendDecimal(std::string& out, int64_t value, int minDigits) {
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* p = PutDigits(end, magnitude, 10, minDigits < 20 ? minDigits : 20);
  if (value < 0) *--p = '-';
  out.append(p, end);
}

void AppendHex(std::string& out, uint32_t value, int minDigits) {
  char buffer[16];
  char* const end = buffer + sizeof buffer;
  out.append(PutDigits(end, value, 16, minDigits < 8 ? minDigits : 8), end);
}
