// SPDX-License-Identifier: MIT
#include "token_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "console.h"

int32_t g_lineNumber = 1;
uint32_t g_warningCount = 0;

namespace {

enum CharClass : unsigned char { kWord, kWhitespace, kMark };

constexpr std::array<CharClass, 256> MakeCharClasses() {
  // The zeroed table means kWord for bytes not listed below, so kWord must stay the first
  // enumerator.
  std::array<CharClass, 256> classes{};
  for (char c : std::string_view(" \t\r\n")) classes[static_cast<unsigned char>(c)] = kWhitespace;
  for (char c : std::string_view("()|")) classes[static_cast<unsigned char>(c)] = kMark;
  return classes;
}

constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

// Plain char may be signed: without the cast a byte from 0x80 up could index outside the table.
CharClass ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }

// The counter wraps instead of overflowing on absurdly long inputs.
void CountLineEnds(uint32_t lineEnds) {
  g_lineNumber = static_cast<int32_t>(static_cast<uint32_t>(g_lineNumber) + lineEnds);
}

// Counts `c` as the end of a line: a line feed, or a carriage return that
// no line feed follows, as in a text that an old Mac editor saved; CR LF
// ends one line. Each CR counts, and each LF that does not come right
// after one, so that a CR at the end of the bytes held needs no byte
// beyond them. `afterCr` says whether the byte before was a CR.
uint32_t LineEnd(char c, bool& afterCr) {
  const bool ends = c == '\r' || (c == '\n' && !afterCr);
  afterCr = c == '\r';
  return ends ? 1 : 0;
}

}  // namespace

// The text ends at its first zero byte, as a text from a source does.
TextBuffer::TextBuffer(std::string_view text, size_t pos)
    : data_(text.substr(0, text.find('\0'))), pos_(std::min(pos, data_.size())) {}

TextBuffer::TextBuffer(TextSource& source, size_t capacity)
    : source_(&source), storage_(std::max<size_t>(capacity, 1), '\0'), ended_(false) {
  // Set in the body because data_ is declared, and so initialized, before storage_.
  data_ = std::string_view(storage_.data(), 0);
}

// A text in memory has ended_ set from the start, so for it this only compares sizes. A source may
// give fewer bytes than asked, hence the loop. With 8 bytes held in a buffer of 8, pos_ and keep 5
// and count 4, 3 bytes move to the front, pos_ becomes 0 and up to 5 more are read.
bool TextBuffer::Load(size_t count, size_t keep) {
  while (data_.size() - pos_ < count && !ended_) {
    // The kept bytes go to the front; the buffer grows only when they and
    // the bytes asked for do not fit, as for a quoted text that runs on.
    const size_t kept = data_.size() - keep;
    const size_t needed = pos_ - keep + count;
    if (keep > 0) {
      std::memmove(storage_.data(), storage_.data() + keep, kept);
      dropped_ += keep;
      pos_ -= keep;
      keep = 0;
    }
    // Inside the loop `needed` is greater than `kept`, so Read gets room for at least one byte and
    // a 0 from it means the end.
    if (needed > storage_.size()) storage_.resize(std::max(needed, 2 * storage_.size()), '\0');
    const size_t read = source_->Read(storage_.data() + kept, storage_.size() - kept);
    std::string_view fresh(storage_.data() + kept, read);
    // The text ends at its first zero byte.
    const size_t zero = fresh.find('\0');
    if (zero != std::string_view::npos) fresh = fresh.substr(0, zero);
    ended_ = read == 0 || zero != std::string_view::npos;
    data_ = std::string_view(storage_.data(), kept + fresh.size());
  }
  return data_.size() - pos_ >= count;
}

size_t StringSource::Read(char* data, size_t size) {
  const size_t count = std::min({size, piece_, text_.size()});
  std::memcpy(data, text_.data(), count);
  text_.remove_prefix(count);
  return count;
}

bool IsDelimiter(char c) { return ClassOf(c) != kWord; }

bool TextBuffer::SkipToToken() {
  uint32_t lineEnds = 0;
  bool more = true;
  for (;;) {
    const char* const data = data_.data();
    const char* const end = data + data_.size();
    const char* p = data + pos_;
    while (p != end && ClassOf(*p) == kWhitespace) {
      lineEnds += LineEnd(*p, afterCr_);
      ++p;
    }
    pos_ = static_cast<size_t>(p - data);
    if (p != end) break;
    if (!Load(1, pos_)) {
      more = false;
      break;
    }
  }
  CountLineEnds(lineEnds);
  return more;
}

size_t TextBuffer::FindAhead(size_t from, std::string_view bytes) {
  size_t at = from;
  for (;;) {
    const std::string_view held = data_.substr(pos_);
    if (at < held.size()) {
      const size_t found = held.find_first_of(bytes, at);
      if (found != std::string_view::npos) return found;
      // Offsets count from pos_, so they survive the move in Load, and the bytes already searched
      // are not searched again.
      at = held.size();
    }
    if (!Load(at + 1, pos_)) return std::string_view::npos;
  }
}

std::string_view TextBuffer::Ahead(size_t length) {
  Load(length, pos_);
  return data_.substr(pos_, length);
}

void TextBuffer::SkipText(size_t length) {
  const std::string_view skipped = Ahead(length);
  uint32_t lineEnds = 0;
  for (char c : skipped) lineEnds += LineEnd(c, afterCr_);
  CountLineEnds(lineEnds);
  pos_ += skipped.size();
}

void PrintExpected(std::string_view expected, std::string_view read) {
  std::string text = "Error on line ";
  text += std::to_string(g_lineNumber);
  text += " - Expected ";
  text += expected;
  text += "  Read ";
  text += read;
  text += '\n';
  Report(g_console, MessageKind::kUnexpectedKey, g_lineNumber, text);
}

void PrintLineWarning(MessageKind kind, std::string_view message) {
  std::string text = "Warning: line ";
  text += std::to_string(g_lineNumber);
  text += " - ";
  text += message;
  Report(g_console, kind, g_lineNumber, text);
  ++g_warningCount;
}

bool WarnOfClosingCtrlZ(TextBuffer& text, std::string_view token) {
  if (token != "\x1A") return false;
  const int32_t line = g_lineNumber;
  std::string_view next;
  const bool more = text.ReadToken(next, true);
  g_lineNumber = line;
  if (more) return false;
  PrintLineWarning(MessageKind::kClosingCtrlZ,
                   "the Ctrl-Z (0x1A) that ends the text is not read\n");
  return true;
}

void PrintWarning(MessageKind kind, std::string_view line) {
  Report(g_console, kind, 0, line);
  ++g_warningCount;
}

bool TextBuffer::ReadTokenAcrossRefills(std::string_view& token, bool quiet) {
  if (!SkipToToken()) {
    if (!quiet) {
      Report(g_console, MessageKind::kEndOfFile, g_lineNumber,
             "Invalid File! - File ended abruptly on line " + std::to_string(g_lineNumber) +
                 "\n");
    }
    return false;
  }
  const char* data = data_.data();
  const char* end = data + data_.size();
  const char* p = data + pos_;
  const char* tokenEnd = p + 1;
  if (ClassOf(*p) != kMark) {
    for (;;) {
      while (tokenEnd != end && ClassOf(*tokenEnd) == kWord) ++tokenEnd;
      if (tokenEnd != end) break;
      // The word runs on past the bytes held: refill, keeping it.
      const size_t length = static_cast<size_t>(tokenEnd - p);
      const bool more = Load(length + 1, pos_);
      data = data_.data();
      end = data + data_.size();
      p = data + pos_;
      tokenEnd = p + length;
      if (!more) break;
    }
  }
  token = std::string_view(p, static_cast<size_t>(tokenEnd - p));
  pos_ = static_cast<size_t>(tokenEnd - data);
  afterCr_ = false;  // a token holds no CR
  return true;
}

bool TextBuffer::ReadToken(std::string_view& token, bool quiet) {
  // Most words lie whole in the bytes held: read them at once. These loops
  // are those of SkipToToken and ReadTokenAcrossRefills without the
  // refills: a change to what a blank, a mark or a word is, or to how line
  // feeds count, must be made in both.
  const char* const begin = data_.data();
  const char* const end = begin + data_.size();
  const char* p = begin + pos_;
  uint32_t lineEnds = 0;
  while (p != end && ClassOf(*p) == kWhitespace) {
    lineEnds += LineEnd(*p, afterCr_);
    ++p;
  }
  CountLineEnds(lineEnds);
  pos_ = static_cast<size_t>(p - begin);
  if (p == end) return ReadTokenAcrossRefills(token, quiet);
  const char* tokenEnd = p + 1;
  if (ClassOf(*p) != kMark) {
    while (tokenEnd != end && ClassOf(*tokenEnd) == kWord) ++tokenEnd;
    if (tokenEnd == end && !ended_) return ReadTokenAcrossRefills(token, quiet);
  }
  token = std::string_view(p, static_cast<size_t>(tokenEnd - p));
  pos_ = static_cast<size_t>(tokenEnd - begin);
  afterCr_ = false;
  return true;
}
