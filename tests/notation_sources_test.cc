// SPDX-License-Identifier: MIT
// The --timing sources of other programs' notations: that each reads into
// the words of the timing it stands for, with the notes and refusals it
// owes, and that the tools print and refuse as a user sees it.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "record_bytes.h"
#include "timing_source.h"
#include "tool_runner.h"

namespace {

// The first tests hand a source and its input to MakeSourceTimings and compare what comes back
// with the expected record words and the exact text of the notes or the refusal. The expected
// words come from the program's own standard sources where the timing is a standard one, and
// otherwise from porches written out by hand. The last two tests run the tools in a scratch
// directory, and in the last of them the text made from an EDID goes back through --check.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;
const std::string kFixtures = std::string(QV_SOURCE_DIR) + "/tests/fixtures/";

using Words = RecordWords<DisplayTiming>;

// Comparing words and not StandardTiming puts the conversion in TimingWords under test as well.
// std::bit_cast compiles only while what TimingWords returns has exactly the size of Words.
Words WordsOf(const StandardTiming& timing) { return std::bit_cast<Words>(TimingWords(timing)); }

// The words of a standard source such as "vic:16".
Words Standard(const char* source) {
  StandardTiming t;
  std::string message;
  // ASSERT_TRUE would need a function that returns void, so after a failure this one goes on and
  // returns the words of whatever is in `t`.
  EXPECT_TRUE(MakeSourceTiming(source, t, message)) << message;
  return WordsOf(t);
}

// The words of a timing given in porches, progressive unless the vertical
// numbers are marked as one field of an interlaced frame.
struct Porches {
  // The cases fill these by position, so two numbers swapped still compile. Porches are the
  // differences of a modeline's positions: 1024 1080 1184 1344 gives a front porch of 1080 - 1024
  // = 56, a sync of 1184 - 1080 = 104 and a back porch of 1344 - 1184 = 160.
  uint32_t hactive, hfront, hsync, hback, hborder;
  uint32_t vactive, vfront, vsync, vback, vborder;
  uint32_t clockKhz;
  // False stands for positive and also for a polarity the source left open, which is taken as
  // positive.
  bool hsyncNegative, vsyncNegative;
};

Words Given(const Porches& p) {
  StandardTiming t{};
  t.hactive = p.hactive;
  t.hfront = p.hfront;
  t.hsync = p.hsync;
  t.hback = p.hback;
  t.hborder = p.hborder;
  t.vactive = p.vactive;
  t.vfront = p.vfront;
  t.vsync = p.vsync;
  t.vback = p.vback;
  t.vborder = p.vborder;
  t.clockKhz = p.clockKhz;
  t.hsyncNegative = p.hsyncNegative;
  t.vsyncNegative = p.vsyncNegative;
  return WordsOf(t);
}

// `messages` holds notes if `made` is true and the reason for the refusal if not, so a text in it
// is no sign of failure by itself.
struct Made {
  bool made;
  std::vector<Words> words;
  std::string messages;
};

// `input` is the content of the file that the source names, so no sharp.bin has to exist for
// edid:sharp.bin; the name shows up in the messages. The modeline: and hdmi: sources carry their
// whole text themselves and leave `input` empty. `firstOnly` asks for a single timing, as a panel
// needs.
Made Make(const std::string& source, const std::string& input = "", bool firstOnly = false) {
  Made made;
  std::vector<StandardTiming> timings;
  made.made = MakeSourceTimings(source, input, firstOnly, timings, made.messages);
  for (const StandardTiming& t : timings) made.words.push_back(WordsOf(t));
  return made;
}

// The source's name is left out, since the same EDID is read under several names and each use puts
// its own in front.
const std::string kSharpList =
    "listed, not made modes: established timings 720x400@70, 640x480@60, 640x480@72, "
    "640x480@75, 800x600@56, 800x600@60, 800x600@72, 800x600@75, 1024x768@60, 1024x768@70, "
    "1024x768@75; standard timings 1920x1080@60, 1600x1200@60, 1400x1050@60, 1280x1024@60; "
    "VICs 16 (native), 32, 5, 4, 3, 2, 7, 6, 1\n";

TEST(NotationSources, ReadEachNotationIntoTheWordsOfItsTiming) {
  // The EDID's six detailed timings in the order they are read. Whole vectors are compared, so
  // order and count matter too.
  const std::vector<Words> sharp = {Standard("dmt:0x52"), Standard("dmt:0x27"), Standard("vic:5"),
                                    Standard("vic:4"),    Standard("vic:2"),    Standard("vic:6")};
  const std::string dts = Slurp(kFixtures + "dt/panel.dts");
  // Each message starts with its source, which for modeline: is the whole text. The clock is taken
  // in whole kHz: 25.1755 MHz is 25175500 Hz and becomes 25176 kHz with a note, while 25.175 needs
  // none. In an hdmi: line the number after each active size is the polarity, 1 for positive and 0
  // for negative, and the hdmi_timings= in front may be left out.
  struct Case {
    std::string source;
    std::string input;
    std::vector<Words> words;
    std::string messages;
  } const cases[] = {
      // As cvt, gtf and an xorg.conf print them.
      {"modeline:# 1920x1080 59.96 Hz (CVT 2.07M9) hsync: 67.16 kHz; pclk: 173.00 MHz\n"
       "Modeline \"1920x1080_60.00\"  173.00  1920 2048 2248 2576  1080 1083 1088 1120 -hsync "
       "+vsync\n",
       "",
       {Standard("cvt:1920x1080@60")},
       ""},
      {"modeline:  # 1024x768 @ 60.00 Hz (GTF) hsync: 47.70 kHz; pclk: 64.11 MHz\n"
       "  Modeline \"1024x768_60.00\"  64.11  1024 1080 1184 1344  768 769 772 795  -HSync "
       "+Vsync\n",
       "",
       {Given({1024, 56, 104, 160, 0, 768, 1, 3, 23, 0, 64110, true, false})},
       ""},
      {"modeline:Modeline \"1920x1080i\" 74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace "
       "+HSync +VSync",
       "",
       {Standard("vic:5")},
       ""},
      {"modeline:25.175 640 656 752 800 480 490 492 525",
       "",
       {Given({640, 16, 96, 48, 0, 480, 10, 2, 33, 0, 25175, false, false})},
       "modeline:25.175 640 656 752 800 480 490 492 525: no polarity is given for hsync and "
       "vsync; positive is taken\n"},
      {"modeline:25.1755 640 656 752 800 480 490 492 525 -hsync",
       "",
       {Given({640, 16, 96, 48, 0, 480, 10, 2, 33, 0, 25176, true, false})},
       "modeline:25.1755 640 656 752 800 480 490 492 525 -hsync: the clock of 25175500 Hz is "
       "taken as 25176 kHz\n"
       "modeline:25.1755 640 656 752 800 480 490 492 525 -hsync: no polarity is given for vsync; "
       "positive is taken\n"},
      {"hdmi:hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "",
       {Standard("dmt:0x52")},
       ""},
      {"hdmi:1280 0 110 40 220 720 0 5 5 20 0 0 0 60 0 74250000 3",
       "",
       {Given({1280, 110, 40, 220, 0, 720, 5, 5, 20, 0, 74250, true, true})},
       ""},
      // The same EDID in each of its forms; one with borders.
      {"edid:sharp.bin", Slurp(kFixtures + "edid/sharp-aquos-hdmi.bin"), sharp,
       "edid:sharp.bin: " + kSharpList},
      {"edid:sharp.hex", Slurp(kFixtures + "edid/sharp-aquos-hdmi.hex"), sharp,
       "edid:sharp.hex: " + kSharpList},
      {"edid:-", Slurp(kFixtures + "edid/sharp-aquos-hdmi.decode.txt"), sharp,
       "edid:-: " + kSharpList},
      {"edid:borders.hex",
       Slurp(kFixtures + "edid/borders.hex"),
       {Given({1024, 24, 136, 160, 8, 768, 3, 6, 29, 4, 65000, true, true})},
       ""},
      // The native timing first, the typical value of a triple.
      {"dt:panel.dts",
       dts,
       {Standard("vic:4"), Given({800, 40, 48, 88, 0, 480, 13, 3, 32, 0, 33300, false, false})},
       "dt:panel.dts, timing0: the typical value of <min typ max> is taken for clock-frequency\n"
       "dt:panel.dts, timing0: de-active is left out: no word of ours holds the edges\n"
       "dt:panel.dts, timing0: no polarity is given for hsync and vsync; positive is taken\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Made made = Make(c.source, c.input);
    EXPECT_TRUE(made.made);
    EXPECT_EQ(made.words, c.words);
    EXPECT_EQ(made.messages, c.messages);
  }
}

TEST(NotationSources, APanelTakesTheFirstTimingAndSaysSo) {
  const Made edid = Make("edid:sharp.bin", Slurp(kFixtures + "edid/sharp-aquos-hdmi.bin"), true);
  EXPECT_TRUE(edid.made);
  EXPECT_EQ(edid.words, std::vector<Words>{Standard("dmt:0x52")});
  EXPECT_EQ(edid.messages, "edid:sharp.bin: " + kSharpList +
                               "edid:sharp.bin: 6 detailed timings; the first is taken\n");
  // The notes about timing0 that the full reading gives are absent here, because only timing1, the
  // native one, is taken.
  const Made dt = Make("dt:panel.dts", Slurp(kFixtures + "dt/panel.dts"), true);
  EXPECT_TRUE(dt.made);
  EXPECT_EQ(dt.words, std::vector<Words>{Standard("vic:4")});
  EXPECT_EQ(dt.messages, "dt:panel.dts: 2 timing nodes; the first, timing1, is taken\n");
}

// An EDID of one base block whose first descriptor is `dtd` (18 bytes as
// hexadecimal), its bytes adding up to `sum` (0 for a right checksum).
std::string EdidWith(const std::string& dtd, unsigned sum = 0) {
  std::string bytes(128, '\0');
  // The length is given because the header starts with a zero byte: as a plain C string the
  // literal would count as empty, and the call would cut eight bytes out of the block.
  bytes.replace(0, 8, "\x00\xff\xff\xff\xff\xff\xff\x00", 8);
  bytes[18] = 1;
  bytes[19] = 3;
  for (size_t i = 0; i < 18; ++i) {
    // Two digits and a blank make three characters a byte: byte 1 of "02 3A" is read at 3, and 3A
    // gives 58. `dtd` must hold all 18 bytes, or substr or stoi throws.
    bytes[54 + i] = static_cast<char>(std::stoi(dtd.substr(3 * i, 2), nullptr, 16));
  }
  // The other three descriptors keep a zero clock, which marks them as no timing, and 0x10 is the
  // tag of a dummy, so the block holds one timing.
  for (size_t at : {size_t{72}, size_t{90}, size_t{108}}) bytes[at + 3] = 0x10;
  unsigned total = 0;
  for (size_t i = 0; i < 127; ++i) total += static_cast<unsigned char>(bytes[i]);
  // Makes the 128 bytes add up to `sum` modulo 256. If the first 127 leave 0x20, the last is 0xE0
  // for a sum of 0 and 0x1A for a sum of 0x3A. The outer modulo turns 256 into 0 when the total is
  // already a multiple.
  bytes[127] = static_cast<char>((256 - total % 256 + sum) % 256);
  return bytes;
}

// DMT 0x52's descriptor, with its byte 17 to follow.
const std::string kDtd1080 = "02 3A 80 18 71 38 2D 40 58 2C 45 00 34 CC 31 00 00 ";

// What an assumption can settle, such as composite sync, or a wrong checksum only draws a note and
// the timing is still made; the other cases are refusals.
TEST(NotationSources, SaysWhatTheNotationLeftOpenAndRefusesWhatOurWordsCannotHold) {
  // Byte 17 decides the descriptor cases: 0x1E is separate sync with both polarities positive,
  // 0x3E adds bit 5 for stereo, and 0x12 has bits 4 and 3 at 10, digital composite sync. A sync
  // start of 600 after a display of 640 gives the porch of -40. A device tree property without a
  // value is reported by line, a missing or refused one by node.
  struct Case {
    std::string source;
    std::string input;
    bool made;
    std::string messages;
  } const cases[] = {
      {"modeline:108 1280 1328 1440 1688 512 513 516 533 DoubleScan +hsync +vsync", "", false,
       "modeline:108 1280 1328 1440 1688 512 513 516 533 DoubleScan +hsync +vsync: DoubleScan "
       "sends each line twice, which our words cannot\n"},
      {"modeline:25.175 640 656 752 800 480 490 492 525 -hsync -vsync VScan 2", "", false,
       "modeline:25.175 640 656 752 800 480 490 492 525 -hsync -vsync VScan 2: VScan 2 sends "
       "each line 2 times, which our words cannot\n"},
      {"modeline:25.175 640 600 752 800 480 490 492 525 -hsync -vsync", "", false,
       "modeline:25.175 640 600 752 800 480 490 492 525 -hsync -vsync: the horizontal front "
       "porch comes out negative (-40)\n"},
      {"modeline:25.175 640 656 752 800", "", false,
       "modeline:25.175 640 656 752 800: the modeline ends before the vertical display size\n"},
      {"hdmi:720 0 16 62 60 480 0 9 6 30 0 0 1 60 0 27000000 1", "", false,
       "hdmi:720 0 16 62 60 480 0 9 6 30 0 0 1 60 0 27000000 1: pixel_rep 1 repeats each pixel, "
       "which our words cannot\n"},
      {"hdmi:1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148 3", "", false,
       "hdmi:1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148 3: the clock of 148 Hz is less than "
       "half a kHz\n"},
      {"hdmi:1920 1 88 44 148 1080 1 2 5 15 0 0 0 60 1 74250000 3", "", false,
       "hdmi:1920 1 88 44 148 1080 1 2 5 15 0 0 0 60 1 74250000 3: an interlaced line is not "
       "read: what its sync offsets mean is not settled\n"},
      {"edid:stereo.bin", EdidWith(kDtd1080 + "3E"), false,
       "edid:stereo.bin, detailed timing 1: a stereo timing, which our words cannot hold\n"},
      {"edid:composite.bin", EdidWith(kDtd1080 + "12"), true,
       "edid:composite.bin, detailed timing 1: digital composite sync; positive hsync and vsync "
       "are taken\n"},
      {"edid:sum.bin", EdidWith(kDtd1080 + "1E", 0x3A), true,
       "edid:sum.bin: block 0 checksum is 0x3A, not 0\n"},
      {"edid:short.bin", EdidWith(kDtd1080 + "1E").substr(0, 100), false,
       "edid:short.bin: the EDID has 100 bytes, less than a block of 128\n"},
      {"dt:a.dts", "display-timings { t: t { doublescan; }; };", false,
       "dt:a.dts, t: doublescan sends each line twice, which our words cannot\n"},
      {"dt:b.dts",
       "panel-timing { clock-frequency = <1>; hactive = <1>; vactive = <1>;\n"
       "hfront-porch = <1>; hsync-len = <1>; hback-porch = <1>; vfront-porch = <1>;\n"
       "vsync-len = <1>; };",
       false, "dt:b.dts, panel-timing: vback-porch is not given\n"},
      {"dt:c.dts", "display-timings {\n t: t {\n hfront-porch;\n };\n};", false,
       "dt:c.dts:3: hfront-porch has no value\n"},
      {"dt:d.dts", "/ { };", false,
       "dt:d.dts: the text holds no display-timings or panel-timing node\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Made made = Make(c.source, c.input);
    EXPECT_EQ(made.made, c.made);
    EXPECT_EQ(made.messages, c.messages);
  }
}

TEST(NotationSources, ToolsPrintTheTextOfAFileAndNameItsFaults) {
  ScratchDir dir;
  const std::string sharp = kFixtures + "edid/sharp-aquos-hdmi.bin";
  // A panel text of the EDID's first timing is that of DMT 0x52 but for
  // what names it.
  const ToolRun standard = RunTool(kQvpanel, {"--timing", "dmt:0x52"}, dir.path());
  // The last argument is the file given to the tool as standard input, which the - in edid:-
  // stands for. A panel holds one timing, so the note about the first of six appears without being
  // asked for.
  const ToolRun panel = RunTool(kQvpanel, {"--timing", "edid:-"}, dir.path(), "", sharp);
  EXPECT_EQ(panel.status, 0);
  EXPECT_EQ(panel.out, Replaced(standard.out, "DMT 0x52 1920x1080", "EDID 1920x1080"));
  EXPECT_EQ(panel.err,
            "edid:-: " + kSharpList + "edid:-: 6 detailed timings; the first is taken\n");

  // Nothing here creates none.dts in the scratch directory, so no text is made: status 1, no
  // output, and the message only on the error stream. The cause comes from Reason, so its wording
  // is not fixed here.
  const ToolRun missing = RunTool(kQvcustom, {"--timing", "dt:none.dts"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "dt:none.dts: cannot read none.dts (" + Reason(Failure::kNoSuchFile) + ")\n");
}

// As a user would: the text of each real EDID compiles, and the check names
// the standard timings among its modes.
TEST(NotationSources, TheCheckNamesTheStandardTimingsOfRealEdids) {
  // `edid` is the fixture's name without directory and ending, `named` the lines kept from the
  // report. A small difference from a standard stays visible in them: 268.000 MHz against 268.500
  // MHz is off by 0.5 / 268.5, about 0.19 %, so the standard is named with both clocks.
  struct Case {
    const char* edid;
    const char* named;
  } const cases[] = {
      {"aoc-c24g1-hdmi",
       "manual_mode_0: 1920 x 1080\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz)\n"
       "manual_mode_1: 1920 x 1080\n"
       "  standard    none\n"
       "manual_mode_2: 1920 x 1080\n"
       "  standard    CVT-RB (1920x1080 at 120 Hz), but vsync positive\n"
       "manual_mode_3: 1920 x 1080\n"
       "  standard    CVT-RB (1920x1080 at 100 Hz), but vsync positive\n"
       "manual_mode_4: 1440 x 900\n"
       "  standard    DMT 0x2e and CVT-RB (1440x900 at 60 Hz)\n"
       "manual_mode_5: 1680 x 1050\n"
       "  standard    DMT 0x39 and CVT-RB (1680x1050 at 60 Hz)\n"
       "Timing sets: 6, findings: 0\n"},
      {"apple-cinemahd-30-dvi",
       "manual_mode_0: 1280 x 800\n"
       "  standard    DMT 0x1b and CVT-RB (1280x800 at 60 Hz)\n"
       "manual_mode_1: 2560 x 1600\n"
       "  standard    DMT 0x4c and CVT-RB (2560x1600 at 60 Hz), clock 268.000 MHz where it has "
       "268.500 MHz, within 0.5 %\n"
       "Timing sets: 2, findings: 0\n"},
      {"asus-pb287",
       "manual_mode_0: 3840 x 2160\n"
       "  standard    none\n"
       "manual_mode_1: 3840 x 2160\n"
       "  standard    CTA VIC 95 and CTA VIC 105 (3840x2160 at 30 Hz), but vsync negative\n"
       "manual_mode_2: 720 x 480\n"
       "  standard    CTA VIC 2 and CTA VIC 3 (720x480 at 60 Hz)\n"
       "manual_mode_3: 1280 x 720\n"
       "  standard    DMT 0x55 and CTA VIC 4 and CTA VIC 69 (1280x720 at 60 Hz)\n"
       "manual_mode_4: 1280 x 720\n"
       "  standard    CTA VIC 19 and CTA VIC 68 (1280x720 at 50 Hz)\n"
       "manual_mode_5: 720 x 576\n"
       "  standard    CTA VIC 17 and CTA VIC 18 (720x576 at 50 Hz)\n"
       "Timing sets: 6, findings: 0, notes: 1\n"},
      {"samsung-ue55ks-hdmi",
       "manual_mode_0: 3840 x 2160\n"
       "  standard    CTA VIC 95 and CTA VIC 105 (3840x2160 at 30 Hz)\n"
       "manual_mode_1: 1920 x 1080\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz)\n"
       "manual_mode_2: 1920 x 1080, interlaced (two fields of 540 lines)\n"
       "  standard    CTA VIC 20 (1920x1080i at 50 Hz)\n"
       "manual_mode_3: 1366 x 768\n"
       "  standard    DMT 0x51 (1366x768 at 60 Hz)\n"
       "Timing sets: 4, findings: 0\n"},
      {"sharp-aquos-hdmi",
       "manual_mode_0: 1920 x 1080\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz)\n"
       "manual_mode_1: 1360 x 768\n"
       "  standard    DMT 0x27 (1360x768 at 60 Hz)\n"
       "manual_mode_2: 1920 x 1080, interlaced (two fields of 540 lines)\n"
       "  standard    CTA VIC 5 (1920x1080i at 60 Hz)\n"
       "manual_mode_3: 1280 x 720\n"
       "  standard    DMT 0x55 and CTA VIC 4 and CTA VIC 69 (1280x720 at 60 Hz)\n"
       "manual_mode_4: 720 x 480\n"
       "  standard    CTA VIC 2 and CTA VIC 3 (720x480 at 60 Hz)\n"
       "manual_mode_5: 1440 x 480, interlaced (two fields of 240 lines)\n"
       "  standard    CTA VIC 6 and CTA VIC 7 (1440x480i at 60 Hz)\n"
       "Timing sets: 6, findings: 0\n"},
      {"sony-kd55xd-hdmi",
       "manual_mode_0: 1920 x 1080\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz)\n"
       "manual_mode_1: 1280 x 720\n"
       "  standard    DMT 0x55 and CTA VIC 4 and CTA VIC 69 (1280x720 at 60 Hz)\n"
       "manual_mode_2: 1920 x 1080, interlaced (two fields of 540 lines)\n"
       "  standard    CTA VIC 5 (1920x1080i at 60 Hz)\n"
       "Timing sets: 3, findings: 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edid);
    // A new directory for each EDID, so modes.txt can only be the one written in this round.
    ScratchDir dir;
    const std::string edid = kFixtures + "edid/" + c.edid + ".bin";
    // The fourth argument sends the tool's output to modes.txt; the check below runs in the same
    // directory and finds it by its bare name.
    const ToolRun made =
        RunTool(kQvcustom, {"--timing", "edid:" + edid}, dir.path(), dir.path() + "/modes.txt");
    EXPECT_EQ(made.status, 0) << made.err;
    const ToolRun check = RunTool(kQvcustom, {"--check", "modes.txt"}, dir.path());
    // A report with notes but no findings still ends with status 0, as asus-pb287 shows.
    EXPECT_EQ(check.status, 0) << check.out;
    // The mode lines, the standards named and the count, of the whole report.
    std::string named;
    size_t at = 0;
    while (at < check.out.size()) {
      const size_t end = check.out.find('\n', at);
      const std::string line = check.out.substr(at, end - at + 1);
      // Other lines of the report are dropped, so their wording can change without touching the
      // table. The two blanks before "standard" are part of the match.
      if (line.starts_with("manual_mode_") || line.starts_with("  standard") ||
          line.starts_with("Timing sets")) {
        named += line;
      }
      // Without the test for npos, a last line that has no line break would make end + 1 wrap to 0
      // and the loop start over.
      at = end == std::string::npos ? check.out.size() : end + 1;
    }
    EXPECT_EQ(named, c.named);
  }
}

}  // namespace
