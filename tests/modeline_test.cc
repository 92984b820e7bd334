// SPDX-License-Identifier: MIT
#include "modeline.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

// Prints a record field by field when a comparison fails.
void PrintTo(const Modeline& m, std::ostream* os) {
  // A polarity the text left out prints as ?, apart from the - of a negative one, so a failed
  // comparison shows which of the two it was. Positive hsync without a vsync comes out as h+ v?.
  const auto polarity = [](SyncPolarity p) {
    return p == SyncPolarity::kNotGiven ? "?" : p == SyncPolarity::kPositive ? "+" : "-";
  };
  *os << "{\"" << m.name << "\" " << m.clock_hz << " Hz  " << m.hdisplay << ' ' << m.hsyncstart
      << ' ' << m.hsyncend << ' ' << m.htotal << "  " << m.vdisplay << ' ' << m.vsyncstart << ' '
      << m.vsyncend << ' ' << m.vtotal << "  h" << polarity(m.hsync) << " v" << polarity(m.vsync)
      << (m.interlace ? " interlace" : "") << (m.doublescan ? " doublescan" : "")
      << (m.composite ? " composite" : "") << " c" << polarity(m.csync) << " hskew " << m.hskew
      << " vscan " << m.vscan << '}';
}

namespace {

constexpr SyncPolarity kPlus = SyncPolarity::kPositive;
constexpr SyncPolarity kMinus = SyncPolarity::kNegative;
// The record keeps a polarity that was not given apart from both signs, and the writer puts out no
// flag for it.
constexpr SyncPolarity kNone = SyncPolarity::kNotGiven;

// The eight positions stand in `p` as a modeline lists them: display, sync start, sync end and
// total, first horizontal, then vertical. The clock is in Hz, so 25.175 MHz is 25175000. The
// fields not set here keep the defaults of Modeline, which is what the tests expect for flags a
// text does not mention.
Modeline Mode(std::string name, int64_t hz, std::array<int64_t, 8> p, SyncPolarity h,
              SyncPolarity v) {
  Modeline m;
  m.name = std::move(name);
  m.clock_hz = hz;
  m.hdisplay = p[0];
  m.hsyncstart = p[1];
  m.hsyncend = p[2];
  m.htotal = p[3];
  m.vdisplay = p[4];
  m.vsyncstart = p[5];
  m.vsyncend = p[6];
  m.vtotal = p[7];
  m.hsync = h;
  m.vsync = v;
  return m;
}

// 1080i as the CTA table has it, the frame's vertical numbers.
Modeline Interlaced1080() {
  // 1125 counts the lines of both fields: 74250000 / (2200 * 1125) gives 30 frames, which is 60
  // fields, a second.
  Modeline m =
      Mode("1920x1080i", 74250000, {1920, 2008, 2052, 2200, 1080, 1084, 1094, 1125}, kPlus, kPlus);
  m.interlace = true;
  return m;
}

// Sets the flags and numbers that Mode leaves alone and gives no hsync or vsync. The reading and
// the writing table both use it, so a change here must be made in both texts.
Modeline Flagged() {
  Modeline m = Mode("tv", 13500000, {720, 739, 801, 858, 480, 488, 494, 525}, kNone, kNone);
  m.interlace = true;
  m.doublescan = true;
  m.composite = true;
  m.csync = kMinus;
  m.hskew = 4;
  m.vscan = 2;
  return m;
}

// Two tests walk this table: one reads `text`, the other writes `expected` and reads that back.
// The record of a new row must therefore be one the writer accepts, apart from an empty name.
struct ReadCase {
  const char* comment;
  const char* text;
  Modeline expected;
};

// The clocks show how MHz become whole Hz: 65.0 is 65000000, and 0.0000010000 is 1, because zeros
// past the sixth decimal change nothing. A # inside the quoted name belongs to the name, while one
// after the flags starts a comment.
const ReadCase kReadCases[] = {
    {"cvt prints a comment line above the modeline",
     "# 1920x1080 59.96 Hz (CVT 2.07M9) hsync: 67.16 kHz; pclk: 173.00 MHz\n"
     "Modeline \"1920x1080_60.00\"  173.00  1920 2048 2248 2576  1080 1083 1088 1120 -hsync "
     "+vsync\n",
     Mode("1920x1080_60.00", 173000000, {1920, 2048, 2248, 2576, 1080, 1083, 1088, 1120}, kMinus,
          kPlus)},
    {"gtf indents both lines and writes the flags in mixed case",
     "\n  # 1920x1080 @ 60.00 Hz (GTF) hsync: 67.08 kHz; pclk: 172.80 MHz\n"
     "  Modeline \"1920x1080_60.00\"  172.80  1920 2040 2248 2576  1080 1081 1084 1118  -HSync "
     "+Vsync\n\n",
     Mode("1920x1080_60.00", 172800000, {1920, 2040, 2248, 2576, 1080, 1081, 1084, 1118}, kMinus,
          kPlus)},
    {"xorg.conf: ModeLine in any case, a comment after it, CRLF",
     "    ModeLine     \"1024x768\" 65.0 1024 1048 1184 1344 768 771 777 806 -hsync -vsync  # "
     "XGA\r\n",
     Mode("1024x768", 65000000, {1024, 1048, 1184, 1344, 768, 771, 777, 806}, kMinus, kMinus)},
    {"an interlaced xorg.conf modeline",
     "Modeline \"1920x1080i\" 74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace +HSync "
     "+VSync",
     Interlaced1080()},
    {"xrandr --newmode's arguments: no Modeline, the name unquoted",
     "1920x1080_60.00 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync",
     Mode("1920x1080_60.00", 173000000, {1920, 2048, 2248, 2576, 1080, 1083, 1088, 1120}, kMinus,
          kPlus)},
    {"no name, no polarities, a clock with three decimals",
     "25.175 640 656 752 800 480 490 492 525",
     Mode("", 25175000, {640, 656, 752, 800, 480, 490, 492, 525}, kNone, kNone)},
    {"a name with blanks and a #, six decimals, zeros after them",
     "Modeline \"my # mode\" 0.0000010000 640 656 752 800 480 490 492 525",
     Mode("my # mode", 1, {640, 656, 752, 800, 480, 490, 492, 525}, kNone, kNone)},
    {"every other flag, with HSkew and VScan",
     "\"tv\" 13.5 720 739 801 858 480 488 494 525 interlace DOUBLESCAN Composite -CSync HSkew 4 "
     "VScan 2",
     Flagged()},
};

TEST(Modeline, ReadsWhatCvtGtfXorgAndXrandrWrite) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.comment);
    Modeline m;
    std::string error;
    // A failed ASSERT_TRUE leaves the whole test, so the rows after a refused text are not run.
    ASSERT_TRUE(ReadModeline(c.text, m, error)) << error;
    EXPECT_EQ(m, c.expected);
  }
}

// The missing number is named by its place: after the clock 65, the numbers 1024 1048 1184 fill
// three horizontal places, so the horizontal total is what the text lacks. 2147483648 is one past
// the largest signed 32-bit number and is refused in the same words as -1048. A quoted word is no
// flag, even if it spells one.
TEST(Modeline, NamesTheFirstFault) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"", "the text holds no modeline"},
      {"  # only a comment\n\n", "the text holds no modeline"},
      {"Modeline \"1024x768", "the quote that opens the name is not closed"},
      {"Modeline \"1024x768\"", "the modeline has no clock"},
      {"Modeline \"a\" \"b\" 1 2 3 4 5 6 7 8", "the clock \"b\" is not a number of MHz"},
      {"Modeline \"a\" 65.O 1024 1048 1184 1344 768 771 777 806",
       "the clock \"65.O\" is not a number of MHz"},
      {"Modeline \"a\" 65. 1024 1048 1184 1344 768 771 777 806",
       "the clock \"65.\" is not a number of MHz"},
      {"Modeline \"a\" 25.1750001 640 656 752 800 480 490 492 525",
       "the clock \"25.1750001\" is not a number of MHz"},
      {"Modeline \"a\" 65 1024 1048 1184", "the modeline ends before the horizontal total"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 777",
       "the modeline ends before the vertical total"},
      {"Modeline \"a\" 65 1024 -1048 1184 1344 768 771 777 806",
       "the horizontal sync start \"-1048\" is not a whole number"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 2147483648 806",
       "the vertical sync end \"2147483648\" is not a whole number"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 777 806 +hsync -HSync",
       "\"-HSync\" contradicts the polarity given before it"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 777 806 +hsync \"-vsync\"",
       "\"-vsync\" is no modeline flag"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 777 806 interlaced",
       "\"interlaced\" is no modeline flag"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 777 806 HSkew",
       "HSkew has no whole number after it"},
      {"Modeline \"a\" 65 1024 1048 1184 1344 768 771 777 806 VScan two",
       "VScan has no whole number after it"},
      {"# two\nModeline \"a\" 65 1024 1048 1184 1344 768 771 777 806\n"
       "Modeline \"b\" 65 1024 1048 1184 1344 768 771 777 806\n",
       "line 3: a second modeline; the text holds one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Modeline m;
    std::string error;
    EXPECT_FALSE(ReadModeline(c.text, m, error));
    EXPECT_EQ(error, c.error);
    // The record must equal a default one even where the fault comes last, as with a bad flag
    // after eight good numbers: a refused text leaves nothing half read in it.
    EXPECT_EQ(m, Modeline{});
  }
}

// The clock gets at least two decimals and more only if it needs them: 148500000 is written
// 148.50, 25175000 is 25.175 and 1 is 0.000001. The polarities come before Interlace, whatever
// order a text had. The positions 1 1 2 2 pass because sync may start where the display ends and
// end at the total.
TEST(Modeline, WritesOneLineWithTheDigitsTheClockNeeds) {
  struct Case {
    Modeline modeline;
    const char* line;
  } const cases[] = {
      {Mode("manual_mode_0", 148500000, {1920, 2008, 2052, 2200, 1080, 1084, 1089, 1125}, kPlus,
            kPlus),
       "Modeline \"manual_mode_0\" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +HSync +VSync\n"},
      {Mode("panel", 25175000, {640, 656, 752, 800, 480, 490, 492, 525}, kMinus, kMinus),
       "Modeline \"panel\" 25.175 640 656 752 800 480 490 492 525 -HSync -VSync\n"},
      {Mode("slow", 1, {1, 1, 2, 2, 1, 1, 2, 2}, kNone, kNone),
       "Modeline \"slow\" 0.000001 1 1 2 2 1 1 2 2\n"},
      {Interlaced1080(),
       "Modeline \"1920x1080i\" 74.25 1920 2008 2052 2200 1080 1084 1094 1125 +HSync +VSync "
       "Interlace\n"},
      {Flagged(),
       "Modeline \"tv\" 13.50 720 739 801 858 480 488 494 525 Interlace DoubleScan Composite "
       "-CSync HSkew 4 VScan 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Text already in the string shows that the writer appends its line and does not replace what
    // is there.
    std::string out = "before\n";
    std::string why;
    ASSERT_TRUE(WriteModeline(c.modeline, out, why)) << why;
    EXPECT_EQ(out, std::string("before\n") + c.line);
  }
}

TEST(Modeline, RefusesWhatItCannotHold) {
  // Each case spoils one field of this record, which keeps the rules otherwise, so the message can
  // only come from that field.
  const Modeline good =
      Mode("a", 65000000, {1024, 1048, 1184, 1344, 768, 771, 777, 806}, kMinus, kMinus);
  // Ranges are checked before the order: a vertical sync end of -777 also lies before its start of
  // 771, yet the message is about the range. A line break in a name shows as ? in the message,
  // which so stays one line.
  struct Case {
    const char* why;
    void (*spoil)(Modeline&);
  } const cases[] = {
      {"a modeline needs a name", [](Modeline& m) { m.name.clear(); }},
      {"the name \"say \"hi\"\" cannot stand in quotes",
       [](Modeline& m) { m.name = "say \"hi\""; }},
      {"the name \"two?lines\" cannot stand in quotes", [](Modeline& m) { m.name = "two\nlines"; }},
      {"the clock is 0", [](Modeline& m) { m.clock_hz = 0; }},
      {"the clock is negative", [](Modeline& m) { m.clock_hz = -1; }},
      {"the clock is past a terahertz", [](Modeline& m) { m.clock_hz = 1000000000001; }},
      {"the vertical sync end is negative or past 2147483647",
       [](Modeline& m) { m.vsyncend = -777; }},
      {"the horizontal total is negative or past 2147483647",
       [](Modeline& m) { m.htotal = 2147483648; }},
      {"the horizontal display size is 0", [](Modeline& m) { m.hdisplay = 0; }},
      {"the vertical display size is 0", [](Modeline& m) { m.vdisplay = 0; }},
      {"the horizontal positions are out of order (display <= sync start < sync end <= total)",
       [](Modeline& m) { m.hsyncstart = 1000; }},
      {"the vertical positions are out of order (display <= sync start < sync end <= total)",
       [](Modeline& m) { m.vsyncend = m.vsyncstart; }},
      {"the vertical positions are out of order (display <= sync start < sync end <= total)",
       [](Modeline& m) { m.vtotal = 776; }},
      {"HSkew and VScan cannot be negative", [](Modeline& m) { m.vscan = -2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Modeline m = good;
    c.spoil(m);
    // A refusal must leave the string as it was, with no part of a line added.
    std::string out = "kept";
    std::string why;
    EXPECT_FALSE(WriteModeline(m, out, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(out, "kept");
  }
}

// What the writer wrote reads back as the same record.
TEST(Modeline, ReadsBackWhatItWrote) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.comment);
    Modeline written = c.expected;
    // The reader takes a modeline without a name, but the writer refuses an empty one, so that row
    // gets a name here. The comparison at the end is with this changed record, not with the
    // table's.
    if (written.name.empty()) written.name = "unnamed";
    std::string line;
    std::string why;
    ASSERT_TRUE(WriteModeline(written, line, why)) << why;
    Modeline read;
    std::string error;
    ASSERT_TRUE(ReadModeline(line, read, error)) << error;
    EXPECT_EQ(read, written);
  }
}

}  // namespace
