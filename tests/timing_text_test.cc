// SPDX-License-Identifier: MIT
// The texts that --timing writes: whole texts for a mode and a panel, that
// they compile to the records they stand for, and that what they take from
// the shipped examples is what the examples hold.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "le32.h"
#include "mode_timing_text.h"
#include "panel_timing_text.h"
#include "record_bytes.h"
#include "timing_source.h"
#include "tool_runner.h"

namespace {

// Checks the texts generated from standard timings in two ways: character by character against a
// literal, and by compiling them with the tool and comparing the binary with a record built in
// memory. Source turns a name such as dmt:0x10 into a timing, from which the writers make the text
// and StarterMode or StarterPanel the record. Compiled runs the tool in a scratch folder and
// brings the binary back. One test compares the starter records with the compiled examples, and
// the last covers the clock conversion by itself. The tests share constants alone, so their order
// does not matter.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;
const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

// A source that fails is reported with its message but does not end the test, as ASSERT_TRUE works
// in void functions alone; the caller then goes on with what the call left in `t`.
StandardTiming Source(const char* source) {
  StandardTiming t;
  std::string message;
  EXPECT_TRUE(MakeSourceTiming(source, t, message)) << message;
  return t;
}

// The words of a record, for a comparison that shows which one differs.
template <typename Record>
RecordWords<Record> WordsOf(const Record& record) {
  // The cast needs two trivially copyable types of the same size, so a record that no longer
  // matches its words stops the build.
  return std::bit_cast<RecordWords<Record>>(record);
}

// Compiles `text` in a fresh folder and returns the binary file it names.
std::string Compiled(const std::string& program, const std::string& text,
                     const std::string& binaryName) {
  // The folder is deleted when this function returns, which is why the result comes back as bytes
  // and not as a path.
  ScratchDir dir;
  dir.Write("in.txt", text);
  const ToolRun run = RunTool(program, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // `binaryName` must be the name on the binary_file line of `text`. With another name this gives
  // "<missing>", which then fails the caller's comparison.
  return dir.Read(binaryName);
}

TEST(TimingText, WritesAModeTextThatCompilesToItsRecord) {
  // The 65 MHz clock of this mode gives the last line of the text: 65 * 65536 = 0x00410000.
  const StandardTiming xga = Source("dmt:0x10");
  const std::string text = WriteModeTimingText({&xga, 1});
  EXPECT_EQ(text,
            "binary_file mode_1024x768_60.bin\n"
            "inf_file mode_1024x768_60.inf\n"
            "disk_id = \"QV Mode Disk: DMT 0x10 1024x768 at 60 Hz\"\n"
            "manual_display_mode_count 1\n"
            "\n"
            "manual_mode_0 bpp_mask                              0x1E\n"
            "manual_mode_0 output_path                           DF_DISPLAY_CRT_FP\n"
            "manual_mode_0 output_space                          DF_OUTPUT_RGB\n"
            "manual_mode_0 flicker_strength                      VG_FLICKER_FILTER_NONE\n"
            "manual_mode_0 line_double_video_on_interlaced       0\n"
            "manual_mode_0 border_color                          0\n"
            "manual_mode_0 premode_smbus_count                   0\n"
            "manual_mode_0 postmode_smbus_count                  0\n"
            "manual_mode_0 custom_coefficients                   0\n"
            "manual_mode_0 configure_vop                         0\n"
            "\n"
            "manual_mode_0\\manual_timings flags                  ( VG_MODEFLAG_NEG_HSYNC | "
            "VG_MODEFLAG_NEG_VSYNC )\n"
            "manual_mode_0\\manual_timings src_width              1024\n"
            "manual_mode_0\\manual_timings src_height             768\n"
            "manual_mode_0\\manual_timings mode_width             1024\n"
            "manual_mode_0\\manual_timings mode_height            768\n"
            "manual_mode_0\\manual_timings panel_width            0\n"
            "manual_mode_0\\manual_timings panel_height           0\n"
            "manual_mode_0\\manual_timings panel_tim1             0\n"
            "manual_mode_0\\manual_timings panel_tim2             0\n"
            "manual_mode_0\\manual_timings panel_dither_ctl       0\n"
            "manual_mode_0\\manual_timings panel_pad_sel_low      0\n"
            "manual_mode_0\\manual_timings panel_pad_sel_high     0\n"
            "manual_mode_0\\manual_timings hactive                1024\n"
            "manual_mode_0\\manual_timings hblankstart            1024\n"
            "manual_mode_0\\manual_timings hsyncstart             1048\n"
            "manual_mode_0\\manual_timings hsyncend               1184\n"
            "manual_mode_0\\manual_timings hblankend              1344\n"
            "manual_mode_0\\manual_timings htotal                 1344\n"
            "manual_mode_0\\manual_timings vactive                768\n"
            "manual_mode_0\\manual_timings vblankstart            768\n"
            "manual_mode_0\\manual_timings vsyncstart             771\n"
            "manual_mode_0\\manual_timings vsyncend               777\n"
            "manual_mode_0\\manual_timings vblankend              806\n"
            "manual_mode_0\\manual_timings vtotal                 806\n"
            "manual_mode_0\\manual_timings vactive_even           0\n"
            "manual_mode_0\\manual_timings vblankstart_even       0\n"
            "manual_mode_0\\manual_timings vsyncstart_even        0\n"
            "manual_mode_0\\manual_timings vsyncend_even          0\n"
            "manual_mode_0\\manual_timings vblankend_even         0\n"
            "manual_mode_0\\manual_timings vtotal_even            0\n"
            "manual_mode_0\\manual_timings frequency              0x00410000\n");
}

// Several modes, an interlaced one and VIC 39 among them: the text
// compiles to the magic, the count and the starter records, one a mode.
TEST(TimingText, WritesModesThatCompileToTheirRecords) {
  // The first timing counts beyond its own record: it names both files and the disk id, where the
  // other three appear as "and 3 more".
  const std::vector<StandardTiming> timings = {Source("cvt-rb2:1920x1080@59.94"), Source("vic:5"),
                                               Source("vic:39"), Source("gtf:800x600@85")};
  const std::string text = WriteModeTimingText(timings);
  // Cuts the text at its first blank line, so the literal covers the settings common to the disk;
  // the blocks of the modes are checked through the compiled records.
  EXPECT_EQ(text.substr(0, text.find("\n\n")),
            "binary_file mode_1920x1080_59.94.bin\n"
            "inf_file mode_1920x1080_59.94.inf\n"
            "disk_id = \"QV 4 Modes Disk: CVT-RB2 1920x1080 at 59.94 Hz and 3 more\"\n"
            "manual_display_mode_count 4");
  // Builds the binary by hand: 8 bytes of magic, the count 4 as a little-endian word, then the
  // records without a gap in the order of `timings`.
  std::string expected = "QVXP_BIN";
  AppendLe32(expected, 4);
  for (const StandardTiming& t : timings) AppendRecord(expected, StarterMode(t));
  EXPECT_EQ(Compiled(kQvcustom, text, "mode_1920x1080_59.94.bin"), expected);
  // VIC 39 writes its even field out; 1080i leaves it to the driver.
  const ManualMode vic5 = StarterMode(timings[1]);
  const ManualMode vic39 = StarterMode(timings[2]);
  EXPECT_EQ(vic5.timing.flags, 4u);  // VG_MODEFLAG_INTERLACED
  EXPECT_EQ(vic5.timing.mode_height, 1080u);
  // The vertical words of an interlaced mode count the lines of one field, so 1080 lines give 540
  // here, while mode_height keeps the whole frame.
  EXPECT_EQ(vic5.timing.vactive, 540u);
  EXPECT_EQ(vic5.timing.vtotal, 562u);
  EXPECT_EQ(vic5.timing.vtotal_even, 0u);
  EXPECT_EQ(vic39.timing.flags, 4u | 2u);  // and VG_MODEFLAG_NEG_VSYNC
  EXPECT_EQ(vic39.timing.vtotal, 625u);
  EXPECT_EQ(vic39.timing.vsyncstart_even, 563u);
  EXPECT_EQ(vic39.timing.vtotal_even, 625u);
}

// The words besides the timing are those of the shipped example, but for
// its VOP settings and SMBus lists, which a standard timing has no use for.
TEST(TimingText, TakesTheOtherWordsFromTheExamples) {
  const std::string example =
      Compiled(kQvcustom, Slurp(kExamples + "mode_1024x768.txt"), "mode_1024x768.bin");
  // Has to end the test when it fails, since the load needs a whole record from byte 12 on, behind
  // 8 bytes of magic and 4 of count.
  ASSERT_GE(example.size(), 12 + sizeof(ManualMode));
  ManualMode shipped = LoadRecord<ManualMode>(example, 12);
  // A word cleared here still takes part in the comparison: StarterMode must leave it at 0. Each
  // word not cleared must equal the example's.
  shipped.vop_flags = shipped.mode = shipped.conversion_mode = shipped.vsync_out = 0;
  shipped.vop601_flags = shipped.vsync_shift = shipped.vsync_shift_count = 0;
  shipped.output_mode = shipped.configure_vop = 0;
  shipped.premode_smbus_count = shipped.postmode_smbus_count = 0;
  shipped.premode_smbus_offset = shipped.postmode_smbus_offset = 0;
  // The example is DMT 0x10.
  EXPECT_EQ(WordsOf(StarterMode(Source("dmt:0x10"))), WordsOf(shipped));

  const std::string panelExample =
      Compiled(kQvpanel, Slurp(kExamples + "panel_800x480.txt"), "panel_800x480.bin");
  // A panel binary has no count, so its record starts at byte 8, right behind the magic.
  ASSERT_GE(panelExample.size(), 8 + sizeof(PanelCustomization));
  const PanelCustomization shippedPanel = LoadRecord<PanelCustomization>(panelExample, 8);
  // The source is just a starting point. Its size and timing are overwritten below, so that the
  // comparison is about the words a timing does not supply.
  PanelCustomization starter = StarterPanel(Source("dmt:0x10"));
  // Its size and timing are the example's own.
  starter.timing.panel_width = 800;
  starter.timing.panel_height = 480;
  // Going through the key table also covers a timing field that is added to it later. The flags
  // and the remaining panel_ words stay as StarterPanel set them, because they are what is tested.
  for (const TimingKey& key : kTimingKeys) {
    const std::string_view name = key.name;
    if (name != "flags" && !name.starts_with("panel_"))
      starter.timing.*key.field = shippedPanel.timing.*key.field;
  }
  // DMT 0x10 has both syncs negative, bits 1 and 2. Clearing them leaves the other flags to be
  // compared with the example's.
  starter.timing.flags &= ~3u;  // the example has positive syncs
  EXPECT_EQ(WordsOf(starter), WordsOf(shippedPanel));
}

TEST(TimingText, WritesAPanelTextThatCompilesToItsRecord) {
  // The clock of this timing has a fraction: 29.5 MHz becomes 0x001D8000, with 29 in the upper
  // half and 0x8000 for the half.
  const StandardTiming timing = Source("cvt:800x480@60");
  std::string text, why;
  ASSERT_TRUE(WritePanelTimingText(timing, text, why));
  EXPECT_EQ(text,
            "binary_file panel_800x480_60.bin\n"
            "inf_file panel_800x480_60.inf\n"
            "disk_id = \"QV Panel Disk: CVT 800x480 at 60 Hz\"\n"
            "show_crt_modes 1\n"
            "simultaneous_CRT 0\n"
            "\n"
            "flags                  ( VG_MODEFLAG_NEG_HSYNC | VG_MODEFLAG_PANELOUT | "
            "VG_MODEFLAG_CUSTOM_PANEL )\n"
            "panel_width            800\n"
            "panel_height           480\n"
            "panel_tim1             0x01E00000\n"
            "panel_tim2             0x0F100000\n"
            "panel_dither_ctl       0x00000070\n"
            "panel_pad_sel_low      0xDFFFFFFF\n"
            "panel_pad_sel_high     0x0000003F\n"
            "hactive                800\n"
            "hblankstart            800\n"
            "hsyncstart             824\n"
            "hsyncend               896\n"
            "hblankend              992\n"
            "htotal                 992\n"
            "vactive                480\n"
            "vblankstart            480\n"
            "vsyncstart             483\n"
            "vsyncend               490\n"
            "vblankend              500\n"
            "vtotal                 500\n"
            "frequency              0x001D8000\n");
  std::string expected = "QVXP_BIN";
  AppendRecord(expected, StarterPanel(timing));
  EXPECT_EQ(Compiled(kQvpanel, text, "panel_800x480_60.bin"), expected);

  // The marker shows that a refused timing leaves `text` alone and does not even empty it; the
  // reason goes to `why`.
  text = "unchanged";
  EXPECT_FALSE(WritePanelTimingText(Source("vic:5"), text, why));
  EXPECT_EQ(why, "a panel takes no interlaced timing");
  EXPECT_EQ(text, "unchanged");
}

TEST(TimingText, WritesTheClockAsMegahertzInSixteenPointSixteen) {
  EXPECT_EQ(FrequencyWord(65000), 0x00410000u);
  EXPECT_EQ(FrequencyWord(148500), 0x00948000u);
  EXPECT_EQ(FrequencyWord(25175), 0x00192CCDu);  // 1649868.8, rounded up
  // The largest clock is 65535999 kHz: times 65.536 that is 4294967230.46, rounded to 0xFFFFFFBE.
  // One kHz more would give 2^32, which does not fit in the word.
  EXPECT_EQ(FrequencyWord(kMaxClockKhz), 0xFFFFFFBEu);
  EXPECT_EQ(FrequencyKhz(0x00192CCD), 25175u);
  // The largest word stands for 65535999.98 kHz and rounds up, to one kHz more than the largest
  // clock.
  EXPECT_EQ(FrequencyKhz(0xFFFFFFFF), 65536000u);
  // Every kHz reads back as itself.
  for (uint32_t khz = 0; khz < 2'000'000; khz += 7) {
    // One kHz is 65.536 steps of the word, so rounding to a step moves the clock by less than 0.01
    // kHz and the way back removes it. A stride of 7 keeps the loop to 285715 values and still
    // meets every last digit. ASSERT stops at the first failure instead of printing thousands.
    ASSERT_EQ(FrequencyKhz(FrequencyWord(khz)), khz);
  }
}

}  // namespace
