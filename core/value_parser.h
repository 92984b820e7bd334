// SPDX-License-Identifier: MIT
#ifndef QV_CORE_VALUE_PARSER_H_
#define QV_CORE_VALUE_PARSER_H_

#include <cstdint>
#include <string_view>

#include "token_reader.h"

/// The 32-bit value of one token: a symbolic constant, a "0x" hexadecimal
/// number or a signed decimal number, saturating when out of range; any
/// other text is 0. Never fails.
uint32_t ParseValue(std::string_view token);

/// True when `token` means exactly the value ParseValue gives it: one of
/// the symbolic constants, "0x" or "0X" and hexadecimal digits that fit 32
/// bits, or an optional sign and decimal digits within the int32 range.
bool IsCleanValue(std::string_view token);

/// ParseValue for a value read from a registry settings file: a token that
/// is not clean draws a warning naming the line of the last token read.
uint32_t ParseTextValue(std::string_view token);

/// Completes the value whose first token is `token`: that token alone, or
/// after "(" every token up to ")" OR-ed together ("|" skipped). Every
/// member goes through ParseTextValue. Returns false when the input ends
/// inside the list; `field` then holds what was combined so far.
bool ReadFieldValue(TextBuffer& buffer, std::string_view& token, uint32_t& field);

#endif  // QV_CORE_VALUE_PARSER_H_
