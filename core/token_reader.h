// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TOKEN_READER_H_
#define QV_CORE_TOKEN_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The not yet consumed rest of a registry settings file: the whole text and
/// a read position that only moves forward, so reading stays linear.
struct TextBuffer {
  std::string_view text;
  size_t pos = 0;

  /// The unread rest of the text.
  std::string_view Rest() const { return text.substr(pos); }
};

/// The line of the last token read, 1-based; only the token reader's
/// functions change it.
extern int32_t g_lineNumber;

/// True for the bytes that end a word: blank, tab, CR, LF, "(", ")" and "|".
bool IsDelimiter(char c);

/// Takes the next token off the front of `buffer` into `token` (a view into
/// the buffer's text), counting the line feeds it skips. At the end of the
/// input it returns false, leaves buffer and token as they were and, unless
/// `quiet`, prints the end-of-input message.
bool ReadToken(TextBuffer& buffer, std::string_view& token, bool quiet);

/// Moves `buffer` past its next `length` bytes, which a caller has read
/// itself (a quoted text), counting their line feeds.
void SkipText(TextBuffer& buffer, size_t length);

/// Prints the error of a key or section name that is not the one expected:
/// "Error on line N - Expected <expected>  Read <read>", N the line of the
/// last token read.
void PrintExpected(std::string_view expected, std::string_view read);

/// Prints "Warning: line N - " and `message`, which ends the line; N is the
/// line of the last token read.
void PrintLineWarning(std::string_view message);

#endif  // QV_CORE_TOKEN_READER_H_
