// SPDX-License-Identifier: MIT
// Writes arbitrary bytes as a JSON string member and reads the document
// back: it is valid UTF-8 with every control character, quote and
// backslash escaped; the string holds each valid UTF-8 character of the
// bytes as it is and each other byte as the character of its number; and
// the _hex member is there exactly when the bytes are not UTF-8 and gives
// them back whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "json_writer.h"
#include "text_sink.h"
#include "utf8.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the JSON string that opens `text` (its quote included) into its
// characters, and moves `text` past it.
std::vector<uint32_t> ReadString(std::string_view& text) {
  Check(!text.empty() && text[0] == '"', "a string does not open with a quote");
  std::vector<uint32_t> characters;
  size_t at = 1;
  for (;;) {
    Check(at < text.size(), "a string is not closed");
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == '"') break;
    Check(byte >= 0x20, "a control character is not escaped");
    if (byte != '\\') {
      const Utf8Character read = ReadUtf8(text, at);
      Check(read.length != 0, "the document is not UTF-8");
      characters.push_back(read.c);
      at += read.length;
      continue;
    }
    Check(at + 1 < text.size(), "an escape is cut short");
    const char mark = text[at + 1];
    const std::string_view shortForms = "\"\\/bfnrt";
    const std::string_view meanings = "\"\\/\b\f\n\r\t";
    if (const size_t form = shortForms.find(mark); form != std::string_view::npos) {
      characters.push_back(static_cast<unsigned char>(meanings[form]));
      at += 2;
      continue;
    }
    Check(mark == 'u' && at + 6 <= text.size(), "an unknown escape");
    uint32_t c = 0;
    for (size_t i = 2; i < 6; ++i) {
      const int digit = HexDigit(text[at + i]);
      Check(digit >= 0, "a \\u escape without four hexadecimal digits");
      c = c << 4 | static_cast<uint32_t>(digit);
    }
    Check(c < 0x100, "a \\u escape beyond U+00FF");
    characters.push_back(c);
    at += 6;
  }
  text.remove_prefix(at + 1);
  return characters;
}

void Expect(std::string_view& text, std::string_view what) {
  Check(text.starts_with(what), "the document is not laid out as written");
  text.remove_prefix(what.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  const std::string_view input = bytes.view();
  TextSink sink;
  JsonWriter json(sink);
  json.BeginObject();
  json.TextMember("s", input);
  json.EndObject();
  json.Finish();
  std::string_view text = sink.text();
  Check(IsUtf8(text), "the document is not UTF-8");

  Expect(text, "{\n  \"s\": ");
  const std::vector<uint32_t> characters = ReadString(text);
  std::vector<uint32_t> expected;
  for (size_t at = 0; at < input.size();) {
    const Utf8Character read = ReadUtf8(input, at);
    expected.push_back(read.length != 0 ? read.c : static_cast<unsigned char>(input[at]));
    at += read.length != 0 ? read.length : 1;
  }
  Check(characters == expected, "the string lost or changed a character");

  const bool utf8 = IsUtf8(input);
  if (!utf8) {
    Expect(text, ",\n  \"s_hex\": ");
    std::string_view hex = text.substr(0, text.find('\n'));
    Check(hex.size() == 2 * input.size() + 2, "the _hex member has a wrong length");
    for (size_t i = 0; i < input.size(); ++i) {
      const int high = HexDigit(hex[1 + 2 * i]);
      const int low = HexDigit(hex[2 + 2 * i]);
      Check(high >= 0 && low >= 0 && (high << 4 | low) == static_cast<unsigned char>(input[i]),
            "the _hex member does not give the bytes back");
    }
    text.remove_prefix(hex.size());
  }
  Expect(text, "\n}\n");
  Check(text.empty(), "bytes after the document");
  return 0;
}
