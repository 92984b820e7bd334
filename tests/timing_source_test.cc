// SPDX-License-Identifier: MIT
// The SOURCE words of --timing: every form, and every way one can be wrong.

#include "timing_source.h"

#include <gtest/gtest.h>

#include <string>

#include "number_format.h"

namespace {

// "DMT 0x52 (1920x1080 at 60 Hz), 148500 kHz", then the remark, or the
// message of a source that makes no timing.
std::string Made(const std::string& source) {
  StandardTiming t;
  std::string message;
  // The message has two uses: the reason after a failure, a remark after a success. The prefix
  // keeps the two apart in the expected strings.
  if (!MakeSourceTiming(source, t, message)) return "refused: " + message;
  // Name and size are read back from the timing, not from the source, so a size the formula
  // changed shows up: cvt:1366x768@60 prints 1360x768.
  std::string text = StandardName(t) + " (" + StandardSize(t) + "), ";
  AppendDecimal(text, t.clockKhz);
  text += " kHz";
  // Because a remark is always added when there is one, a table row without a bar also checks that
  // the message stayed empty.
  if (!message.empty()) text += " | " + message;
  return text;
}

// The rows cover each prefix and the spellings that must come to the same thing: 0X0A and 0x0a are
// one id, and a rate of 60.000 prints as 60. An interlaced formula takes the frame rate, so
// 1920x1080i@30 has about 60 fields a second, while VIC 5 is named by its 60 fields. The last row
// takes width, height and rate at their lowest allowed value, 1.
TEST(TimingSource, MakesEveryForm) {
  struct Case {
    const char* source;
    const char* made;
  } const cases[] = {
      {"dmt:0x52", "DMT 0x52 (1920x1080 at 60 Hz), 148500 kHz"},
      {"dmt:0X0A", "DMT 0x0a (800x600 at 72 Hz), 50000 kHz"},
      {"dmt:0x0a", "DMT 0x0a (800x600 at 72 Hz), 50000 kHz"},
      {"dmt:1920x1080@60", "DMT 0x52 (1920x1080 at 60 Hz), 148500 kHz"},
      // Of a timing and its reduced-blanking twin, the timing; the twin is
      // named in the remark.
      {"dmt:1280x768@60",
       "DMT 0x17 (1280x768 at 60 Hz), 79500 kHz | dmt:1280x768@60: DMT 0x17; its "
       "reduced-blanking twin is dmt:0x16"},
      {"dmt:4096x2160@59.94", "DMT 0x58 (4096x2160 at 59.94 Hz), 556188 kHz"},
      {"dmt:1024x768i@43", "DMT 0x0f (1024x768i at 43 Hz), 44900 kHz"},
      {"vic:16", "CTA VIC 16 (1920x1080 at 60 Hz), 148500 kHz"},
      {"vic:5", "CTA VIC 5 (1920x1080i at 60 Hz), 74250 kHz"},
      {"vic:219", "CTA VIC 219 (4096x2160 at 120 Hz), 1188000 kHz"},
      {"cvt:1920x1080@60", "CVT (1920x1080 at 60 Hz), 173000 kHz"},
      {"cvt:1366x768@60", "CVT (1360x768 at 60 Hz), 84750 kHz"},
      {"cvt-rb:1280x768@60", "CVT-RB (1280x768 at 60 Hz), 68250 kHz"},
      {"cvt-rb2:1920x1080@60", "CVT-RB2 (1920x1080 at 60 Hz), 133320 kHz"},
      {"cvt-rb2:1920x1080@59.94", "CVT-RB2 (1920x1080 at 59.94 Hz), 133186 kHz"},
      {"cvt-rb2v:4096x2160@60", "CVT-RB2 video-optimised (4096x2160 at 60 Hz), 556188 kHz"},
      {"cvt:1920x1080i@30", "CVT (1920x1080i at 30 Hz), 82000 kHz"},
      {"gtf:1024x768@75", "GTF (1024x768 at 75 Hz), 81804 kHz"},
      {"gtf:640x480@60.000", "GTF (640x480 at 60 Hz), 23856 kHz"},
      {"cvt-rb2:1x1@1", "CVT-RB2 (1x1 at 1 Hz), 1 kHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Made returns a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(Made(c.source), c.made);
  }
}

// Each message starts with the source exactly as typed and a colon, which is why an empty source
// gives a message that begins with a colon and "dmt:" gives two. The cvt rows cut or spoil the
// source one part further each time, so each names the part that was expected next. The prefix
// must be in lower case, although the x of a hexadecimal id may be either.
TEST(TimingSource, SaysWhichSourceAndWhy) {
  struct Case {
    const char* source;
    // Numbers are quoted as typed even when they are far too large. The long hexadecimal id ends
    // in 52, so a value cut to its low bits would wrongly find DMT 0x52. The rates 0.999 and
    // 1000.001 lie one thousandth outside the range, the smallest step that three decimals can
    // express. For 1024x768@43 the list of rates leaves out the interlaced timing that has 43 Hz.
    const char* message;
  } const cases[] = {
      {"",
       ": not a timing source (dmt:0x52, dmt:1920x1080@60, vic:16, cvt:1920x1080@60, "
       "cvt-rb:..., cvt-rb2:..., cvt-rb2v:..., gtf:..., modeline:..., "
       "edid:FILE, dt:FILE or hdmi:...)"},
      {"DMT:0x52",
       "DMT:0x52: not a timing source (dmt:0x52, dmt:1920x1080@60, vic:16, "
       "cvt:1920x1080@60, cvt-rb:..., cvt-rb2:..., cvt-rb2v:..., gtf:..., modeline:..., "
       "edid:FILE, dt:FILE or hdmi:...)"},
      {"cvt-rb3:640x480@60",
       "cvt-rb3:640x480@60: not a timing source (dmt:0x52, "
       "dmt:1920x1080@60, vic:16, cvt:1920x1080@60, cvt-rb:..., "
       "cvt-rb2:..., cvt-rb2v:..., gtf:..., modeline:..., "
       "edid:FILE, dt:FILE or hdmi:...)"},
      {"dmt:", "dmt:: expected the width, a decimal number, after the colon"},
      {"dmt:0x", "dmt:0x: expected hexadecimal digits after 0x"},
      {"dmt:0x52 ", "dmt:0x52 : unexpected   after the id"},
      {"dmt:0x99", "dmt:0x99: no DMT timing has the id 0x99"},
      {"dmt:0x10000000000000052",
       "dmt:0x10000000000000052: no DMT timing has the id "
       "0x10000000000000052"},
      {"dmt:1920x1080@59",
       "dmt:1920x1080@59: no DMT timing is 1920x1080 at 59 Hz (that size has "
       "60 Hz)"},
      {"dmt:4096x2160@59.9",
       "dmt:4096x2160@59.9: no DMT timing is 4096x2160 at 59.9 Hz (that "
       "size has 60, 59.94 Hz)"},
      {"dmt:1024x768@43",
       "dmt:1024x768@43: no DMT timing is 1024x768 at 43 Hz (that size has "
       "60, 70, 75, 85, 120 Hz)"},
      {"dmt:123x45@60", "dmt:123x45@60: no DMT timing is 123x45 at 60 Hz"},
      {"vic:", "vic:: expected the VIC, a decimal number, after the colon"},
      {"vic:0", "vic:0: no CTA-861 format has the VIC 0 (the VICs are 1 to 127 and 193 to 219)"},
      {"vic:128",
       "vic:128: no CTA-861 format has the VIC 128 (the VICs are 1 to 127 and 193 "
       "to 219)"},
      {"vic:16x", "vic:16x: unexpected x after the VIC"},
      {"cvt:1920", "cvt:1920: expected x after the width 1920"},
      {"cvt:1920x", "cvt:1920x: expected the height after 1920x"},
      {"cvt:1920x1080", "cvt:1920x1080: expected @ and the rate after the height 1080"},
      {"cvt:1920x1080i", "cvt:1920x1080i: expected @ and the rate after the height 1080i"},
      {"cvt:1920x1080@", "cvt:1920x1080@: expected the rate in Hz after @"},
      {"cvt:1920x1080@60.", "cvt:1920x1080@60.: expected the decimals of the rate after 60."},
      {"cvt:1920x1080@59.9401",
       "cvt:1920x1080@59.9401: the rate 59.9401 has more than three "
       "decimals"},
      {"cvt:1920x1080@60Hz", "cvt:1920x1080@60Hz: unexpected Hz after the rate 60"},
      {"cvt:0x1080@60", "cvt:0x1080@60: the width 0 is not from 1 to 65535"},
      {"cvt:65536x1080@60", "cvt:65536x1080@60: the width 65536 is not from 1 to 65535"},
      {"cvt:1920x99999999999999999999@60",
       "cvt:1920x99999999999999999999@60: the height "
       "99999999999999999999 is not from 1 to 65535"},
      {"cvt:1920x1080@0", "cvt:1920x1080@0: the rate 0 Hz is not from 1 to 1000 Hz"},
      {"cvt:1920x1080@0.999", "cvt:1920x1080@0.999: the rate 0.999 Hz is not from 1 to 1000 Hz"},
      {"cvt:1920x1080@1000.001",
       "cvt:1920x1080@1000.001: the rate 1000.001 Hz is not from 1 "
       "to 1000 Hz"},
      // A formula that cannot make the size says why in its own words.
      {"cvt:7x480@60", "cvt:7x480@60: the width holds no whole cell of 8 pixels"},
      {"cvt:640x480i@1000",
       "cvt:640x480i@1000: at 2000 Hz a field is shorter than the 550 "
       "microseconds of vertical blanking the formula keeps"},
      {"cvt-rb2:65535x65535@1000",
       "cvt-rb2:65535x65535@1000: its clock of 7963167.63 MHz is "
       "past the 65535.999 MHz that the frequency word holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The table holds the bare messages, and the prefix is the one Made puts before a refusal. A
    // source that unexpectedly made a timing therefore fails here and shows which timing it made.
    // The std::string is needed because two character pointers cannot be added.
    EXPECT_EQ(Made(c.source), std::string("refused: ") + c.message);
  }
}

}  // namespace
