// SPDX-License-Identifier: MIT
// Runs the built qvpanel in a fresh directory and compares everything it
// leaves: standard output, standard error, exit status and every file.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "inf_writer.h"
#include "le32.h"
#include "platform_file.h"
#include "tool_runner.h"

namespace {

// Builds a panel text and the binary it must compile to from one table, runs the tool on the text
// and compares the results. PanelText and PanelBinary give the base pair, and a test that changes
// a line of one changes the matching word of the other. ExpectRun and ExpectCompiled check a
// compile, ExpectToolCase checks runs with other arguments or files, and the last test takes one
// text through compile, dump and second compile. Expected line numbers rest on the layout of the
// base text, so a row added to the table moves them.
const std::string kTool = QVPANEL_PATH;
// What the tool prints once it has read the three header lines of PanelText. Warnings and errors
// from the rest of the text come after it on standard output.
const std::string kAnnounce =
    "Binary File specified as out.bin\n.Inf File specified as out.inf\nDisk ID = \"Test Disk\"\n";

// A key of the panel text, the value the base text gives it, and the file
// offset of the word it fills.
struct PanelLine {
  const char* key;
  const char* text;
  // The word as stored, so a negative number stands here in two's complement: -2 is 0xFFFFFFFE.
  uint32_t value;
  size_t offset;
};

// Every value differs, so a value stored in the wrong word shows; hactive
// equals panel_width, so the base text draws no warning. Line 4 holds
// show_crt_modes and line 26 frequency.
const PanelLine kPanelLines[] = {
    {"show_crt_modes", "1", 1, 8},
    {"simultaneous_CRT", "-2", 0xFFFFFFFE, 12},
    {"flags", "( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )", 0x1008, 20},
    {"panel_width", "1024", 1024, 40},
    {"panel_height", "0x258", 600, 44},
    {"panel_tim1", "0x1003", 0x1003, 48},
    {"panel_tim2", "0x1004", 0x1004, 52},
    {"panel_dither_ctl", "0x1005", 0x1005, 56},
    {"panel_pad_sel_low", "0x1006", 0x1006, 60},
    {"panel_pad_sel_high", "0x1007", 0x1007, 64},
    {"hactive", "0x400", 1024, 68},
    {"hblankstart", "0x1009", 0x1009, 72},
    {"hsyncstart", "0x100A", 0x100A, 76},
    {"hsyncend", "0x100B", 0x100B, 80},
    {"hblankend", "0x100C", 0x100C, 84},
    {"htotal", "0x100D", 0x100D, 88},
    {"vactive", "0x100E", 0x100E, 92},
    {"vblankstart", "0x100F", 0x100F, 96},
    {"vsyncstart", "0x1010", 0x1010, 100},
    {"vsyncend", "0x1011", 0x1011, 104},
    {"vblankend", "0x1012", 0x1012, 108},
    {"vtotal", "0x1013", 0x1013, 112},
    {"frequency", "0xFFFFFFFF", 0xFFFFFFFF, 140},
};

std::string PanelText() {
  std::string text = "binary_file out.bin\ninf_file out.inf\ndisk_id \"Test Disk\"\n";
  for (const PanelLine& line : kPanelLines) {
    text += line.key;
    text += ' ';
    text += line.text;
    text += '\n';
  }
  return text;
}

// Extra size i of a generated list is (0x100 + i) x (0x200 + i).
std::string ExtraSizesText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "extra_width " + std::to_string(0x100 + i) + "\nextra_height " +
            std::to_string(0x200 + i) + "\n";
  }
  return text;
}

// The bytes of PanelText followed by `extraCount` generated extra sizes.
std::string PanelBinary(int extraCount) {
  // The 8 letters and 136 zero bytes make the 144-byte record. Words that no table row fills, such
  // as the one at offset 16, are therefore expected to be zero.
  std::string binary = "QVXP_BIN" + std::string(136, '\0');
  for (const PanelLine& line : kPanelLines) SetWord(binary, line.offset, line.value);
  for (uint32_t i = 0; i < static_cast<uint32_t>(extraCount); ++i) {
    AppendLe32(binary, 0x100 + i);
    AppendLe32(binary, 0x200 + i);
  }
  return binary;
}

// Only the size of the binary goes into the INF, not its bytes. The CRT value is passed separately
// and defaults to the -2 of the base text, so a test that changes simultaneous_CRT must pass its
// own value here. The date is that of the moment of the call.
std::string ExpectedInf(const std::string& binary, int32_t simultaneousCrt = -2,
                        const std::string& infName = "out.inf",
                        const std::string& binaryName = "out.bin",
                        const std::string& diskId = "Test Disk") {
  std::string inf;
  WriteDriverInf(InfVariant::kPanel, inf, infName, diskId, binaryName,
                 static_cast<int64_t>(binary.size()), TodaysLocalDate(), simultaneousCrt);
  return inf;
}

// Runs the tool on in.txt holding `text` and checks the whole outcome.
void ExpectRun(const std::string& text, const std::string& out,
               const std::map<std::string, std::string>& outputs, int status = 0) {
  ExpectCompileRun(kTool, text, out, outputs, status);
}

// A warning does not fail a compile: the status stays 0 and both outputs are written in full. The
// warning text is expected straight after the announcement.
void ExpectCompiled(const std::string& text, const std::string& binary,
                    const std::string& warning = "") {
  ExpectRun(text, kAnnounce + warning, {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
}

// Usage goes to standard output and gives status 2, which sets a wrong call apart from the status
// 1 of a failed compile.
TEST(PanelTool, PrintsUsageUnlessGivenOneArgument) {
  const ToolCase cases[] = {
      {"no argument", kTool, {}, {}, "", kPanelUsage, "", 2, {}},
      {"two arguments", kTool, {"a", "b"}, {}, "", kPanelUsage, "", 2, {}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(PanelTool, CompilesAPanelWithAnyNumberOfExtraSizes) {
  // None, one and several: each adds its two words after the record, in the
  // order of the text. The last text is several times the buffer it is read
  // through, and its list more than a block of the memory that holds it.
  for (int count : {0, 1, 11, 140000}) {
    SCOPED_TRACE(count);
    const std::string binary = PanelBinary(count);
    // Checks the helper before the tool is judged by it: 11 sizes must give 144 + 88 = 232 bytes.
    ASSERT_EQ(binary.size(), 144 + 8 * static_cast<size_t>(count));
    ExpectCompiled(PanelText() + ExtraSizesText(count), binary);
  }
}

// Each case swaps one piece of the base text and sets one word of the base binary, so a value that
// spilled into a neighbouring word would show. Bars and line breaks between the items of a list
// are optional, a list without items gives 0, and items are joined by OR: 0x1 with 0x1002 gives
// 0x1003.
TEST(PanelTool, ReadsEveryFormOfValue) {
  struct Case {
    // Must occur in PanelText as written there, spaces included.
    const char* from;
    const char* to;
    size_t offset;
    uint32_t value;
  } const cases[] = {
      {"( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )",
       "(VG_MODEFLAG_PANELOUT|VG_MODEFLAG_CUSTOM_PANEL)", 20, 0x1008},
      {"( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )",
       "(\nVG_MODEFLAG_PANELOUT\nVG_MODEFLAG_CUSTOM_PANEL\n)", 20, 0x1008},
      {"( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )", "()", 20, 0},
      {"( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )", "( | | )", 20, 0},
      {"show_crt_modes 1", "show_crt_modes -2147483648", 8, 0x80000000},
      {"panel_tim1 0x1003", "panel_tim1 (0x1 0x1002)", 48, 0x1003},
      {"panel_tim2 0x1004", "panel_tim2 4100", 52, 0x1004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string binary = PanelBinary(0);
    // Where a case only spells the base value differently, as 4100 for 0x1004, this leaves the
    // word as it was.
    SetWord(binary, c.offset, c.value);
    ExpectCompiled(Replaced(PanelText(), c.from, c.to), binary);
  }
}

TEST(PanelTool, EndsTheListOfExtraSizesAtTheFirstIncompleteEntry) {
  // The two complete entries end on line 30; the warning names the line
  // that the counter has reached when the list ends.
  const std::string two = PanelText() + ExtraSizesText(2);
  const std::string ends = " - the extra-size list ends here; the rest of the file is not read\n";
  struct Case {
    const char* tail;
    std::string warnings;
  } const cases[] = {
      {"", ""},
      {"\n\n  \t\n", ""},
      {"extra_width 5", "Warning: line 31" + ends},
      {"extra_width 5\n", "Warning: line 32" + ends},
      {"extra_width 5 extra_hieght 6 extra_width 7 extra_height 8", "Warning: line 31" + ends},
      {"extra_width 5 extra_height", "Warning: line 31" + ends},
      {"extra_width ( 5 ) extra_height 6",
       "Warning: line 31 - value ( is not a number or a known constant; read as 0x0\n"
       "Warning: line 31" + ends},
      {"; a comment that is not an extra size\nextra_width 5 extra_height 6",
       "Warning: line 31" + ends},
      {"extra_height 6", "Warning: line 31" + ends},
      // A Ctrl-Z that ends the text, as DOS editors end one, is named.
      {"\n\x1A", "Warning: line 32 - the Ctrl-Z (0x1A) that ends the text is not read\n"},
      {"\x1A extra_width 5", "Warning: line 31" + ends},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // The binary is the same for all tails: a width without its height adds no bytes, and a
    // complete pair behind the break, such as 7 x 8 after the misspelt key, is not picked up. A
    // list in parentheses is not accepted here either: the opening one is read as the value, and
    // the 5 then stands where extra_height should.
    ExpectCompiled(two + c.tail, PanelBinary(2), c.warnings);
  }
}

// An unknown name counts as 0, so the OR-list keeps the 0x8 of its other flag. A number with
// letters behind it keeps its leading digits: 640px is stored as 640, which the warning shows as
// 0x280. Both warnings come in the order of the text, and the compile still succeeds.
TEST(PanelTool, WarnsOfValuesThatAreNotNumbersInExtraSizesAndKeys) {
  std::string binary = PanelBinary(2);
  AppendLe32(binary, 640);
  AppendLe32(binary, 0x1E0);
  SetWord(binary, 20, 0x8);
  const std::string text =
      Replaced(PanelText(), "VG_MODEFLAG_CUSTOM_PANEL", "VG_MODEFLAG_CUSTOM_PANNEL") +
      ExtraSizesText(2) + "extra_width 640px\nextra_height 0x1E0\n";
  ExpectCompiled(text, binary,
                 "Warning: line 6 - value VG_MODEFLAG_CUSTOM_PANNEL is not a number or a known "
                 "constant; read as 0x0\n"
                 "Warning: line 31 - value 640px is not a number or a known constant; "
                 "read as 0x280\n");
}

// The mismatch is reported but not corrected: hactive is stored as 1023 beside a panel_width of
// 1024.
TEST(PanelTool, WarnsWhenHactiveDiffersFromThePanelWidth) {
  std::string binary = PanelBinary(1);
  SetWord(binary, 68, 1023);
  ExpectCompiled(Replaced(PanelText(), "hactive 0x400", "hactive 1023") + ExtraSizesText(1),
                 binary, "WARNING: Panel width does not match hactive.\n");
}

TEST(PanelTool, StopsAtTheFirstKeyError) {
  const std::string eof = "Invalid File! - File ended abruptly on line ";
  struct Case {
    const char* name;
    std::string text;
    std::string out;
  } const cases[] = {
      {"missing entry", Replaced(PanelText(), "panel_tim2 0x1004\n", ""),
       "Error on line 10 - Expected panel_tim2  Read panel_dither_ctl\n"},
      {"key in the wrong case", Replaced(PanelText(), "simultaneous_CRT", "simultaneous_crt"),
       "Error on line 5 - Expected simultaneous_CRT  Read simultaneous_crt\n"},
      {"value on the next line", Replaced(PanelText(), "flags (", "flag\n("),
       "Error on line 7 - Expected flags  Read flag\n"},
      {"second closing parenthesis",
       Replaced(PanelText(), "VG_MODEFLAG_CUSTOM_PANEL )", "VG_MODEFLAG_CUSTOM_PANEL ) )"),
       "Error on line 7 - Expected panel_width  Read )\n"},
      {"end of input after a key", PanelText().substr(0, PanelText().find(" 0x1013")), eof + "25\n"},
      {"end of input inside an OR-list",
       PanelText().substr(0, PanelText().find(" VG_MODEFLAG_CUSTOM_PANEL")), eof + "6\n"},
      // The value is read before the key is compared.
      {"wrong key at the end", PanelText().substr(0, PanelText().find("vsyncstart")) + "bogus",
       eof + "22\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header has already named both outputs by then, yet neither may exist after the failure.
    ExpectRun(c.text, kAnnounce + c.out, {}, 1);
  }
}

// Names are announced one by one as they are read, so the output before an error shows how far the
// header got. Keys are compared with their case, an empty disk id is refused, and the equals sign
// before it is optional. The last case has a complete header and fails because nothing follows it.
TEST(PanelTool, SharesTheHeaderAndItsErrorsWithTheModeTool) {
  const std::string third = "Invalid File Syntax!  Third line should be 'disk_id \"xxxx\"'\n";
  const std::string both = "Binary File specified as b\n.Inf File specified as i\n";
  struct Case {
    std::string text;
    std::string out;
  } const cases[] = {
      {"", "Invalid File! - File ended abruptly on line 1\n"},
      {"binary_files b", "Invalid file syntax!  First line should be 'binary_file xxxx'\n"},
      {"binary_file b INF_file i",
       "Binary File specified as b\nInvalid file syntax!  Second line should be 'inf_file xxxx'\n"},
      {"binary_file b inf_file i disk_id", both + third},
      {"binary_file b inf_file i disk_id \"\"", both + third},
      {"binary_file b inf_file i disk_id = \"a b\"", both + "Disk ID = \"a b\"\n" +
       "Invalid File! - File ended abruptly on line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRun(c.text, c.out, {}, 1);
  }
}

TEST(PanelTool, KeepsExistingOutputsWhenTheCompileFails) {
  const std::string text = Replaced(PanelText(), "htotal", "vtotal");
  const std::map<std::string, std::string> files = {
      {"in.txt", text}, {"out.bin", "old binary"}, {"out.inf", "old inf"}};
  ExpectToolCase({"htotal missing", kTool, {"in.txt"}, files, "",
                  kAnnounce + "Error on line 19 - Expected htotal  Read vtotal\n", "", 1, files});
}

// The two names are spelled differently but reach the same file, so comparing the strings would
// not find the clash. The rest of the text is valid, which leaves the clash as the one reason to
// fail, and out.bin must not remain.
TEST(PanelTool, RefusesOneFileAsBothOutputs) {
  const std::string body = PanelText().substr(PanelText().find("show_crt_modes"));
  ExpectRun("binary_file out.bin inf_file ./out.bin disk_id \"x\"\n" + body,
            "Binary File specified as out.bin\n"
            "Unable to open output file: ./out.bin (already open for writing)\n",
            {}, 1);
}

// The dump of PanelBinary with its extra sizes left out.
std::string DumpOfPanelText() { return Golden("panel_text.dump.txt"); }

// An extra size takes 8 bytes, and a shorter remainder is dropped without a message. The 5 spare
// bytes of the last case hold a whole word, but a width alone is not an entry. The input name goes
// to standard error, so standard output holds nothing but text that can be compiled.
TEST(PanelTool, DumpsTheRecordAndEveryWholeExtraSize) {
  const std::string one = "extra_width            0x100\nextra_height           0x200\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string out;
  } const cases[] = {
      {"144 bytes", PanelBinary(0), DumpOfPanelText()},
      {"152 bytes", PanelBinary(1), DumpOfPanelText() + one},
      {"155 bytes", PanelBinary(1) + "abc", DumpOfPanelText() + one},
      {"157 bytes", PanelBinary(1) + "abcde", DumpOfPanelText() + one},
  };
  for (const Case& c : cases) {
    ExpectToolCase({c.name, kTool, {"in.bin"}, {{"in.bin", c.bytes}}, "", c.out,
                    "Binary Input File: in.bin\n", 0, {{"in.bin", c.bytes}}});
  }
}

TEST(PanelTool, RefusesADumpThatIsCutShort) {
  // The signature alone, and a record that lacks its last byte.
  for (size_t size : {size_t{8}, size_t{143}}) {
    const std::string cut = PanelBinary(0).substr(0, size);
    const std::string name = std::to_string(size) + " bytes";
    ExpectToolCase({name.c_str(), kTool, {"short.bin"}, {{"short.bin", cut}}, "", "",
                    "Binary Input File: short.bin\nInvalid binary file: short.bin - "
                    "the panel record lies beyond the end of the file\n",
                    1, {{"short.bin", cut}}});
  }
}

// The negative show_crt_modes is stored as 0xFFFFFFF9 and must come back from the dump as -7, not
// as a hexadecimal number.
TEST(PanelTool, DumpCompilesBackToTheSameBytes) {
  ScratchDir dir;
  const std::string text =
      Replaced(PanelText(), "show_crt_modes 1", "show_crt_modes -7") + ExtraSizesText(12);
  dir.Write("in.txt", text);
  // Taken before the first compile and matched by the end date after the second, because the two
  // INF files come from different runs and midnight may pass between them.
  const LocalDate start = TodaysLocalDate();
  ASSERT_EQ(RunTool(kTool, {"in.txt"}, dir.path()).status, 0);
  const std::string binary = dir.Read("out.bin");
  std::string expected = PanelBinary(12);
  SetWord(expected, 8, static_cast<uint32_t>(-7));
  ASSERT_EQ(binary, expected);
  // The stored dump was made from a file called in.bin. The dump writes the name of its input as
  // binary_file, so here it must say out.bin.
  std::string dumpText = Replaced(Replaced(DumpOfPanelText(), "in.bin", "out.bin"),
                                  "show_crt_modes 1", "show_crt_modes -7");
  for (int i = 0; i < 12; ++i) {
    char pair[80];
    std::snprintf(pair, sizeof pair, "extra_width            0x%X\nextra_height           0x%X\n",
                  0x100 + i, 0x200 + i);
    dumpText += pair;
  }
  const ToolRun dump = RunTool(kTool, {"out.bin"}, dir.path());
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, dumpText);
  EXPECT_EQ(dump.err, "Binary Input File: out.bin\n");
  // The dump is compiled exactly as printed. Its binary_file is out.bin, so the second compile
  // writes over the file the dump came from, and the final comparison shows whether the bytes
  // stayed the same.
  dir.Write("dump.txt", dump.out);
  const ToolRun again = RunTool(kTool, {"dump.txt"}, dir.path());
  const LocalDate end = TodaysLocalDate();
  EXPECT_EQ(again.out, DumpCompileAnnounce("out.bin"));
  ExpectFiles(dir.Files(),
              {{"in.txt", text},
               {"out.bin", binary},
               {"out.inf", ExpectedInf(binary)},
               {"dump.txt", dumpText},
               {"custom.inf", ExpectedInf(binary, -2, "custom.inf", "out.bin",
                                          "Reverse Engineered Registry File")}},
              start, end);
}

}  // namespace
