// SPDX-License-Identifier: MIT
// The timing formulas against published check points and against the DMT
// rows that CVT made, with the cases that land exactly on a step.

#include "timing_formulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "number_format.h"
#include "published_timings.h"

namespace {

// "79500 kHz, 1280 1344 1472 1664, 768 771 778 798, -h +v": the clock, the
// active size, sync start, sync end and total of each direction (of one
// field), and the polarities, as the published check points give them.
std::string Modeline(const StandardTiming& t) {
  std::string text;
  AppendDecimal(text, t.clockKhz);
  text += " kHz,";
  const uint32_t h[] = {t.hactive, t.hactive + t.hborder + t.hfront,
                        t.hactive + t.hborder + t.hfront + t.hsync,
                        t.hactive + 2 * t.hborder + t.hfront + t.hsync + t.hback};
  const uint32_t lines = FieldLines(t);
  const uint32_t v[] = {lines, lines + t.vborder + t.vfront, lines + t.vborder + t.vfront + t.vsync,
                        lines + 2 * t.vborder + t.vfront + t.vsync + t.vback};
  for (uint32_t word : h) {
    text += ' ';
    AppendDecimal(text, word);
  }
  text += ',';
  for (uint32_t word : v) {
    text += ' ';
    AppendDecimal(text, word);
  }
  text += t.hsyncNegative ? ", -h" : ", +h";
  text += t.vsyncNegative ? " -v" : " +v";
  return text;
}

std::string Make(TimingOrigin formula, uint32_t width, uint32_t height, uint32_t rateMilliHz,
                 bool interlaced = false) {
  StandardTiming t;
  std::string why;
  if (!MakeFormulaTiming({formula, width, height, interlaced, rateMilliHz}, t, why)) return why;
  EXPECT_EQ(t.origin, formula);
  EXPECT_EQ(t.rateMilliHz, rateMilliHz);
  return Modeline(t);
}

TEST(TimingFormulas, MakeThePublishedCheckPoints) {
  struct Case {
    const char* what;
    TimingOrigin formula;
    uint32_t width, height, rate;
    bool interlaced;
    const char* modeline;
  } const cases[] = {
      {"CVT 1280x768 = DMT 0x17", TimingOrigin::kCvt, 1280, 768, 60000, false,
       "79500 kHz, 1280 1344 1472 1664, 768 771 778 798, -h +v"},
      {"CVT-RB 1280x768 = DMT 0x16, 15:9 with a sync of 7 lines", TimingOrigin::kCvtRb, 1280, 768,
       60000, false, "68250 kHz, 1280 1328 1360 1440, 768 771 778 790, +h -v"},
      {"CVT 1920x1200 = DMT 0x45", TimingOrigin::kCvt, 1920, 1200, 60000, false,
       "193250 kHz, 1920 2056 2256 2592, 1200 1203 1209 1245, -h +v"},
      {"CVT-RB 1920x1200 = DMT 0x44", TimingOrigin::kCvtRb, 1920, 1200, 60000, false,
       "154000 kHz, 1920 1968 2000 2080, 1200 1203 1209 1235, +h -v"},
      // F * vtotal * htotal is exactly 133.32 MHz.
      {"CVT-RB2 1920x1080", TimingOrigin::kCvtRb2, 1920, 1080, 60000, false,
       "133320 kHz, 1920 1928 1960 2000, 1080 1097 1105 1111, +h -v"},
      {"CVT 320x240, a back porch of at least 7 lines", TimingOrigin::kCvt, 320, 240, 60000, false,
       "6000 kHz, 320 328 360 400, 240 243 247 254, -h +v"},
      {"CVT 1920x1080, as X's cvt prints it", TimingOrigin::kCvt, 1920, 1080, 60000, false,
       "173000 kHz, 1920 2048 2248 2576, 1080 1083 1088 1120, -h +v"},
      {"CVT-RB2 4096x2160 = DMT 0x57", TimingOrigin::kCvtRb2, 4096, 2160, 60000, false,
       "556744 kHz, 4096 4104 4136 4176, 2160 2208 2216 2222, +h -v"},
      {"its video-optimised variant = DMT 0x58", TimingOrigin::kCvtRb2Video, 4096, 2160, 60000,
       false, "556188 kHz, 4096 4104 4136 4176, 2160 2208 2216 2222, +h -v"},
      {"GTF 1024x768 at 75, as X's gtf prints it", TimingOrigin::kGtf, 1024, 768, 75000, false,
       "81804 kHz, 1024 1080 1192 1360, 768 769 772 802, -h +v"},
      {"GTF 640x480 at 60", TimingOrigin::kGtf, 640, 480, 60000, false,
       "23856 kHz, 640 656 720 800, 480 481 484 497, -h +v"},
      // 50 * 500 * 1440 is exactly 36 MHz, a whole step of 0.25 MHz.
      {"CVT-RB clock on a step", TimingOrigin::kCvtRb, 1280, 480, 50000, false,
       "36000 kHz, 1280 1328 1360 1440, 480 483 493 500, +h -v"},
      // 550 / P is exactly 11 here: 12 lines of sync and back porch, not 11.
      {"CVT 550 / P whole", TimingOrigin::kCvt, 1024, 786, 25000, false,
       "25500 kHz, 1024 1056 1152 1280, 786 789 799 806, -h +v"},
      {"CVT drops a part cell: 1366 wide gives 1360", TimingOrigin::kCvt, 1366, 768, 60000, false,
       "84750 kHz, 1360 1432 1568 1776, 768 771 781 798, -h +v"},
      {"CVT-RB2 keeps every pixel", TimingOrigin::kCvtRb2, 1366, 768, 60000, false,
       "68540 kHz, 1366 1374 1406 1446, 768 776 784 790, +h -v"},
      // Interlaced: the rate is the frame's, fields at twice it; one field's
      // lines, its half line left out of the words but not out of the clock.
      {"CVT 1920x1080i at 30", TimingOrigin::kCvt, 1920, 1080, 30000, true,
       "82000 kHz, 1920 1984 2176 2432, 540 543 548 562, -h +v"},
      {"CVT-RB 1920x1080i at 30", TimingOrigin::kCvtRb, 1920, 1080, 30000, true,
       "69250 kHz, 1920 1968 2000 2080, 540 543 548 556, +h -v"},
      {"GTF 1920x1080i at 30", TimingOrigin::kGtf, 1920, 1080, 30000, true,
       "81642 kHz, 1920 1984 2176 2432, 540 541 544 559, -h +v"},
      {"a rate with decimals", TimingOrigin::kCvtRb2, 1920, 1080, 59940, false,
       "133186 kHz, 1920 1928 1960 2000, 1080 1097 1105 1111, +h -v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Make(c.formula, c.width, c.height, c.rate, c.interlaced), c.modeline);
  }
}

// The DMT rows that CVT made: every row with a CVT code, and the rows whose
// blanking says reduced blanking v1 or v2 (the v2 row at 59.94 Hz is the
// video-optimised variant at 60).
TEST(TimingFormulas, RemakeEveryDmtRowThatCvtMade) {
  // Reduced-blanking rows that the formula does not give: 0x28 has a
  // vertical sync of 5 lines where 1360x768 is no 16:9 size to the formula,
  // and 0x53, 0x54 and 0x56 were made by rules of their own.
  const uint32_t otherRules[] = {0x28, 0x53, 0x54, 0x56};
  int remade = 0;
  for (const PublishedTiming& row : DmtRows()) {
    if (row.cvtCode == 0 && row.blanking == Blanking::kNone) continue;
    if (std::find(std::begin(otherRules), std::end(otherRules), row.id) != std::end(otherRules))
      continue;
    SCOPED_TRACE(row.id);
    TimingOrigin formula = row.blanking == Blanking::kNone    ? TimingOrigin::kCvt
                           : row.blanking == Blanking::kCvtRb ? TimingOrigin::kCvtRb
                                                              : TimingOrigin::kCvtRb2;
    uint32_t rate = row.rateMilliHz;
    if (formula == TimingOrigin::kCvtRb2 && rate % 1000 != 0) {
      formula = TimingOrigin::kCvtRb2Video;
      rate = (rate + 999) / 1000 * 1000;
    }
    StandardTiming published = FromPublished(row);
    EXPECT_EQ(Make(formula, row.hactive, row.vactive, rate), Modeline(published));
    ++remade;
  }
  EXPECT_EQ(remade, 28 + 21 - 4);
}

TEST(TimingFormulas, RefuseWhatTheyCannotMake) {
  struct Case {
    const char* what;
    TimingOrigin formula;
    uint32_t width, height, rate;
    bool interlaced;
    const char* why;
  } const cases[] = {
      {"no whole cell", TimingOrigin::kCvt, 7, 480, 60000, false,
       "the width holds no whole cell of 8 pixels"},
      {"GTF rounds 3 to no cell", TimingOrigin::kGtf, 3, 480, 60000, false,
       "the width rounds to no cell of 8 pixels"},
      {"no line to a field", TimingOrigin::kCvtRb2, 640, 1, 60000, true,
       "the height leaves no line to a field"},
      {"fields too short for CVT", TimingOrigin::kCvt, 640, 480, 1000000, true,
       "at 2000 Hz a field is shorter than the 550 microseconds of vertical blanking the "
       "formula keeps"},
      {"a clock past the frequency word", TimingOrigin::kCvtRb2, 65535, 65535, 1000000, false,
       "its clock of 7963167.63 MHz is past the 65535.999 MHz that the frequency word holds"},
      {"a clock below a step", TimingOrigin::kCvtRb, 8, 1, 1000, false,
       "its clock rounds down to 0 MHz"},
      {"a blanking too short for its sync", TimingOrigin::kCvt, 8, 480, 60000, false,
       "the formula leaves no room for a horizontal sync in the blanking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Make(c.formula, c.width, c.height, c.rate, c.interlaced), c.why);
  }
}

}  // namespace
