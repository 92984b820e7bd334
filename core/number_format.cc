// SPDX-License-Identifier: MIT
#include "number_format.h"

namespace {

// Writes the digits of value backwards from the end of a 20-byte buffer and
// returns where they start.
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
