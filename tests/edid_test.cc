// SPDX-License-Identifier: MIT
#include "edid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tool_runner.h"

// Prints a record field by field when a comparison fails.
void PrintTo(const EdidDetailedTiming& t, std::ostream* os) {
  *os << "{block " << t.block << " @" << t.offset << " #" << t.number << ": clock " << t.pixel_clock
      << ", h " << t.hactive << '/' << t.hblank << ' ' << t.hfront << '+' << t.hsync << ", v "
      << t.vactive << '/' << t.vblank << ' ' << t.vfront << '+' << t.vsync << ", " << t.hsize_mm
      << 'x' << t.vsize_mm << " mm, border " << t.hborder << '/' << t.vborder
      << (t.interlaced ? ", interlaced" : "") << ", stereo " << t.stereo << t.stereo_bit0
      << ", sync " << int{t.sync_type} << t.sync_bit2 << t.sync_bit1 << '}';
}

namespace {

const std::string kFixtures = std::string(QV_SOURCE_DIR) + "/tests/fixtures/edid/";

using Sync = EdidDetailedTiming::SyncType;

// A descriptor read from block `block` at `offset`; the sync is digital
// separate, both polarities positive, unless the caller says otherwise.
EdidDetailedTiming Dtd(int64_t block, int64_t offset, int64_t number,
                       std::initializer_list<int64_t> fields) {
  // The sync type, stereo and interlace fields are not set here and keep the record's defaults, so
  // the wrappers and callers below change them on the returned copy.
  EdidDetailedTiming t;
  t.block = block;
  t.offset = offset;
  t.number = number;
  // Fixes the order in which callers list their numbers: clock in units of 10 kHz (14850 is 148.5
  // MHz), then active and blanking for each direction, then front porch and sync for each, then
  // image size in mm and borders. Both active/blanking pairs come before the first porch, so a
  // list written as "all horizontal, then all vertical" would fill the wrong fields.
  int64_t EdidDetailedTiming::*const order[] = {
      &EdidDetailedTiming::pixel_clock, &EdidDetailedTiming::hactive,  &EdidDetailedTiming::hblank,
      &EdidDetailedTiming::vactive,     &EdidDetailedTiming::vblank,   &EdidDetailedTiming::hfront,
      &EdidDetailedTiming::hsync,       &EdidDetailedTiming::vfront,   &EdidDetailedTiming::vsync,
      &EdidDetailedTiming::hsize_mm,    &EdidDetailedTiming::vsize_mm, &EdidDetailedTiming::hborder,
      &EdidDetailedTiming::vborder};
  size_t i = 0;
  // The list length is not checked against the table: a fourteenth value would index past its end,
  // and a shorter list leaves the remaining fields at their defaults.
  for (const int64_t value : fields) t.*order[i++] = value;
  t.sync_bit2 = true;
  t.sync_bit1 = true;
  return t;
}

// Takes the record by value and returns the changed copy, so it can wrap Dtd or Interlaced
// directly inside an initializer list.
EdidDetailedTiming Negative(EdidDetailedTiming t) {
  t.sync_bit2 = t.sync_bit1 = false;
  return t;
}

EdidDetailedTiming Interlaced(EdidDetailedTiming t) {
  t.interlaced = true;
  return t;
}

// sharp-aquos-hdmi: two detailed timings in the base block, four in its
// CTA-861 extension (two interlaced), every list of standard timings.
EdidContents SharpAquos() {
  EdidContents c;
  // Offsets count from the start of the record's own block and step by the 18 bytes of a
  // descriptor: 54 and 72 in block 0, then 34, 52, 70 and 88 in block 1. The third field, by
  // contrast, runs on across blocks. Interlaced entries hold the vertical size of one field, so
  // 1080 lines appear as 540.
  c.detailed = {
      Dtd(0, 54, 1, {14850, 1920, 280, 1080, 45, 88, 44, 4, 5, 820, 460, 0, 0}),
      Dtd(0, 72, 2, {8550, 1360, 432, 768, 27, 64, 112, 3, 6, 0, 0, 0, 0}),
      Interlaced(Dtd(1, 34, 3, {7425, 1920, 280, 540, 22, 88, 44, 2, 5, 820, 460, 0, 0})),
      Dtd(1, 52, 4, {7425, 1280, 370, 720, 30, 110, 40, 5, 5, 820, 460, 0, 0}),
      Negative(Dtd(1, 70, 5, {2700, 720, 138, 480, 45, 16, 62, 9, 6, 615, 460, 0, 0})),
      Negative(
          Interlaced(Dtd(1, 88, 6, {2700, 1440, 276, 240, 22, 38, 124, 4, 3, 615, 460, 0, 0}))),
  };
  c.established = {"720x400@70",  "640x480@60",  "640x480@72", "640x480@75",
                   "800x600@56",  "800x600@60",  "800x600@72", "800x600@75",
                   "1024x768@60", "1024x768@70", "1024x768@75"};
  c.standard = {{1920, 1080, 60}, {1600, 1200, 60}, {1400, 1050, 60}, {1280, 1024, 60}};
  // Kept in the order of the data block, not sorted; the flag marks the native format, which
  // DescribeListedTimings prints as "16 (native)".
  c.vics = {{16, true}, {32, false}, {5, false}, {4, false}, {3, false},
            {2, false}, {7, false},  {6, false}, {1, false}};
  return c;
}

// apple-cinemahd-30-dvi: two detailed timings, +h -v, and an extension
// that is not CTA-861.
EdidContents AppleCinema() {
  EdidContents c;
  EdidDetailedTiming first =
      Dtd(0, 54, 1, {7100, 1280, 160, 800, 23, 48, 32, 3, 6, 641, 401, 0, 0});
  EdidDetailedTiming second =
      Dtd(0, 72, 2, {26800, 2560, 160, 1600, 46, 48, 32, 3, 6, 641, 401, 0, 0});
  // Dtd set both polarity bits. Clearing bit 2 alone makes the vertical sync negative and leaves
  // the horizontal one positive.
  first.sync_bit2 = second.sync_bit2 = false;
  c.detailed = {first, second};
  // An extension of another kind is a warning, not a failure: the base block's timings are still
  // expected. The established, standard and VIC lists stay empty, which the test of
  // DescribeListedTimings relies on.
  c.warnings = {"block 1 is an extension of tag 0x40, not CTA-861; its timings are not read"};
  return c;
}

// Chooses byte 127 so that the first 128 bytes sum to 0 modulo 256. If the others sum to 0x1C6,
// the remainder is 0xC6 and the byte becomes 0x3A. The outer modulo turns 256 into 0 when the
// remainder is already 0. Byte 127 is left out of the sum, so this can be run again after any
// edit. The string must hold at least 128 bytes.
void SetChecksum(std::string& block) {
  uint32_t sum = 0;
  for (size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(block[i]);
  block[127] = static_cast<char>((256 - sum % 256) % 256);
}

// Builds the string byte by byte, so zero bytes are kept; a string literal converted to
// std::string would stop at the first one.
std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (const unsigned b : bytes) out += static_cast<char>(b);
  return out;
}

// An EDID 1.2 base block made for the fields none of the real ones has:
// borders, stereo, a composite sync, a standard timing of the old 1:1
// aspect code and a descriptor of standard timings.
std::string BorderedEdid() {
  // The pieces must add up to exactly 128 bytes, because each descriptor is found by position: 25
  // bytes up to the chromaticity, 10 for it, 3 established and 16 standard bring the first
  // descriptor to offset 54. Four descriptors of 18 bytes then reach 126, leaving the extension
  // count and the checksum.
  std::string b =
      Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,              // header
             0x45, 0x78, 0x01, 0x00, 0,    0,    0,    0,    0x01, 0x10,  // maker, week, year
             0x01, 0x02,                                                  // EDID 1.2
             0x68, 0x20, 0x18, 0x78, 0x0A});                              // analog, 32x24 cm
  b += std::string(10, '\0');                                             // chromaticity
  b += Bytes({0x20, 0x00, 0x00});                                         // established: 640x480@60
  // The width is (0x81 + 31) * 8 = 1280. The second byte holds the aspect code in its top two bits
  // and the rate less 60 in the rest, so 0x00 means code 0 at 60 Hz.
  b += Bytes({0x81, 0x00});  // standard: 1280 wide, code 0 (1:1 before 1.3), 60 Hz
  // Fills the other seven of the eight standard timing slots with the pair that marks a slot
  // unused; Bordered() expects no entry for them.
  for (int i = 0; i < 7; ++i) b += Bytes({0x01, 0x01});
  // 640x480 at 72 Hz with borders of 8: 31.5 MHz, blanking 192 and 40 with
  // both borders in them, porches 16 and 1, syncs 40 and 3, 304x228 mm,
  // separate syncs, both negative.
  b += Bytes({0x4E, 0x0C, 0x80, 0xC0, 0x20, 0xE0, 0x28, 0x10, 0x10, 0x28, 0x13, 0x00, 0x30, 0xE4,
              0x10, 0x08, 0x08, 0x18});
  // 1024x768 at 65 MHz: field sequential stereo (bits 6-5 01, bit 0 set),
  // a digital composite sync, positive (bit 1).
  b += Bytes({0x64, 0x19, 0x00, 0x40, 0x41, 0x00, 0x26, 0x30, 0x18, 0x88, 0x36, 0x00, 0x00, 0x00,
              0x00, 0x00, 0x00, 0x33});
  // Standard timings descriptor: 1920x1080@60 and five unused slots.
  b += Bytes({0x00, 0x00, 0x00, 0xFA, 0x00, 0xD1, 0xC0, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
              0x01, 0x01, 0x01, 0x0A});
  // A descriptor that begins with two zero bytes, where a timing has its pixel clock, is not a
  // detailed timing. This one and the standard timings descriptor before it therefore add nothing
  // to the detailed list.
  b += Bytes({0x00, 0x00, 0x00, 0xFC, 0x00});  // name
  // Exactly 13 bytes: ten characters, the newline that ends the name, and two spaces of padding.
  // Another length would shift the extension count and the checksum.
  b += "QV BORDERS\n  ";
  b += Bytes({0x00, 0x00});  // no extension, checksum
  // Has to come after the last byte is in place, since it sums everything before byte 127 and
  // overwrites the placeholder there.
  SetChecksum(b);
  return b;
}

EdidContents Bordered() {
  EdidContents c;
  c.detailed = {
      Negative(Dtd(0, 54, 1, {3150, 640, 192, 480, 40, 16, 40, 1, 3, 304, 228, 8, 8})),
      Dtd(0, 72, 2, {6500, 1024, 320, 768, 38, 24, 136, 3, 6, 0, 0, 0, 0}),
  };
  // The last byte of the second descriptor, 0x33, is 0011 0011 in binary: bits 6-5 give stereo 1,
  // bits 4-3 the digital composite sync, bit 2 is clear, and bits 1 and 0 are set. sync_bit1 is
  // already true from Dtd.
  EdidDetailedTiming& stereo = c.detailed[1];
  stereo.stereo = 1;
  stereo.stereo_bit0 = true;
  stereo.sync_type = Sync::kDigitalComposite;
  stereo.sync_bit2 = false;
  c.established = {"640x480@60"};
  // The first entry is square because the block declares EDID 1.2, where aspect code 0 is 1:1. The
  // second comes from the standard timings descriptor and follows those of the fixed slots: (0xD1
  // + 31) * 8 = 1920, and code 3 is 16:9, giving 1080.
  c.standard = {{1280, 1280, 60}, {1920, 1080, 60}};
  return c;
}

// The binary, plain hexadecimal and decoder forms of one EDID share a single expected record, so a
// difference between the input forms shows up as a failure of one fixture. The fourth fixture
// covers xrandr output.
TEST(Edid, ReadsTheSameEdidInEveryForm) {
  struct Case {
    const char* fixture;
    EdidContents expected;
  } const cases[] = {
      {"sharp-aquos-hdmi.bin", SharpAquos()},
      {"sharp-aquos-hdmi.hex", SharpAquos()},
      {"sharp-aquos-hdmi.decode.txt", SharpAquos()},
      {"apple-cinemahd-30-dvi.xrandr.txt", AppleCinema()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    EdidContents contents;
    std::string error;
    ASSERT_TRUE(ReadEdid(Slurp(kFixtures + c.fixture), contents, error)) << error;
    EXPECT_EQ(contents, c.expected);
  }
}

TEST(Edid, ReadsBordersStereoAndOldAspects) {
  EdidContents contents;
  std::string error;
  // The block is already raw bytes, so it goes straight to ParseEdid; ReadEdid is the entry that
  // accepts the text forms.
  ASSERT_TRUE(ParseEdid(BorderedEdid(), contents, error)) << error;
  EXPECT_EQ(contents, Bordered());
}

// Faults that the EDID is read in spite of, each with what is still read.
TEST(Edid, WarnsOfChecksumsAndBytesPastTheBlocks) {
  const std::string sharp = Slurp(kFixtures + "sharp-aquos-hdmi.bin");
  std::string wrongSum = sharp;
  // Byte 255 is the checksum of block 1. The block summed to 0 before, so adding 0x3A makes the
  // sum 0x3A, the value the warning reports.
  wrongSum[255] = static_cast<char>(wrongSum[255] + 0x3A);
  EdidContents expected = SharpAquos();
  expected.warnings = {"block 1 checksum is 0x3A, not 0"};
  EdidContents contents;
  std::string error;
  ASSERT_TRUE(ParseEdid(wrongSum, contents, error)) << error;
  EXPECT_EQ(contents, expected);

  // Starts again from the unchanged EDID, so no checksum warning is expected. contents still holds
  // the previous result, and the exact comparison also shows that a second call replaces the old
  // timings and warnings instead of adding to them.
  expected.warnings = {"5 bytes after block 1 are not read"};
  ASSERT_TRUE(ParseEdid(sharp + "\x01\x02\x03\x04\x05", contents, error)) << error;
  EXPECT_EQ(contents, expected);
}

// Before revision 3 a CTA-861 block has no data blocks: the bytes before
// its detailed timings are not read as VICs.
TEST(Edid, ReadsDataBlocksFromCtaRevisionThreeOn) {
  std::string edid = Slurp(kFixtures + "sharp-aquos-hdmi.bin");
  // Byte 1 of block 1 is the CTA-861 revision. Lowering it from 3 to 1 without correcting the
  // checksum leaves the sum 2 short, hence the 0xFE warning expected below.
  edid[129] = 1;
  EdidContents expected = SharpAquos();
  expected.vics.clear();
  expected.warnings = {"block 1 checksum is 0xFE, not 0"};
  EdidContents contents;
  std::string error;
  ASSERT_TRUE(ParseEdid(edid, contents, error)) << error;
  EXPECT_EQ(contents, expected);
}

TEST(Edid, NamesTheFirstFault) {
  const std::string sharp = Slurp(kFixtures + "sharp-aquos-hdmi.bin");
  // Changes one byte of a fresh copy and leaves the checksum stale. That is harmless here, as a
  // wrong checksum only warns, while these cases expect an error. Offsets from 128 on lie in block
  // 1: 130 is where its detailed timings start, 132 the header of its first data block.
  const auto with = [&sharp](size_t at, unsigned value) {
    std::string b = sharp;
    b[at] = static_cast<char>(value);
    return b;
  };
  // In the case that writes 0x5F, the top three bits give tag 2, video, and the low five a length
  // of 31. The block at byte 4 would end at 4 + 1 + 31 = 36, past the timings at 34. The text
  // cases expect line numbers counted from 1 in the whole input.
  struct Case {
    const char* comment;
    std::string input;
    const char* error;
  } const cases[] = {
      {"no byte at all", "", "the EDID has 0 bytes, less than a block of 128"},
      {"a block cut short", sharp.substr(0, 127),
       "the EDID has 127 bytes, less than a block of 128"},
      {"a binary EDID with a broken header", with(7, 0xFF),
       "block 0 does not begin with 00 FF FF FF FF FF FF 00"},
      {"the extension cut off", sharp.substr(0, 200),
       "block 0 counts 1 extension block, but the EDID ends after 200 bytes"},
      {"timings inside the extension's header", with(130, 2),
       "block 1: its detailed timings would start at byte 2, outside bytes 4 to 127"},
      {"timings past the checksum", with(130, 200),
       "block 1: its detailed timings would start at byte 200, outside bytes 4 to 127"},
      {"a video data block longer than the data blocks", with(132, 0x5F),
       "block 1: the data block at byte 4 runs past byte 34, where the detailed timings start"},
      {"plain hexadecimal with a letter that is no digit", "00 ff ff ff\nff ff zz 00\n",
       "line 2: \"ff ff zz 00\" is not a row of hexadecimal bytes"},
      {"plain hexadecimal with an odd digit", "00ffffffffffff0\n",
       "line 1: \"00ffffffffffff0\" is not a row of hexadecimal bytes"},
      {"plain hexadecimal, too short", "00 ff ff ff ff ff ff 00\n",
       "the EDID has 8 bytes, less than a block of 128"},
      {"plain hexadecimal, not an EDID", std::string(128, '0') + std::string(128, '1'),
       "block 0 does not begin with 00 FF FF FF FF FF FF 00"},
      {"a decoder's mark without rows", "edid-decode (hex):\n\n----------------\n",
       "line 1: no rows of hexadecimal bytes follow \"edid-decode (hex):\""},
      {"a decoder's dump with a byte past ASCII around its rows",
       "edid-decode (hex):\n\n00 ff ff\n\nDisplay Product Name: 'caf\xc3\xa9'\n",
       "the EDID has 3 bytes, less than a block of 128"},
      {"xrandr's mark without rows", "HDMI-1 connected\n\tEDID: \n\tnon-desktop: 0\n",
       "line 2: no rows of hexadecimal bytes follow \"EDID:\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EdidContents contents;
    std::string error;
    EXPECT_FALSE(ReadEdid(c.input, contents, error));
    EXPECT_EQ(error, c.error);
    // A failed read yields no partial result, even when block 0 was sound and the fault lies in
    // block 1.
    EXPECT_EQ(contents, EdidContents{});
  }
}

// The most blocks byte 126 can count: every detailed timing of each is
// read and numbered.
TEST(Edid, ReadsTheMostExtensionBlocks) {
  const std::string sharp = Slurp(kFixtures + "sharp-aquos-hdmi.bin");
  std::string base = sharp.substr(0, 128);
  // The count goes from 1 to 255, so the base checksum must be set again; otherwise the test's
  // demand for no warnings would fail. The extension copies are unchanged and keep their valid
  // checksums.
  base[126] = static_cast<char>(255);
  SetChecksum(base);
  std::string edid = base;
  for (int i = 0; i < 255; ++i) edid += sharp.substr(128);
  EdidContents contents;
  std::string error;
  ASSERT_TRUE(ParseEdid(edid, contents, error)) << error;
  EXPECT_TRUE(contents.warnings.empty());
  // Two timings from the base block and four from each extension make 1022, which is also the
  // number the last record must carry. The fatal assertion keeps back() from running on an empty
  // list.
  ASSERT_EQ(contents.detailed.size(), 2u + 255u * 4u);
  EXPECT_EQ(contents.detailed.back(),
            Negative(Interlaced(
                Dtd(255, 88, 1022, {2700, 1440, 276, 240, 22, 38, 124, 4, 3, 615, 460, 0, 0}))));
  // Repeated VICs are kept: each copy of the extension adds its nine again.
  EXPECT_EQ(contents.vics.size(), 255u * 9u);
}

TEST(Edid, NamesTheListedTimingsInOneLine) {
  EXPECT_EQ(DescribeListedTimings(SharpAquos()),
            "established timings 720x400@70, 640x480@60, 640x480@72, 640x480@75, 800x600@56, "
            "800x600@60, 800x600@72, 800x600@75, 1024x768@60, 1024x768@70, 1024x768@75; "
            "standard timings 1920x1080@60, 1600x1200@60, 1400x1050@60, 1280x1024@60; "
            "VICs 16 (native), 32, 5, 4, 3, 2, 7, 6, 1");
  // A list with no entries contributes neither a label nor a separator, so an EDID without any
  // listed timing gives an empty string.
  EXPECT_EQ(DescribeListedTimings(AppleCinema()), "");
}

// Every descriptor written from its record is the descriptor's bytes.
TEST(Edid, WritesTheDescriptorsItRead) {
  const std::string sharp = Slurp(kFixtures + "sharp-aquos-hdmi.bin");
  const std::string bordered = BorderedEdid();
  // Pairs the hand-written records, not parser output, with the source bytes, so an error shared
  // by parser and encoder cannot cancel out.
  std::vector<std::pair<EdidDetailedTiming, std::string>> descriptors;
  for (const EdidDetailedTiming& t : SharpAquos().detailed) {
    // Turns the block-relative offset into a position in the file: the third timing is at 1 * 128
    // + 34 = 162. The bordered EDID below has a single block, so its offset is enough.
    descriptors.emplace_back(t, sharp.substr(static_cast<size_t>(t.block * 128 + t.offset), 18));
  }
  for (const EdidDetailedTiming& t : Bordered().detailed) {
    descriptors.emplace_back(t, bordered.substr(static_cast<size_t>(t.offset), 18));
  }
  for (const auto& [timing, bytes] : descriptors) {
    SCOPED_TRACE(timing.number);
    std::string encoded;
    std::string why;
    ASSERT_TRUE(EncodeDetailedTiming(timing, encoded, why)) << why;
    EXPECT_EQ(encoded, bytes);
  }
  // Starts with text already in the string to show that the line is appended. In the expected row,
  // 02 3A is the clock with its low byte first, 0x3A02 = 14850, and 80 18 71 combine to 0x780 =
  // 1920 active and 0x118 = 280 blanking.
  std::string line = "x\n";
  std::string why;
  ASSERT_TRUE(WriteDetailedTiming(SharpAquos().detailed[0], line, why)) << why;
  EXPECT_EQ(line, "x\n02 3A 80 18 71 38 2D 40 58 2C 45 00 34 CC 31 00 00 1E\n");
}

// The widest fields go into a base block and read back as the same record.
TEST(Edid, ReadsBackWhatItWrote) {
  // Each number is the largest its bit width holds, yet the record is still consistent:
  // horizontally 2 * 255 + 1023 + 1023 = 2556 fits in the blanking of 4095. Block, offset and
  // number must match the slot it is written to, since the comparison includes them.
  EdidDetailedTiming widest =
      Dtd(0, 54, 1, {65535, 4095, 4095, 4095, 4095, 1023, 1023, 63, 63, 4095, 4095, 255, 255});
  widest.interlaced = true;
  widest.stereo = 3;
  widest.stereo_bit0 = true;
  widest.sync_type = Sync::kBipolarAnalogComposite;
  std::string edid = BorderedEdid();
  std::string bytes;
  std::string why;
  ASSERT_TRUE(EncodeDetailedTiming(widest, bytes, why)) << why;
  // Replaces 18 bytes with 18, so the later descriptors and the checksum stay at their offsets.
  edid.replace(54, 18, bytes);
  SetChecksum(edid);
  EdidContents contents;
  std::string error;
  ASSERT_TRUE(ParseEdid(edid, contents, error)) << error;
  EXPECT_EQ(contents.detailed.front(), widest);
}

TEST(Edid, RefusesWhatADescriptorCannotHold) {
  // Each case spoils one field of a valid timing, and its message serves as both trace label and
  // expected text. A border of 75 needs 150 + 88 + 44 = 282 of a blanking of 280, while 74 would
  // just fit. A vertical front porch of 64 also overruns its blanking of 45, but the width message
  // is expected, so field ranges are checked before the sums.
  struct Case {
    const char* why;
    void (*spoil)(EdidDetailedTiming&);
  } const cases[] = {
      {"the pixel clock is 0", [](EdidDetailedTiming& t) { t.pixel_clock = 0; }},
      {"the pixel clock (10 kHz units) 65536 is past its 16 bits (65535)",
       [](EdidDetailedTiming& t) { t.pixel_clock = 65536; }},
      {"the horizontal active size 4096 is past its 12 bits (4095)",
       [](EdidDetailedTiming& t) { t.hactive = 4096; }},
      {"the vertical blanking 4096 is past its 12 bits (4095)",
       [](EdidDetailedTiming& t) { t.vblank = 4096; }},
      {"the horizontal front porch 1024 is past its 10 bits (1023)",
       [](EdidDetailedTiming& t) { t.hfront = 1024; }},
      {"the horizontal sync 1024 is past its 10 bits (1023)",
       [](EdidDetailedTiming& t) { t.hsync = 1024; }},
      {"the vertical front porch 64 is past its 6 bits (63)",
       [](EdidDetailedTiming& t) { t.vfront = 64; }},
      {"the vertical sync 64 is past its 6 bits (63)", [](EdidDetailedTiming& t) { t.vsync = 64; }},
      {"the horizontal image size 4096 is past its 12 bits (4095)",
       [](EdidDetailedTiming& t) { t.hsize_mm = 4096; }},
      {"the vertical border 256 is past its 8 bits (255)",
       [](EdidDetailedTiming& t) { t.vborder = 256; }},
      {"the stereo mode 4 is past its 2 bits (3)", [](EdidDetailedTiming& t) { t.stereo = 4; }},
      {"the vertical front porch -1 is negative", [](EdidDetailedTiming& t) { t.vfront = -1; }},
      {"the horizontal active size is 0", [](EdidDetailedTiming& t) { t.hactive = 0; }},
      {"the vertical sync is 0", [](EdidDetailedTiming& t) { t.vsync = 0; }},
      {"the horizontal blanking is shorter than its borders, front porch and sync",
       [](EdidDetailedTiming& t) { t.hborder = 75; }},
      {"the vertical blanking is shorter than its borders, front porch and sync",
       [](EdidDetailedTiming& t) { t.vblank = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EdidDetailedTiming t = SharpAquos().detailed[0];
    c.spoil(t);
    // Recognisable contents, so that the checks at the end can show that a refused timing leaves
    // both outputs untouched.
    std::string bytes = "kept";
    std::string out = "kept";
    std::string why;
    EXPECT_FALSE(EncodeDetailedTiming(t, bytes, why));
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(WriteDetailedTiming(t, out, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(out, "kept");
  }
}

}  // namespace
