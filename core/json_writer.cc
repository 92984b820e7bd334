// SPDX-License-Identifier: MIT
#include "json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "utf8.h"

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";

// The bytes that a string holds as they are without a look: ASCII but the
// control characters, the quote and the backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (size_t byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
  return plain;
}();

bool IsPlain(char byte) { return kPlain[static_cast<unsigned char>(byte)]; }

// A comma, a line break and the indent of up to 32 levels: what goes
// between the lines of a document is a piece of it, appended in one call.
constexpr std::string_view kCommaBreak =
    ",\n                                                                ";

// A line break and the indent of `depth`, after a comma when `comma`.
void AppendBreak(std::string& out, size_t depth, bool comma) {
  const size_t blanks = 2 * depth;
  const size_t room = kCommaBreak.size() - 2;
  const size_t from = comma ? 0 : 1;
  out.append(kCommaBreak.data() + from, 2 - from + std::min(blanks, room));
  if (blanks > room) out.append(blanks - room, ' ');
}

// The characters that std::to_chars wrote into `digits` up to `end`, by
// pointer and length: append of a pointer range goes through the general
// replace, which costs more than the few digits themselves.
void AppendDigits(std::string& out, const char* digits, const char* end) {
  out.append(digits, static_cast<size_t>(end - digits));
}

void AppendUnicodeEscape(std::string& out, unsigned char byte) {
  out += "\\u00";
  out += kLowerDigits[byte >> 4];
  out += kLowerDigits[byte & 0xF];
}

void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: AppendUnicodeEscape(out, byte);
  }
}

void AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (size_t at = 0; at < bytes.size();) {
    size_t end = at;
    while (end < bytes.size() && IsPlain(bytes[end])) ++end;
    out.append(bytes.data() + at, end - at);
    if (end == bytes.size()) break;
    const unsigned char byte = static_cast<unsigned char>(bytes[end]);
    at = end + 1;
    if (byte < 0x80) {
      AppendEscaped(out, byte);
    } else if (const size_t length = ReadUtf8(bytes, end).length; length != 0) {
      out.append(bytes, end, length);
      at = end + length;
    } else {
      // A byte that starts no character stands for the character of its
      // number; the _hex member beside it keeps the bytes.
      AppendUnicodeEscape(out, byte);
    }
  }
  out += '"';
}

}  // namespace

void JsonWriter::Separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.inlined) {
    if (!level.empty) out_.append(", ");
  } else {
    AppendBreak(out_, levels_.size(), !level.empty);
  }
  level.empty = false;
}

void JsonWriter::Begin(char mark, bool inlined) {
  Separate();
  out_ += mark;
  // A container inside an inline one stays on the line too.
  levels_.push_back({inlined || (!levels_.empty() && levels_.back().inlined), true});
}

void JsonWriter::End(char mark) {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.empty && !level.inlined) AppendBreak(out_, levels_.size(), false);
  out_ += mark;
  sink_.FlushIfFull();
}

void JsonWriter::BeginObject() { Begin('{', false); }
void JsonWriter::BeginInlineObject() { Begin('{', true); }
void JsonWriter::EndObject() { End('}'); }
void JsonWriter::BeginArray() { Begin('[', false); }
void JsonWriter::BeginInlineArray() { Begin('[', true); }
void JsonWriter::EndArray() { End(']'); }

void JsonWriter::Key(std::string_view name) {
  Separate();
  AppendQuoted(out_, name);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::PlainKey(std::string_view name) {
  Separate();
  out_ += '"';
  out_ += name;
  out_ += "\": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view bytes) {
  Separate();
  AppendQuoted(out_, bytes);
}

void JsonWriter::Unsigned(uint64_t value) {
  Separate();
  char buffer[24];
  AppendDigits(out_, buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void JsonWriter::Signed(int64_t value) {
  Separate();
  char buffer[24];
  AppendDigits(out_, buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void JsonWriter::Rate(double value) {
  if (!std::isfinite(value)) return Null();
  Separate();
  // A finite double in fixed notation has at most 309 digits before the point.
  char buffer[320];
  AppendDigits(out_, buffer,
               std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr);
}

void JsonWriter::Number(std::string_view digits) {
  Separate();
  out_ += digits;
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

void JsonWriter::TextMember(std::string_view key, std::string_view bytes) {
  Key(key);
  String(bytes);
  if (IsUtf8(bytes)) return;
  std::string hexKey(key);
  hexKey += "_hex";
  Key(hexKey);
  Separate();
  out_ += '"';
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    out_ += kLowerDigits[byte >> 4];
    out_ += kLowerDigits[byte & 0xF];
  }
  out_ += '"';
}

void JsonWriter::Finish() {
  out_ += '\n';
  sink_.FlushIfFull();
}
