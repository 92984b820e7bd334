// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TOKEN_READER_H_
#define QV_CORE_TOKEN_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

/// Where the bytes of a text come from when they are read piece by piece.
class TextSource {
 public:
  virtual ~TextSource() = default;
  /// Reads at most `size` bytes into `data` and returns how many; 0 at the
  /// end of the input, or after a failure that the source keeps to tell.
  virtual size_t Read(char* data, size_t size) = 0;
};

/// A text in memory given out in pieces of at most `piece` bytes, as a
/// file or pipe may give it; for tests of the refills.
class StringSource : public TextSource {
 public:
  explicit StringSource(std::string_view text, size_t piece = SIZE_MAX)
      : text_(text), piece_(piece) {}
  size_t Read(char* data, size_t size) override;

 private:
  std::string_view text_;
  size_t piece_;
};

/// The line of the last token read, 1-based; only the token reader's
/// functions change it, and a compile sets it to 1 where it starts.
extern int32_t g_lineNumber;

/// The not yet consumed rest of a registry settings file. A text held in
/// memory is read where it lies; a text from a TextSource goes through one
/// buffer of fixed size that is refilled as the reader moves on, so memory
/// does not grow with the text. Either way the read position only moves
/// forward, and the text ends at its first zero byte.
class TextBuffer {
 public:
  /// The size of the buffer of a text read from a source.
  static constexpr size_t kDefaultCapacity = size_t{1} << 20;

  /// A text held whole in memory, which must outlive the buffer, read from
  /// `pos` on.
  explicit TextBuffer(std::string_view text, size_t pos = 0);
  /// A text read from `source` through a buffer of `capacity` bytes.
  explicit TextBuffer(TextSource& source, size_t capacity = kDefaultCapacity);

  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  /// The unread bytes that the buffer holds now: all of the rest for a text
  /// in memory.
  std::string_view Rest() const { return data_.substr(pos_); }
  /// How many bytes of the text have been read.
  uint64_t Position() const { return dropped_ + pos_; }

  /// Takes the next token off the front into `token`, counting the line
  /// ends it skips (a LF, a CR LF, or a CR alone). The token views the buffer and stays valid until the
  /// next call of a reader function on it. At the end of the input it
  /// returns false, with the blanks skipped and their line ends counted,
  /// leaves token as it was and, unless `quiet`, prints the end-of-input
  /// message.
  bool ReadToken(std::string_view& token, bool quiet);

  /// Skips the blanks, tabs and line breaks at the front, counting the line
  /// ends.
  void SkipBlanks() { SkipToToken(); }

  /// The offset from the read position of the first byte at or after offset
  /// `from` that is one of `bytes`, or npos when the text ends first. Keeps
  /// every byte from the read position on, however far it looks.
  size_t FindAhead(size_t from, std::string_view bytes);

  /// The next `length` bytes (fewer at the end of the text), without
  /// reading them; valid until the next call of a reader function.
  std::string_view Ahead(size_t length);

  /// Moves past the next `length` bytes, which a caller has looked at
  /// itself (a quoted text), counting their line ends.
  void SkipText(size_t length);

  /// Keeps the line of each setting that the compile reads from now on in
  /// `lines`, in the order of the text, or none when it is null.
  void KeepSettingLines(std::vector<int32_t>* lines) { settingLines_ = lines; }
  /// Called by the compilers once a setting's value is read: notes the line
  /// on which it ends, when lines are kept.
  void NoteSettingLine() {
    if (settingLines_ != nullptr) settingLines_->push_back(g_lineNumber);
  }

 private:
  // Skips the blanks at the read position, in however many refills,
  // counting their line ends; false when the text ends first.
  bool SkipToToken();
  // ReadToken where the blanks or the word run on past the bytes held.
  bool ReadTokenAcrossRefills(std::string_view& token, bool quiet);

  // Makes at least `count` unread bytes available unless the text ends
  // first, keeping the bytes from `keep` (at most the read position) on;
  // returns whether they are there. Only a text from a source changes:
  // the kept bytes move to the front of the buffer, which grows only when
  // they and the bytes asked for do not fit.
  bool Load(size_t count, size_t keep);

  std::string_view data_;  // the bytes held; for a source, the front of storage_
  size_t pos_ = 0;         // the read position in data_
  uint64_t dropped_ = 0;   // the bytes of the text before data_
  TextSource* source_ = nullptr;
  std::string storage_;
  bool ended_ = true;  // no more bytes come from the source
  bool afterCr_ = false;  // the last byte read was a CR, whose line is counted
  std::vector<int32_t>* settingLines_ = nullptr;
};

/// The warnings printed since the compile started, which --check counts as
/// findings; only PrintLineWarning and PrintWarning add to it.
extern uint32_t g_warningCount;

/// True for the bytes that end a word: blank, tab, CR, LF, "(", ")" and "|".
bool IsDelimiter(char c);

/// Prints the error of a key or section name that is not the one expected:
/// "Error on line N - Expected <expected>  Read <read>", N the line of the
/// last token read.
void PrintExpected(std::string_view expected, std::string_view read);

/// Prints "Warning: line N - " and `message`, which ends the line, a
/// message of `kind`; N is the line of the last token read.
void PrintLineWarning(MessageKind kind, std::string_view message);

/// When `token`, the first word that a compile leaves unread, is a Ctrl-Z
/// that ends the text (as DOS editors end a file), prints the warning that
/// names it and its line and returns true; else prints nothing, leaves the
/// line as it was, and returns false.
bool WarnOfClosingCtrlZ(TextBuffer& text, std::string_view token);

/// Prints `line`, a warning of `kind` that names no line of the text.
void PrintWarning(MessageKind kind, std::string_view line);

#endif  // QV_CORE_TOKEN_READER_H_
