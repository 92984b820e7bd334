// SPDX-License-Identifier: MIT
#include "input_text.h"

#include "console.h"
#include "display_timing.h"
#include "messages.h"
#include "text_encoding.h"

namespace {

// Reads the first bytes of `file` into `head`: enough to tell a binary file
// by its magic, or all of a shorter input.
int ReadHead(const InputFile& file, std::string& head) {
  head.resize(size_t{1} << 16);
  size_t used = 0;
  // One read may bring fewer bytes than asked for: 3 bytes and then 5 take two rounds to reach the
  // magic's eight.
  while (used < kMagic.size()) {
    size_t count = 0;
    if (const int error = ReadSome(file, head.data() + used, head.size() - used, count)) {
      return error;
    }
    if (count == 0) break;
    used += count;
  }
  // Drops the unread filler, so that the size of head is the number of bytes read.
  head.resize(used);
  return 0;
}

}  // namespace

int ReadInput(const std::string& name, bool streamText, InputFile& file, std::string& bytes) {
  int error = name == "-" ? OpenStandardInput(file) : OpenInput(name, file);
  if (error == 0) error = ReadHead(file, bytes);
  // An input shorter than the magic counts as text too.
  const bool streamed = error == 0 && streamText && !HasMagic(bytes);
  if (error == 0 && !streamed) {
    if (file.size > bytes.size()) bytes.reserve(static_cast<size_t>(file.size));
    error = ReadToEnd(file.handle, bytes);
  }
  // Only a text to stream leaves here with its file open; the caller ends it through
  // InputSource::Finish.
  if (!streamed || error != 0) CloseInput(file);
  if (error != 0) ReportInputError(name, error);
  return error;
}

size_t InputSource::Read(char* data, size_t size) {
  size_t count = 0;
  // After an error nothing more is read and the count is 0, which looks like the end of the text;
  // only Finish tells the two apart.
  if (error_ == 0) error_ = ReadSome(file_, data, size, count);
  return count;
}

int InputSource::Finish() {
  CloseInput(file_);
  return error_;
}

void ReportInputError(std::string_view inputName, int error) {
  WriteStandard(StandardStream::kError,
                Logged(MessageKind::kInputUnreadable, "Unable to open input file: " +
                                                          std::string(inputName) + " (" +
                                                          ErrorText(error) + ")\n"));
}

size_t InputText::ChainedSource::Read(char* data, size_t size) {
  // A read never joins the head and the rest, so a count below size does not mean the end.
  if (head_.empty()) return rest_ != nullptr ? rest_->Read(data, size) : 0;
  StringSource head(head_);
  const size_t count = head.Read(data, size);
  head_.remove_prefix(count);
  return count;
}

bool InputText::Open(std::string_view inputName, TextInput input) {
  // UTF-16 converts only whole, so such a text is read to its end first.
  if (IsUtf16Text(input.head) && input.rest != nullptr) {
    utf16_ = input.head;
    char piece[65536];
    while (const size_t count = input.rest->Read(piece, sizeof piece)) utf16_.append(piece, count);
    input = {utf16_};
  }
  std::string_view decoded;
  if (!DecodeText(input.head, converted_, decoded)) {
    Report(g_console, MessageKind::kInvalidUtf16, 0,
           "Invalid file: " + std::string(inputName) + " is not valid UTF-16 text\n");
    return false;
  }
  if (!converted_.empty() || (input.bufferSize == 0 && input.rest == nullptr)) {
    buffer_.emplace(decoded);
    return true;
  }
  source_.emplace(decoded, input.rest);
  const size_t capacity = input.bufferSize != 0 ? input.bufferSize : TextBuffer::kDefaultCapacity;
  buffer_.emplace(*source_, capacity);
  return true;
}
