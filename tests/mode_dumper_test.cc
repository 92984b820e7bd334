// SPDX-License-Identifier: MIT
#include "mode_dumper.h"

#include <gtest/gtest.h>

#include <string>

#include "le32.h"
#include "mode_text.h"
#include "tool_runner.h"

namespace {

// The name given here comes back in the binary_file line, so kHeader and the ModeDump call at the
// end must use the same one.
std::string Dump(const std::string& bytes) {
  TextSink out;
  DumpModeFile("in.bin", bytes, out);
  return out.text();
}

// A file of one mode: every plain word 0 unless set below.
struct ModeFileBuilder {
  // Eight bytes of signature, four of mode count and one record of 212 bytes, or 53 words: 224
  // bytes in all.
  std::string bytes = std::string("QVXP_BIN") + std::string(4 + 212, '\0');

  ModeFileBuilder() { Set(8, 1); }
  // Overwrites four bytes at a byte position in the file, which must already exist; a test that
  // shortens the file does so before it sets words.
  ModeFileBuilder& Set(size_t position, uint32_t value) {
    std::string word;
    AppendLe32(word, value);
    bytes.replace(position, 4, word);
    return *this;
  }
  // Counts words from the start of the first record, which follows the 12 bytes of signature and
  // count. Word 1 is at byte 16, and word 52, the last, at byte 220.
  ModeFileBuilder& Word(size_t word, uint32_t value) { return Set(12 + 4 * word, value); }
  // Adds a word behind the record, where the coefficient tables and SMBus lists go.
  ModeFileBuilder& Append(uint32_t value) {
    AppendLe32(bytes, value);
    return *this;
  }
};

constexpr const char* kHeader =
    "binary_file in.bin\n"
    "inf_file custom.inf\n"
    "disk_id = \"Reverse Engineered Registry File\"\n";

// The dump of PlainMode after its count line.
std::string PlainModeDump() { return Golden("plain_mode.txt"); }

ModeFileBuilder PlainMode() {
  // The golden text holds these values, so a change here needs one there. Words 40 and 47 to 52
  // stay 0, which means no VOP block, tables or lists; other tests start from this mode and add
  // them.
  ModeFileBuilder file;
  // The reserved word is never printed.
  file.Word(0, 0x77).Word(41, 0x10).Word(46, 0xFFFFFFFF).Word(1, 0xABCDEF).Word(13, 0x400);
  file.Word(31, 1);
  return file;
}

TEST(ModeDumper, PrintsAPlainModeWhole) {
  EXPECT_EQ(Dump(PlainMode().bytes),
            std::string(kHeader) + "manual_display_mode_count 1\n\n" + PlainModeDump());
}

TEST(ModeDumper, PrintsTheHeaderAloneForNoModes) {
  // The count is read as signed: 0xFFFFFFFF prints as -1 and, like 0, is followed by no mode.
  for (uint32_t count : {0u, 0xFFFFFFFFu}) {
    ModeFileBuilder file;
    file.bytes.resize(12);
    file.Set(8, count);
    EXPECT_EQ(Dump(file.bytes), std::string(kHeader) + "manual_display_mode_count " +
                                    std::to_string(static_cast<int32_t>(count)) + "\n\n");
  }
}

TEST(ModeDumper, PrintsVopBlocksOnlyWhenConfigured) {
  // The values 1, 3, 4 and 6 to 9 differ so that a word printed under the wrong key shows. The
  // percent sign marks where each case puts its own mode.
  const std::string vop =
      "manual_mode_0\\vop_settings flags                    0x1\n"
      "manual_mode_0\\vop_settings mode                     0x%\n"
      "manual_mode_0\\vop_settings conversion_mode          0x3\n"
      "manual_mode_0\\vop_settings vsync_out                0x4\n";
  const std::string vop601 =
      "manual_mode_0\\vop_settings\\vop601 flags             0x6\n"
      "manual_mode_0\\vop_settings\\vop601 vsync_shift       0x7\n"
      "manual_mode_0\\vop_settings\\vop601 vsync_shift_count 0x8\n"
      "manual_mode_0\\vop_settings\\vop601 output_mode       0x9\n";
  // The first case fills the block's words but leaves word 40 at 0, so nothing may print. Any
  // other value there prints the block, and mode 5 adds the vop601 lines. One empty line ends the
  // whole, not each part.
  struct Case {
    uint32_t configureVop;
    uint32_t mode;
    std::string lines;
  } const cases[] = {
      {0, 5, ""},
      {1, 4, vop.substr(0, vop.find('%')) + "4" + vop.substr(vop.find('%') + 1) + "\n"},
      {2, 5, vop.substr(0, vop.find('%')) + "5" + vop.substr(vop.find('%') + 1) + vop601 + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ModeFileBuilder file = PlainMode();
    file.Word(40, c.configureVop).Word(32, 1).Word(33, c.mode).Word(34, 3).Word(35, 4);
    file.Word(36, 6).Word(37, 7).Word(38, 8).Word(39, 9);
    std::string expected =
        std::string(kHeader) + "manual_display_mode_count 1\n\n" + PlainModeDump();
    // 41 is the length of the searched text: 13 for the key, 25 blanks and 3 for the value.
    // Decimal digits serve as hexadecimal here because the values stay below 10.
    expected.replace(expected.find("configure_vop                         0x0"), 41,
                     "configure_vop                         0x" + std::to_string(c.configureVop));
    EXPECT_EQ(Dump(file.bytes), expected + c.lines);
  }
}

TEST(ModeDumper, PrintsCoefficientsSignedAndSmbusListsPadded) {
  // Offsets count from byte 12, behind the mode count, so 212 is the first byte after a single
  // record. The horizontal table takes 256 entries of 8 bytes, the vertical one 256 of 4, and the
  // pre-mode list starts 3072 bytes after the first table.
  ModeFileBuilder file = PlainMode();
  // Horizontal entry 0 holds 0x100, 0x3FF, 0x200 | 0x3FF, 0; the rest 0.
  file.Word(49, 212).Word(50, 212 + 2048).Word(47, 2).Word(51, 212 + 3072);
  file.Word(48, 0xFFFFFFFF).Word(52, 0);
  // Each word packs three coefficients of 10 bits, lowest first, and the fifth lies in the middle
  // of the second word. They are signed: 0x3FF is 1023 - 1024 = -1, and 0x200 is 512 - 1024 =
  // -512.
  file.Append(0x200u << 20 | 0x3FFu << 10 | 0x100).Append(0x3FF);
  // Zeros for the other 255 horizontal entries, 255 * 8 bytes.
  file.bytes.resize(file.bytes.size() + 2040, '\0');
  // The first vertical entry: three coefficients of -1, with the top two bits not printed. The
  // zeros after it fill the other 255 entries, 255 * 4 bytes.
  file.Append(0xFFFFFFFF);
  file.bytes.resize(file.bytes.size() + 1020, '\0');
  // Two SMBus entries of three words each: base, address and data. Values print with at least two
  // digits, so 5 becomes 0x05 while 0x1234 keeps its four.
  file.Append(5).Append(0xA0).Append(0x1234).Append(0).Append(0xFF).Append(1);
  const std::string dump = Dump(file.bytes);
  const std::string h = "manual_mode_0\\custom_hcoeff ";
  const std::string v = "manual_mode_0\\custom_vcoeff ";
  EXPECT_NE(dump.find("custom_coefficients                   0x1\n"), std::string::npos);
  EXPECT_NE(dump.find("\n\n" + h + "hcoeff_0_0              256\n" + h +
                      "hcoeff_0_1              -1\n" + h + "hcoeff_0_2              -512\n" + h +
                      "hcoeff_0_3              -1\n" + h + "hcoeff_0_4              0\n" + h +
                      "hcoeff_1_0              0\n"),
            std::string::npos);
  EXPECT_NE(dump.find(h + "hcoeff_255_4            0\n" + v + "vcoeff_0_0              -1\n" + v +
                      "vcoeff_0_1              -1\n" + v + "vcoeff_0_2              -1\n" + v +
                      "vcoeff_1_0              0\n"),
            std::string::npos);
  // A negative post-mode count prints no entry, only the empty line.
  EXPECT_EQ(dump.substr(dump.find(v + "vcoeff_255_2")),
            v + "vcoeff_255_2            0\n\n"
            "manual_mode_0\\premode_smbus base_0                  0x05\n"
            "manual_mode_0\\premode_smbus addr_0                  0xA0\n"
            "manual_mode_0\\premode_smbus data_0                  0x1234\n"
            "manual_mode_0\\premode_smbus base_1                  0x00\n"
            "manual_mode_0\\premode_smbus addr_1                  0xFF\n"
            "manual_mode_0\\premode_smbus data_1                  0x01\n"
            "\n"
            "\n");
  // The negative post-mode count claims no bytes, so the file properly ends with the pre-mode
  // list.
  EXPECT_EQ(FindModeFileFault(file.bytes), "");
}

TEST(ModeDumper, NeedsBothOffsetsForCoefficients) {
  ModeFileBuilder file = PlainMode();
  // The offset points just behind the record, where the file ends. Without the vertical offset it
  // is ignored, so it is no fault and the dump equals the plain one.
  file.Word(49, 212);
  EXPECT_EQ(FindModeFileFault(file.bytes), "");
  EXPECT_EQ(Dump(file.bytes),
            std::string(kHeader) + "manual_display_mode_count 1\n\n" + PlainModeDump());
}

TEST(ModeDumper, MovesTheValueColumnFromModeTen) {
  std::string bytes = "QVXP_BIN";
  AppendLe32(bytes, 11);
  bytes += std::string(11 * 212, '\0');
  const std::string dump = Dump(bytes);
  // Both lines have the same number of blanks after the key. The padding depends on the key alone,
  // so the longer mode number moves the value one column to the right.
  EXPECT_NE(dump.find("\nmanual_mode_9 bpp_mask                              0x0\n"),
            std::string::npos);
  EXPECT_NE(dump.find("\nmanual_mode_10 bpp_mask                              0x0\n"),
            std::string::npos);
  EXPECT_NE(dump.find("\nmanual_mode_10\\manual_timings frequency              0x0\n\n"),
            std::string::npos);
}

TEST(ModeDumper, NamesWhatLiesBeyondTheEndOrAfterTheLastPart) {
  const std::string beyond = " lies beyond the end of the file";
  // A file of at least 144 bytes whose words that no panel key fills are 0
  // is one that qvpanel reads whole, as all of these are.
  const std::string beyondInPanelFile = beyond + " (a panel file? qvpanel reads those)";
  const std::string noMode = " bytes belong to no mode (a panel file? qvpanel reads those)";
  // The sizes sit close to the limits. A vertical table at 2261 ends at 12 + 2261 + 1024 = 3297,
  // one byte past a file of 3296. Eighteen list entries at offset 0 end at 12 + 18 * 12 = 228,
  // past 224, where 17 would fit. Offset 0xFFFFFFFF plus 12 would be 11 in 32 bits and seem to
  // fit. The list behind a gap ends at 12 + 224 + 12 = 248, exactly the file's length.
  struct Case {
    const char* fault;
    ModeFileBuilder file;
    std::string message;
  } const cases[] = {
      {"no count", [] { ModeFileBuilder f; f.bytes.resize(11); return f; }(), "the mode count" + beyond},
      {"count larger than the records", [] { ModeFileBuilder f; return f.Set(8, 2); }(),
       "the record of mode 1" + beyondInPanelFile},
      {"huge count", [] { ModeFileBuilder f; return f.Set(8, 0x7FFFFFFF); }(),
       "the record of mode 1" + beyondInPanelFile},
      {"vertical table past the end",
       [] { ModeFileBuilder f; f.bytes.resize(12 + 212 + 3072); return f.Word(49, 212).Word(50, 2261); }(),
       "the coefficient tables of mode 0" + beyondInPanelFile},
      {"offset that wraps in 32 bits",
       [] { ModeFileBuilder f; f.bytes.resize(12 + 212 + 3072); return f.Word(49, 0xFFFFFFFF).Word(50, 212); }(),
       "the coefficient tables of mode 0" + beyondInPanelFile},
      {"pre-mode list too long", [] { ModeFileBuilder f; return f.Word(47, 18).Word(51, 0); }(),
       "the pre-mode SMBus list of mode 0" + beyondInPanelFile},
      {"post-mode list count huge", [] { ModeFileBuilder f; return f.Word(48, 0x7FFFFFFF); }(),
       "the post-mode SMBus list of mode 0" + beyondInPanelFile},
      {"a word after the record", [] { ModeFileBuilder f; return f.Append(0); }(), "its last 4" + noMode},
      // Coefficients need both offsets: a table behind one alone is not shown.
      {"a table behind the horizontal offset alone",
       [] { ModeFileBuilder f; f.bytes.resize(12 + 212 + 3072); return f.Word(49, 212); }(),
       "its last 3072" + noMode},
      {"nothing behind the horizontal offset alone", [] { ModeFileBuilder f; return f.Word(49, 212); }(), ""},
      // The end is that of the part that reaches furthest, whatever lies between.
      {"a gap before a list",
       [] { ModeFileBuilder f; f.bytes.resize(12 + 212 + 24); return f.Word(47, 1).Word(51, 224); }(), ""},
      {"a negative count alone", [] { ModeFileBuilder f; f.bytes.resize(12); return f.Set(8, 0xFFFFFFFF); }(), ""},
      {"a negative count and a record", [] { ModeFileBuilder f; return f.Set(8, 0xFFFFFFFF); }(),
       "its last 212" + noMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(FindModeFileFault(c.file.bytes), c.message);
  }
}

// Every cut of a two-mode file with tables and lists names the first part
// that it leaves incomplete, in the order that the dump reads them; the
// whole file dumps whole.
TEST(ModeDumper, TruncationSweep) {
  // The last three values of each shape are whether it has coefficient tables and the lengths of
  // its pre-mode and post-mode lists. The part ends below are worked out from them, so the two
  // must change together.
  const ModeShape shapes[] = {{1, 5, true, 2, 1}, {0, 0, true, 0, 3}};
  const std::string bytes = ModeBinary(shapes, 2);
  const std::string beyond = " lies beyond the end of the file";
  // Each part and the length from which the file holds it. The tables
  // follow both records, so mode 1's record is whole before mode 0's tables
  // are; tables start at 436: mode 0's coefficients (3072 bytes), its
  // pre-mode list (2 entries of 12 bytes) and post-mode list (1), mode 1's
  // coefficients and post-mode list (3).
  struct Part {
    size_t end;
    std::string message;
  } const parts[] = {
      {12, "the mode count" + beyond},
      {12 + 212, "the record of mode 0" + beyond},
      {436 + 3072, "the coefficient tables of mode 0" + beyond},
      {3508 + 24, "the pre-mode SMBus list of mode 0" + beyond},
      {3532 + 12, "the post-mode SMBus list of mode 0" + beyond},
      {3544 + 3072, "the coefficient tables of mode 1" + beyond},
      {6616 + 36, "the post-mode SMBus list of mode 1" + beyond},
  };
  // Starts with the signature alone, the shortest cut tried.
  size_t length = 8;
  for (const Part& part : parts) {
    // The length carries over from part to part, so each cut is tried once. An end is exclusive:
    // 11 bytes still lack the mode count, while 12 hold it and lack the record of mode 0.
    for (; length < part.end; ++length) {
      // Fatal, so that one wrong boundary does not report thousands of lengths.
      ASSERT_EQ(FindModeFileFault(bytes.substr(0, length)), part.message) << length;
    }
  }
  // The last part must end where the file does, at 6616 + 36 = 6652; otherwise the table above has
  // missed a part or has a wrong size.
  EXPECT_EQ(length, bytes.size());
  EXPECT_EQ(FindModeFileFault(bytes), "");
  EXPECT_EQ(Dump(bytes), ModeDump("in.bin", shapes, 2));
}

}  // namespace
