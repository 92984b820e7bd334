// SPDX-License-Identifier: MIT
#ifndef QV_CORE_NUMBER_FORMAT_H_
#define QV_CORE_NUMBER_FORMAT_H_

#include <cstdint>
#include <string>

/// Appends value in decimal, with a minus sign when negative and at least
/// `minDigits` digits (zeros in front).
void AppendDecimal(std::string& out, int64_t value, int minDigits = 1);

/// Appends value in upper-case hexadecimal with at least `minDigits` digits,
/// without a prefix.
void AppendHex(std::string& out, uint32_t value, int minDigits = 1);

#endif  // QV_CORE_NUMBER_FORMAT_H_
