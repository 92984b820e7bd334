// SPDX-License-Identifier: MIT
#ifndef QV_CORE_JSON_WRITER_H_
#define QV_CORE_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text_sink.h"

/// True for a member name that needs no escape: ASCII letters, digits and
/// underscores. The writers of records check their tables' names with it
/// at compile time.
constexpr bool IsPlainName(std::string_view name) {
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return !name.empty();
}

/// Writes one JSON document into a text sink as it goes, so that a document
/// of any size takes no more memory than the sink's block. Members of
/// objects and elements of arrays go one a line, indented by depth; an
/// inline array or object (of numbers, say) stays on one line. The caller gives the
/// calls in an order that makes a document: a key before each member's
/// value, every container ended.
class JsonWriter {
 public:
  explicit JsonWriter(TextSink& sink) : sink_(sink), out_(sink.text()) {}

  void BeginObject();
  /// An object whose members stay on the line it begins on.
  void BeginInlineObject();
  void EndObject();
  void BeginArray();
  /// An array whose elements stay on the line it begins on.
  void BeginInlineArray();
  void EndArray();

  /// The name of the next member of the object being written.
  void Key(std::string_view name);
  /// Key for a name that IsPlainName takes, as the key tables' names are,
  /// written without a look at its bytes.
  void PlainKey(std::string_view name);

  /// A string of any bytes: valid UTF-8 as it is, quote, backslash and
  /// control characters escaped, and each byte that is not part of a valid
  /// UTF-8 character as the character of the same number (U+0080 to U+00FF).
  void String(std::string_view bytes);
  void Unsigned(uint64_t value);
  void Signed(int64_t value);
  /// A rate, with three decimals; null when it is not a finite number.
  void Rate(double value);
  /// A number already written as JSON writes one ("48.363").
  void Number(std::string_view digits);
  void Bool(bool value);
  void Null();

  /// The member `key` with the string `bytes` and, when they are not valid
  /// UTF-8, the member `key`_hex with every byte in two lower-case
  /// hexadecimal digits, so that the bytes can be had back.
  void TextMember(std::string_view key, std::string_view bytes);

  /// Ends the document with a line feed.
  void Finish();

 private:
  struct Level {
    bool inlined;
    bool empty;
  };

  // What goes before a value or a key: a comma after an earlier one, then a
  // line break and the indent, or a blank in an inline array.
  void Separate();
  void Begin(char mark, bool inlined);
  void End(char mark);

  TextSink& sink_;
  std::string& out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

#endif  // QV_CORE_JSON_WRITER_H_
