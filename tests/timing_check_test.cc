// SPDX-License-Identifier: MIT
// --check: the report of each timing set in porches and borders, the rules
// it checks, and runs of both tools on texts and binary files that create
// nothing.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "le32.h"
#include "mode_text.h"
#include "number_format.h"
#include "timing_check.h"
#include "tool_runner.h"

namespace {

// Both paths come from macros that the build has to define. The ToolCase tables below pick the
// program to run through these two strings; the tests that call AppendTimingReport directly need
// neither.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

// The bit is tested and set by value in this file: a text mode's flags 0x2001 become 0x2005 when
// the mode is made interlaced, and the panel file's 0x100C contains it too.
constexpr uint32_t kInterlaced = 4;  // VG_MODEFLAG_INTERLACED

// A mode of 1024 x 768 at 60 Hz, its words in order.
DisplayTiming Xga() {
  // Value initialisation leaves the words not set here at 0, and the expected reports rely on it:
  // flags 0 makes the mode progressive, the even-field words stay 0, and with frequency 0 the
  // report says that the clock is not given.
  DisplayTiming t{};
  t.mode_width = 1024;
  t.mode_height = 768;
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

// The lengths are differences of neighbouring words in Xga(): front porch 1048 - 1024 = 24, sync
// 1184 - 1048 = 136, back porch 1344 - 1184 = 160, and both borders 0 because the blanking starts
// at the active end and ends at the total. Change a word in Xga() and this row has to change with
// it.
const std::string kXgaHorizontal =
    "  horizontal  active 1024, right border 0, front porch 24, sync 136, back porch 160, "
    "left border 0, total 1344\n";
// As in the horizontal row: 771 - 768 = 3, 777 - 771 = 6 and 806 - 777 = 29. Cases that alter only
// horizontal words reuse this row as it stands, which also shows that the two directions do not
// affect each other.
const std::string kXgaVertical =
    "  vertical    active 768, bottom border 0, front porch 3, sync 6, back porch 29, "
    "top border 0, total 806\n";

// An interlaced field of 720 x 240 with its even field one line longer.
DisplayTiming InterlacedNtsc(bool evenField) {
  // The v words count the lines of one field while mode_height counts those of the frame, so 480
  // stands beside a vactive of 240. With the even field the two totals are 262 and 263, together
  // the 525 lines of an NTSC frame.
  DisplayTiming t{};
  t.flags = kInterlaced;
  t.mode_width = 720;
  t.mode_height = 480;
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
  // Left at 0, the even words mean that the driver derives the second field, and the report then
  // prints one row, "each field". Once they are filled in, it prints an odd and an even row
  // instead. The even sync starts at 245 rather than 244, which puts the extra line in the front
  // porch.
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

const std::string kNtscHorizontal =
    "  horizontal  active 720, right border 0, front porch 16, sync 62, back porch 60, "
    "left border 0, total 858\n";

// The row of the NTSC odd field under `label`.
std::string NtscField(const std::string& label) {
  // The label must be ten characters wide, padding included, to keep the columns in line: "each
  // field", "odd field " and "vertical  " are the three in use.
  return "  " + label +
         "  active 240, bottom border 0, front porch 4, sync 3, back porch 15, top border 0, "
         "total 262\n";
}

const std::string kNtscEvenField =
    "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 15, "
    "top border 0, total 263\n";

// The two lines that follow the rows of a set without a clock, one that
// equals no standard.
const std::string kNoClock = "  clock       not given (frequency 0)\n";
// Built from kNoClock at start-up. Objects of one source file are initialised in the order of
// their definitions, so kNoClock has to stay above this line.
const std::string kNoStandard = kNoClock + "  standard    none\n";

// Takes the timing by value, so the change works on a copy and the caller's set is untouched. This
// lets a table entry state just the words in which it differs from a good set, as in With(Xga(),
// ...) with one assignment in the lambda.
template <typename Change>
DisplayTiming With(DisplayTiming t, Change change) {
  change(t);
  return t;
}

// The words are stored unsigned but the report reads them as signed, so 0xFFFFFFFF shows as -1.
// These two are the ends of that range, used to show that sums and differences of words are worked
// out in more than 32 bits.
const uint32_t kMost = 0x7FFFFFFF;   // the largest signed word, 2147483647
const uint32_t kLeast = 0x80000000;  // the smallest, -2147483648

// Compares whole blocks, so the order of the parts is tested along with their text: title,
// horizontal row, one or two vertical rows, clock, standard, then the warnings and last the notes.
// A change to the wording or order of the report shows up in nearly every case here.
TEST(TimingCheck, ReportsABinarysSetsInPorchesAndEveryRuleItBreaks) {
  struct Case {
    const char* name;
    DisplayTiming timing;
    bool panel;
    std::string block;
  } const cases[] = {
      {"words in order", Xga(), false,
       "manual_mode_0: 1024 x 768\n" + kXgaHorizontal + kXgaVertical + kNoClock +
           "  standard    DMT 0x10 (1024x768 at 60 Hz), by its words alone, but hsync positive, "
           "vsync positive\n"},
      // Borders, porches and syncs of width 0 are no fault: a panel driven
      // by data enable has no sync.
      {"equal words",
       With(Xga(), [](DisplayTiming& t) { t.hsyncstart = t.hsyncend = 1024; }), false,
       "manual_mode_0: 1024 x 768\n"
       "  horizontal  active 1024, right border 0, front porch 0, sync 0, back porch 320, "
       "left border 0, total 1344\n" +
           kXgaVertical + kNoStandard +
           "Note: manual_mode_0\\manual_timings - is close to DMT 0x10 (1024x768 at 60 Hz): "
           "hsyncstart 1024 where it has 1048, hsyncend 1024 where it has 1184\n"},
      {"no active size", With(Xga(), [](DisplayTiming& t) { t.hactive = 0; }), false,
       "manual_mode_0: 0 x 768\n"
       "  horizontal  active 0, right border 1024, front porch 24, sync 136, back porch 160, "
       "left border 0, total 1344\n" +
           kXgaVertical + kNoStandard + "Warning: manual_mode_0\\manual_timings - hactive is 0\n"},
      {"a negative active size", With(Xga(), [](DisplayTiming& t) { t.hactive = 0xFFFFFFFF; }),
       false,
       "manual_mode_0: -1 x 768\n"
       "  horizontal  active -1, right border 1025, front porch 24, sync 136, back porch 160, "
       "left border 0, total 1344\n" +
           kXgaVertical + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - hactive -1 is below 0\n"},
      // A placeholder left in a text reads as the -1 it was written as.
      {"a total of -1", With(Xga(), [](DisplayTiming& t) { t.htotal = 0xFFFFFFFF; }), false,
       "manual_mode_0: 1024 x 768\n"
       "  horizontal  active 1024, right border 0, front porch 24, sync 136, back porch 160, "
       "left border -1345, total -1\n" +
           kXgaVertical + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - htotal -1 is less than hblankend 1344 "
           "(left border -1345)\n"},
      // Each neighbouring pair out of order, the horizontal ones first.
      {"every pair out of order",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hblankstart = 1000;  // before the active end: right border -24
              // From here down, each horizontal word lies 10 below the one before it, so the four
              // remaining lengths are all -10 and each gives its own warning: 990 - 1000, 980 -
              // 990, 970 - 980 and 960 - 970.
              t.hsyncstart = 990;
              t.hsyncend = 980;
              t.hblankend = 970;
              t.htotal = 960;
              // With vactive at 0 the blanking start of 800 is not below it, so the bottom border
              // is a valid 800. The first vertical finding is therefore the missing active size,
              // and the order findings begin with the sync start.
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
       "top border -10, total 760\n" + kNoStandard +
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
      // The lengths between signed words are taken without wrapping.
      {"the widest lengths",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hactive = kMost;
              // The right border is -2147483648 - 2147483647 = -4294967295 and the left border
              // 4294967295, neither of which fits in 32 bits. The total equals the active size
              // here, yet no "no blanking" warning is expected, since the words are already out of
              // order.
              t.hblankstart = t.hsyncstart = t.hsyncend = t.hblankend = kLeast;
              t.htotal = kMost;
            }),
       false,
       "manual_mode_0: 2147483647 x 768\n"
       "  horizontal  active 2147483647, right border -4294967295, front porch 0, sync 0, "
       "back porch 0, left border 4294967295, total 2147483647\n" +
           kXgaVertical + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - hblankstart -2147483648 is less than "
           "hactive 2147483647 (right border -4294967295)\n"},
      {"no blanking",
       With(Xga(),
            [](DisplayTiming& t) {
              // Equal neighbours are in order, so no pair is at fault and only the comparison of
              // total and active size can report this set.
              t.hblankstart = t.hsyncstart = t.hsyncend = t.hblankend = t.htotal = 1024;
            }),
       false,
       "manual_mode_0: 1024 x 768\n"
       "  horizontal  active 1024, right border 0, front porch 0, sync 0, back porch 0, "
       "left border 0, total 1024\n" +
           kXgaVertical + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - htotal 1024 equals hactive 1024 "
           "(no blanking)\n"},
      // A total equal to the active size but out of order breaks the order,
      // and a row of zeros has no active size: each says only that.
      {"other faults before no blanking",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hactive = t.hblankstart = t.hsyncstart = t.hsyncend = t.hblankend = t.htotal = 0;
              // The vertical total now equals vactive, but it is also below vblankend: 768 - 806 =
              // -38. The order finding is the one expected, without a second warning about
              // blanking.
              t.vtotal = 768;
            }),
       false,
       "manual_mode_0: 0 x 768\n"
       "  horizontal  active 0, right border 0, front porch 0, sync 0, back porch 0, "
       "left border 0, total 0\n"
       "  vertical    active 768, bottom border 0, front porch 3, sync 6, back porch 29, "
       "top border -38, total 768\n" + kNoStandard +
       "Warning: manual_mode_0\\manual_timings - hactive is 0\n"
       "Warning: manual_mode_0\\manual_timings - vtotal 768 is less than vblankend 806 "
       "(top border -38)\n"},
      {"an interlaced mode whose driver derives the even field", InterlacedNtsc(false), false,
       "manual_mode_0: 720 x 480, interlaced (two fields of 240 lines)\n" + kNtscHorizontal +
           NtscField("each field") + kNoStandard},
      // 1080i as the published tables give it, one field in the v words.
      {"an interlaced mode of fields of 540 lines",
       With(DisplayTiming{},
            [](DisplayTiming& t) {
              // mode_width stays 0 in this set, yet the title reads 1920 x 1080: the width comes
              // from hactive and the height from twice the 540 lines of a field. With no frequency
              // given, nothing tells 60 Hz from 120 Hz, so both standards with these words are
              // listed.
              t.flags = kInterlaced;
              t.mode_height = 1080;
              t.hactive = t.hblankstart = 1920;
              t.hsyncstart = 2008;
              t.hsyncend = 2052;
              t.hblankend = t.htotal = 2200;
              t.vactive = t.vblankstart = 540;
              t.vsyncstart = 542;
              t.vsyncend = 547;
              t.vblankend = t.vtotal = 562;
            }),
       false,
       "manual_mode_0: 1920 x 1080, interlaced (two fields of 540 lines)\n"
       "  horizontal  active 1920, right border 0, front porch 88, sync 44, back porch 148, "
       "left border 0, total 2200\n"
       "  each field  active 540, bottom border 0, front porch 2, sync 5, back porch 15, "
       "top border 0, total 562\n" +
           kNoClock +
           "  standard    CTA VIC 5 (1920x1080i at 60 Hz), by its words alone; CTA VIC 46 "
           "(1920x1080i at 120 Hz), by its words alone\n"},
      {"an interlaced mode with an even field", InterlacedNtsc(true), false,
       "manual_mode_0: 720 x 480, interlaced (fields of 240 and 240 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") + kNtscEvenField + kNoStandard},
      // 262 and 261 lines: the fields of an odd frame, the other way round.
      {"an even field one line shorter",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vblankend_even = t.vtotal_even = 261; }),
       false,
       "manual_mode_0: 720 x 480, interlaced (fields of 240 and 240 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") +
           "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 13, "
           "top border 0, total 261\n" + kNoStandard},
      {"an even field two lines longer",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vblankend_even = t.vtotal_even = 264; }),
       false,
       "manual_mode_0: 720 x 480, interlaced (fields of 240 and 240 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") +
           "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 16, "
           "top border 0, total 264\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vtotal_even 264 is more than one line from "
           "vtotal 262\n"},
      {"an even field two lines shorter",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vblankend_even = t.vtotal_even = 260; }),
       false,
       "manual_mode_0: 720 x 480, interlaced (fields of 240 and 240 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") +
           "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 12, "
           "top border 0, total 260\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vtotal_even 260 is more than one line from "
           "vtotal 262\n"},
      // The even field's own rules come first, then the comparisons.
      {"fields of other active lines",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vactive_even = 241; }), false,
       "manual_mode_0: 720 x 481, interlaced (fields of 240 and 241 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") +
           "  even field  active 241, bottom border -1, front porch 5, sync 3, back porch 15, "
           "top border 0, total 263\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vblankstart_even 240 is less than "
           "vactive_even 241 (bottom border -1)\n"
           "Warning: manual_mode_0\\manual_timings - vactive_even 241 is not vactive 240 "
           "(both fields have the same active lines)\n"},
      {"an even field without blanking",
       With(InterlacedNtsc(true),
            [](DisplayTiming& t) {
              // vactive_even and vblankstart_even are already 240, so the five later positions all
              // coincide and every length is 0. Two separate rules apply: the total equals the
              // active lines, and 240 is 22 lines away from the odd field's 262.
              t.vsyncstart_even = t.vsyncend_even = t.vblankend_even = t.vtotal_even = 240;
            }),
       false,
       "manual_mode_0: 720 x 480, interlaced (fields of 240 and 240 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") +
           "  even field  active 240, bottom border 0, front porch 0, sync 0, back porch 0, "
           "top border 0, total 240\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vtotal_even 240 equals vactive_even 240 "
           "(no blanking)\n"
           "Warning: manual_mode_0\\manual_timings - vtotal_even 240 is more than one line from "
           "vtotal 262\n"},
      {"an even field that contradicts itself",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vtotal_even = 262; }), false,
       "manual_mode_0: 720 x 480, interlaced (fields of 240 and 240 lines)\n" + kNtscHorizontal +
           NtscField("odd field ") +
           "  even field  active 240, bottom border 0, front porch 5, sync 3, back porch 15, "
           "top border -1, total 262\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vtotal_even 262 is less than "
           "vblankend_even 263 (top border -1)\n"},
      // The frame's height is taken without wrapping the field's.
      {"the tallest fields",
       With(InterlacedNtsc(true),
            [](DisplayTiming& t) {
              // The title adds the two fields, 2147483647 + 2147483647 = 4294967294, which as a
              // signed 32-bit sum would be negative. Both fields lack blanking and each is
              // reported, but their totals are equal, so no warning about a difference of more
              // than one line follows.
              t.vactive = t.vblankstart = t.vsyncstart = t.vsyncend = t.vblankend = t.vtotal =
                  kMost;
              t.vactive_even = t.vblankstart_even = t.vsyncstart_even = t.vsyncend_even =
                  t.vblankend_even = t.vtotal_even = kMost;
            }),
       false,
       "manual_mode_0: 720 x 4294967294, interlaced (fields of 2147483647 and 2147483647 "
       "lines)\n" +
           kNtscHorizontal +
           "  odd field   active 2147483647, bottom border 0, front porch 0, sync 0, "
           "back porch 0, top border 0, total 2147483647\n"
           "  even field  active 2147483647, bottom border 0, front porch 0, sync 0, "
           "back porch 0, top border 0, total 2147483647\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vtotal 2147483647 equals vactive "
           "2147483647 (no blanking)\n"
           "Warning: manual_mode_0\\manual_timings - vtotal_even 2147483647 equals vactive_even "
           "2147483647 (no blanking)\n"},
      {"the tallest field twice",
       With(InterlacedNtsc(false),
            [](DisplayTiming& t) {
              // The same height reached the other way: the even words are 0, so one field is
              // counted twice. Only the v words are checked, which leaves a single warning where
              // the case above has two.
              t.vactive = t.vblankstart = t.vsyncstart = t.vsyncend = kMost;
              t.vblankend = t.vtotal = kMost;
            }),
       false,
       "manual_mode_0: 720 x 4294967294, interlaced (two fields of 2147483647 lines)\n" +
           kNtscHorizontal +
           "  each field  active 2147483647, bottom border 0, front porch 0, sync 0, "
           "back porch 0, top border 0, total 2147483647\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vtotal 2147483647 equals vactive "
           "2147483647 (no blanking)\n"},
      // Without the interlaced flag the even words mean nothing.
      {"even words of a progressive mode",
       With(InterlacedNtsc(true),
            [](DisplayTiming& t) {
              t.flags = 0;
              // Height and active lines have to agree here. With the height left at 480, twice
              // vactive, the report would add the note about a missing interlaced flag, which has
              // a case of its own below.
              t.mode_height = 240;
            }),
       false,
       "manual_mode_0: 720 x 240\n" + kNtscHorizontal + NtscField("vertical  ") + kNoStandard},
      // A frame's lines in the v words of an interlaced mode, and an
      // interlaced mode without its flag: the mode's height tells.
      {"a field as tall as the mode",
       With(InterlacedNtsc(false), [](DisplayTiming& t) { t.mode_height = 240; }), false,
       "manual_mode_0: 720 x 480, interlaced (two fields of 240 lines)\n" + kNtscHorizontal +
           NtscField("each field") + kNoStandard +
           "Note: manual_mode_0\\manual_timings - vactive 240 equals mode_height 240: in an "
           "interlaced mode vactive counts the lines of one field\n"},
      {"a progressive mode half as tall as its height",
       With(InterlacedNtsc(false), [](DisplayTiming& t) { t.flags = 0; }), false,
       "manual_mode_0: 720 x 240\n" + kNtscHorizontal + NtscField("vertical  ") + kNoStandard +
           "Note: manual_mode_0\\manual_timings - mode_height 480 is twice vactive 240: is "
           "VG_MODEFLAG_INTERLACED missing from flags?\n"},
      // A note follows every finding of its set.
      {"a note after the findings",
       With(InterlacedNtsc(true),
            [](DisplayTiming& t) {
              // The height equals vactive, which earns a note, while the other three words cause
              // warnings. The block expects the note last although it concerns a word that comes
              // before vactive_even, so the order is by kind first. The even front porch of 245 is
              // just 245 - 0, from the zeroed blanking start.
              t.mode_height = 240;
              t.hactive = 0;
              t.vactive_even = 0;
              t.vblankstart_even = 0;
            }),
       false,
       "manual_mode_0: 0 x 240, interlaced (fields of 240 and 0 lines)\n"
       "  horizontal  active 0, right border 720, front porch 16, sync 62, back porch 60, "
       "left border 0, total 858\n" +
           NtscField("odd field ") +
           "  even field  active 0, bottom border 0, front porch 245, sync 3, back porch 15, "
           "top border 0, total 263\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - hactive is 0\n"
           "Warning: manual_mode_0\\manual_timings - vactive_even is 0\n"
           "Warning: manual_mode_0\\manual_timings - vactive_even 0 is not vactive 240 "
           "(both fields have the same active lines)\n"
           "Note: manual_mode_0\\manual_timings - vactive 240 equals mode_height 240: in an "
           "interlaced mode vactive counts the lines of one field\n"},
      // A height of 0 is twice no lines, and no sign of a missing flag.
      {"no lines and no height",
       With(Xga(),
            [](DisplayTiming& t) {
              // vblankstart keeps its 768, so the whole former picture turns into a bottom border
              // of 768 lines. That is in order, and the only warning is the one about vactive.
              t.vactive = 0;
              t.mode_height = 0;
            }),
       false,
       "manual_mode_0: 1024 x 0\n" + kXgaHorizontal +
           "  vertical    active 0, bottom border 768, front porch 3, sync 6, back porch 29, "
           "top border 0, total 806\n" + kNoStandard +
           "Warning: manual_mode_0\\manual_timings - vactive is 0\n"},
      {"a panel", With(Xga(), [](DisplayTiming& t) { t.vtotal = 805; }), true,
       "panel: 1024 x 768\n" + kXgaHorizontal +
           "  vertical    active 768, bottom border 0, front porch 3, sync 6, back porch 29, "
           "top border -1, total 805\n" + kNoStandard +
           "Warning: panel - vtotal 805 is less than vblankend 806 (top border -1)\n"},
      {"an interlaced panel has no even field",
       With(InterlacedNtsc(true), [](DisplayTiming& t) { t.vtotal_even = 0; }), true,
       "panel: 720 x 480, interlaced (two fields of 240 lines)\n" + kNtscHorizontal +
           NtscField("each field") + kNoStandard},
      // A panel file has no mode height to take a note from.
      {"a panel with a mode height", With(Xga(), [](DisplayTiming& t) { t.mode_height = 1536; }),
       true,
       "panel: 1024 x 768\n" + kXgaHorizontal + kXgaVertical + kNoClock +
           "  standard    DMT 0x10 (1024x768 at 60 Hz), by its words alone, but hsync positive, "
           "vsync positive\n"},
  };
  // A mode and a panel differ in three ways: the title, the path put in front of a finding (empty
  // for a panel) and the last member. The panel cases expect the effect of that member: even words
  // are not read and the mode height gives no note.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimingSet set = c.panel ? TimingSet{"panel", "", c.timing, false}
                                  : TimingSet{"manual_mode_0", "manual_mode_0\\manual_timings",
                                              c.timing, true};
    // The text already in the string must survive, as the report appends to it. Without this
    // prefix a version that overwrote its output would pass.
    std::string out = "before\n";
    ReportCounts counts;
    // The null pointer means that there are no source lines, as for a binary file. A finding then
    // reads "path - text", where a text's finding reads "line N - path text".
    AppendTimingReport(out, set, nullptr, counts);
    EXPECT_EQ(out, "before\n" + c.block);
  }
}

// Each rule alone: a word set just below the one before it breaks that
// rule and no other.
TEST(TimingCheck, FindsEachRuleAlone) {
  // A pointer to member names the word, so one loop can break any of them. The values sit just
  // past a limit, such as 1023 against an hactive of 1024. In the last entry the total equals
  // vactive but lies below vblankend, and only the order may be reported.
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
      {&DisplayTiming::vactive, 0xFFFFFFFF, "vactive -1 is below 0"},
      {&DisplayTiming::vblankstart, 767,
       "vblankstart 767 is less than vactive 768 (bottom border -1)"},
      {&DisplayTiming::vsyncstart, 767,
       "vsyncstart 767 is less than vblankstart 768 (front porch -1)"},
      {&DisplayTiming::vsyncend, 770, "vsyncend 770 is less than vsyncstart 771 (sync -1)"},
      {&DisplayTiming::vblankend, 776, "vblankend 776 is less than vsyncend 777 (back porch -1)"},
      {&DisplayTiming::vtotal, 805, "vtotal 805 is less than vblankend 806 (top border -1)"},
      {&DisplayTiming::vtotal, 768, "vtotal 768 is less than vblankend 806 (top border -38)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finding);
    // A fresh set for each case; otherwise the words broken earlier would add their own findings.
    DisplayTiming timing = Xga();
    timing.*c.word = c.value;
    std::string out;
    ReportCounts counts;
    AppendTimingReport(out, {"panel", "", timing, false}, nullptr, counts);
    // Compares from the first warning to the end of the report, so a second warning or a note
    // after it fails the test too. If there is no warning at all, find returns npos and substr
    // throws, which also counts as a failure.
    EXPECT_EQ(out.substr(out.find("Warning")), std::string("Warning: panel - ") + c.finding + "\n");
    EXPECT_EQ(counts.findings, 1u);
    EXPECT_EQ(counts.notes, 0u);
  }
}

TEST(TimingCheck, NamesTheLineOfEachFindingAndNoteInATextAndCountsThem) {
  TimingKeyLines lines{};
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<int32_t>(100 + i);
  // Four words that cause four findings and one note. vtotal_even 1 counts twice, once because 1 -
  // 263 = -262 and once because it is far from 262; hactive 0 and vactive_even 239 give one each.
  // The height of 240 equals vactive and gives the note.
  const DisplayTiming timing = With(InterlacedNtsc(true), [](DisplayTiming& t) {
    t.mode_height = 240;
    t.hactive = 0;
    t.vactive_even = 239;
    t.vtotal_even = 1;
  });
  const std::string horizontal =
      "  horizontal  active 0, right border 720, front porch 16, sync 62, back porch 60, "
      "left border 0, total 858\n";
  std::string mode;
  // The counts add up over the blocks of a run.
  ReportCounts counts{10, 20};
  AppendTimingReport(mode, {"manual_mode_2", "manual_mode_2\\manual_timings", timing, true},
                     &lines, counts);
  // 10 + 4 findings and 20 + 1 notes: the report adds to the counts it is given and does not reset
  // them.
  EXPECT_EQ(counts.findings, 14u);
  EXPECT_EQ(counts.notes, 21u);
  EXPECT_EQ(mode,
            "manual_mode_2: 0 x 479, interlaced (fields of 240 and 239 lines)\n" + horizontal +
                NtscField("odd field ") +
                "  even field  active 239, bottom border 1, front porch 5, sync 3, "
                "back porch 15, top border -262, total 1\n" +
                kNoStandard +
                "Warning: line 112 - manual_mode_2\\manual_timings hactive is 0\n"
                "Warning: line 129 - manual_mode_2\\manual_timings vtotal_even 1 is less "
                "than vblankend_even 263 (top border -262)\n"
                "Warning: line 124 - manual_mode_2\\manual_timings vactive_even 239 is not "
                "vactive 240 (both fields have the same active lines)\n"
                "Warning: line 129 - manual_mode_2\\manual_timings vtotal_even 1 is more than "
                "one line from vtotal 262\n"
                "Note: line 118 - manual_mode_2\\manual_timings vactive 240 equals "
                "mode_height 240: in an interlaced mode vactive counts the lines of one "
                "field\n");
  // Same counts object as before. The set is in order, so the findings stay at 14 and only the
  // notes rise, to 22. The note points at the line of mode_height, not at that of flags, although
  // it asks about the flag.
  std::string progressive;
  AppendTimingReport(
      progressive,
      {"manual_mode_3", "manual_mode_3\\manual_timings",
       With(InterlacedNtsc(false), [](DisplayTiming& t) { t.flags = 0; }), true},
      &lines, counts);
  EXPECT_EQ(counts.findings, 14u);
  EXPECT_EQ(counts.notes, 22u);
  EXPECT_EQ(progressive, "manual_mode_3: 720 x 240\n" + kNtscHorizontal +
                             NtscField("vertical  ") + kNoStandard +
                             "Note: line 104 - manual_mode_3\\manual_timings mode_height 480 is "
                             "twice vactive 240: is VG_MODEFLAG_INTERLACED missing from "
                             "flags?\n");
  // The very timing that gave four findings and a note as a mode gives one finding as a panel,
  // because its even words and its mode height are not looked at. With an empty path the message
  // goes straight from the line to the word.
  std::string panel;
  AppendTimingReport(panel, {"panel", "", timing, false}, &lines, counts);
  EXPECT_EQ(counts.findings, 15u);
  EXPECT_EQ(counts.notes, 22u);
  EXPECT_EQ(panel, "panel: 0 x 480, interlaced (two fields of 240 lines)\n" + horizontal +
                       NtscField("each field") + kNoStandard +
                       "Warning: line 112 - hactive is 0\n");
}

// A timing set copied from a published table, in the words of a mode text:
// each position counted from the first active pixel or line.
struct PublishedSet {
  // The key that Published() looks up, so it must be unique in the table. The source text after it
  // is used only to label a failing case.
  const char* name;
  const char* source;
  bool panel;
  uint32_t flags;
  // 0 for a panel, which has no mode height of its own.
  int32_t modeHeight;
  // The order within the three arrays must match the columns of kWords in TimingOf(), which copies
  // by position alone.
  int32_t h[6];     // hactive, hblankstart, hsyncstart, hsyncend, hblankend, htotal
  int32_t v[6];     // vactive ... vtotal: of the frame, or of one field
  // Left empty, the six values are 0: a progressive set, a panel, or an interlaced mode whose
  // second field the driver derives.
  int32_t even[6];  // vactive_even ... vtotal_even
};

// The order matters: FindsNothingInPublishedTimings pairs these entries with its titles by index,
// so a set inserted here needs its title at the same place there.
const PublishedSet kPublishedSets[] = {
    // Its 8-pixel and 8-line borders are part of the standard's own table.
    {"640x480p60", "VESA DMT, 640 x 480 at 60 Hz, 25.175 MHz", false, 0, 480,
     {640, 648, 656, 752, 792, 800}, {480, 488, 490, 492, 517, 525}, {}},
    {"800x600p60", "VESA DMT, 800 x 600 at 60 Hz, 40 MHz", false, 0, 600,
     {800, 800, 840, 968, 1056, 1056}, {600, 600, 601, 605, 628, 628}, {}},
    {"1024x768p60", "VESA DMT, 1024 x 768 at 60 Hz, 65 MHz", false, 0, 768,
     {1024, 1024, 1048, 1184, 1344, 1344}, {768, 768, 771, 777, 806, 806}, {}},
    {"1280x1024p60", "VESA DMT, 1280 x 1024 at 60 Hz, 108 MHz", false, 0, 1024,
     {1280, 1280, 1328, 1440, 1688, 1688}, {1024, 1024, 1025, 1028, 1066, 1066}, {}},
    {"1920x1200p60R", "VESA DMT and CVT reduced blanking, 1920 x 1200 at 60 Hz, 154 MHz", false,
     0, 1200, {1920, 1920, 1968, 2000, 2080, 2080}, {1200, 1200, 1203, 1209, 1235, 1235}, {}},
    {"1280x720p60", "CTA-861, format 4: 1280 x 720p at 60 Hz, 74.25 MHz", false, 0, 720,
     {1280, 1280, 1390, 1430, 1650, 1650}, {720, 720, 725, 730, 750, 750}, {}},
    {"1920x1080p60", "CTA-861, format 16: 1920 x 1080p at 60 Hz, 148.5 MHz", false, 0, 1080,
     {1920, 1920, 2008, 2052, 2200, 2200}, {1080, 1080, 1084, 1089, 1125, 1125}, {}},
    // 1125 lines a frame: fields of 562 and 563 lines, the half line of the
    // even field's porches given to its back porch.
    {"1920x1080i60", "CTA-861, format 5: 1920 x 1080i at 60 Hz, 74.25 MHz", false, kInterlaced,
     1080, {1920, 1920, 2008, 2052, 2200, 2200}, {540, 540, 542, 547, 562, 562},
     {540, 540, 542, 547, 563, 563}},
    // 625 lines a frame; the driver derives the 313-line even field.
    {"720x576i50", "CTA-861, formats 21 and 22 at 720 pixels a line: 720 x 576i at 50 Hz, 13.5 MHz",
     false, kInterlaced, 576, {720, 720, 732, 795, 864, 864}, {288, 288, 290, 293, 312, 312}, {}},
    // The sheet gives the blanking from the sync's start (46 clocks, 23
    // lines) and a range for the sync; 20 clocks and 10 lines lie in it.
    {"800x480 panel", "data sheet of a 7-inch 800 x 480 TFT panel, typical values, 33.3 MHz",
     true, 0, 0, {800, 800, 1010, 1030, 1056, 1056}, {480, 480, 502, 512, 525, 525}, {}},
};

// Returns a reference into the table. A name that is not there marks the test as failed but does
// not stop it, so the first set is returned to give the caller something valid to go on with.
const PublishedSet& Published(std::string_view name) {
  for (const PublishedSet& set : kPublishedSets) {
    if (name == set.name) return set;
  }
  ADD_FAILURE() << "no published set " << name;
  return kPublishedSets[0];
}

DisplayTiming TimingOf(const PublishedSet& set) {
  // One row each for h, v and even, the columns in the order of the PublishedSet arrays. Swapping
  // two columns would put published numbers in the wrong words without any compile error, as the
  // member pointers share one type.
  static constexpr uint32_t DisplayTiming::*kWords[3][6] = {
      {&DisplayTiming::hactive, &DisplayTiming::hblankstart, &DisplayTiming::hsyncstart,
       &DisplayTiming::hsyncend, &DisplayTiming::hblankend, &DisplayTiming::htotal},
      {&DisplayTiming::vactive, &DisplayTiming::vblankstart, &DisplayTiming::vsyncstart,
       &DisplayTiming::vsyncend, &DisplayTiming::vblankend, &DisplayTiming::vtotal},
      {&DisplayTiming::vactive_even, &DisplayTiming::vblankstart_even,
       &DisplayTiming::vsyncstart_even, &DisplayTiming::vsyncend_even,
       &DisplayTiming::vblankend_even, &DisplayTiming::vtotal_even}};
  DisplayTiming t{};
  t.flags = set.flags;
  // A panel's width stays 0; for a mode it is the active width, the first h value.
  t.mode_width = set.panel ? 0 : static_cast<uint32_t>(set.h[0]);
  t.mode_height = static_cast<uint32_t>(set.modeHeight);
  // For "1024x768p60" and k = 2 this writes hsyncstart 1048, vsyncstart 771 and vsyncstart_even 0.
  for (size_t k = 0; k < 6; ++k) {
    t.*kWords[0][k] = static_cast<uint32_t>(set.h[k]);
    t.*kWords[1][k] = static_cast<uint32_t>(set.v[k]);
    t.*kWords[2][k] = static_cast<uint32_t>(set.even[k]);
  }
  return t;
}

// The report of `timing` as a set of mode 0 or as the panel, without the
// rows of lengths: its title, findings and notes.
std::string Verdict(const DisplayTiming& timing, bool panel) {
  // Built as in the first test, so the expected verdicts carry the same title and path. With the
  // null pointer below, messages come without line numbers.
  const TimingSet set = panel ? TimingSet{"panel", "", timing, false}
                              : TimingSet{"manual_mode_0", "manual_mode_0\\manual_timings",
                                          timing, true};
  std::string report;
  ReportCounts counts;
  AppendTimingReport(report, set, nullptr, counts);
  std::string verdict;
  size_t start = 0;
  while (start < report.size()) {
    // Takes the line with its newline. The report has to end in one: with none left, npos + 1
    // would be 0 and the loop would start over.
    const size_t end = report.find('\n', start) + 1;
    // The length rows and the lines for clock and standard start with two spaces and are dropped.
    // Titles, warnings and notes start at the margin and are kept, so a set without fault leaves
    // its title and nothing more.
    if (report.compare(start, 2, "  ") != 0) verdict.append(report, start, end - start);
    start = end;
  }
  return verdict;
}

// The guard against false alarms: real timings must come out as a bare title, without a warning or
// a note. Among them are borders that are not 0 (640 x 480 has 648 - 640 = 8 pixels), fields of
// unequal length and a panel.
TEST(TimingCheck, FindsNothingInPublishedTimings) {
  const char* const titles[] = {
      "manual_mode_0: 640 x 480\n",
      "manual_mode_0: 800 x 600\n",
      "manual_mode_0: 1024 x 768\n",
      "manual_mode_0: 1280 x 1024\n",
      "manual_mode_0: 1920 x 1200\n",
      "manual_mode_0: 1280 x 720\n",
      "manual_mode_0: 1920 x 1080\n",
      "manual_mode_0: 1920 x 1080, interlaced (fields of 540 and 540 lines)\n",
      "manual_mode_0: 720 x 576, interlaced (two fields of 288 lines)\n",
      "panel: 800 x 480\n",
  };
  // Stops the build when a set is added without a title, or the other way round; it can't see two
  // entries in a different order.
  static_assert(std::size(titles) == std::size(kPublishedSets));
  for (size_t i = 0; i < std::size(kPublishedSets); ++i) {
    const PublishedSet& set = kPublishedSets[i];
    SCOPED_TRACE(set.source);
    EXPECT_EQ(Verdict(TimingOf(set), set.panel), titles[i]);
  }
}

// The published sets broken the ways people break them: a placeholder
// left in, a line without blanking, fields that disagree, and the
// interlace mix-ups that only the mode's height shows.
TEST(TimingCheck, CatchesPublishedTimingsBrokenAsPeopleBreakThem) {
  // breakIt is a plain function pointer, so the lambdas in the table must not capture anything.
  // They change only the words named in the fault, and everything else stays as published.
  struct Case {
    const char* set;
    const char* fault;
    void (*breakIt)(DisplayTiming&);
    const char* verdict;
  } const cases[] = {
      {"1920x1080p60", "the total left at its placeholder",
       [](DisplayTiming& t) { t.vtotal = static_cast<uint32_t>(-1); },
       "manual_mode_0: 1920 x 1080\n"
       "Warning: manual_mode_0\\manual_timings - vtotal -1 is less than vblankend 1125 "
       "(top border -1126)\n"},
      {"1280x720p60", "the width left at its placeholder",
       [](DisplayTiming& t) { t.hactive = static_cast<uint32_t>(-1); },
       "manual_mode_0: -1 x 720\n"
       "Warning: manual_mode_0\\manual_timings - hactive -1 is below 0\n"},
      {"800x600p60", "the width written into every h word",
       [](DisplayTiming& t) {
         // The five words stay in order when they are all 800, so the only thing left to report is
         // that the total leaves no room for blanking.
         t.hblankstart = t.hsyncstart = t.hsyncend = t.hblankend = t.htotal = 800;
       },
       "manual_mode_0: 800 x 600\n"
       "Warning: manual_mode_0\\manual_timings - htotal 800 equals hactive 800 (no blanking)\n"},
      {"1920x1080i60", "the frame's numbers in the even field",
       [](DisplayTiming& t) {
         // The title adds 540 + 1080 = 1620 lines. The even words are in order among themselves,
         // so the two warnings come from comparing the fields. The closing note lists the six
         // words that differ from the standard, with the value it has for each.
         t.vactive_even = t.vblankstart_even = 1080;
         t.vsyncstart_even = 1084;
         t.vsyncend_even = 1089;
         t.vblankend_even = t.vtotal_even = 1125;
       },
       "manual_mode_0: 1920 x 1620, interlaced (fields of 540 and 1080 lines)\n"
       "Warning: manual_mode_0\\manual_timings - vactive_even 1080 is not vactive 540 "
       "(both fields have the same active lines)\n"
       "Warning: manual_mode_0\\manual_timings - vtotal_even 1125 is more than one line from "
       "vtotal 562\n"
       "Note: manual_mode_0\\manual_timings - is close to CTA VIC 5 (1920x1080i at 60 Hz): "
       "vactive_even 1080 where it has 540, vblankstart_even 1080 where it has 540, "
       "vsyncstart_even 1084 where it has 542, vsyncend_even 1089 where it has 547, "
       "vblankend_even 1125 where it has 563, vtotal_even 1125 where it has 563\n"},
      {"1920x1080i60", "both half lines of the even field rounded up",
       [](DisplayTiming& t) {
         // 564 is two lines from 562, one more than fields may differ by. The note about the
         // nearby standard lists only the two words at 564, although the sync words were moved as
         // well; the expected text fixes that.
         t.vsyncstart_even = 543;
         t.vsyncend_even = 548;
         t.vblankend_even = t.vtotal_even = 564;
       },
       "manual_mode_0: 1920 x 1080, interlaced (fields of 540 and 540 lines)\n"
       "Warning: manual_mode_0\\manual_timings - vtotal_even 564 is more than one line from "
       "vtotal 562\n"
       "Note: manual_mode_0\\manual_timings - is close to CTA VIC 5 (1920x1080i at 60 Hz): "
       "vblankend_even 564 where it has 563, vtotal_even 564 where it has 563\n"},
      {"1920x1080i60", "the frame's numbers in the field's words",
       [](DisplayTiming& t) {
         // All v words describe the whole frame, so they are in order and have blanking: no rule
         // is broken and no warning is due. Only the height gives the mistake away, since 1080
         // equals vactive, and the title shows it as 2 x 1080 = 2160 lines.
         t.vactive = t.vblankstart = 1080;
         t.vsyncstart = 1084;
         t.vsyncend = 1089;
         t.vblankend = t.vtotal = 1125;
         // Cleared so that the second field counts as derived. If the published even words stayed,
         // the fields would disagree and warnings would come before the note.
         t.vactive_even = t.vblankstart_even = t.vsyncstart_even = t.vsyncend_even =
             t.vblankend_even = t.vtotal_even = 0;
       },
       "manual_mode_0: 1920 x 2160, interlaced (two fields of 1080 lines)\n"
       "Note: manual_mode_0\\manual_timings - vactive 1080 equals mode_height 1080: in an "
       "interlaced mode vactive counts the lines of one field\n"},
      {"1920x1080i60", "the interlaced flag left out", [](DisplayTiming& t) { t.flags = 0; },
       "manual_mode_0: 1920 x 540\n"
       "Note: manual_mode_0\\manual_timings - mode_height 1080 is twice vactive 540: is "
       "VG_MODEFLAG_INTERLACED missing from flags?\n"},
      {"720x576i50", "the frame's numbers in the field's words",
       [](DisplayTiming& t) {
         // This set has no even words to begin with, so the four v assignments are enough. The
         // doubled field gives the 1152 in the title.
         t.vactive = t.vblankstart = 576;
         t.vsyncstart = 581;
         t.vsyncend = 586;
         t.vblankend = t.vtotal = 625;
       },
       "manual_mode_0: 720 x 1152, interlaced (two fields of 576 lines)\n"
       "Note: manual_mode_0\\manual_timings - vactive 576 equals mode_height 576: in an "
       "interlaced mode vactive counts the lines of one field\n"},
      {"720x576i50", "the interlaced flag left out", [](DisplayTiming& t) { t.flags = 0; },
       "manual_mode_0: 720 x 288\n"
       "Note: manual_mode_0\\manual_timings - mode_height 576 is twice vactive 288: is "
       "VG_MODEFLAG_INTERLACED missing from flags?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + ", " + c.fault);
    const PublishedSet& set = Published(c.set);
    DisplayTiming timing = TimingOf(set);
    // Works on the copy made by TimingOf(), so the published table stays intact for later cases
    // that use the same set; "1920x1080i60" alone is broken four ways.
    c.breakIt(timing);
    EXPECT_EQ(Verdict(timing, set.panel), c.verdict);
  }
}

// The report of a ModeText mode j whose words are all in order.
std::string PlainModeBlock(int j) {
  // Mirrors GeneratedWord(): hactive is key 12 and so base + 13, vactive is key 18 and so base +
  // 19. For mode 0 the base is 4096, which gives 4109 x 4115 with totals of 4114 and 4120. As
  // neighbouring words differ by 1, every border, porch and sync is 1 wide.
  const uint32_t base = 0x1000u * static_cast<uint32_t>(j + 1);
  const std::string h = std::to_string(base + 13);
  const std::string v = std::to_string(base + 19);
  // The clock line is written out for modes 0 and 1 only; any j other than 0 gets that of mode 1.
  // There, 0.125 MHz over 8210 pixels makes about 15 lines a second, shown as 0.015 kHz, and over
  // 8216 lines about 0.002 frames.
  return "manual_mode_" + std::to_string(j) + ": " + h + " x " + v + "\n  horizontal  active " +
         h +
         ", right border 1, front porch 1, sync 1, back porch 1, left border 1, total " +
         std::to_string(base + 18) + "\n  vertical    active " + v +
         ", bottom border 1, front porch 1, sync 1, back porch 1, top border 1, total " +
         std::to_string(base + 24) + "\n" +
         (j == 0 ? "  clock       0.063 MHz, lines at 0.015 kHz, frames at 0.004 Hz\n"
                 : "  clock       0.125 MHz, lines at 0.015 kHz, frames at 0.002 Hz\n") +
         "  standard    none\n";
}

// A panel file whose timing words are those of the 800 x 480 example.
std::string PanelBinary(uint32_t flags) {
  // The eight letters and 136 zero bytes make a file of 144 bytes, and the words are then set in
  // place. What is not set stays 0, including the word at offset 16, which qvpanel requires to be
  // 0, and the frequency, so the report has no clock.
  std::string bytes = "QVXP_BIN";
  bytes.append(136, '\0');
  SetWord(bytes, 20, flags);
  SetWord(bytes, 40, 800);  // panel_width
  const uint32_t words[] = {800, 800, 840, 968, 1056, 1056, 480, 480, 490, 492, 525, 525};
  // Twelve words from offset 68 on, hactive first and vtotal at 68 + 4 * 11 = 112. There are no
  // words for an even field, which is why a panel's report always describes both fields in one
  // row.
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
  // hblankstart of mode 0 is 0x100E = 4110, so a sync start of 4100 makes the front porch -10. The
  // sync grows to 4112 - 4100 = 12 and stays valid, which leaves one finding.
  const std::string mode0 = Replaced(ModeText(0, {}), "hsyncstart 0x100F", "hsyncstart 4100");
  // Adds the interlaced bit to the generated flags, so the generated even words of this mode are
  // read and checked.
  std::string mode1 = Replaced(ModeText(1, {}), "flags 0x2001", "flags 0x2005");
  mode1 = Replaced(mode1, "hactive 0x200D", "hactive 0");
  mode1 = Replaced(mode1, "vtotal_even 0x201E", "vtotal_even ( 0x10\n| 1 )");
  const std::string modeText = header + mode0 + mode1 + "extra\n";
  // The final count of 6 takes in the compiler's warning: one for the text after the last mode,
  // one for mode 0 and four for mode 1. Compiling and checking thus share one total.
  const std::string modeReport =
      "Warning: line 88 - the text after the last mode is not read\n"
      "manual_mode_0: 4109 x 4115\n"
      "  horizontal  active 4109, right border 1, front porch -10, sync 12, back porch 1, "
      "left border 1, total 4114\n"
      "  vertical    active 4115, bottom border 1, front porch 1, sync 1, back porch 1, "
      "top border 1, total 4120\n"
      "  clock       0.063 MHz, lines at 0.015 kHz, frames at 0.004 Hz\n"
      "  standard    none\n"
      "Warning: line 29 - manual_mode_0\\manual_timings hsyncstart 4100 is less than "
      "hblankstart 4110 (front porch -10)\n"
      "manual_mode_1: 0 x 16428, interlaced (fields of 8211 and 8217 lines)\n"
      "  horizontal  active 0, right border 8206, front porch 1, sync 1, back porch 1, "
      "left border 1, total 8210\n"
      "  odd field   active 8211, bottom border 1, front porch 1, sync 1, back porch 1, "
      "top border 1, total 8216\n"
      "  even field  active 8217, bottom border 1, front porch 1, sync 1, back porch 1, "
      "top border -8204, total 17\n"
      "  clock       0.125 MHz, lines at 0.015 kHz, fields at 0.004 Hz\n"
      "  standard    none\n"
      "Warning: line 68 - manual_mode_1\\manual_timings hactive is 0\n"
      "Warning: line 86 - manual_mode_1\\manual_timings vtotal_even 17 is less than "
      "vblankend_even 8221 (top border -8204)\n"
      "Warning: line 80 - manual_mode_1\\manual_timings vactive_even 8217 is not vactive 8211 "
      "(both fields have the same active lines)\n"
      "Warning: line 86 - manual_mode_1\\manual_timings vtotal_even 17 is more than one line "
      "from vtotal 8216\n"
      "Timing sets: 2, findings: 6\n";
  const ModeShape plain;
  const ModeShape shapes[] = {plain, plain};
  std::string modeBinary = ModeBinary(shapes, 2);
  // Records of 212 bytes follow a head of 12, and hactive is the 13th timing word, at 4 * 13
  // within its record. For mode 1 that is byte 12 + 212 + 52 = 276. SetTiming() uses the same
  // layout.
  SetWord(modeBinary, 12 + 212 + 4 * 13, 0xFFFFFFFF);  // hactive of mode 1
  // Three findings although only two follow the rows: the compiler's own warning about the width,
  // printed first, is counted as well.
  const std::string panelReport =
      "WARNING: Panel width does not match hactive.\n"
      "panel: 801 x 480\n"
      "  horizontal  active 801, right border -1, front porch 40, sync 128, back porch 88, "
      "left border 0, total 1056\n"
      "  vertical    active 480, bottom border 0, front porch 10, sync -10, back porch 45, "
      "top border 0, total 525\n" +
      kNoStandard +
      "Warning: line 15 - hblankstart 800 is less than hactive 801 (right border -1)\n"
      "Warning: line 23 - vsyncend 480 is less than vsyncstart 490 (sync -10)\n"
      "Timing sets: 1, findings: 3\n";
  const std::string panelBinary = PanelBinary(0x100C);  // interlaced, on the panel
  // After the arguments come the files put in the folder, the standard input, the expected output
  // and error text, the exit status and the files expected afterwards. Listing the same files
  // again is what shows that a check creates and changes nothing. The status is 1 with findings or
  // when the input can't be read, and 0 when the report is free of findings. The file cut to 300
  // bytes ends inside the second record, which starts at 224.
  const ToolCase cases[] = {
      {"a mode text", kQvcustom, {"--check", "in.txt"}, {{"in.txt", modeText}}, "", modeReport,
       "", 1, {{"in.txt", modeText}}},
      {"a mode binary file", kQvcustom, {"--check", "x.bin"}, {{"x.bin", modeBinary}}, "",
       PlainModeBlock(0) +
           "manual_mode_1: -1 x 8211\n"
           "  horizontal  active -1, right border 8207, front porch 1, sync 1, "
           "back porch 1, left border 1, total 8210\n"
           "  vertical    active 8211, bottom border 1, front porch 1, sync 1, back porch 1, "
           "top border 1, total 8216\n"
           "  clock       0.125 MHz, lines at 0.015 kHz, frames at 0.002 Hz\n"
           "  standard    none\n"
           "Warning: manual_mode_1\\manual_timings - hactive -1 is below 0\n"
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
       "panel: 800 x 960, interlaced (two fields of 480 lines)\n"
       "  horizontal  active 800, right border 0, front porch 40, sync 128, back porch 88, "
       "left border 0, total 1056\n"
       "  each field  active 480, bottom border 0, front porch 10, sync 2, back porch 33, "
       "top border 0, total 525\n" +
           kNoStandard + "Timing sets: 1, findings: 0\n",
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

// The value that ModeText and ModeBinary give the timing key i of mode j.
uint32_t GeneratedWord(int j, size_t i) {
  // Key 12 of mode 1 gets 0x2000 + 13 = 0x200D, the hactive that the test above replaces in its
  // text. If the generators numbered their keys in another way, the replacements in ModeTextWith()
  // would look for text that is not there.
  return 0x1000u * static_cast<uint32_t>(j + 1) + static_cast<uint32_t>(i + 1);
}

// ModeText(j) with the timing words of `timing`, in signed decimal.
std::string ModeTextWith(int j, const DisplayTiming& timing) {
  std::string text = ModeText(j, {});
  for (size_t i = 0; i < std::size(kTimingKeys); ++i) {
    // The space after the key belongs to the search text: it keeps "vtotal" from matching at
    // "vtotal_even".
    const std::string key = std::string(kTimingKeys[i].name) + ' ';
    std::string generated = key + "0x";
    AppendHex(generated, GeneratedWord(j, i));
    // Written as signed decimal, so a word of 0xFFFFFFFF would appear as -1. Every key of the
    // table is replaced, the frequency too, and since the published sets leave that at 0 the
    // reports made from this text expect no clock.
    text = Replaced(text, generated,
                    key + std::to_string(static_cast<int32_t>(timing.*kTimingKeys[i].field)));
  }
  return text;
}

// Sets the timing words of record j of a ModeBinary file to `timing`.
void SetTiming(std::string& binary, int j, const DisplayTiming& timing) {
  for (size_t i = 0; i < std::size(kTimingKeys); ++i) {
    // Key i is word i + 1 of the record, so its offset is 4 * (i + 1) past the record's start. The
    // record must already exist in the file: this overwrites words and is called on what
    // ModeBinary() returns.
    SetWord(binary, 12 + 212 * static_cast<size_t>(j) + 4 * (i + 1),
            timing.*kTimingKeys[i].field);
  }
}

// Runs the same two modes as text and as binary file, so the expected blocks are shared and only
// the way a note names its place differs. A status of 0 and "findings: 0" beside two notes show
// that notes are advice and not failures.
TEST(TimingCheck, PrintsNotesThatNeitherCountAsFindingsNorFailTheCheck) {
  // 1080i without its flag, and 1080i with the frame's lines in its field.
  const DisplayTiming noFlag = With(TimingOf(Published("1920x1080i60")), [](DisplayTiming& t) {
    // The even words keep their published values, but without the flag they are not read, so the
    // block has a single vertical row and no second field.
    t.flags = 0;
  });
  const DisplayTiming frameLines = With(TimingOf(Published("1920x1080i60")), [](DisplayTiming& t) {
    // The porches become those of the frame: 1084 - 1080 = 4, 1089 - 1084 = 5 and 1125 - 1089 =
    // 36. The words are in order and the note is all that is reported.
    t.vactive = t.vblankstart = 1080;
    t.vsyncstart = 1084;
    t.vsyncend = 1089;
    t.vblankend = t.vtotal = 1125;
    t.vactive_even = t.vblankstart_even = t.vsyncstart_even = t.vsyncend_even =
        t.vblankend_even = t.vtotal_even = 0;
  });
  const std::string text = ModeHeader(2) + ModeTextWith(0, noFlag) + ModeTextWith(1, frameLines);
  const ModeShape plain;
  const ModeShape shapes[] = {plain, plain};
  std::string binary = ModeBinary(shapes, 2);
  SetTiming(binary, 0, noFlag);
  SetTiming(binary, 1, frameLines);
  const std::string horizontal =
      "  horizontal  active 1920, right border 0, front porch 88, sync 44, back porch 148, "
      "left border 0, total 2200\n";
  const std::string block0 =
      "manual_mode_0: 1920 x 540\n" + horizontal +
      "  vertical    active 540, bottom border 0, front porch 2, sync 5, back porch 15, "
      "top border 0, total 562\n" +
      kNoStandard;
  const std::string note0 =
      "mode_height 1080 is twice vactive 540: is VG_MODEFLAG_INTERLACED missing from flags?\n";
  const std::string block1 =
      "manual_mode_1: 1920 x 2160, interlaced (two fields of 1080 lines)\n" + horizontal +
      "  each field  active 1080, bottom border 0, front porch 4, sync 5, back porch 36, "
      "top border 0, total 1125\n" +
      kNoStandard;
  const std::string note1 =
      "vactive 1080 equals mode_height 1080: in an interlaced mode vactive counts the lines of "
      "one field\n";
  // The part about notes is in the summary only when there are some; the summaries expected in the
  // test above stop after the findings.
  const std::string last = "Timing sets: 2, findings: 0, notes: 2\n";
  const ToolCase cases[] = {
      {"a text", kQvcustom, {"--check", "in.txt"}, {{"in.txt", text}}, "",
       block0 + "Note: line 19 - manual_mode_0\\manual_timings " + note0 + block1 +
           "Note: line 74 - manual_mode_1\\manual_timings " + note1 + last,
       "", 0, {{"in.txt", text}}},
      {"a binary file", kQvcustom, {"--check", "x.bin"}, {{"x.bin", binary}}, "",
       block0 + "Note: manual_mode_0\\manual_timings - " + note0 + block1 +
           "Note: manual_mode_1\\manual_timings - " + note1 + last,
       "", 0, {{"x.bin", binary}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(TimingCheck, TakesTheWordAfterTheOptionAsTheFileName) {
  const std::string text = NoModesText();
  // --check must come first and be followed by exactly one word, which is a file name even if it
  // starts with dashes. Anything else, be it a missing name, a second word or the option in last
  // place, gives the tool's usage text and status 2, which sets a wrong call apart from the 1 of a
  // failed check.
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
