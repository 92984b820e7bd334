// SPDX-License-Identifier: MIT
#ifndef QV_CORE_INPUT_TEXT_H_
#define QV_CORE_INPUT_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform_file.h"
#include "token_reader.h"

/// Opens the input `name` ("-" is standard input) and reads its first bytes
/// into `bytes`: enough to tell a binary file by its magic, or all of a
/// shorter input. Unless `streamText` holds and they begin a text, it then
/// reads the rest into `bytes` too and closes the file; a text to stream
/// keeps `file` open for an InputSource. Returns the error, with the file
/// closed and the message printed.
int ReadInput(const std::string& name, bool streamText, InputFile& file, std::string& bytes);

/// The rest of an input file, read piece by piece; keeps the first error.
class InputSource : public TextSource {
 public:
  explicit InputSource(InputFile& file) : file_(file) {}
  size_t Read(char* data, size_t size) override;
  /// Lets go of the file; returns the error of a failed read, or 0.
  int Finish();

 private:
  InputFile& file_;
  int error_ = 0;
};

/// Says on standard error, so that it shows when standard output goes to
/// the file that a dump was meant to make, that the input cannot be read.
void ReportInputError(std::string_view inputName, int error);

/// Where the text of a run comes from: its first bytes, and the file that
/// holds the rest when they are not all of it.
struct TextInput {
  std::string_view head;
  InputSource* rest = nullptr;
  /// The size of the buffer that the text is read through; 0 reads a text
  /// that is all in `head` where it lies.
  size_t bufferSize = 0;
};

/// The text of a run ready for the token reader: a UTF-16 text read whole
/// and converted, a text all in memory where it lies, or else the first
/// bytes and the rest of the file through one buffer as the reader moves on.
class InputText {
 public:
  InputText() = default;
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  /// False, after a message naming `inputName`, for UTF-16 that does not
  /// convert.
  bool Open(std::string_view inputName, TextInput input);
  /// The text, once opened.
  TextBuffer& Buffer() { return *buffer_; }

 private:
  // The first bytes of an input, then the rest from its source.
  class ChainedSource : public TextSource {
   public:
    ChainedSource(std::string_view head, TextSource* rest) : head_(head), rest_(rest) {}
    size_t Read(char* data, size_t size) override;

   private:
    std::string_view head_;
    TextSource* rest_;
  };

  std::string utf16_;      // a UTF-16 text read whole
  std::string converted_;  // and converted
  std::optional<ChainedSource> source_;
  std::optional<TextBuffer> buffer_;
};

#endif  // QV_CORE_INPUT_TEXT_H_
