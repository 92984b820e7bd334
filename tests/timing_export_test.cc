// SPDX-License-Identifier: MIT
// --export: each notation written from a set's words reads back as the
// same words over both published tables, each word a notation cannot hold
// is refused naming the set, and the tools write the sets they can.

#include "timing_export.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "record_bytes.h"
#include "timing_source.h"
#include "tool_runner.h"

namespace {

// The build has to define QVCUSTOM_PATH, QVPANEL_PATH and QV_SOURCE_DIR as string literals, or
// this does not compile.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;
const std::string kFixtures = std::string(QV_SOURCE_DIR) + "/tests/fixtures/";

using Words = RecordWords<DisplayTiming>;

// The name given here is the one every expected refusal below repeats after the file name, so
// changing it means changing those strings and the expected Modeline too.
TimingSet Set(const DisplayTiming& words) { return {"manual_mode_0", "", words, true}; }

// The source that reads what --export wrote in `format`, and its input.
std::pair<std::string, std::string> ReadBack(const std::string& format, const std::string& out) {
  // A modeline or an hdmi line travels inside the source argument itself, after the colon, so its
  // input is empty. The other two formats name "-" as their source and hand the exported bytes
  // over as the input.
  if (format == "modeline") return {"modeline:" + out, ""};
  if (format == "hdmi") return {"hdmi:" + out, ""};
  return {format + ":-", out};
}

// Whether a notation holds the timing, by the limits of its fields.
bool Holds(const std::string& format, const StandardTiming& t) {
  // These limits are written out here apart from the exporter, so the table test compares two
  // separate statements of them. A change to what a notation accepts has to be made in both
  // places.
  const bool borders = t.hborder != 0 || t.vborder != 0;
  // A cell and an hdmi_timings number are 32 bits, the clock in Hz.
  const bool cellClock = uint64_t{t.clockKhz} * 1000 <= UINT32_MAX;
  if (format == "modeline") return !borders && !t.equalFields;
  if (format == "dt") return !borders && !t.equalFields && cellClock;
  if (format == "hdmi") return !borders && !t.interlaced && cellClock;
  // The vertical size is checked per field through FieldLines, not as the whole frame. The border
  // is added twice to the blanking because it lies on both sides of the picture.
  const uint32_t field = FieldLines(t);
  const uint32_t vblank = t.vfront + t.vsync + t.vback + 2 * t.vborder;
  // The bounds are the largest values of 12, 10, 6, 8 and 16 bit fields. The clock is tested after
  // rounding to 10 kHz units: 655354 kHz gives 65535 and fits, 655355 kHz gives 65536 and does
  // not.
  return !t.equalFields && t.hactive <= 4095 &&
         t.hfront + t.hsync + t.hback + 2 * t.hborder <= 4095 && field <= 4095 && vblank <= 4095 &&
         t.hfront <= 1023 && t.hsync <= 1023 && t.vfront <= 63 && t.vsync <= 63 &&
         t.hborder <= 255 && t.vborder <= 255 && (t.clockKhz + 5) / 10 <= 65535;
}

TEST(TimingExport, EachNotationReadsBackAsTheSameWordsOverBothTables) {
  std::vector<PublishedTiming> rows(DmtRows().begin(), DmtRows().end());
  rows.insert(rows.end(), CtaRows().begin(), CtaRows().end());
  for (const char* format : {"modeline", "dt", "hdmi", "edid"}) {
    // Counts the rows that reach the read-back half of the loop. Without it the test would still
    // pass if Holds and the exporter both turned every row down.
    size_t held = 0;
    for (const PublishedTiming& row : rows) {
      const StandardTiming timing = FromPublished(row);
      SCOPED_TRACE(std::string(format) + " " + StandardName(timing));
      DisplayTiming words = TimingWords(timing);
      const TimingSet set = Set(words);
      std::string out;
      std::string errors;
      const bool written = ExportTimingSets(format, "t.txt", {&set, 1}, out, errors);
      // A refusal has to leave the output empty and open its message with the file and set names.
      // The row ends here, since there is nothing to read back.
      if (!Holds(format, timing)) {
        EXPECT_FALSE(written);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(errors.starts_with("t.txt, manual_mode_0: ")) << errors;
        continue;
      }
      ++held;
      // Fatal, unlike the checks around it, because the read-back needs the text this call
      // produced.
      ASSERT_TRUE(written) << errors;
      // An EDID counts 10 kHz: a finer clock is rounded, and said so.
      const bool rounded = std::string(format) == "edid" && timing.clockKhz % 10 != 0;
      // Success and a message can go together: a rounded clock still returns true but leaves a
      // note in errors, while an exact one must leave errors empty.
      EXPECT_EQ(errors.empty(), !rounded) << errors;
      // The expected words take the same rounding before the comparison, to the nearest 10 kHz
      // with halves going up: 25175 kHz becomes 25180.
      if (rounded) words.frequency = FrequencyWord((timing.clockKhz + 5) / 10 * 10);
      const auto [source, input] = ReadBack(format, out);
      std::vector<StandardTiming> read;
      std::string messages;
      ASSERT_TRUE(MakeSourceTimings(source, input, false, read, messages)) << messages;
      EXPECT_EQ(messages, "");
      // Must stop the test on a mismatch, since read[0] is used next.
      ASSERT_EQ(read.size(), 1u);
      // Casting both records to Words compares them whole, so a field added to DisplayTiming later
      // is covered without a new line here.
      EXPECT_EQ(std::bit_cast<Words>(TimingWords(read[0])), std::bit_cast<Words>(words));
      // And what was read is written as it was.
      const TimingSet again = Set(TimingWords(read[0]));
      // A clock rounded on the first pass is by now a multiple of 10 kHz, so the second pass has
      // nothing left to round and must give identical text.
      std::string outAgain;
      std::string errorsAgain;
      EXPECT_TRUE(ExportTimingSets(format, "t.txt", {&again, 1}, outAgain, errorsAgain));
      EXPECT_EQ(outAgain, out);
    }
    // Most of both tables is held in every notation.
    EXPECT_GT(held, rows.size() / 2) << format;
  }
}

TEST(TimingExport, RefusesWhatTheNotationCannotHoldNamingTheSetAndWord) {
  StandardTiming xga;
  std::string message;
  ASSERT_TRUE(MakeSourceTiming("dmt:0x10", xga, message));
  // Each case below breaks this one progressive timing in a single respect, so the message can be
  // matched in full.
  const DisplayTiming base = TimingWords(xga);
  StandardTiming interlaced;
  ASSERT_TRUE(MakeSourceTiming("vic:5", interlaced, message));
  struct Case {
    const char* what;
    std::function<void(DisplayTiming&)> change;
    const char* format;
    std::string errors;
  } const cases[] = {
      {"borders", [](DisplayTiming& w) { w.hblankstart += 8, w.hblankend -= 8; }, "modeline",
       "t.txt, manual_mode_0: hblankstart is not hactive: a modeline has no borders\n"},
      {"borders", [](DisplayTiming& w) { w.vblankstart += 2, w.vblankend -= 2; }, "dt",
       "t.txt, manual_mode_0: vblankstart is not vactive: a device tree has no borders\n"},
      {"borders", [](DisplayTiming& w) { w.hblankstart += 8, w.hblankend -= 8; }, "hdmi",
       "t.txt, manual_mode_0: hblankstart is not hactive: an hdmi_timings line has no borders\n"},
      {"unequal borders", [](DisplayTiming& w) { w.hblankstart += 8; }, "edid",
       "t.txt, manual_mode_0: hblankstart is 8 past hactive but hblankend 0 short of htotal: "
       "the borders differ\n"},
      {"out of order", [](DisplayTiming& w) { w.vsyncstart = w.vblankstart - 1; }, "modeline",
       "t.txt, manual_mode_0: vsyncstart 767 is before vblankstart 768\n"},
      {"no sync", [](DisplayTiming& w) { w.hsyncend = w.hsyncstart; }, "dt",
       "t.txt, manual_mode_0: hsyncend is hsyncstart: the sync has no length\n"},
      {"no active size", [](DisplayTiming& w) { w.hactive = 0, w.hblankstart = 0; }, "hdmi",
       "t.txt, manual_mode_0: hactive is 0\n"},
      {"past 20 bits", [](DisplayTiming& w) { w.htotal = 0xFFFFFFFF; }, "hdmi",
       "t.txt, manual_mode_0: htotal 4294967295 is past 1048575\n"},
      {"no clock", [](DisplayTiming& w) { w.frequency = 0; }, "edid",
       "t.txt, manual_mode_0: frequency is 0\n"},
      // The last frequency words read as 65536 MHz, which no source gives back.
      {"clock past the frequency word", [](DisplayTiming& w) { w.frequency = 0xFFFFFFFF; },
       "modeline", "t.txt, manual_mode_0: frequency 4294967295 is past 65535.999 MHz\n"},
      {"clock past 655.35 MHz", [](DisplayTiming& w) { w.frequency = FrequencyWord(700000); },
       "edid",
       "t.txt, manual_mode_0: the pixel clock (10 kHz units) 70000 is past its 16 bits (65535)\n"},
      {"past 12 bits",
       [](DisplayTiming& w) {
         // All the horizontal words move together to keep them in order and without borders. Porch
         // 24, sync 136 and back porch 160 add up to a blanking of 320, which fits, so the active
         // size is the one value past its field.
         w.hactive = w.hblankstart = 5120;
         w.hsyncstart = 5144, w.hsyncend = 5280, w.hblankend = w.htotal = 5440;
       },
       "edid",
       "t.txt, manual_mode_0: the horizontal active size 5120 is past its 12 bits (4095)\n"},
      {"past 6 bits",
       [](DisplayTiming& w) {
         // Shifting the four words by the same 70 lines leaves the sync and back porch lengths
         // alone and stretches just the front porch, from 3 to 73.
         w.vsyncstart += 70, w.vsyncend += 70, w.vblankend += 70, w.vtotal += 70;
       },
       "edid", "t.txt, manual_mode_0: the vertical front porch 73 is past its 6 bits (63)\n"},
  };
  // Each case starts from a new copy of base, so one change never carries over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + ": " + c.what);
    TimingSet set = Set(base);
    c.change(set.timing);
    std::string out;
    std::string errors;
    EXPECT_FALSE(ExportTimingSets(c.format, "t.txt", {&set, 1}, out, errors));
    EXPECT_EQ(out, "");
    EXPECT_EQ(errors, c.errors);
  }
  // Interlaced: the even field as the driver makes it (0), or the odd one
  // with the half line, is written; one that equals the odd field is not.
  DisplayTiming field = TimingWords(interlaced);
  // The first number of each pair is the vtotal_even to try, the second whether the export must
  // succeed. The first element fixes the pair type for the whole list, hence 0u to match the
  // unsigned words.
  for (const auto& [even, writes] :
       {std::pair{0u, true}, {field.vtotal + 1, true}, {field.vtotal, false}}) {
    SCOPED_TRACE(even);
    TimingSet set = Set(field);
    if (even != 0) {
      // The other even words copy the odd field, so the total alone decides. With vtotal 562, an
      // even total of 563 gives the 1125 lines of the expected Modeline, while 562 makes the
      // fields equal and is refused.
      DisplayTiming& w = set.timing;
      w.vactive_even = w.vactive, w.vblankstart_even = w.vblankstart;
      w.vsyncstart_even = w.vsyncstart, w.vsyncend_even = w.vsyncend;
      w.vblankend_even = w.vblankend, w.vtotal_even = even;
    }
    std::string out;
    std::string errors;
    EXPECT_EQ(ExportTimingSets("modeline", "t.txt", {&set, 1}, out, errors), writes);
    EXPECT_EQ(out, writes ? "Modeline \"manual_mode_0\" 74.25 1920 2008 2052 2200 1080 1084 "
                            "1094 1125 +HSync +VSync Interlace\n"
                          : "");
    EXPECT_EQ(errors, writes ? ""
                             : "t.txt, manual_mode_0: the even field is not the odd one with "
                               "the half line (vtotal_even 562, vtotal 562)\n");
  }
}

// As a user would: the sets of a text and of its binary file, the ones a
// notation refuses named while the others are written.
TEST(TimingExport, ToolsWriteEverySetTheyCanOfATextOrABinaryFile) {
  // The tools run with this directory as their working directory, which is why the files below go
  // by bare names.
  ScratchDir dir;
  const ToolRun made =
      RunTool(kQvcustom, {"--timing", "edid:" + kFixtures + "edid/sharp-aquos-hdmi.bin"},
              dir.path(), dir.path() + "/modes.txt");
  ASSERT_EQ(made.status, 0) << made.err;
  // This run turns the text into the binary file that the loop below exports as its second input,
  // so it has to come first.
  ASSERT_EQ(RunTool(kQvcustom, {"modes.txt"}, dir.path()).status, 0);
  const std::string modelines =
      "Modeline \"manual_mode_0\" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +HSync +VSync\n"
      "Modeline \"manual_mode_1\" 85.50 1360 1424 1536 1792 768 771 777 795 +HSync +VSync\n"
      "Modeline \"manual_mode_2\" 74.25 1920 2008 2052 2200 1080 1084 1094 1125 +HSync +VSync "
      "Interlace\n"
      "Modeline \"manual_mode_3\" 74.25 1280 1390 1430 1650 720 725 730 750 +HSync +VSync\n"
      "Modeline \"manual_mode_4\" 27.00 720 736 798 858 480 489 495 525 -HSync -VSync\n"
      "Modeline \"manual_mode_5\" 27.00 1440 1478 1602 1716 480 488 494 525 -HSync -VSync "
      "Interlace\n";
  // Both inputs are held to the same expected strings, so the text and the binary file must yield
  // the same sets in the same order.
  for (const char* file : {"modes.txt", "mode_1920x1080_60.bin"}) {
    SCOPED_TRACE(file);
    const ToolRun modeline = RunTool(kQvcustom, {"--export", "modeline", file}, dir.path());
    EXPECT_EQ(modeline.status, 0);
    EXPECT_EQ(modeline.out, modelines);
    EXPECT_EQ(modeline.err, "");
    const ToolRun hdmi = RunTool(kQvcustom, {"--export", "hdmi", file}, dir.path());
    // Status 1 reports that some set was refused, yet the four progressive sets are still on
    // standard output.
    EXPECT_EQ(hdmi.status, 1);
    // These numbers are the differences of the Modeline positions above: for the first set 2008 -
    // 1920 = 88, 2052 - 2008 = 44 and 2200 - 2052 = 148.
    EXPECT_EQ(hdmi.out,
              "hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3\n"
              "hdmi_timings=1360 1 64 112 256 768 1 3 6 18 0 0 0 60 0 85500000 0\n"
              "hdmi_timings=1280 1 110 40 220 720 1 5 5 20 0 0 0 60 0 74250000 3\n"
              "hdmi_timings=720 0 16 62 60 480 0 9 6 30 0 0 0 60 0 27000000 0\n");
    const std::string refused =
        ": an interlaced timing is not written: what its sync offsets mean is not settled\n";
    EXPECT_EQ(hdmi.err,
              std::string(file) + ", manual_mode_2" + refused + file + ", manual_mode_5" + refused);
  }
  // A panel's one set, as a device tree node.
  const ToolRun panelText =
      RunTool(kQvpanel, {"--timing", "vic:4"}, dir.path(), dir.path() + "/panel.txt");
  ASSERT_EQ(panelText.status, 0);
  const ToolRun dt = RunTool(kQvpanel, {"--export", "dt", "panel.txt"}, dir.path());
  EXPECT_EQ(dt.status, 0);
  EXPECT_EQ(dt.out,
            "display-timings {\n"
            "    native-mode = <&panel>;\n"
            "    panel: panel {\n"
            "        clock-frequency = <74250000>;\n"
            "        hactive = <1280>;\n"
            "        vactive = <720>;\n"
            "        hfront-porch = <110>;\n"
            "        hsync-len = <40>;\n"
            "        hback-porch = <220>;\n"
            "        vfront-porch = <5>;\n"
            "        vsync-len = <5>;\n"
            "        vback-porch = <20>;\n"
            "        hsync-active = <1>;\n"
            "        vsync-active = <1>;\n"
            "    };\n"
            "};\n");
  EXPECT_EQ(dt.err, "");
  const ToolRun unknown = RunTool(kQvpanel, {"--export", "xml", "panel.txt"}, dir.path());
  // A bad command line ends with 2, apart from the 1 of a refused set, and writes no timing.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "Unknown export format: xml (modeline, dt, hdmi or edid)\n");
  // The two actions exclude each other, even though the file and the format are both good: the
  // usage text comes back in place of a device tree.
  const ToolRun together =
      RunTool(kQvpanel, {"--check", "--export", "dt", "panel.txt"}, dir.path());
  EXPECT_EQ(together.status, 2);
  EXPECT_EQ(together.out, kPanelUsage);
}

}  // namespace
