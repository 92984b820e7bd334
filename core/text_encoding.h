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

/// Appends to `out` the UTF-8 `text` as a UTF-16 little-endian text: its
/// mark FF FE, then the text's characters. False, with `out` as it was,
/// when `text` is not valid UTF-8: a byte that starts no character, a
/// character cut short, an overlong form, a surrogate or a character beyond
/// U+10FFFF.
bool AppendUtf16LittleText(std::string& out, std::string_view text);

#endif  // QV_CORE_TEXT_ENCODING_H_
