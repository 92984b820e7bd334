// SPDX-License-Identifier: MIT
#include "hdmi_timings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Prints a record as its line when a comparison fails.
void PrintTo(const HdmiTimings& t, std::ostream* os) {
  *os << (t.key == HdmiTimings::Key::kDpi ? "dpi_timings" : "hdmi_timings") << ':' << t.port << '=';
  // Each table entry carries a pointer to a member, so the numbers print in table order. The
  // record is printed raw, without the writer, so one that the writer refuses still shows in a
  // failure.
  for (const HdmiField& f : kHdmiFields) *os << t.*f.field << ' ';
}

namespace {

// DMT 1920x1080 at 60 Hz as the line writes it.
HdmiTimings FullHd() {
  // The fields not set here keep the record's defaults, which the expected lines show as zeros;
  // key and port stay at theirs too, which write as a plain hdmi_timings.
  HdmiTimings t;
  t.h_active_pixels = 1920;
  t.h_sync_polarity = 1;
  t.h_front_porch = 88;
  t.h_sync_pulse = 44;
  t.h_back_porch = 148;
  t.v_active_lines = 1080;
  t.v_sync_polarity = 1;
  t.v_front_porch = 4;
  t.v_sync_pulse = 5;
  t.v_back_porch = 36;
  t.frame_rate = 60;
  // The totals times the rate: (1920 + 88 + 44 + 148) * (1080 + 4 + 5 + 36) * 60 = 2200 * 1125 *
  // 60 = 148500000.
  t.pixel_freq = 148500000;
  t.aspect_ratio = 3;
  return t;
}

// A 800x480 DPI panel, syncs negative.
HdmiTimings DpiPanel() {
  HdmiTimings t;
  t.key = HdmiTimings::Key::kDpi;
  t.h_active_pixels = 800;
  t.h_front_porch = 40;
  t.h_sync_pulse = 48;
  t.h_back_porch = 88;
  t.v_active_lines = 480;
  t.v_front_porch = 13;
  t.v_sync_pulse = 3;
  t.v_back_porch = 32;
  t.frame_rate = 60;
  // The totals, 976 by 528, at 60 Hz come to 30919680, not to this clock: the tests expect reader
  // and writer to take the numbers without checking them against each other.
  t.pixel_freq = 32000000;
  t.aspect_ratio = 6;
  return t;
}

// For reading only: the reader takes an interlaced line, while the writer refuses the same record,
// so this one is missing from the round trip below.
HdmiTimings Interlaced() {
  HdmiTimings t = FullHd();
  t.interlaced = 1;
  t.v_sync_offset_b = 1;
  t.frame_rate = 30;
  return t;
}

// The port stands in the key, as hdmi_timings:1, and is not one of the seventeen numbers.
HdmiTimings SecondPort() {
  HdmiTimings t = FullHd();
  t.port = 1;
  return t;
}

struct ReadCase {
  const char* text;
  HdmiTimings expected;
};

// The rows vary what surrounds the numbers: blanks around the equals sign, a CR LF at the end, a
// port, and no key at all, which reads as the default key and port.
const ReadCase kReadCases[] = {
    {"hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3", FullHd()},
    {"dpi_timings = 800 0 40 48 88 480 0 13 3 32 0 0 0 60 0 32000000 6\r\n", DpiPanel()},
    {"  1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3  ", FullHd()},
    {"hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 1 0 30 1 148500000 3", Interlaced()},
    {" hdmi_timings:1 = 1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3", SecondPort()},
};

TEST(HdmiTimings, ReadsTheSeventeenNumbers) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.text);
    HdmiTimings t;
    std::string error;
    ASSERT_TRUE(ReadHdmiTimings(c.text, t, error)) << error;
    EXPECT_EQ(t, c.expected);
  }
}

// A value that does not parse is quoted as it was written, such as "-44" or 4294967296, which is
// one past the greatest 32-bit number; a value that parses but is out of its range is named as a
// number.
TEST(HdmiTimings, NamesTheFirstFault) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"", "the line ends before h_active_pixels; it holds seventeen numbers"},
      {"hdmi_timing=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "\"hdmi_timing\" is neither hdmi_timings nor dpi_timings"},
      {"hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000",
       "the line ends before aspect_ratio; it holds seventeen numbers"},
      {"hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3 7",
       "\"7\" follows the seventeen numbers"},
      {"hdmi_timings:=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "the port of \"hdmi_timings:\" is not a number of 0 to 255"},
      {"hdmi_timings:256=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "the port of \"hdmi_timings:256\" is not a number of 0 to 255"},
      {"dpi:0=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "\"dpi\" is neither hdmi_timings nor dpi_timings"},
      {"hdmi_timings=1920 1 88 44 x 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "h_back_porch \"x\" is not a whole number of at most 32 bits"},
      {"hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 4294967296 3",
       "pixel_freq \"4294967296\" is not a whole number of at most 32 bits"},
      {"hdmi_timings=1920 1 88 -44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "h_sync_pulse \"-44\" is not a whole number of at most 32 bits"},
      {"hdmi_timings=1920 2 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3",
       "h_sync_polarity is 2, not 0 or 1"},
      {"hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 2 148500000 3",
       "interlaced is 2, not 0 or 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HdmiTimings t;
    std::string error;
    EXPECT_FALSE(ReadHdmiTimings(c.text, t, error));
    EXPECT_EQ(error, c.error);
    // A refused line leaves the record at its defaults, even where seventeen good numbers come
    // before the fault, as in the row with the extra 7.
    EXPECT_EQ(t, HdmiTimings{});
  }
}

TEST(HdmiTimings, WritesTheLineWithItsKey) {
  std::string out;
  std::string why;
  ASSERT_TRUE(WriteHdmiTimings(FullHd(), out, why)) << why;
  ASSERT_TRUE(WriteHdmiTimings(DpiPanel(), out, why)) << why;
  ASSERT_TRUE(WriteHdmiTimings(SecondPort(), out, why)) << why;
  // The writer appends, so three calls on one string give three lines in the order of the calls.
  // The default port goes unwritten.
  EXPECT_EQ(out,
            "hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3\n"
            "dpi_timings=800 0 40 48 88 480 0 13 3 32 0 0 0 60 0 32000000 6\n"
            "hdmi_timings:1=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3\n");
}

// The fields can hold more than the line may carry, such as a negative porch or 1LL << 32, so the
// writer has to check the ranges itself.
TEST(HdmiTimings, RefusesWhatItCannotHold) {
  struct Case {
    const char* why;
    void (*spoil)(HdmiTimings&);
  } const cases[] = {
      {"port 256 is not one of 0 to 255", [](HdmiTimings& t) { t.port = 256; }},
      {"h_back_porch -1 is negative", [](HdmiTimings& t) { t.h_back_porch = -1; }},
      {"pixel_freq 4294967296 is past 32 bits", [](HdmiTimings& t) { t.pixel_freq = 1LL << 32; }},
      {"h_active_pixels is 0", [](HdmiTimings& t) { t.h_active_pixels = 0; }},
      {"v_sync_pulse is 0", [](HdmiTimings& t) { t.v_sync_pulse = 0; }},
      {"pixel_freq is 0", [](HdmiTimings& t) { t.pixel_freq = 0; }},
      {"v_sync_polarity is 3, not 0 or 1", [](HdmiTimings& t) { t.v_sync_polarity = 3; }},
      {"interlaced is 2, not 0 or 1", [](HdmiTimings& t) { t.interlaced = 2; }},
      {"an interlaced timing is not written: what its half-line sync offsets mean is not "
       "settled",
       [](HdmiTimings& t) { t = Interlaced(); }},
      {"a progressive timing has no sync offsets (v_sync_offset_a and _b are 0)",
       [](HdmiTimings& t) { t.v_sync_offset_a = 1; }},
      {"aspect_ratio 9 is no code of 0 to 8", [](HdmiTimings& t) { t.aspect_ratio = 9; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row starts from a timing that the writer accepts, so the refusal comes from what spoil
    // changed.
    HdmiTimings t = FullHd();
    c.spoil(t);
    std::string out = "kept";
    std::string why;
    EXPECT_FALSE(WriteHdmiTimings(t, out, why));
    EXPECT_EQ(why, c.why);
    // Since the writer appends, a refusal must add nothing: lines already in the string stay
    // whole.
    EXPECT_EQ(out, "kept");
  }
}

TEST(HdmiTimings, ReadsBackWhatItWrote) {
  for (const HdmiTimings& written : {FullHd(), DpiPanel(), SecondPort()}) {
    // A new string for each record, as the writer would append to the line before it.
    std::string line;
    std::string why;
    ASSERT_TRUE(WriteHdmiTimings(written, line, why)) << why;
    SCOPED_TRACE(line);
    HdmiTimings read;
    std::string error;
    // The line still has the line end that the writer gave it, which the reader must accept.
    ASSERT_TRUE(ReadHdmiTimings(line, read, error)) << error;
    EXPECT_EQ(read, written);
  }
}

}  // namespace
