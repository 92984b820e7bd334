// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TEXT_ENCODING_H_
#define QV_CORE_TEXT_ENCODING_H_

#include <string>
#include <string_view>

/// Finds the registry text in the bytes of a text file: the bytes without a
/// leading UTF-8 byte-order mark, or, after a UTF-16 mark (little- or
/// big-endian), the rest converted to UTF-8 in `converted`. `text` views
/// one of the two. False when the UTF-16 cannot be converted: an odd number
/// of bytes after the mark, or an unpaired surrogate.
bool DecodeText(std::string_view bytes, std::string& converted, std::string_view& text);

/// True when a text whose first bytes are `head` opens with a UTF-16 mark.
bool IsUtf16Text(std::string_view head);

#endif  // QV_CORE_TEXT_ENCODING_H_
