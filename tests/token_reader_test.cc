// SPDX-License-Identifier: MIT
#include "token_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console.h"

namespace {

using namespace std::literals;

// Reads tokens from `buffer` until the end of its input; each token is
// followed by "@" and the line it was read on.
std::string Tokenize(TextBuffer& buffer) {
  g_lineNumber = 1;
  g_console.clear();
  std::string result;
  std::string_view token;
  while (buffer.ReadToken(token, true)) {
    result += std::string(token) + "@" + std::to_string(g_lineNumber) + " ";
  }
  return result;
}

std::string Tokenize(std::string_view text) {
  TextBuffer buffer{text};
  return Tokenize(buffer);
}

// A text in memory and the same text read from a file give the same tokens.
TEST(TokenReader, SplitsTokensAndCountsLines) {
  struct Case {
    std::string_view text;
    const char* tokens;
  } const cases[] = {
      {"", ""},
      {"  bpp_mask 0x10\n", "bpp_mask@1 0x10@1 "},
      // The marks are tokens of their own, blanks or not.
      {"(DF_OUTPUT_RGB|VG_MODEFLAG_QVGA)", "(@1 DF_OUTPUT_RGB@1 |@1 VG_MODEFLAG_QVGA@1 )@1 "},
      {"a\r\nb", "a@1 b@2 "},
      // A carriage return alone ends a line too, as old Mac editors end
      // them; CR LF ends one line.
      {"a\rb", "a@1 b@2 "},
      {"a\r\rb\r", "a@1 b@3 "},
      {"a\n\rb", "a@1 b@3 "},
      {"a\r\n\r\nb", "a@1 b@3 "},
      {"a\r \nb", "a@1 b@3 "},
      {"key=value key = value", "key=value@1 key@1 =@1 value@1 "},
      // Form feed, vertical tab, quotes and semicolons belong to words.
      {"a\fb \"c;d\"\v", "a\fb@1 \"c;d\"\v@1 "},
      {"\n\n\tword\n", "word@3 "},
      {"x)(y", "x@1 )@1 (@1 y@1 "},
      // The text ends at its first zero byte, in a word or between two.
      {"ab\0cd ef"sv, "ab@1 "},
      {"a\n\0\nb"sv, "a@1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tokenize(c.text), c.tokens);
    StringSource file(c.text);
    TextBuffer buffer(file);
    EXPECT_EQ(Tokenize(buffer), c.tokens);
  }
}

TEST(TokenReader, EndOfInputSkipsTheBlanksAndReportsTheLine) {
  struct Case {
    const char* text;
    bool quiet;
    int32_t line;
    const char* message;
  } const cases[] = {
      {"", false, 1, "Invalid File! - File ended abruptly on line 1\n"},
      {"", true, 1, ""},
      {"\n\n  \t", false, 3, "Invalid File! - File ended abruptly on line 3\n"},
      {"\r\r\n\r", false, 4, "Invalid File! - File ended abruptly on line 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_lineNumber = 1;
    g_console.clear();
    TextBuffer buffer{c.text};
    std::string_view token = "before";
    EXPECT_FALSE(buffer.ReadToken(token, c.quiet));
    EXPECT_EQ(token, "before");
    EXPECT_EQ(buffer.Position(), std::string_view(c.text).size());
    EXPECT_EQ(g_lineNumber, c.line);
    EXPECT_EQ(g_console, c.message);
  }
}

// A text read through a small buffer gives the tokens and lines of the
// same text in memory, wherever the refills cut it: in a word, between CR
// and LF, in a run of blanks, at a mark; and it ends at its first zero byte.
TEST(TokenReader, ReadsTheSameTokensWhereverARefillCutsTheText) {
  const std::string text =
      "manual_mode_0\\manual_timings flags ( VG_MODEFLAG_NEG_HSYNC|0x2 )\r\n"
      "\r\n   \t  hactive\t1024\n(x)|y ) \"quoted name\"\r\rold\r\r\nMac\r end";
  const std::string expected = Tokenize(text);
  const std::string withZero = text + std::string(1, '\0') + "after the end";
  for (size_t capacity = 1; capacity <= text.size() + 1; ++capacity) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, SIZE_MAX}) {
      SCOPED_TRACE(std::to_string(capacity) + " bytes read " + std::to_string(piece) + " at once");
      StringSource source(withZero, piece);
      TextBuffer buffer(source, capacity);
      EXPECT_EQ(Tokenize(buffer), expected);
      EXPECT_EQ(buffer.Position(), text.size());
    }
  }
}

// Looking ahead holds the text from the read position on, however far the
// byte looked for lies, and skipping it counts its line feeds.
TEST(TokenReader, LooksAheadAcrossRefills) {
  const std::string text = "=  \"a\nlong\nid\" next";
  for (size_t capacity : {size_t{1}, size_t{3}, size_t{64}}) {
    SCOPED_TRACE(capacity);
    g_lineNumber = 1;
    StringSource source(text, 2);
    TextBuffer buffer(source, capacity);
    const size_t open = buffer.FindAhead(0, "\"");
    const size_t close = buffer.FindAhead(open + 2, "\"");
    EXPECT_EQ(open, 3u);
    EXPECT_EQ(close, 13u);
    EXPECT_EQ(buffer.Ahead(close).substr(open + 1), "a\nlong\nid");
    EXPECT_EQ(buffer.FindAhead(0, "!"), std::string_view::npos);
    buffer.SkipText(close);
    EXPECT_EQ(g_lineNumber, 3);
    std::string_view token;
    ASSERT_TRUE(buffer.ReadToken(token, true));
    EXPECT_EQ(token, "\"");
    ASSERT_TRUE(buffer.ReadToken(token, true));
    EXPECT_EQ(token, "next");
  }
}

// A CR that skipping a quoted text passes and the LF that the next read
// skips end one line, as in the text between tokens.
TEST(TokenReader, CountsACrLfSplitBetweenSkipAndReadOnce) {
  g_lineNumber = 1;
  TextBuffer buffer{"\"x\r\n y\r\rz"};
  buffer.SkipText(3);
  EXPECT_EQ(g_lineNumber, 2);
  std::string_view token;
  ASSERT_TRUE(buffer.ReadToken(token, true));
  EXPECT_EQ(token, "y");
  EXPECT_EQ(g_lineNumber, 2);
  ASSERT_TRUE(buffer.ReadToken(token, true));
  EXPECT_EQ(token, "z");
  EXPECT_EQ(g_lineNumber, 4);
}

TEST(TokenReader, LeavesTheDelimiterBehindAWord) {
  g_lineNumber = 1;
  TextBuffer buffer{"  bpp_mask 0x10\n"};
  std::string_view token;
  ASSERT_TRUE(buffer.ReadToken(token, false));
  EXPECT_EQ(buffer.Rest(), " 0x10\n");
  ASSERT_TRUE(buffer.ReadToken(token, false));
  EXPECT_EQ(token, "0x10");
  EXPECT_EQ(buffer.Rest(), "\n");
}

// Both messages name the line of the last token read, blank lines skipped
// before it included.
TEST(TokenReader, MessagesNameTheLineOfTheLastToken) {
  g_lineNumber = 1;
  g_console.clear();
  TextBuffer buffer{"manual_mode_0\n\n  bpp_masks 0x10"};
  std::string_view token;
  ASSERT_TRUE(buffer.ReadToken(token, false));
  ASSERT_TRUE(buffer.ReadToken(token, false));
  PrintExpected("bpp_mask", token);
  PrintLineWarning(MessageKind::kTextAfterModes, "the text after the last mode is not read\n");
  EXPECT_EQ(g_console,
            "Error on line 3 - Expected bpp_mask  Read bpp_masks\n"
            "Warning: line 3 - the text after the last mode is not read\n");
}

}  // namespace
