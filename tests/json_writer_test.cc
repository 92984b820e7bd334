// SPDX-License-Identifier: MIT
#include "json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::ordered_json;

// The document {"s": bytes} as the writer writes it.
std::string TextDocument(std::string_view bytes) {
  // The sink is built without a stream, so the finished document can be taken from it with text()
  // once Finish() has ended it.
  TextSink sink;
  JsonWriter json(sink);
  json.BeginObject();
  json.TextMember("s", bytes);
  json.EndObject();
  json.Finish();
  return sink.text();
}

// Bytes that do not form valid UTF-8 are each given as the character of the same number, while
// valid sequences around them stay as they are. For E2 82 61 C3 A9 the reader gets U+00E2, U+0082,
// "a" and an unchanged U+00E9; the hex member then holds the whole string, e28261c3a9, not just
// the bad bytes.
TEST(JsonWriter, EscapesStringsAndKeepsBytesThatAreNotUtf8) {
  struct Case {
    const char* what;
    // The control character case passes its length, 9, because its first byte is NUL and a plain
    // literal would end there. A hex escape takes all hex digits after it, so a literal is split
    // where an "a" follows one.
    std::string bytes;
    std::string parsed;  // the string a JSON reader gets back, in UTF-8
    std::string hex;     // the _hex member, or "" when there is none
  } const cases[] = {
      {"plain ASCII", "QV 800x480 Panel Disk", "QV 800x480 Panel Disk", ""},
      {"quote, backslash, slash and DEL", "a\"b\\c/d\x7F", "a\"b\\c/d\x7F", ""},
      {"every control character", std::string("\0\x01\b\t\n\f\r\x1B\x1F", 9),
       std::string("\0\x01\b\t\n\f\r\x1B\x1F", 9), ""},
      {"valid UTF-8 of two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA5",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA5", ""},
      {"the largest character and one beside a surrogate", "\xF4\x8F\xBF\xBF\xED\x9F\xBF",
       "\xF4\x8F\xBF\xBF\xED\x9F\xBF", ""},
      {"a Latin-1 name", "caf\xE9.bin", "caf\xC3\xA9.bin", "636166e92e62696e"},
      {"a lone continuation byte and 0xFF", "\x80-\xFF", "\xC2\x80-\xC3\xBF", "802dff"},
      {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF", "c0af"},
      {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", "eda080"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80", "f4908080"},
      {"a character cut short at the end", "a\xE2\x82", "a\xC3\xA2\xC2\x82", "61e282"},
      {"a character cut short by the next", "\xE2\x82" "a\xC3\xA9", "\xC3\xA2\xC2\x82" "a\xC3\xA9",
       "e28261c3a9"},
      {"a control character beside a byte that is not UTF-8", "\n\xE9\"", "\n\xC3\xA9\"",
       "0ae922"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = TextDocument(c.bytes);
    // The reader refuses raw control characters and bytes that are not UTF-8.
    const ordered_json document = ordered_json::parse(text);
    ordered_json expected = {{"s", c.parsed}};
    // The whole document is compared, so a hex member that appears for valid UTF-8 fails the test
    // as much as a missing one; ordered_json also compares the order, so it must come after "s".
    if (!c.hex.empty()) expected["s_hex"] = c.hex;
    EXPECT_EQ(document, expected) << text;
  }
}

// The layout people read: members and elements one a line, inline
// containers on one, empty ones closed at once.
TEST(JsonWriter, IndentsContainersAndKeepsInlineOnesOnOneLine) {
  TextSink sink;
  JsonWriter json(sink);
  json.BeginObject();
  json.Key("format");
  json.String("x/1");
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Key("none");
  json.BeginObject();
  json.EndObject();
  json.Key("list");
  json.BeginArray();
  // Inside a block array an inline container takes one indented line of its own, and EndArray
  // closes both kinds.
  json.BeginInlineArray();
  json.Signed(-512);
  json.Unsigned(511);
  json.EndArray();
  json.BeginInlineObject();
  json.Key("base");
  json.Unsigned(234);
  json.Key("flags");
  // Nested in an inline object, this array stays on the line of its parent.
  json.BeginInlineArray();
  json.String("A");
  json.EndArray();
  json.EndObject();
  json.EndArray();
  // Keys need the same escaping as string values.
  json.Key("a \"key\"\n");
  json.Unsigned(1);
  json.Key("limits");
  json.BeginInlineArray();
  // Both limits lie beyond the 53 bits a double holds exactly, so a writer going through double
  // would change their digits.
  json.Unsigned(std::numeric_limits<uint64_t>::max());
  json.Signed(std::numeric_limits<int64_t>::min());
  json.Bool(true);
  json.Bool(false);
  json.Null();
  json.EndArray();
  json.EndObject();
  json.Finish();
  const std::string expected =
      "{\n"
      "  \"format\": \"x/1\",\n"
      "  \"empty\": [],\n"
      "  \"none\": {},\n"
      "  \"list\": [\n"
      "    [-512, 511],\n"
      "    {\"base\": 234, \"flags\": [\"A\"]}\n"
      "  ],\n"
      "  \"a \\\"key\\\"\\n\": 1,\n"
      "  \"limits\": [18446744073709551615, -9223372036854775808, true, false, null]\n"
      "}\n";
  // Compares the layout byte for byte: two spaces a level and one newline at the end.
  EXPECT_EQ(sink.text(), expected);
  EXPECT_EQ(ordered_json::parse(sink.text()),
            ordered_json::parse(R"({"format": "x/1", "empty": [], "none": {},
                "list": [[-512, 511], {"base": 234, "flags": ["A"]}], "a \"key\"\n": 1,
                "limits": [18446744073709551615, -9223372036854775808, true, false, null]})"));
}

// Trailing zeros stay (59.94005994 gives 59.940), large values get no exponent, and NaN and the
// infinities become null, as JSON has no number for them.
TEST(JsonWriter, WritesRatesWithThreeDecimals) {
  struct Case {
    double rate;
    const char* text;
  } const cases[] = {
      {60.0, "60.000"},
      {59.94005994, "59.940"},
      {31.46875, "31.469"},
      {0.0004, "0.000"},
      {-1.5, "-1.500"},
      {1e20, "100000000000000000000.000"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextSink sink;
    JsonWriter json(sink);
    json.BeginInlineArray();
    json.Rate(c.rate);
    json.EndArray();
    json.Finish();
    EXPECT_EQ(sink.text(), std::string("[") + c.text + "]\n");
    const ordered_json parsed = ordered_json::parse(sink.text());
    if (std::isfinite(c.rate)) {
      // The tolerance is half of the last decimal, scaled up for rates above 1: 0.0005 for 0.0004,
      // which reads back as 0, and 0.03 for 60. The exact digits are checked by the text
      // comparison above.
      EXPECT_NEAR(parsed[0].get<double>(), c.rate, 0.0005 * std::max(1.0, std::fabs(c.rate)));
    } else {
      EXPECT_TRUE(parsed[0].is_null());
    }
  }
}

}  // namespace
