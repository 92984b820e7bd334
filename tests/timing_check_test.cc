// SPDX-License-Identifier: MIT
// --check: the report of each timing set in porches and borders, the rules
// it checks, and runs of both tools on texts and binary files that create
// nothing.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "le32.h"
#include "mode_text.h"
#include "timing_check.h"
#include "tool_runner.h"

namespace {

const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

// A mode of 1024 x 768 at 60 Hz, its words in order.
DisplayTiming Xga() {
  DisplayTiming t{};
  t.hactive = 1024;
  t.hblankstart = 1024;
  t.hsyncstart = 1048;
  t.hsyncend = 1184;
  t.hblankend = 1344;
  t.htotal = 1344;
  t.vactive = 768;
  t.vblankstart = 768;
  t.vsyncstart = 771;
  t.vsyncend = 777;
  t.vblankend = 806;
  t.vtotal = 806;
  return t;
}

const std::string kXgaLines =
    "  horizontal  active 1024, right border 0, front porch 24, sync 136, back porch 160, "
    "left border 0, total 1344\n"
    "  vertical    active 768, bottom border 0, front porch 3, sync 6, back porch 29, "
    "top border 0, total 806\n";

// An interlaced field of 720 x 240 with its even field one line longer.
DisplayTiming InterlacedNtsc(bool evenField) {
  DisplayTiming t{};
  t.flags = 4;  // VG_MODEFLAG_INTERLACED
  t.hactive = 720;
  t.hblankstart = 720;
  t.hsyncstart = 736;
  t.hsyncend = 798;
  t.hblankend = 858;
  t.htotal = 858;
  t.vactive = 240;
  t.vblankstart = 240;
  t.vsyncstart = 244;
  t.vsyncend = 247;
  t.vblankend = 262;
  t.vtotal = 262;
  if (evenField) {
    t.vactive_even = 240;
    t.vblankstart_even = 240;
    t.vsyncstart_even = 245;
    t.vsyncend_even = 248;
    t.vblankend_even = 263;
    t.vtotal_even = 263;
  }
  return t;
}

const std::string kNtscLines =
    "  horizontal  active 720, right border 0, front porch 16, sync 62, back porch 60, "
    "left border 0, total 858\n"
    "  vertical    active 240, bottom border 0, front porch 4, sync 3, back porch 15, "
    "top border 0, total 262\n";

template <typename Change>
DisplayTiming With(DisplayTiming t, Change change) {
  change(t);
  return t;
}

TEST(TimingCheck, ReportsABinarysSetsInPorchesAndEveryRuleItBreaks) {
  struct Case {
    const char* name;
    DisplayTiming timing;
    bool panel;
    std::string block;
  } const cases[] = {
      {"words in order", Xga(), false, "manual_mode_0: 1024 x 768\n" + kXgaLines},
      // Borders, porches and syncs of width 0 are no fault.
      {"equal words",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hsyncstart = t.hsyncend = t.hblankend = t.htotal = 1024;
            }),
       false,
       "manual_mode_0: 1024 x 768\n"
       "  horizontal  active 1024, right border 0, front porch 0, sync 0, back porch 0, "
       "left border 0, total 1024\n" +
           kXgaLines.substr(kXgaLines.find("  vertical"))},
      {"no active size", With(Xga(), [](DisplayTiming& t) { t.hactive = 0; }), false,
       "manual_mode_0: 0 x 768\n"
       "  horizontal  active 0, right border 1024, front porch 24, sync 136, back porch 160, "
       "left border 0, total 1344\n" +
           kXgaLines.substr(kXgaLines.find("  vertical")) +
           "Warning: manual_mode_0\\manual_timings - hactive is 0\n"},
      // Each neighbouring pair out of order, the horizontal ones first.
      {"every pair out of order",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hblankstart = 1000;  // before the active end: right border -24
              t.hsyncstart = 990;
              t.hsyncend = 980;
              t.hblankend = 970;
              t.htotal = 960;
              t.vactive = 0;
              t.vblankstart = 800;
              t.vsyncstart = 790;
              t.vsyncend = 780;
              t.vblankend = 770;
              t.vtotal = 760;
            }),
       false,
       "manual_mode_0: 1024 x 0\n"
       "  horizontal  active 1024, right border -24, front porch -10, sync -10, back porch -10, "
       "left border -10, total 960\n"
       "  vertical    active 0, bottom border 800, front porch -10, sync -10, back porch -10, "
       "top border -10, total 760\n"
       "Warning: manual_mode_0\\manual_timings - hblankstart 1000 is less than hactive 1024 "
       "(right border -24)\n"
       "Warning: manual_mode_0\\manual_timings - hsyncstart 990 is less than hblankstart 1000 "
       "(front porch -10)\n"
       "Warning: manual_mode_0\\manual_timings - hsyncend 980 is less than hsyncstart 990 "
       "(sync -10)\n"
       "Warning: manual_mode_0\\manual_timings - hblankend 970 is less than hsyncend 980 "
       "(back porch -10)\n"
       "Warning: manual_mode_0\\manual_timings - htotal 960 is less than hblankend 970 "
       "(left border -10)\n"
       "Warning: manual_mode_0\\manual_timings - vactive is 0\n"
       "Warning: manual_mode_0\\manual_timings - vsyncstart 790 is less than vblankstart 800 "
       "(front porch -10)\n"
       "Warning: manual_mode_0\\manual_timings - vsyncend 780 is less than vsyncstart 790 "
       "(sync -10)\n"
       "Warning: manual_mode_0\\manual_timings - vblankend 770 is less than vsyncend 780 "
       "(back porch -10)\n"
       "Warning: manual_mode_0\\manual_timings - vtotal 760 is less than vblankend 770 "
       "(top border -10)\n"},
      // The lengths are taken without wrapping the unsigned words.
      {"the widest negative length",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hactive = 0xFFFFFFFF;
              t.hblankstart = 0;
              t.hsyncstart = 0;
              t.hsyncend = 0;
              t.hblankend = 0;
              t.htotal = 0xFFFFFFFF;
            }),
       false,
       "manual_mode_0: 4294967295 x 768\n"
       "  horizontal  active 4294967295, right border -4294967295, front porch 0, sync 0, "
       "back porch 0, left border 4294967295, total 4294967295\n" +
           kXgaLines.substr(kXgaLines.find("  vertical")) +
           "Warning: manual_mode_0\\manual_timings - hblankstart 0 is less than hactive "
           "4294967295 (right border -4294967295)\n"},
      {"an interlaced mode whose driver derives the even field", InterlacedNtsc(false), false,
       "manual_mode_0: 720 x 240, interlaced\n" + kNtscLines},
      {"an interlaced mode with an even field", InterlacedNtsc(true), false,
       "manual_mode_0: 720 x 240, interlaced\n" + kNtscLines +
           "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 15, "
           "top border 0, total 263\n"},
      {"an even field that contradicts itself",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vtotal_even = 262; }), false,
       "manual_mode_0: 720 x 240, interlaced\n" + kNtscLines +
           "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 15, "
           "top border -1, total 262\n"
           "Warning: manual_mode_0\\manual_timings - vtotal_even 262 is less than "
           "vblankend_even 263 (top border -1)\n"},
      // Without the interlaced flag the even words mean nothing.
      {"even words of a progressive mode",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.flags = 0; }), false,
       "manual_mode_0: 720 x 240\n" + kNtscLines},
      {"a panel", With(Xga(), [](DisplayTiming& t) { t.vtotal = 805; }), true,
       "panel: 1024 x 768\n" + kXgaLines.substr(0, kXgaLines.find("  vertical")) +
           "  vertical    active 768, bottom border 0, front porch 3, sync 6, back porch 29, "
           "top border -1, total 805\n"
           "Warning: panel - vtotal 805 is less than vblankend 806 (top border -1)\n"},
      {"an interlaced panel has no even field",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vtotal_even = 0; }), true,
       "panel: 720 x 240, interlaced\n" + kNtscLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimingSet set = c.panel ? TimingSet{"panel", "", c.timing, false}
                                  : TimingSet{"manual_mode_0", "manual_mode_0\\manual_timings",
                                              c.timing, true};
    std::string out = "before\n";
    AppendTimingReport(out, set, nullptr);
    EXPECT_EQ(out, "before\n" + c.block);
  }
}

// Each rule alone: a word set just below the one before it breaks that
// rule and no other.
TEST(TimingCheck, FindsEachRuleAlone) {
  struct Case {
    uint32_t DisplayTiming::*word;
    uint32_t value;
    const char* finding;
  } const cases[] = {
      {&DisplayTiming::hblankstart, 1023,
       "hblankstart 1023 is less than hactive 1024 (right border -1)"},
      {&DisplayTiming::hsyncstart, 1023,
       "hsyncstart 1023 is less than hblankstart 1024 (front porch -1)"},
      {&DisplayTiming::hsyncend, 1047, "hsyncend 1047 is less than hsyncstart 1048 (sync -1)"},
      {&DisplayTiming::hblankend, 1183,
       "hblankend 1183 is less than hsyncend 1184 (back porch -1)"},
      {&DisplayTiming::htotal, 1343, "htotal 1343 is less than hblankend 1344 (left border -1)"},
      {&DisplayTiming::vactive, 0, "vactive is 0"},
      {&DisplayTiming::vblankstart, 767,
       "vblankstart 767 is less than vactive 768 (bottom border -1)"},
      {&DisplayTiming::vsyncstart, 767,
       "vsyncstart 767 is less than vblankstart 768 (front porch -1)"},
      {&DisplayTiming::vsyncend, 770, "vsyncend 770 is less than vsyncstart 771 (sync -1)"},
      {&DisplayTiming::vblankend, 776, "vblankend 776 is less than vsyncend 777 (back porch -1)"},
      {&DisplayTiming::vtotal, 805, "vtotal 805 is less than vblankend 806 (top border -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finding);
    DisplayTiming timing = Xga();
    timing.*c.word = c.value;
    std::string out;
    AppendTimingReport(out, {"panel", "", timing, false}, nullptr);
    EXPECT_EQ(out.substr(out.find("Warning")), std::string("Warning: panel - ") + c.finding + "\n");
  }
}

TEST(TimingCheck, NamesTheLineOfEachFindingInATextAndCountsWarnings) {
  TimingKeyLines lines{};
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<int32_t>(100 + i);
  const DisplayTiming timing = With(InterlacedNtsc(true), [](DisplayTiming& t) {
    t.hactive = 0;
    t.vtotal_even = 1;
  });
  const std::string lengths =
      "  horizontal  active 0, right border 720, front porch 16, sync 62, back porch 60, "
      "left border 0, total 858\n" +
      kNtscLines.substr(kNtscLines.find("  vertical")) +
      "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 15, "
      "top border -262, total 1\n";
  std::string mode;
  AppendTimingReport(mode, {"manual_mode_2", "manual_mode_2\\manual_timings", timing, true},
                     &lines);
  EXPECT_EQ(mode, "manual_mode_2: 0 x 240, interlaced\n" + lengths +
                      "Warning: line 112 - manual_mode_2\\manual_timings hactive is 0\n"
                      "Warning: line 129 - manual_mode_2\\manual_timings vtotal_even 1 is less "
                      "than vblankend_even 263 (top border -262)\n");
  std::string panel;
  AppendTimingReport(panel, {"panel", "", timing, false}, &lines);
  EXPECT_EQ(panel, "panel: 0 x 240, interlaced\n" + lengths.substr(0, lengths.find("  even")) +
                       "Warning: line 112 - hactive is 0\n");
  EXPECT_EQ(CountWarningLines(mode), 2u);
  EXPECT_EQ(CountWarningLines("WARNING: a\nwarning: b\n Warning: c\nWarning"), 2u);
}

// The report of a ModeText mode j whose words are all in order.
std::string PlainModeBlock(int j) {
  const uint32_t base = 0x1000u * static_cast<uint32_t>(j + 1);
  const std::string h = std::to_string(base + 13);
  const std::string v = std::to_string(base + 19);
  return "manual_mode_" + std::to_string(j) + ": " + h + " x " + v + "\n  horizontal  active " +
         h +
         ", right border 1, front porch 1, sync 1, back porch 1, left border 1, total " +
         std::to_string(base + 18) + "\n  vertical    active " + v +
         ", bottom border 1, front porch 1, sync 1, back porch 1, top border 1, total " +
         std::to_string(base + 24) + "\n";
}

// A panel file whose timing words are those of the 800 x 480 example.
std::string PanelBinary(uint32_t flags) {
  std::string bytes = "QVXP_BIN";
  bytes.append(136, '\0');
  SetWord(bytes, 20, flags);
  SetWord(bytes, 40, 800);  // panel_width
  const uint32_t words[] = {800, 800, 840, 968, 1056, 1056, 480, 480, 490, 492, 525, 525};
  for (size_t i = 0; i < std::size(words); ++i) SetWord(bytes, 68 + 4 * i, words[i]);
  return bytes;
}

const std::string kPanelText =
    "binary_file p.bin\n"
    "inf_file p.inf\n"
    "disk_id = \"Panel\"\n"
    "show_crt_modes 0\n"
    "simultaneous_CRT 0\n"
    "flags ( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )\n"
    "panel_width 800\n"
    "panel_height 480\n"
    "panel_tim1 0\n"
    "panel_tim2 0\n"
    "panel_dither_ctl 0\n"
    "panel_pad_sel_low 0\n"
    "panel_pad_sel_high 0\n"
    "hactive 801\n"
    "hblankstart 800\n"
    "hsyncstart 840\n"
    "hsyncend 968\n"
    "hblankend 1056\n"
    "htotal 1056\n"
    "vactive 480\n"
    "vblankstart 480\n"
    "vsyncstart 490\n"
    "vsyncend 480\n"
    "vblankend 525\n"
    "vtotal 525\n"
    "frequency 0\n"
    "extra_width 640\n"
    "extra_height 480\n";

TEST(TimingCheck, ChecksTextsAndBinaryFilesOfBothToolsWithoutWritingAFile) {
  // Mode 0 has its sync before its blanking; mode 1 is interlaced, has no
  // active width and an even-field total written as a list that closes on
  // the next line. The output names are those of no file that may be
  // written: the input itself and standard input.
  const std::string header = Replaced(ModeHeader(2), "binary_file out.bin\ninf_file out.inf",
                                      "binary_file in.txt\ninf_file -");
  const std::string mode0 = Replaced(ModeText(0, {}), "hsyncstart 0x100F", "hsyncstart 4100");
  std::string mode1 = Replaced(ModeText(1, {}), "flags 0x2001", "flags 0x2005");
  mode1 = Replaced(mode1, "hactive 0x200D", "hactive 0");
  mode1 = Replaced(mode1, "vtotal_even 0x201E", "vtotal_even ( 0x10\n| 1 )");
  const std::string modeText = header + mode0 + mode1 + "extra\n";
  const std::string modeReport =
      "Warning: line 88 - the text after the last mode is not read\n"
      "manual_mode_0: 4109 x 4115\n"
      "  horizontal  active 4109, right border 1, front porch -10, sync 12, back porch 1, "
      "left border 1, total 4114\n"
      "  vertical    active 4115, bottom border 1, front porch 1, sync 1, back porch 1, "
      "top border 1, total 4120\n"
      "Warning: line 29 - manual_mode_0\\manual_timings hsyncstart 4100 is less than "
      "hblankstart 4110 (front porch -10)\n"
      "manual_mode_1: 0 x 8211, interlaced\n"
      "  horizontal  active 0, right border 8206, front porch 1, sync 1, back porch 1, "
      "left border 1, total 8210\n"
      "  vertical    active 8211, bottom border 1, front porch 1, sync 1, back porch 1, "
      "top border 1, total 8216\n"
      "  even field  active 8217, bottom border 1, front porch 1, sync 1, back porch 1, "
      "top border -8204, total 17\n"
      "Warning: line 68 - manual_mode_1\\manual_timings hactive is 0\n"
      "Warning: line 86 - manual_mode_1\\manual_timings vtotal_even 17 is less than "
      "vblankend_even 8221 (top border -8204)\n"
      "Timing sets: 2, findings: 4\n";
  const ModeShape plain;
  const ModeShape shapes[] = {plain, plain};
  std::string modeBinary = ModeBinary(shapes, 2);
  SetWord(modeBinary, 12 + 212 + 4 * 13, 0xFFFFFFFF);  // hactive of mode 1
  const std::string panelReport =
      "WARNING: Panel width does not match hactive.\n"
      "panel: 801 x 480\n"
      "  horizontal  active 801, right border -1, front porch 40, sync 128, back porch 88, "
      "left border 0, total 1056\n"
      "  vertical    active 480, bottom border 0, front porch 10, sync -10, back porch 45, "
      "top border 0, total 525\n"
      "Warning: line 15 - hblankstart 800 is less than hactive 801 (right border -1)\n"
      "Warning: line 23 - vsyncend 480 is less than vsyncstart 490 (sync -10)\n"
      "Timing sets: 1, findings: 3\n";
  const std::string panelBinary = PanelBinary(0x100C);  // interlaced, on the panel
  const ToolCase cases[] = {
      {"a mode text", kQvcustom, {"--check", "in.txt"}, {{"in.txt", modeText}}, "", modeReport,
       "", 1, {{"in.txt", modeText}}},
      {"a mode binary file", kQvcustom, {"--check", "x.bin"}, {{"x.bin", modeBinary}}, "",
       PlainModeBlock(0) +
           "manual_mode_1: 4294967295 x 8211\n"
           "  horizontal  active 4294967295, right border -4294959089, front porch 1, sync 1, "
           "back porch 1, left border 1, total 8210\n"
           "  vertical    active 8211, bottom border 1, front porch 1, sync 1, back porch 1, "
           "top border 1, total 8216\n"
           "Warning: manual_mode_1\\manual_timings - hblankstart 8206 is less than hactive "
           "4294967295 (right border -4294959089)\n"
           "Timing sets: 2, findings: 1\n",
       "", 1, {{"x.bin", modeBinary}}},
      {"a mode binary file in order", kQvcustom, {"--check", "x.bin"},
       {{"x.bin", ModeBinary(shapes, 2)}}, "",
       PlainModeBlock(0) + PlainModeBlock(1) + "Timing sets: 2, findings: 0\n", "", 0,
       {{"x.bin", ModeBinary(shapes, 2)}}},
      {"a mode text of no modes", kQvcustom, {"--check", "in.txt"}, {{"in.txt", NoModesText()}},
       "", "Timing sets: 0, findings: 0\n", "", 0, {{"in.txt", NoModesText()}}},
      {"a panel text", kQvpanel, {"--check", "p.txt"}, {{"p.txt", kPanelText}}, "", panelReport,
       "", 1, {{"p.txt", kPanelText}}},
      {"a panel binary file on standard input", kQvpanel, {"--check", "-"}, {}, panelBinary,
       "panel: 800 x 480, interlaced\n"
       "  horizontal  active 800, right border 0, front porch 40, sync 128, back porch 88, "
       "left border 0, total 1056\n"
       "  vertical    active 480, bottom border 0, front porch 10, sync 2, back porch 33, "
       "top border 0, total 525\n"
       "Timing sets: 1, findings: 0\n",
       "", 0, {}},
      // What ends a check before its report.
      {"a text that does not compile", kQvcustom, {"--check", "in.txt"},
       {{"in.txt", Replaced(modeText, "vsyncend", "vsyncstop")}}, "",
       "Error on line 36 - Expected vsyncend  Read vsyncstop\n",
       "", 1, {{"in.txt", Replaced(modeText, "vsyncend", "vsyncstop")}}},
      {"the other tool's binary file", kQvpanel, {"--check", "x.bin"}, {{"x.bin", modeBinary}},
       "", "",
       "Invalid binary file: x.bin - the word at offset 16 is not 0 (a mode file? qvcustom "
       "reads those)\n",
       1, {{"x.bin", modeBinary}}},
      {"a binary file cut short", kQvcustom, {"--check", "x.bin"},
       {{"x.bin", modeBinary.substr(0, 300)}}, "", "",
       "Invalid binary file: x.bin - the record of mode 1 lies beyond the end of the file\n", 1,
       {{"x.bin", modeBinary.substr(0, 300)}}},
      {"a missing file", kQvpanel, {"--check", "none.txt"}, {}, "", "",
       "Unable to open input file: none.txt (" + Reason(Failure::kNoSuchFile) + ")\n", 1, {}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(TimingCheck, TakesTheWordAfterTheOptionAsTheFileName) {
  const std::string text = NoModesText();
  const ToolCase cases[] = {
      {"a file named like an option", kQvcustom, {"--check", "--names"}, {{"--names", text}}, "",
       "Timing sets: 0, findings: 0\n", "", 0, {{"--names", text}}},
      {"the option alone", kQvcustom, {"--check"}, {}, "", kModeUsage, "", 2, {}},
      {"the option after the file", kQvpanel, {"in.txt", "--check"}, {{"in.txt", text}}, "",
       kPanelUsage, "", 2, {{"in.txt", text}}},
      {"with --names", kQvcustom, {"--check", "--names", "in.txt"}, {{"in.txt", text}}, "",
       kModeUsage, "", 2, {{"in.txt", text}}},
      {"two files", kQvcustom, {"--check", "in.txt", "in.txt"}, {{"in.txt", text}}, "",
       kModeUsage, "", 2, {{"in.txt", text}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

}  // namespace
