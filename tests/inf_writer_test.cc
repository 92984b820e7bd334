// SPDX-License-Identifier: MIT
#include "inf_writer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform_file.h"
#include "tool_runner.h"

namespace {

constexpr LocalDate kDate{3, 7, 2006};

std::string Inf(InfVariant variant, std::string_view infName, std::string_view diskId,
                std::string_view binaryName, int64_t size, LocalDate date = kDate,
                int32_t simultaneousCrt = 1) {
  std::string inf;
  WriteDriverInf(variant, inf, infName, diskId, binaryName, size, date, simultaneousCrt);
  return inf;
}

size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

TEST(InfWriter, WritesBothVariantsWholeAsTheGoldenFiles) {
  const std::string mode = Inf(InfVariant::kMode, "custom.inf", "Disk One", "custom.bin", 1234);
  const std::string panel = Inf(InfVariant::kPanel, "custom.inf", "Disk One", "custom.bin", 1234);
  EXPECT_EQ(mode, Golden("mode.inf"));
  EXPECT_EQ(panel, Golden("panel.inf"));
  EXPECT_EQ(mode.size(), 2857u);
  EXPECT_EQ(panel.size(), 3349u);
  EXPECT_EQ(Lines(mode), 127u);
  EXPECT_EQ(Lines(panel), 136u);
  EXPECT_EQ(mode.find('\n'), mode.find("\r\n") + 1);
  EXPECT_EQ(mode.substr(mode.size() - 27), "VRH          = \"Varnholt\"\r\n");
}

TEST(InfWriter, LengthFollowsTheInsertedTexts) {
  struct Case {
    const char* infName;
    const char* diskId;
    const char* binaryName;
    int64_t size;
    int32_t simultaneousCrt;
  } const cases[] = {
      {"a.inf", "d", "b.bin", 12, 0},
      {"dir/sub/x.inf", "Disk with  blanks", "out/dir/file.bin", 3296, -1},
      {"%s%i.inf", "id [100]", "n[1] x.bin", 2147483647, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.infName);
    const size_t common = std::string_view(c.infName).size() +
                          2 * std::string_view(c.diskId).size() +
                          2 * std::string_view(c.binaryName).size() +
                          std::to_string(c.size).size();
    EXPECT_EQ(Inf(InfVariant::kMode, c.infName, c.diskId, c.binaryName, c.size, kDate,
                  c.simultaneousCrt).size(),
              2807 + common);
    EXPECT_EQ(Inf(InfVariant::kPanel, c.infName, c.diskId, c.binaryName, c.size, kDate,
                  c.simultaneousCrt).size(),
              3298 + common + std::to_string(c.simultaneousCrt).size());
  }
}

TEST(InfWriter, InsertsTextsByteForByte) {
  const std::string inf =
      Inf(InfVariant::kPanel, "x%s.inf", "A  B \\5", "p d.bin", 3296, kDate, -1);
  EXPECT_EQ(inf.find("; x%s.inf\r\n"), 0u);
  EXPECT_NE(inf.find("\r\nA  B \\5 = QV, PCI\\VEN_7E31&DEV_4C05\r\n"), std::string::npos);
  EXPECT_NE(inf.find("\r\n[qv.Custom]\r\np d.bin\r\n"), std::string::npos);
  EXPECT_NE(inf.find("%REG_SZ%,       \"\\??\\C:\\windows\\system32\\p d.bin\"\r\n"),
            std::string::npos);
  EXPECT_NE(inf.find("HKR,, PanelFileSize,               %REG_DWORD%,    3296\r\n"), std::string::npos);
  EXPECT_NE(inf.find("SimultaneousCRT,             %REG_DWORD%,    -1\r\n"), std::string::npos);
  EXPECT_NE(inf.find("DiskId       = \"A  B \\5\"\r\n"), std::string::npos);
}

// The disk id is the key of the model line and, between quotes, the DiskId
// string. Setup would read some ids otherwise: those go between quotes in
// the model line too, and both quotings double each '"' and '%'. The disk
// line names the DiskId string, which setup inserts without reading %% as
// %: an id with a percent sign stands there itself.
TEST(InfWriter, QuotesTheDiskIdWhereSetupWouldReadItOtherwise) {
  struct Case {
    std::string diskId;
    std::string key;     // as the model line writes it
    std::string string;  // as the DiskId line writes it, quotes included
    std::string disk = "%DiskId%";  // as the disk line names the disk
  } const cases[] = {
      {"QV Disk  1.0", "QV Disk  1.0", "\"QV Disk  1.0\""},
      {"x[1] (a|b) \\ # ~", "x[1] (a|b) \\ # ~", "\"x[1] (a|b) \\ # ~\""},
      // A comment.
      {"QV; 1", "\"QV; 1\"", "\"QV; 1\""},
      // More fields.
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"a=b", "\"a=b\"", "\"a=b\""},
      // The quotes themselves.
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\"", "\"\"\"\""},
      // A string to replace, and a percent sign alone.
      {"%VRH%", "\"%%VRH%%\"", "\"%%VRH%%\"", "\"%%VRH%%\""},
      {"100%", "\"100%%\"", "\"100%%\"", "\"100%%\""},
      {"5% \"A\"", "\"5%% \"\"A\"\"\"", "\"5%% \"\"A\"\"\"", "\"5%% \"\"A\"\"\""},
      // Control characters.
      {"a\tb", "\"a\tb\"", "\"a\tb\""},
      {std::string("a\0b", 3), std::string("\"a\0b\"", 5), std::string("\"a\0b\"", 5)},
      {"\x1F", "\"\x1F\"", "\"\x1F\""},
      {"a\x7F", "\"a\x7F\"", "\"a\x7F\""},
      // A section header.
      {"[QV]", "\"[QV]\"", "\"[QV]\""},
      // Blanks that setup trims.
      {" QV", "\" QV\"", "\" QV\""},
      {"\tQV", "\"\tQV\"", "\"\tQV\""},
      {"QV ", "\"QV \"", "\"QV \""},
      {"QV\t", "\"QV\t\"", "\"QV\t\""},
      // A line continuation.
      {"QV\\", "\"QV\\\"", "\"QV\\\""},
  };
  const std::string plain = Inf(InfVariant::kMode, "a.inf", "D", "b.bin", 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diskId);
    const std::string expected = Replaced(
        Replaced(Replaced(plain, "\r\nD = QV, ", "\r\n" + c.key + " = QV, "),
                 "DiskId       = \"D\"", "DiskId       = " + c.string),
        "\r\n1 = %DiskId%,,,", "\r\n1 = " + c.disk + ",,,");
    EXPECT_EQ(Inf(InfVariant::kMode, "a.inf", c.diskId, "b.bin", 12), expected);
  }
}

// The binary file's name stands alone in the copy list, between quotes
// where setup would read it otherwise, as the disk id in the model line;
// in the CustomFile and PanelFile values, which stand between quotes, each
// '"' and '%' is doubled.
TEST(InfWriter, QuotesTheBinaryNameWhereSetupWouldReadItOtherwise) {
  struct Case {
    std::string name;
    std::string copied;  // as the copy list writes it
    std::string value;   // as the registry values write it, between their quotes
  } const cases[] = {
      {"mode 1.bin", "mode 1.bin", "mode 1.bin"},
      {"x].bin", "x].bin", "x].bin"},
      {"a;b.bin", "\"a;b.bin\"", "a;b.bin"},
      {"a,b.bin", "\"a,b.bin\"", "a,b.bin"},
      {"a=b.bin", "\"a=b.bin\"", "a=b.bin"},
      {"[x].bin", "\"[x].bin\"", "[x].bin"},
      {"%VRH%.bin", "\"%%VRH%%.bin\"", "%%VRH%%.bin"},
      {"\"q\".bin", "\"\"\"q\"\".bin\"", "\"\"q\"\".bin"},
      {" a.bin", "\" a.bin\"", " a.bin"},
      {"a.bin ", "\"a.bin \"", "a.bin "},
      {"a [1];x,%y%=\"z\".bin", "\"a [1];x,%%y%%=\"\"z\"\".bin\"", "a [1];x,%%y%%=\"\"z\"\".bin"},
  };
  const std::string folder = "\"\\??\\C:\\windows\\system32\\";
  for (const InfVariant variant : {InfVariant::kMode, InfVariant::kPanel}) {
    const std::string plain = Inf(variant, "a.inf", "D", "b.bin", 12);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string expected =
          Replaced(Replaced(plain, "[qv.Custom]\r\nb.bin\r\n", "[qv.Custom]\r\n" + c.copied + "\r\n"),
                   folder + "b.bin\"", folder + c.value + "\"");
      EXPECT_EQ(Inf(variant, "a.inf", "D", c.name, 12), expected);
    }
  }
}

// Setup reads an INF without a byte-order mark in the ANSI code page, so a
// UTF-8 INF with letters beyond ASCII is written as UTF-16 with its mark:
// the same text, character for character, each name in its own units.
TEST(InfWriter, WritesAUtf8InfBeyondAsciiAsUtf16) {
  const auto ascii = [](const std::string& text) { return Utf16(text, false, false); };
  const auto units = [](std::initializer_list<uint16_t> list) { return Units(list, false); };
  struct Case {
    std::string utf8;
    std::string utf16;
  } const cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e Modus", ascii("Gr") + units({0xFC, 0xDF}) + ascii("e Modus")},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9",
       units({0x65E5, 0x672C}) + ascii(" ") + units({0x3A9})},
      // Beyond U+FFFF, a surrogate pair.
      {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
      // The least and the greatest character of each length, and those
      // around the surrogates.
      {"\xC2\x80\xDF\xBF", units({0x80, 0x7FF})},
      {"\xE0\xA0\x80\xEF\xBF\xBF", units({0x800, 0xFFFF})},
      {"\xED\x9F\xBF\xEE\x80\x80", units({0xD7FF, 0xE000})},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", units({0xD800, 0xDC00, 0xDBFF, 0xDFFF})},
  };
  for (const InfVariant variant : {InfVariant::kMode, InfVariant::kPanel}) {
    // The names and the disk id stand where the three marks stand.
    const std::string plain = Utf16(Inf(variant, "<i>.inf", "<d>", "<b>.bin", 12), false);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.utf8);
      std::string expected = ReplacedAll(plain, ascii("<i>"), ascii("i") + c.utf16);
      expected = ReplacedAll(expected, ascii("<d>"), ascii("d") + c.utf16);
      expected = ReplacedAll(expected, ascii("<b>"), ascii("b") + c.utf16);
      EXPECT_EQ(Inf(variant, "i" + c.utf8 + ".inf", "d" + c.utf8, "b" + c.utf8 + ".bin", 12),
                expected);
    }
  }
}

// An INF that is not UTF-8, such as one with the names of a text that
// Notepad saved as "ANSI", keeps its bytes: setup reads them in the code
// page they were written in. One such name decides for the whole INF.
TEST(InfWriter, KeepsTheBytesOfAnInfThatIsNotUtf8) {
  const std::string cases[] = {
      "Gr\xFC\xDF" "e Modus",  // code page 1252
      // A continuation byte alone, and a character cut short.
      "\x80",
      "\xE6\x97x",
      "\xF0\x9F\x98",
      // Overlong forms.
      "\xC0\xAF",
      "\xC1\xBF",
      "\xE0\x9F\xBF",
      "\xF0\x8F\xBF\xBF",
      // Surrogates, beyond U+10FFFF, and bytes that start no character.
      "\xED\xA0\x80",
      "\xED\xBF\xBF",
      "\xF4\x90\x80\x80",
      "\xF8\x88\x80\x80\x80",
      "\xFF",
  };
  const std::string name = "Gr\xC3\xBC\xC3\x9F" "e.bin";
  const std::string plain =
      ReplacedAll(Inf(InfVariant::kMode, "a.inf", "D", "B.bin", 12), "B.bin", name);
  for (const std::string& diskId : cases) {
    SCOPED_TRACE(diskId);
    const std::string expected =
        Replaced(Replaced(plain, "\r\nD = QV, ", "\r\n" + diskId + " = QV, "),
                 "DiskId       = \"D\"", "DiskId       = \"" + diskId + "\"");
    EXPECT_EQ(Inf(InfVariant::kMode, "a.inf", diskId, name, 12), expected);
  }
}

TEST(InfWriter, WritesTheDriverDate) {
  struct Case {
    LocalDate date;
    const char* line;
  } const cases[] = {
      {{3, 7, 2006}, "\r\nDriverVer=03/07/2006, 3.03.02\r\n"},
      {{12, 31, 2026}, "\r\nDriverVer=12/31/2026, 3.03.02\r\n"},
      // A clock reading that cannot be converted.
      {{}, "\r\nDriverVer=00/00/0000, 3.03.02\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string inf = Inf(InfVariant::kMode, "a.inf", "d", "b.bin", 12, c.date);
    EXPECT_NE(inf.find(c.line), std::string::npos);
  }
}

// A run that crosses midnight writes the date of either day, and the
// end-to-end checks take both; any other date still fails them.
TEST(LocalDate, ChecksTakeTheDateAtTheStartOrTheEndOfARun) {
  const LocalDate start{12, 31, 2026};
  const LocalDate end{1, 1, 2027};
  const std::string expected = Inf(InfVariant::kMode, "a.inf", "d", "b.bin", 12);
  const std::string atEnd = Inf(InfVariant::kMode, "a.inf", "d", "b.bin", 12, end);
  EXPECT_EQ(WithDriverDate(expected, end), atEnd);
  EXPECT_EQ(WithDriverDate("no INF", end), "no INF");
  // An INF in UTF-16 too.
  EXPECT_EQ(WithDriverDate(Inf(InfVariant::kMode, "a.inf", "\xCE\xA9", "b.bin", 12, start), end),
            Inf(InfVariant::kMode, "a.inf", "\xCE\xA9", "b.bin", 12, end));
  for (const LocalDate& date : {start, end}) {
    ExpectFiles({{"a.inf", Inf(InfVariant::kMode, "a.inf", "d", "b.bin", 12, date)}, {"b", "x"}},
                {{"a.inf", expected}, {"b", "x"}}, start, end);
  }
  EXPECT_NONFATAL_FAILURE(ExpectFiles({{"a.inf", expected}}, {{"a.inf", expected}}, start, end),
                          "a.inf");
  EXPECT_NONFATAL_FAILURE(ExpectFiles({{"a.inf", atEnd}}, {{"a.inf", expected}}, start, start),
                          "a.inf");
}

TEST(LocalDate, ReadsTheClock) {
  const LocalDate now = TodaysLocalDate();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
}

}  // namespace
