// SPDX-License-Identifier: MIT
// Recognising standard timings: the clock and standard lines of the check
// and its near-miss note, for sets that equal a standard, nearly equal
// one, or equal none.

#include "timing_recognition.h"

#include <gtest/gtest.h>

#include <string>

#include "timing_source.h"

namespace {

// Checks the text that recognition gives for a set of timing words. A test writes its set by hand
// or makes it from a source string with Words, then often bends a few words through With. Report
// runs RecogniseTiming first and hands its result to the standard line and the near-miss note, so
// both speak of the same result. The tables compare the whole text, so a note that is missing or
// unexpected fails a case just as a wrong number does. The last test calls CompareTiming directly
// to see words, polarities and scan reported separately.
constexpr uint32_t kNegativeH = 1;   // VG_MODEFLAG_NEG_HSYNC
constexpr uint32_t kNegativeV = 2;   // VG_MODEFLAG_NEG_VSYNC
constexpr uint32_t kInterlaced = 4;  // VG_MODEFLAG_INTERLACED

// DMT 0x10, 1024 x 768 at 60 Hz, as a text writes it.
DisplayTiming Xga() {
  // The braces zero the words not assigned below, among them those of the even field, which a
  // progressive set leaves at 0.
  DisplayTiming t{};
  t.flags = kNegativeH | kNegativeV;
  // Without a border, blanking starts where the active pixels end and ends at the total. Positions
  // count from the first active pixel: a front porch of 24 gives 1048, a sync of 136 gives 1184,
  // and 160 pixels of back porch remain up to 1344.
  t.hactive = t.hblankstart = 1024;
  t.hsyncstart = 1048;
  t.hsyncend = 1184;
  t.hblankend = t.htotal = 1344;
  t.vactive = t.vblankstart = 768;
  // A front porch of 3 lines, a sync of 6 and a back porch of 29 make up the 38 blank lines. The
  // swapped-porch cases rely on the front and back porch being unequal.
  t.vsyncstart = 771;
  t.vsyncend = 777;
  t.vblankend = t.vtotal = 806;
  t.frequency = 0x00410000;
  return t;
}

// The words of a SOURCE's timing.
DisplayTiming Words(const char* source) {
  StandardTiming t;
  std::string message;
  // ASSERT_TRUE would not compile here, since it returns without a value. After a failure the
  // function goes on and converts whatever t then holds, so read this message before the mismatch
  // that follows it.
  EXPECT_TRUE(MakeSourceTiming(source, t, message)) << message;
  return TimingWords(t);
}

// Takes the set by value and returns the changed copy, so a lambda can bend a set inside a table's
// initialiser and the set it came from stays as it was.
template <typename Change>
DisplayTiming With(DisplayTiming t, Change change) {
  change(t);
  return t;
}

// The check's two lines for a mode's set, and the near-miss note's text
// after the key of the line it is at.
std::string Report(const DisplayTiming& set, bool evenField = true) {
  std::string out;
  TimingRecognition r;
  // Has to come first: r is read by the standard line and decides below whether there is a note at
  // all.
  RecogniseTiming(set, evenField, true, r);
  AppendClockLine(out, set, evenField);
  AppendStandardLine(out, set, evenField, r);
  if (r.nearMiss) {
    size_t key = 0;
    // NearMissText also sets key, the index in kTimingKeys of the line the note belongs to. It
    // needs a statement of its own: inside the concatenation below, key could be read before it
    // was set.
    const std::string text = NearMissText(set, r.closest, key);
    out += std::string("note at ") + kTimingKeys[key].name + ": " + text + "\n";
  }
  return out;
}

TEST(TimingRecognition, NamesTheStandardsASetEquals) {
  struct Case {
    const char* what;
    // The sets are built while the table is initialised, before any SCOPED_TRACE, so a source that
    // fails in Words is reported without the name of its case.
    DisplayTiming set;
    const char* report;
  } const cases[] = {
      {"DMT 0x10", Xga(),
       "  clock       65.000 MHz, lines at 48.363 kHz, frames at 60.004 Hz\n"
       "  standard    DMT 0x10 (1024x768 at 60 Hz)\n"},
      {"1080p60 is a DMT timing and two CTA formats", Words("vic:16"),
       "  clock       148.500 MHz, lines at 67.500 kHz, frames at 60.000 Hz\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz)\n"},
      {"DMT 0x17 is a CVT timing", Words("dmt:0x17"),
       "  clock       79.500 MHz, lines at 47.776 kHz, frames at 59.870 Hz\n"
       "  standard    DMT 0x17 and CVT (1280x768 at 60 Hz)\n"},
      {"a DMT row and a formula at different rates", Words("dmt:0x58"),
       "  clock       556.188 MHz, lines at 133.187 kHz, frames at 59.940 Hz\n"
       "  standard    DMT 0x58 (4096x2160 at 59.94 Hz); CVT-RB2 video-optimised (4096x2160 at "
       "60 Hz)\n"},
      {"GTF, whose clock is no step", Words("gtf:1024x768@75"),
       "  clock       81.804 MHz, lines at 60.150 kHz, frames at 75.000 Hz\n"
       "  standard    GTF (1024x768 at 75 Hz)\n"},
      {"CVT at a small size, 1 Hz slow from its clock step", Words("cvt:320x240@60"),
       "  clock       6.000 MHz, lines at 15.000 kHz, frames at 59.055 Hz\n"
       "  standard    CVT (320x240 at 60 Hz)\n"},
      // 1080i: 1125 lines a frame, its fields 562 and 563 lines.
      {"an interlaced format, its even field left to the driver", Words("vic:5"),
       "  clock       74.250 MHz, lines at 33.750 kHz, fields at 60.000 Hz\n"
       "  standard    CTA VIC 5 (1920x1080i at 60 Hz)\n"},
      {"VIC 39, two fields of 625 lines", Words("vic:39"),
       "  clock       72.000 MHz, lines at 31.250 kHz, fields at 50.000 Hz\n"
       "  standard    CTA VIC 39 (1920x1080i at 50 Hz)\n"},
      {"VIC 39 without its even field is only close to VIC 39",
       With(Words("vic:39"),
            [](DisplayTiming& t) {
              // With an even total of 0, the frame counts as two fields and one line, 2 * 625 + 1
              // = 1251 instead of 1250. That is why the field rate drops from 50.000 to 49.960 Hz,
              // and the six zeroed words then appear as differences.
              t.vactive_even = t.vblankstart_even = t.vsyncstart_even = t.vsyncend_even =
                  t.vblankend_even = t.vtotal_even = 0;
            }),
       "  clock       72.000 MHz, lines at 31.250 kHz, fields at 49.960 Hz\n"
       "  standard    none\n"
       "note at vactive_even: is close to CTA VIC 39 (1920x1080i at 50 Hz): vactive_even 0 where "
       "it has 540, vblankstart_even 0 where it has 540, vsyncstart_even 0 where it has 563, "
       "vsyncend_even 0 where it has 568, vblankend_even 0 where it has 625, vtotal_even 0 where "
       "it has 625\n"},
      {"an interlaced formula, named by its frame rate", Words("cvt:1920x1080i@30"),
       "  clock       82.000 MHz, lines at 33.717 kHz, fields at 59.942 Hz\n"
       "  standard    CVT (1920x1080i at 30 Hz)\n"},
      // The X server writes DMT 0x04 and 0x05 without borders.
      {"borders counted in the porches", Words("vic:1"),
       "  clock       25.175 MHz, lines at 31.469 kHz, frames at 59.940 Hz\n"
       "  standard    DMT 0x04 (640x480 at 60 Hz), its borders counted in the porches; CTA VIC 1 "
       "(640x480 at 60 Hz)\n"},
      {"DMT 0x05 without borders",
       With(Words("dmt:0x05"),
            [](DisplayTiming& t) {
              // Moves the blanking edges out to the active size and the total, horizontally from
              // 648 to 640 and from 824 to 832. Sync positions and totals stay, so the border
              // pixels now belong to the porches.
              t.hblankstart = t.hactive;
              t.hblankend = t.htotal;
              t.vblankstart = t.vactive;
              t.vblankend = t.vtotal;
            }),
       "  clock       31.500 MHz, lines at 37.861 kHz, frames at 72.809 Hz\n"
       "  standard    DMT 0x05 (640x480 at 72 Hz), its borders counted in the porches\n"},
      {"polarities of its own",
       With(Words("dmt:0x52"), [](DisplayTiming& t) { t.flags = kNegativeH | kNegativeV; }),
       "  clock       148.500 MHz, lines at 67.500 kHz, frames at 60.000 Hz\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz), but hsync "
       "negative, vsync negative\n"},
      {"one polarity of its own", With(Xga(), [](DisplayTiming& t) { t.flags = kNegativeH; }),
       "  clock       65.000 MHz, lines at 48.363 kHz, frames at 60.004 Hz\n"
       "  standard    DMT 0x10 (1024x768 at 60 Hz), but vsync positive\n"},
      // VIC 1 runs at 59.94 Hz: 640x480 at 25.2 MHz is its 60 Hz variant.
      {"a clock at 1001/1000",
       With(Words("vic:1"),
            [](DisplayTiming& t) {
              // 0x19 is 25 and 0x3333 / 65536 is just under 0.2. VIC 1's 25.175 MHz times 1.001 is
              // 25.200 MHz, so this is named as the variant and not as a clock within 0.5 %.
              t.frequency = 0x00193333;  // 25.200 MHz
            }),
       "  clock       25.200 MHz, lines at 31.500 kHz, frames at 60.000 Hz\n"
       "  standard    DMT 0x04 (640x480 at 60 Hz), its borders counted in the porches, at 60.000 "
       "Hz, the 1000/1001 variant; CTA VIC 1 (640x480 at 60 Hz), at 60.000 Hz, the 1000/1001 "
       "variant\n"},
      {"a clock at 1000/1001",
       With(Words("vic:16"),
            [](DisplayTiming& t) {
              // 0x94 is 148 and 0x5A1D / 65536 is about 0.352; 148.5 MHz / 1.001 is 148.352 MHz.
              t.frequency = 0x00945A1D;  // 148.352 MHz
            }),
       "  clock       148.352 MHz, lines at 67.433 kHz, frames at 59.940 Hz\n"
       "  standard    DMT 0x52 and CTA VIC 16 and CTA VIC 76 (1920x1080 at 60 Hz), at 59.940 Hz, "
       "the 1000/1001 variant\n"},
      {"a clock within 0.5 %", With(Xga(), [](DisplayTiming& t) { t.frequency = 0x00414000; }),
       "  clock       65.250 MHz, lines at 48.549 kHz, frames at 60.235 Hz\n"
       "  standard    DMT 0x10 (1024x768 at 60 Hz), clock 65.250 MHz where it has 65.000 MHz, "
       "within 0.5 %\n"},
      {"a clock past 0.5 %", With(Xga(), [](DisplayTiming& t) { t.frequency = 0x00418000; }),
       "  clock       65.500 MHz, lines at 48.735 kHz, frames at 60.465 Hz\n"
       "  standard    none\n"},
      {"no clock", With(Xga(), [](DisplayTiming& t) { t.frequency = 0; }),
       "  clock       not given (frequency 0)\n"
       "  standard    DMT 0x10 (1024x768 at 60 Hz), by its words alone\n"},
      // 16 / 65536 MHz is a clock, of less than half a kHz.
      {"a clock that rounds to 0", With(Xga(), [](DisplayTiming& t) { t.frequency = 0x10; }),
       "  clock       0.000 MHz, lines at 0.000 kHz, frames at 0.000 Hz\n"
       "  standard    none\n"},
      {"no rates from a total of 0", With(Xga(), [](DisplayTiming& t) { t.htotal = t.vtotal = 0; }),
       "  clock       65.000 MHz\n"
       "  standard    none\n"},
      {"no frame rate from a negative vtotal",
       With(Xga(), [](DisplayTiming& t) { t.vtotal = 0xFFFFFFFF; }),
       "  clock       65.000 MHz, lines at 48.363 kHz\n"
       "  standard    none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report(c.set), c.report);
  }
}

// Each set here equals no standard, so the standard line says none and only the note can name one.
// The note sits at the first word that differs and lists every differing word with both values.
// The last cases expect no note, to hold the limits of what counts as close.
TEST(TimingRecognition, NamesTheStandardASetNearlyEquals) {
  struct Case {
    const char* what;
    DisplayTiming set;
    const char* report;
  } const cases[] = {
      {"porches swapped",
       With(Xga(),
            [](DisplayTiming& t) {
              // The back porch of 160 is put in front: 1024 + 160 = 1184, and the sync of 136 ends
              // at 1320, which leaves the old front porch of 24 before 1344.
              t.hsyncstart = 1184;
              t.hsyncend = 1320;
            }),
       "  clock       65.000 MHz, lines at 48.363 kHz, frames at 60.004 Hz\n"
       "  standard    none\n"
       "note at hsyncstart: is close to DMT 0x10 (1024x768 at 60 Hz): hsyncstart 1184 where it "
       "has 1048, hsyncend 1320 where it has 1184 (front and back porch swapped?)\n"},
      {"both directions' porches swapped, no clock",
       With(Xga(),
            [](DisplayTiming& t) {
              t.hsyncstart = 1184;
              t.hsyncend = 1320;
              // The same swap for the lines: 768 + 29 = 797, a sync of 6 ends at 803, and 3 lines
              // remain before 806.
              t.vsyncstart = 797;
              t.vsyncend = 803;
              // A frequency of 0 does not rule out a near miss; the words alone decide then.
              t.frequency = 0;
            }),
       "  clock       not given (frequency 0)\n"
       "  standard    none\n"
       "note at hsyncstart: is close to DMT 0x10 (1024x768 at 60 Hz): hsyncstart 1184 where it "
       "has 1048, hsyncend 1320 where it has 1184, vsyncstart 797 where it has 771, vsyncend "
       "803 where it has 777 (front and back porch swapped?)\n"},
      // The X server's CVT modes had a sync 8 pixels short.
      {"a sync 8 pixels short, of a CVT timing",
       With(Words("cvt:1920x1080@60"), [](DisplayTiming& t) { t.hsyncend -= 8; }),
       "  clock       173.000 MHz, lines at 67.158 kHz, frames at 59.963 Hz\n"
       "  standard    none\n"
       "note at hsyncend: is close to CVT (1920x1080 at 60 Hz): hsyncend 2240 where it has "
       "2248\n"},
      {"the sync counted in the front porch, the closest of several",
       With(Words("vic:16"),
            [](DisplayTiming& t) {
              // Shifts the sync by its own width of 44 pixels, so the front porch grows from 88 to
              // 132 while the width and the total stay.
              t.hsyncstart += 44;
              t.hsyncend += 44;
            }),
       "  clock       148.500 MHz, lines at 67.500 kHz, frames at 60.000 Hz\n"
       "  standard    none\n"
       "note at hsyncstart: is close to DMT 0x52 (1920x1080 at 60 Hz): hsyncstart 2052 where it "
       "has 2008, hsyncend 2096 where it has 2052\n"},
      {"borders left out on one side only: the first of two as close",
       With(Words("dmt:0x05"),
            [](DisplayTiming& t) {
              // Only the horizontal borders go. The bordered timing then differs in these two
              // words and its borderless form in the two vertical ones, so the count is a tie and
              // the first one is named.
              t.hblankstart = t.hactive;
              t.hblankend = t.htotal;
            }),
       "  clock       31.500 MHz, lines at 37.861 kHz, frames at 72.809 Hz\n"
       "  standard    none\n"
       "note at hblankstart: is close to DMT 0x05 (640x480 at 72 Hz): hblankstart 640 where it "
       "has 648, hblankend 832 where it has 824\n"},
      {"the 1000/1001 clock of a near miss",
       With(Words("vic:16"),
            [](DisplayTiming& t) {
              // Only the start moves, which makes the sync one line shorter. The 1000/1001 clock
              // neither blocks the note nor appears in it as a difference.
              t.vsyncstart += 1;
              t.frequency = 0x00945A1D;
            }),
       "  clock       148.352 MHz, lines at 67.433 kHz, frames at 59.940 Hz\n"
       "  standard    none\n"
       "note at vsyncstart: is close to DMT 0x52 (1920x1080 at 60 Hz): vsyncstart 1085 where it "
       "has 1084\n"},
      // Other totals or a clock past 0.5 % make another timing, no slip.
      {"another total", With(Xga(), [](DisplayTiming& t) { t.htotal = t.hblankend = 1352; }),
       "  clock       65.000 MHz, lines at 48.077 kHz, frames at 59.649 Hz\n"
       "  standard    none\n"},
      {"another clock",
       With(Xga(),
            [](DisplayTiming& t) {
              // The same swapped porches as in the first case, which got a note; here the clock,
              // 0.77 % away, is what suppresses it.
              t.hsyncstart = 1184;
              t.hsyncend = 1320;
              t.frequency = 0x00418000;
            }),
       "  clock       65.500 MHz, lines at 48.735 kHz, frames at 60.465 Hz\n"
       "  standard    none\n"},
      // GTF's variants abound: no near miss of it.
      {"not of GTF", With(Words("gtf:1024x768@75"), [](DisplayTiming& t) { t.hsyncend -= 8; }),
       "  clock       81.804 MHz, lines at 60.150 kHz, frames at 75.000 Hz\n"
       "  standard    none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report(c.set), c.report);
  }
}

// The field rate comes from the whole frame: twice the line rate divided by the frame's lines, not
// the line rate over one field's total.
TEST(TimingRecognition, ReadsTheFramesOfAnInterlacedSet) {
  // NTSC's two fields of 262 and 263 lines, written out: 525 lines a
  // frame, no standard of ours (its width is 720, CTA's 1440).
  DisplayTiming t{};
  t.flags = kInterlaced;
  t.hactive = t.hblankstart = 720;
  t.hsyncstart = 736;
  t.hsyncend = 798;
  t.hblankend = t.htotal = 858;
  t.vactive = t.vblankstart = t.vactive_even = t.vblankstart_even = 240;
  t.vsyncstart = 244;
  t.vsyncend = 247;
  t.vblankend = t.vtotal = 262;
  // The even field's extra line is in its front porch, 5 lines against 4; the sync of 3 and the
  // back porch of 15 are the same in both fields.
  t.vsyncstart_even = 245;
  t.vsyncend_even = 248;
  t.vblankend_even = t.vtotal_even = 263;
  t.frequency = 0x001B0000;  // 27 MHz: twice the 13.5 MHz of the pixels
  // 27 MHz / 858 is 31.469 kHz, and 2 * 31468.5 / 525 is 119.880 Hz.
  EXPECT_EQ(Report(t),
            "  clock       27.000 MHz, lines at 31.469 kHz, fields at 119.880 Hz\n"
            "  standard    none\n");
  // Fields of 262 lines each: a frame of 524. A panel has no even-field
  // words: its frame is two fields and a line.
  t.vblankend_even = t.vtotal_even = 262;
  // One line less in the frame raises the rate: 2 * 31468.5 / 524 is 120.109 Hz.
  EXPECT_EQ(Report(t),
            "  clock       27.000 MHz, lines at 31.469 kHz, fields at 120.109 Hz\n"
            "  standard    none\n");
  // The set still holds its even-field words, but false makes the report pass over them: 2 * 262 +
  // 1 is 525 lines again, hence 119.880 Hz.
  EXPECT_EQ(Report(t, false),
            "  clock       27.000 MHz, lines at 31.469 kHz, fields at 119.880 Hz\n"
            "  standard    none\n");
}

TEST(TimingRecognition, ComparesWordsAndPolaritiesApart) {
  const DisplayTiming standard = Xga();
  DisplayTiming set = With(Xga(), [](DisplayTiming& t) {
    t.hsyncstart = 1184;
    t.hsyncend = 1320;
    t.vtotal_even = 7;  // a progressive set's even field is not compared
    // Against the standard's two negative polarities, this changes hsync and the scan and leaves
    // vsync equal.
    t.flags = kNegativeV | kInterlaced;
  });
  TimingDifference d = CompareTiming(set, standard, true);
  // Each key has the bit of its index in kTimingKeys. Comparing the whole mask also proves that no
  // other word was reported, vtotal_even included.
  EXPECT_EQ(d.keys, (1u << TimingKeyIndex("hsyncstart")) | (1u << TimingKeyIndex("hsyncend")));
  // True means that the polarities differ, not that hsync is negative.
  EXPECT_TRUE(d.hsync);
  EXPECT_FALSE(d.vsync);
  EXPECT_TRUE(d.scan);
}

}  // namespace
