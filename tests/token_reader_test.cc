// SPDX-License-Identifier: MIT
#include "token_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"

namespace {

// Reads tokens until the end of the input; each token is followed by "@"
// and the line it was read on.
std::string Tokenize(std::string_view text) {
  g_lineNumber = 1;
  g_console.clear();
  TextBuffer buffer{text};
  std::string result;
  std::string_view token;
  while (ReadToken(buffer, token, true)) {
    result += std::string(token) + "@" + std::to_string(g_lineNumber) + " ";
  }
  return result;
}

TEST(TokenReader, SplitsTokensAndCountsLines) {
  struct Case {
    const char* text;
    const char* tokens;
  } const cases[] = {
      {"", ""},
      {"  bpp_mask 0x10\n", "bpp_mask@1 0x10@1 "},
      // The marks are tokens of their own, blanks or not.
      {"(DF_OUTPUT_RGB|VG_MODEFLAG_QVGA)", "(@1 DF_OUTPUT_RGB@1 |@1 VG_MODEFLAG_QVGA@1 )@1 "},
      {"a\r\nb", "a@1 b@2 "},
      // A carriage return alone does not start a line.
      {"a\rb", "a@1 b@1 "},
      {"key=value key = value", "key=value@1 key@1 =@1 value@1 "},
      // Form feed, vertical tab, quotes and semicolons belong to words.
      {"a\fb \"c;d\"\v", "a\fb@1 \"c;d\"\v@1 "},
      {"\n\n\tword\n", "word@3 "},
      {"x)(y", "x@1 )@1 (@1 y@1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tokenize(c.text), c.tokens);
  }
}

TEST(TokenReader, EndOfInputLeavesBufferAndTokenAndReportsLine) {
  struct Case {
    const char* text;
    bool quiet;
    int32_t line;
    const char* message;
  } const cases[] = {
      {"", false, 1, "Invalid File! - File ended abruptly on line 1\n"},
      {"", true, 1, ""},
      // The line feeds are counted although the whitespace stays unread.
      {"\n\n  \t", false, 3, "Invalid File! - File ended abruptly on line 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_lineNumber = 1;
    g_console.clear();
    TextBuffer buffer{c.text};
    std::string_view token = "before";
    EXPECT_FALSE(ReadToken(buffer, token, c.quiet));
    EXPECT_EQ(token, "before");
    EXPECT_EQ(buffer.pos, 0u);
    EXPECT_EQ(g_lineNumber, c.line);
    EXPECT_EQ(g_console, c.message);
  }
}

TEST(TokenReader, LeavesTheDelimiterBehindAWord) {
  g_lineNumber = 1;
  TextBuffer buffer{"  bpp_mask 0x10\n"};
  std::string_view token;
  ASSERT_TRUE(ReadToken(buffer, token, false));
  EXPECT_EQ(buffer.Rest(), " 0x10\n");
  ASSERT_TRUE(ReadToken(buffer, token, false));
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
  ASSERT_TRUE(ReadToken(buffer, token, false));
  ASSERT_TRUE(ReadToken(buffer, token, false));
  PrintExpected("bpp_mask", token);
  PrintLineWarning("the text after the last mode is not read\n");
  EXPECT_EQ(g_console,
            "Error on line 3 - Expected bpp_mask  Read bpp_masks\n"
            "Warning: line 3 - the text after the last mode is not read\n");
}

}  // namespace
