// SPDX-License-Identifier: MIT
#include "value_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "symbol_table.h"

namespace {

// Comparing neighbours with a strict less-than proves both the order and that no name occurs
// twice; looking up each name then has to give back its own index.
TEST(SymbolTable, IsSortedUniqueAndEveryNameIsFoundAtItsIndex) {
  for (int32_t i = 0; i < kSymbolCount; ++i) {
    SCOPED_TRACE(SymbolTable[i].name);
    if (i > 0) {
      // One side has to be a string_view: two plain char pointers would compare by address, not by
      // text.
      EXPECT_LT(std::string_view(SymbolTable[i - 1].name), SymbolTable[i].name);
    }
    EXPECT_EQ(FindSymbol(SymbolTable[i].name), i);
  }
  // A miss gives -1, be it for another case, a mere prefix of a name such as VOP_MODE_601, or an
  // empty name.
  EXPECT_EQ(FindSymbol("vop_mode_601"), -1);
  EXPECT_EQ(FindSymbol("VOP_MODE_60"), -1);
  EXPECT_EQ(FindSymbol(""), -1);
}

TEST(ValueParser, ParsesOneToken) {
  // Hexadecimal saturates at 0xFFFFFFFF, decimal at the limits of a signed 32-bit number, whose
  // bits are then the value: "-2147483649" stops at -2147483648, which is 0x80000000. Reading ends
  // at the first character that does not fit, so "0x1G" gives 1.
  struct Case {
    const char* token;
    uint32_t value;
  } const cases[] = {
      {"VOP_MODE_601", 0x5},
      {"VG_FLICKER_FILTER_5_16", 0x50000000},
      {"VG_MODEFLAG_INTERLACED", 0x4},
      {"VG_MODEFLAG_INT_ADDRESS", 0x0},
      {"vop_mode_601", 0},  // names are case-sensitive
      {"VOP_MODE_60", 0},
      {"0x", 0},
      {"0X1f", 0x1F},
      {"0x1G", 0x1},
      {"0xFFFFFFFF", 0xFFFFFFFF},
      {"0x100000000", 0xFFFFFFFF},  // saturates
      {"0x+5", 0},                  // digits must follow the prefix at once
      {"0x0x10", 0},
      {"x10", 0},
      {"12abc", 12},
      {"+7", 7},
      {"-1", 0xFFFFFFFF},
      {"-0x10", 0},  // decimal: the sign, one zero, then a stop
      {"010", 10},   // no octal
      {"2147483647", 0x7FFFFFFF},
      {"2147483648", 0x7FFFFFFF},
      {"99999999999999999999999", 0x7FFFFFFF},
      {"-2147483648", 0x80000000},
      {"-2147483649", 0x80000000},
      {"-99999999999999999999999", 0x80000000},
      {"\v\f42", 42},
      {"(", 0},
      {"+-5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(ParseValue(c.token), c.value);
  }
}

// The value alone cannot show a bad token, as "0" and "(" both give 0. A token is also unclean
// when it saturates or starts with skipped white space: "\v42" reads as 42 and still fails here.
TEST(ValueParser, TellsCleanValuesFromTextReadAsSomethingElse) {
  const char* const clean[] = {
      "VOP_MODE_601", "DF_DISPLAY_CRT", "0", "0x0", "0X1f", "0xFFFFFFFF", "0x00000000001",
      "+7", "-1", "2147483647", "-2147483648", "00000000000000000000042",
  };
  const char* const unclean[] = {
      "DF_DISPLAY_CTR", "vop_mode_601", "1280px", "12.5", "0x", "0x1G", "-0x10", "+0x10", "-",
      "+", "+-5", "\v42", "\f42", "2147483648", "-2147483649", "0x100000000",
      "99999999999999999999999", "(", ")", "|",
  };
  for (const char* token : clean) EXPECT_TRUE(IsCleanValue(token)) << token;
  for (const char* token : unclean) EXPECT_FALSE(IsCleanValue(token)) << token;
}

TEST(ValueParser, WarnsOfEachValueThatIsNotClean) {
  // Warnings are appended to this global text, so what an earlier test left has to go first.
  g_console.clear();
  g_lineNumber = 7;
  // A clean value adds nothing to the console; the next three warn and still return what was read,
  // 1280 showing up as 0x500.
  EXPECT_EQ(ParseTextValue("0x10"), 0x10u);
  EXPECT_EQ(ParseTextValue("1280px"), 1280u);
  EXPECT_EQ(ParseTextValue("-0x10"), 0u);
  EXPECT_EQ(ParseTextValue("2147483648"), 0x7FFFFFFFu);
  EXPECT_EQ(g_console,
            "Warning: line 7 - value 1280px is not a number or a known constant; read as 0x500\n"
            "Warning: line 7 - value -0x10 is not a number or a known constant; read as 0x0\n"
            "Warning: line 7 - value 2147483648 is not a number or a known constant; "
            "read as 0x7FFFFFFF\n");
}

// The caller reads the first token and hands it over; an opening parenthesis there starts a list
// whose members are ORed, with or without bars between them.
TEST(ValueParser, ReadsFieldValuesAndOrLists) {
  const std::string eof = "Invalid File! - File ended abruptly on line 1\n";
  const std::string paren = "Warning: line 1 - value ( is not a number or a known constant; read as 0x0\n";
  struct Case {
    const char* text;  // the whole value, first token included
    // False when the input ends before the closing parenthesis; the field still holds the members
    // read so far, 1 | 2 = 0x3.
    bool complete;
    uint32_t value;
    const char* rest;
    std::string console;
  } const cases[] = {
      {"0x10 next", true, 0x10, " next", ""},
      {"( VG_MODEFLAG_NEG_HSYNC | VG_MODEFLAG_NEG_VSYNC | 0x100 ) next", true, 0x103, " next", ""},
      {"(VG_MODEFLAG_NEG_HSYNC VG_MODEFLAG_NEG_VSYNC)", true, 0x3, "", ""},
      {"(||1|||2|)", true, 0x3, "", ""},
      {"()", true, 0, "", ""},
      {"(||)", true, 0, "", ""},
      // No nesting: the inner "(" is a member worth 0, the first ")" closes.
      {"((4)8)", true, 0x4, "8)", paren},
      {")", true, 0, "",
       "Warning: line 1 - value ) is not a number or a known constant; read as 0x0\n"},
      {"(1\n|\nVG_MODEFLAG_NEG_HSYN\n2\n)", true, 0x3, "",
       "Warning: line 3 - value VG_MODEFLAG_NEG_HSYN is not a number or a known constant; "
       "read as 0x0\n"},
      // The list is cut off by the end of the input.
      {"(1 | 2", false, 0x3, "", eof},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reading a list over several lines advances the line number, so each case starts again at 1.
    g_lineNumber = 1;
    g_console.clear();
    TextBuffer buffer{c.text};
    std::string_view token;
    ASSERT_TRUE(buffer.ReadToken(token, false));
    // A start value that no case expects shows that the field is overwritten, even by an empty
    // list worth 0.
    uint32_t field = 0xDEADBEEF;
    EXPECT_EQ(ReadFieldValue(buffer, token, field), c.complete);
    EXPECT_EQ(field, c.value);
    if (c.complete) {
      EXPECT_EQ(buffer.Rest(), c.rest);
    }
    EXPECT_EQ(g_console, c.console);
  }
}

}  // namespace
