// SPDX-License-Identifier: MIT
// Runs the built qvcustom in a fresh directory and compares everything it
// leaves: standard output, standard error, exit status and every file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "inf_writer.h"
#include "mode_text.h"
#include "platform_file.h"
#include "tool_runner.h"

namespace {

const std::string kTool = QVCUSTOM_PATH;
// These are the lines the tool prints once it has read the header that ModeHeader writes. Expected
// outputs start with them and add the warnings or the error that follows, so a change to the
// header names in ModeHeader has to be made here too.
const std::string kAnnounce =
    "Binary File specified as out.bin\n.Inf File specified as out.inf\nDisk ID = \"Test Disk\"\n";
// The expected text comes from WriteDriverInf, not from a copy held here, so these tests pin the
// names, the disk id and the size handed to it rather than the wording of the INF. Of `binary`
// only the length is used; its bytes are compared separately as out.bin.
std::string ExpectedInf(const std::string& binary, const std::string& infName = "out.inf",
                        const std::string& binaryName = "out.bin",
                        const std::string& diskId = "Test Disk") {
  std::string inf;
  // The writer takes the disk id before the binary name, while this helper takes them the other
  // way round. All are strings, so a swap would still compile.
  WriteDriverInf(InfVariant::kMode, inf, infName, diskId, binaryName,
                 static_cast<int64_t>(binary.size()), TodaysLocalDate());
  return inf;
}

// Compiles `text` as in.txt and checks the whole outcome.
void ExpectRun(const std::string& text, const std::string& out,
               const std::map<std::string, std::string>& outputs, int status = 0) {
  // An empty `outputs` means that the run may leave no output file, which is how the failure tests
  // call this, with status 1.
  ExpectCompileRun(kTool, text, out, outputs, status);
}

// A wrong number of arguments gives the usage text on standard output and exit status 2, which
// sets it apart from the status 1 of a run that starts and then fails.
TEST(ModeTool, PrintsUsageUnlessGivenOneArgument) {
  const ToolCase cases[] = {
      {"no argument", kTool, {}, {}, "", kModeUsage, "", 2, {}},
      {"two arguments", kTool, {"a", "b"}, {}, "", kModeUsage, "", 2, {}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

// Here the message goes to standard error and standard output stays empty, unlike errors in the
// text itself, which the later tests expect on standard output.
TEST(ModeTool, ReportsAnInputItCannotRead) {
  const ToolCase cases[] = {
      {"missing", kTool, {"missing.txt"}, {}, "", "",
       "Unable to open input file: missing.txt (" + Reason(Failure::kNoSuchFile) + ")\n", 1,
       {}},
      {"folder", kTool, {"folder"}, {{"folder", kNotAFile}}, "", "",
       "Unable to open input file: folder (" + Reason(Failure::kFolder) + ")\n", 1,
       {{"folder", kNotAFile}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

// The two modes differ in each count and in the VOP mode, so tables or lists stored under the
// wrong mode, or in the wrong order, change the bytes.
TEST(ModeTool, CompilesTwoModesWithEverySection) {
  const ModeShape shapes[] = {{1, 5, true, 2, 1}, {7, 4, true, 0, 3}};
  const std::string text = ModeHeader(2) + ModeText(0, shapes[0]) + ModeText(1, shapes[1]);
  const std::string binary = ModeBinary(shapes, 2);
  // This checks the expectation before the tool runs: 12 bytes of header, 212 for each record,
  // 3072 for each mode's coefficient tables and 12 for each SMBus entry. The lists hold 2 + 1 + 0
  // + 3 = 6 entries, so the file has 12 + 424 + 6144 + 72 = 6652 bytes.
  ASSERT_EQ(binary.size(), 12 + 2 * 212 + 2 * 3072 + 12 * 6u);
  ExpectRun(text, kAnnounce, {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
}

TEST(ModeTool, CompilesModesWithoutOptionalSections) {
  // `count` says how many of the two shapes are used; a shape left out of the initializer is a
  // default one and is not compiled.
  struct Case {
    const char* name;
    ModeShape shapes[2];
    int count;
  } const cases[] = {
      {"plain", {{}}, 1},
      // A VOP mode other than 601 has no vop601 section.
      {"vop without 601", {{3, 2}}, 1},
      {"only the second has tables", {{}, {0, 0, true}}, 2},
      {"lists only", {{0, 0, false, 1, 0}, {0, 0, false, 0, 2}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = ModeHeader(c.count);
    for (int j = 0; j < c.count; ++j) text += ModeText(j, c.shapes[j]);
    // ModeBinary gets the same shapes and count as the text, because the table offsets depend on
    // how many records come first. For "lists only" that is 12 + 2 * 212 bytes, then three entries
    // of 12 bytes, 472 in all.
    const std::string binary = ModeBinary(c.shapes, c.count);
    ExpectRun(text, kAnnounce, {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
  }
}

TEST(ModeTool, ModeCountZeroWritesTwelveBytesAndWarnsOfTheTextAfterIt) {
  // The whole file is the eight letters and a 32-bit mode count of zero, with no record after it.
  const std::string binary = std::string("QVXP_BIN") + std::string(4, '\0');
  ExpectRun(ModeHeader(0) + "\n\n", kAnnounce,
            {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
  ExpectRun(ModeHeader(0) + "\n\nanything ( at all", kAnnounce +
            "Warning: line 7 - the text after the last mode is not read\n",
            {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
}

// Values are changed in the text and in the expected bytes side by side, so the run also shows
// that no neighbouring word moves.
TEST(ModeTool, ReadsValuesAsSymbolsNumbersAndOrLists) {
  const ModeShape plain{};
  std::string text = ModeHeader(1) + ModeText(0, plain);
  std::string binary = ModeBinary(&plain, 1);
  // `word` is the index of the 32-bit word in the mode's record. It can be read off the old value,
  // which is 0x1000 plus the index in mode 0: 0x102E is word 0x2E, or 46.
  struct Change {
    const char* from;
    const char* to;
    size_t word;
    uint32_t value;
  } const changes[] = {
      {"border_color 0x102E", "border_color (0x1 | 0x100)", 46, 0x101},
      {"flags 0x1001", "flags(VG_MODEFLAG_NEG_HSYNC|VG_MODEFLAG_NEG_VSYNC\n|\nVG_MODEFLAG_QVGA)", 1,
       0x103},
      {"hactive 0x100D", "hactive -1", 13, 0xFFFFFFFF},
      {"vtotal 0x1018", "vtotal 2147483648", 24, 0x7FFFFFFF},
      {"frequency 0x101F", "frequency vop_mode_601", 31, 0},
  };
  for (const Change& change : changes) {
    const size_t at = text.find(change.from);
    ASSERT_NE(at, std::string::npos) << change.from;
    text.replace(at, std::string_view(change.from).size(), change.to);
    // The record of mode 0 follows the 12 header bytes, so word 46 starts at byte 12 + 4 * 46 =
    // 196.
    SetWord(binary, 12 + 4 * change.word, change.value);
  }
  ExpectRun(text,
            kAnnounce +
                "Warning: line 40 - value 2147483648 is not a number or a known constant; "
                "read as 0x7FFFFFFF\n"
                "Warning: line 47 - value vop_mode_601 is not a number or a known constant; "
                "read as 0x0\n",
            {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
}

TEST(ModeTool, WarnsWhenCoefficientsDoNotAddUpTo512) {
  const ModeShape shape{0, 0, true};
  std::string text = ModeHeader(1) + ModeText(0, shape);
  // Entry 3 becomes (3, 507, 2, -1, 0), which adds up to 511; the warning
  // names the line of its last coefficient.
  text.replace(text.find("hcoeff_3_1 508"), 14, "hcoeff_3_1 507");
  std::string binary = ModeBinary(&shape, 1);
  // A horizontal entry takes two words. The first holds coefficients 0, 1 and 2 in ten bits each
  // from the low end, so (3, 507, 2) is 2 << 20 | 507 << 10 | 3. The second word holds
  // coefficients 3 and 4, which are unchanged here. The table starts after the header and the one
  // record, and entry 3 lies 8 * 3 bytes into it.
  SetWord(binary, 12 + 212 + 8 * 3, 2u << 20 | 507u << 10 | 3u);
  ExpectRun(text, kAnnounce + "Warning: line 65 - Coefficients do not add up to 512\n",
            {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
}

// The sum is taken over the coefficients as written, not as stored. In the first case 3 + 508 +
// 500 - 600 + 101 = 512 gives no sum warning, although the stored 424 would make it 1536.
TEST(ModeTool, WarnsOfAHorizontalCoefficientBelowTheTenBitRange) {
  const ModeShape shape{0, 0, true};
  const std::string base = ModeHeader(1) + ModeText(0, shape);
  // Entry 3, (3, 508, 2, -1, 0) on lines 61 to 65, with its third, fourth
  // and fifth coefficients changed; the stored field is the low 10 bits of
  // the fourth, read back as a signed number.
  struct Case {
    // `field` is the fourth coefficient modulo 1024. For -1500 that is -1500 + 2048 = 548, or
    // 0x224; its top bit is set, so it reads back as 548 - 1024 = -476. For -600 it is 424, whose
    // top bit is clear, so the sign is lost. The last case, -512, is the lowest value that fits
    // and gives no warning.
    uint32_t third;
    int32_t fourth;
    uint32_t fifth;
    uint32_t field;
    std::string warnings;
  } const cases[] = {
      {500, -600, 101, 0x1A8,
       "Warning: line 64 - coefficient -600 lies below -512; stored as 424\n"},
      {2, -1500, 0, 0x224,
       "Warning: line 64 - coefficient -1500 lies below -512; stored as -476\n"
       "Warning: line 65 - Coefficients do not add up to 512\n"},
      {2, -70000, 0, 0x290,
       "Warning: line 64 - coefficient -70000 lies below -512; stored as -368\n"
       "Warning: line 65 - Coefficients do not add up to 512\n"},
      {500, -512, 13, 0x200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourth);
    // Each change names the old value as well as the key, so it depends on the entry (3, 508, 2,
    // -1, 0) that ModeText writes for k = 3.
    std::string text = Replaced(base, "hcoeff_3_2 2", "hcoeff_3_2 " + std::to_string(c.third));
    text = Replaced(text, "hcoeff_3_3 -1", "hcoeff_3_3 " + std::to_string(c.fourth));
    text = Replaced(text, "hcoeff_3_4 0", "hcoeff_3_4 " + std::to_string(c.fifth));
    std::string binary = ModeBinary(&shape, 1);
    SetWord(binary, 12 + 212 + 8 * 3, c.third << 20 | 508u << 10 | 3u);
    // The fourth coefficient sits in the low ten bits of the second word and the fifth in the ten
    // above. The negative one has to be cut to its field first, or its sign bits would run over
    // the fifth.
    SetWord(binary, 12 + 212 + 8 * 3 + 4, c.fifth << 10 | c.field);
    ExpectRun(text, kAnnounce + c.warnings,
              {{"out.bin", binary}, {"out.inf", ExpectedInf(binary)}});
  }
}

// Each header line is announced as soon as it is accepted, so the expected output also shows how
// far the run came before it stopped. Keys are matched with their case: Binary_file and disk_ID
// are refused.
TEST(ModeTool, StopsAtHeaderErrors) {
  const std::string bin = "Binary File specified as out.bin\n";
  const std::string both = bin + ".Inf File specified as out.inf\n";
  const std::string third = "Invalid File Syntax!  Third line should be 'disk_id \"xxxx\"'\n";
  const std::string fourth =
      "Invalid File Syntax!  Fourth line should be 'manual_display_mode_count xxxx'\n";
  const std::string memory = "Unable to allocate memory.  Exiting...\n";
  const std::string head = "binary_file out.bin\ninf_file out.inf\n";
  // Every failure exits with 1 and removes the outputs it created.
  struct Case {
    // The two large counts sit on either side of 4 GiB of 212-byte records: 20259280 * 212 is
    // 4294967360, 64 above 2^32, while 20259279 * 212 is 4294967148 and still fits.
    std::string text;
    std::string out;
  } const cases[] = {
      {"", "Invalid File! - File ended abruptly on line 1\n"},
      {"binary_file\n", "Invalid File! - File ended abruptly on line 2\n"},
      {"Binary_file out.bin", "Invalid file syntax!  First line should be 'binary_file xxxx'\n"},
      {"binary_file out.bin inf_file", bin + "Invalid File! - File ended abruptly on line 1\n"},
      {"binary_file out.bin inf out.inf",
       bin + "Invalid file syntax!  Second line should be 'inf_file xxxx'\n"},
      {head + "disk_ID \"x\"", both + third},
      {head + "disk_id no quotes at all", both + third},
      {head + "disk_id \"\" and no closing quote", both + third},
      {head + "disk_id \"x\"", both + "Disk ID = \"x\"\nInvalid File! - File ended abruptly on line 3\n"},
      // Glued to the closing quote, the key is dropped with it, and the
      // warning says so.
      {head + "disk_id \"x\"manual_display_mode_count 1 manual_mode_0",
       both + "Disk ID = \"x\"\nWarning: line 3 - the disk id ends at its second quote; "
              "\"manual_display_mode_count\" after it is not read\n" + fourth},
      {head + "disk_id \"x\" manual_display_mode_cnt 1", both + "Disk ID = \"x\"\n" + fourth},
      {head + "disk_id \"x\" manual_display_mode_count -1", both + "Disk ID = \"x\"\n" + memory},
      {head + "disk_id \"x\" manual_display_mode_count 20259280", both + "Disk ID = \"x\"\n" + memory},
      // A large count that fits goes on and runs out of text.
      {head + "disk_id \"x\" manual_display_mode_count 20259279\n",
       both + "Disk ID = \"x\"\nInvalid File! - File ended abruptly on line 4\n"},
      // Line feeds before and after the disk id's quotes count.
      {head + "disk_id\n=\n\"a b\"\nmanual_display_mode_count 1\nbogus x y",
       both + "Disk ID = \"a b\"\nError on line 7 - Expected manual_mode_0  Read bogus\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The empty map checks that neither out.bin nor out.inf is left, even where the header got far
    // enough to name both.
    ExpectRun(c.text, c.out, {}, 1);
  }
}

// A quote directly after the opening one belongs to the id instead of ending it, so \"\"ab\" gives
// the id \"ab with its leading quote. That quote also has to reach the INF, which is why the id is
// passed to ExpectedInf.
TEST(ModeTool, TakesTheDiskIdUpToTheNextQuoteButOne) {
  const std::string text = "binary_file out.bin inf_file out.inf disk_id \"\"ab\" "
                           "manual_display_mode_count 0";
  const std::string binary = std::string("QVXP_BIN") + std::string(4, '\0');
  ExpectRun(text,
            "Binary File specified as out.bin\n.Inf File specified as out.inf\n"
            "Disk ID = \"\"ab\"\n",
            {{"out.bin", binary}, {"out.inf", ExpectedInf(binary, "out.inf", "out.bin", "\"ab")}});
}

// A word glued to the disk id's closing quote is not read, and the run
// says so; a quote where the id seems to go on ends it. A Ctrl-Z that ends
// the text, as DOS editors end one, is named where it stands.
TEST(ModeTool, WarnsOfTextThatItDoesNotRead) {
  const std::string binary = std::string("QVXP_BIN") + std::string(4, '\0');
  const std::string head = "binary_file out.bin inf_file out.inf\n";
  // All these runs succeed and write both outputs; only the warning and the disk id differ. Lines
  // are counted from the start of `head`, which is one line long. White space after a Ctrl-Z, such
  // as CR LF, still leaves it as the end of the text.
  struct Case {
    std::string text;
    std::string diskId;
    std::string warning;
  } const cases[] = {
      {head + "disk_id = \"5% \"A\"\"\nmanual_display_mode_count 0\n", "5% ",
       "Warning: line 2 - the disk id ends at its second quote; \"A\"\"\" after it is not read\n"},
      {head + "disk_id = \"QV\"\n\nmanual_display_mode_count 0\n\x1A", "QV",
       "Warning: line 5 - the Ctrl-Z (0x1A) that ends the text is not read\n"},
      {head + "disk_id = \"QV\"\nmanual_display_mode_count 0\r\n\x1A\r\n", "QV",
       "Warning: line 4 - the Ctrl-Z (0x1A) that ends the text is not read\n"},
      // A Ctrl-Z with text after it is text like any other.
      {head + "disk_id = \"QV\"\nmanual_display_mode_count 0\n\x1A more", "QV",
       "Warning: line 4 - the text after the last mode is not read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRun(c.text,
              "Binary File specified as out.bin\n.Inf File specified as out.inf\nDisk ID = \"" +
                  c.diskId + "\"\n" + c.warning,
              {{"out.bin", binary}, {"out.inf", ExpectedInf(binary, "out.inf", "out.bin", c.diskId)}});
  }
}

// Each case spoils one place in a text that is otherwise valid and expects just the first error.
// Everything after the spoiled place still compiles in principle, so a tool that went on would
// print more or leave outputs.
TEST(ModeTool, StopsAtTheFirstCompileError) {
  const ModeShape vop601{1, 5};
  const ModeShape coefficients{0, 0, true};
  const ModeShape lists{0, 0, false, 2, 1};
  struct Case {
    const char* name;
    ModeShape shape;
    int count;
    const char* from;  // replaced in the text of mode 0
    const char* to;
    const char* out;
  } const cases[] = {
      {"skipped mode number", {}, 1, "manual_mode_0 bpp_mask", "manual_mode_1 bpp_mask",
       "Error on line 5 - Expected manual_mode_0  Read manual_mode_1\n"},
      {"misspelt key", {}, 1, "output_path", "output_paht",
       "Error on line 6 - Expected output_path  Read output_paht\n"},
      {"key in the wrong case", {}, 1, "timings hactive", "timings HACTIVE",
       "Error on line 27 - Expected hactive  Read HACTIVE\n"},
      // With mode 2 the vop601 lines are not expected; mode 1 is.
      {"section that is not present", vop601, 2, "settings mode 0x5", "settings mode 0x2",
       "Error on line 50 - Expected manual_mode_1  Read manual_mode_0\\vop_settings\\vop601\n"},
      {"horizontal coefficient 512", coefficients, 1, "hcoeff_2_1 509", "hcoeff_2_1 512",
       "ERROR: line 57 - maximum coefficient size is 511\n"},
      {"vertical coefficient -1", coefficients, 1, "vcoeff_0_2 1", "vcoeff_0_2 -1",
       "ERROR: line 1328 - maximum coefficient size is 511\n"},
      {"coefficient key with a leading zero", coefficients, 1, "hcoeff_7_3", "hcoeff_07_3",
       "Error on line 84 - Expected hcoeff_7_3  Read hcoeff_07_3\n"},
      {"SMBus base 256", lists, 1, "base_1 0x1", "base_1 256",
       "ERROR: line 49 - SMBus base must be less than 256\n"},
      {"SMBus address -1", lists, 1, "addr_0 0x1", "addr_0 -1",
       "ERROR: line 47 - SMBus address must be less than 256\n"},
      {"SMBus data 0x100", lists, 1, "postmode_smbus data_0 0x2", "postmode_smbus data_0 0x100",
       "ERROR: line 54 - SMBus data must be less than 256\n"},
      {"negative pre-mode count", {}, 1, "premode_smbus_count 0x0", "premode_smbus_count -1",
       "Error allocating Pre-mode SMBus buffer.  Exiting...\n"},
      {"post-mode list over 4 GiB", {}, 1, "postmode_smbus_count 0x0",
       "postmode_smbus_count 0x20000000",
       "Error allocating Post-mode SMBus buffer.  Exiting...\n"},
      {"end of input inside a list", {}, 1, "frequency 0x101F", "frequency ( 1 | 2",
       "Invalid File! - File ended abruptly on line 46\n"},
  };
  // Each error names the same line whether the lines end in LF, in CR LF,
  // or in CR alone, as old Mac editors end them.
  for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
    for (const Case& c : cases) {
      // The second character tells the two endings that start with CR apart: it is a line feed in
      // CR LF and the terminating zero in CR alone.
      SCOPED_TRACE(std::string(c.name) + (lineEnd[0] == '\n' ? "" : lineEnd[1] ? ", CR LF" : ", CR"));
      std::string text = ModeHeader(c.count) + ModeText(0, c.shape);
      // The first match is the one replaced, so `from` must be long enough to find the right
      // place. For example, \"data_0 0x2\" alone would hit the pre-mode list, hence the section
      // name in front of it.
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, std::string_view(c.from).size(), c.to);
      // Mode 1 is added after the replacement, so it stays intact. The case that needs it expects
      // the reader to ask for manual_mode_1.
      if (c.count == 2) text += ModeText(1, {});
      // The line ends are changed last, because the search strings and ModeText use plain line
      // feeds. The expected output keeps its own line feeds in every round.
      ExpectRun(ReplacedAll(text, "\n", lineEnd), kAnnounce + c.out, {}, 1);
    }
  }
}

TEST(ModeTool, EndOfInputNamesTheLineReached) {
  // The text stops after the timing block, which ends with a line feed.
  const std::string text = ModeHeader(1) + ModeText(0, {1, 0});
  const std::string cut = text.substr(0, text.find("manual_mode_0\\vop_settings"));
  ExpectRun(cut, kAnnounce + "Invalid File! - File ended abruptly on line 46\n", {}, 1);
}

// Both output names are accepted and announced before the text runs out in mode 0. The old files
// must nevertheless come through unchanged, neither emptied nor deleted, so the same map serves as
// the state before and after the run.
TEST(ModeTool, KeepsTheBytesOfExistingOutputsWhenTheCompileFails) {
  const std::string text = ModeHeader(1) + "manual_mode_0 bpp_mask";
  const std::map<std::string, std::string> files = {
      {"in.txt", text}, {"out.bin", "old binary"}, {"out.inf", "old inf"}};
  ExpectToolCase({"cut in the first mode", kTool, {"in.txt"}, files, "",
                  kAnnounce + "Invalid File! - File ended abruptly on line 5\n", "", 1, files});
}

// The names are compared as files, not as strings. The binary file has been accepted by the time
// the INF name is refused, and it must not stay behind.
TEST(ModeTool, RefusesOneFileAsBothOutputsUnderAnySpelling) {
  for (const std::string infName : {"out.bin", "./out.bin", "sub/../out.bin"}) {
    const std::string text = "binary_file out.bin inf_file " + infName +
                             " disk_id \"x\" manual_display_mode_count 0";
    // The folder sub has to exist so that sub/../out.bin leads back to out.bin on systems that
    // look up each part of a path.
    const std::map<std::string, std::string> files = {{"in.txt", text}, {"sub", kNotAFile}};
    ExpectToolCase({infName.c_str(), kTool, {"in.txt"}, files, "",
                    "Binary File specified as out.bin\nUnable to open output file: " + infName +
                        " (already open for writing)\n",
                    "", 1, files});
  }
}

// The failure comes at the binary_file line, so not even the first announcement is printed and the
// valid out.inf is not created.
TEST(ModeTool, ReportsOutputsThatCannotBeOpened) {
  const std::string tail = " disk_id \"x\" manual_display_mode_count 0";
  const std::string noFolder = "binary_file nodir/out.bin inf_file out.inf" + tail;
  const std::string folder = "binary_file folder inf_file out.inf" + tail;
  const ToolCase cases[] = {
      {"no such folder", kTool, {"in.txt"}, {{"in.txt", noFolder}}, "",
       "Unable to open output file: nodir/out.bin (" + Reason(Failure::kNoSuchFolder) + ")\n", "",
       1, {{"in.txt", noFolder}}},
      {"a folder", kTool, {"in.txt"}, {{"in.txt", folder}, {"folder", kNotAFile}}, "",
       "Unable to open output file: folder (" + Reason(Failure::kFolder) + ")\n", "", 1,
       {{"in.txt", folder}, {"folder", kNotAFile}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

// Setup copies the binary file from beside the INF: a binary_file with a
// folder is written where it says, and the INF names it alone.
TEST(ModeTool, NamesTheBinaryFileWithoutItsFolderInTheInf) {
  const std::string text = NoModesText("sub/out.bin", "out.inf");
  ScratchDir dir;
  // The folder is made here because a missing folder is an error, not something the tool creates.
  std::filesystem::create_directory(PathOf(dir.path() + "/sub"));
  dir.Write("in.txt", text);
  // The INF is written with the day's date, and midnight may pass during the run, so the day is
  // read before and after it and both are given to the comparison.
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kTool, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Binary File specified as sub/out.bin\n.Inf File specified as out.inf\n"
                     "Disk ID = \"x\"\n"
                     "Warning: the INF names the binary file as out.bin, without its folder\n");
  EXPECT_EQ(run.err, "");
  // The listing shows sub only as a folder, not what is in it, so the binary file inside needs the
  // separate check below.
  ExpectFiles(dir.Files(),
              {{"in.txt", text}, {"sub", kNotAFile}, {"out.inf", NoModesInf("out.inf", "out.bin")}},
              start, TodaysLocalDate());
  EXPECT_EQ(dir.Read("sub/out.bin"), kNoModesBinary);
}

// A name that Windows sends to a device, or that no INF can hold, is
// refused at its header line on every system, and nothing is written.
TEST(ModeTool, RefusesOutputsThatNoInfCanInstall) {
  const std::string device = " (a device name on Windows)\n";
  // The device check looks at the last part of the path, ignores case and an extension, and sees
  // through a blank before the dot or a colon at the end. When the INF name is the bad one, the
  // binary file has already been announced, but it must not be left either.
  struct Case {
    std::string binaryName;
    std::string infName;
    std::string out;
  } const cases[] = {
      {"con.bin", "out.inf", "Unable to open output file: con.bin" + device},
      {"sub/Aux.inf.bin", "out.inf", "Unable to open output file: sub/Aux.inf.bin" + device},
      {"\"nul .bin\"", "out.inf", "Unable to open output file: nul .bin" + device},
      {"COM9:", "out.inf", "Unable to open output file: COM9:" + device},
      {"out.bin", "lpt1.inf",
       "Binary File specified as out.bin\nUnable to open output file: lpt1.inf" + device},
      {"a\x1A" "b.bin", "out.inf",
       "Unable to open output file: a\x1A" "b.bin (it holds a Ctrl-Z (0x1A), where setup stops "
       "reading the INF)\n"},
      {"out.bin", "x\x1A.inf",
       "Binary File specified as out.bin\nUnable to open output file: x\x1A.inf (it holds a "
       "Ctrl-Z (0x1A), where setup stops reading the INF)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binaryName + " " + c.infName);
    const std::string text = NoModesText(c.binaryName, c.infName);
    // The folder sub exists, so sub/Aux.inf.bin is refused for its name and not for a missing
    // folder. Using one map for before and after shows that nothing was written.
    const std::map<std::string, std::string> files = {{"in.txt", text}, {"sub", kNotAFile}};
    ExpectToolCase({c.binaryName.c_str(), kTool, {"in.txt"}, files, "", c.out, "", 1, files});
  }
}

// The second mode has no coefficients and no pre-mode list, so the dump must also leave sections
// out correctly and the offsets must still come out the same.
TEST(ModeTool, DumpCompilesBackToTheSameBytes) {
  const ModeShape shapes[] = {{1, 5, true, 2, 1}, {7, 4, false, 0, 3}};
  ScratchDir dir;
  dir.Write("in.txt", ModeHeader(2) + ModeText(0, shapes[0]) + ModeText(1, shapes[1]));
  ASSERT_EQ(RunTool(kTool, {"in.txt"}, dir.path()).status, 0);
  const std::string binary = dir.Read("out.bin");
  // The dump goes to standard output and the line that names the input goes to standard error, so
  // `dump.out` can be saved as it is and used as input.
  const ToolRun dump = RunTool(kTool, {"out.bin"}, dir.path());
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "Binary Input File: out.bin\n");
  dir.Write("dump.txt", dump.out);
  const ToolRun again = RunTool(kTool, {"dump.txt"}, dir.path());
  EXPECT_EQ(again.out, DumpCompileAnnounce("out.bin"));
  EXPECT_EQ(dir.Read("out.bin"), binary);
  // Comparing with ModeBinary as well catches an error that the compile and the dump share, which
  // the round trip alone would not show.
  EXPECT_EQ(dir.Read("out.bin"), ModeBinary(shapes, 2));
}

// Twelve modes with every section dump to more than 1 MiB, which the tool
// writes out block by block; the text compiles back to the same bytes.
TEST(ModeTool, DumpsMoreThanOneBlockWholeAndCompilesItBack) {
  // Seventy SMBus entries a mode make the binary 12 + 12 * (212 + 3072 + 70 * 12) = 49500 bytes;
  // it is the text, with a line for each value, that grows past 1 MiB.
  const std::vector<ModeShape> shapes(12, ModeShape{1, 5, true, 40, 30});
  const std::string binary = ModeBinary(shapes.data(), 12);
  const std::string dumpText = ModeDump("big.bin", shapes.data(), 12);
  // Without this check a shorter dump format could shrink the text below one block, and the test
  // would pass without testing what it is for.
  ASSERT_GT(dumpText.size(), 1u << 20);
  ScratchDir dir;
  dir.Write("big.bin", binary);
  const ToolRun dump = RunTool(kTool, {"big.bin"}, dir.path());
  // The signal is checked first, so that a crash while writing is reported as such and not just as
  // a wrong status or a short text.
  EXPECT_EQ(dump.signal, 0) << "killed by a signal";
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, dumpText);
  EXPECT_EQ(dump.err, "Binary Input File: big.bin\n");
  dir.Write("dump.txt", dump.out);
  // With the source gone, the big.bin found afterwards can only have been written by the compile.
  std::filesystem::remove(PathOf(dir.path() + "/big.bin"));
  const LocalDate start = TodaysLocalDate();
  const ToolRun again = RunTool(kTool, {"dump.txt"}, dir.path());
  const LocalDate end = TodaysLocalDate();
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, DumpCompileAnnounce("big.bin"));
  EXPECT_EQ(again.err, "");
  // The dump's own header sets the names: it points back to big.bin and brings its own INF name
  // and disk id, which is why ExpectedInf gets custom.inf here instead of its defaults.
  ExpectFiles(dir.Files(),
              {{"dump.txt", dumpText},
               {"big.bin", binary},
               {"custom.inf",
                ExpectedInf(binary, "custom.inf", "big.bin", "Reverse Engineered Registry File")}},
              start, end);
}

// One pre-mode entry makes the file 12 + 212 + 12 = 236 bytes, with the list in the last twelve.
// Taking away one byte leaves the header and the record whole, so only the check of the list's end
// can find the fault.
TEST(ModeTool, ReportsADumpThatIsCutShort) {
  const ModeShape shape{0, 0, false, 1, 0};
  const std::string binary = ModeBinary(&shape, 1);
  const std::string cut = binary.substr(0, binary.size() - 1);
  // Standard output must stay empty: the file is refused before any of the dump is printed, so a
  // partial text cannot be taken for a whole one.
  ExpectToolCase({"last byte missing", kTool, {"short.bin"}, {{"short.bin", cut}}, "", "",
                  "Binary Input File: short.bin\nInvalid binary file: short.bin - "
                  "the pre-mode SMBus list of mode 0 lies beyond the end of the file\n",
                  1, {{"short.bin", cut}}});
}

}  // namespace
