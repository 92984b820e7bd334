// SPDX-License-Identifier: MIT
#include "standard_timing.h"

#include "number_format.h"
#include "symbol_table.h"

namespace {

// Gives the value of a named constant, so the mode flags used here come from the same table that
// the texts are read and written with. The name must be a row of SymbolTable: FindSymbol answers
// -1 for any other, which is no index.
uint32_t Flag(const char* name) { return SymbolTable[FindSymbol(name)].value; }

}  // namespace

StandardTiming FromPublished(const PublishedTiming& row) {
  StandardTiming t{};
  t.origin = row.table == PublishedTable::kDmt ? TimingOrigin::kDmt : TimingOrigin::kCta;
  t.id = row.id;
  t.hactive = row.hactive;
  t.vactive = row.vactive;
  t.interlaced = row.interlaced;
  t.rateMilliHz = row.rateMilliHz;
  t.clockKhz = row.clockKhz;
  t.hfront = row.hfront;
  t.hsync = row.hsync;
  t.hback = row.hback;
  t.hborder = row.hborder;
  t.vfront = row.vfront;
  t.vsync = row.vsync;
  t.vback = row.vback;
  t.vborder = row.vborder;
  t.hsyncNegative = row.hsyncNegative;
  t.vsyncNegative = row.vsyncNegative;
  // A non-empty note on an interlaced row is the only mark of equal fields. A remark added to
  // another interlaced row would therefore make TimingWords write even-field words for that row
  // too.
  t.equalFields = row.interlaced && row.note[0] != '\0';
  return t;
}

uint32_t FieldLines(const StandardTiming& timing) {
  return timing.interlaced ? timing.vactive / 2 : timing.vactive;
}

DisplayTiming TimingWords(const StandardTiming& t) {
  // The three flags are looked up on the first call only and kept for the later ones.
  static const uint32_t negH = Flag("VG_MODEFLAG_NEG_HSYNC");
  static const uint32_t negV = Flag("VG_MODEFLAG_NEG_VSYNC");
  static const uint32_t interlaced = Flag("VG_MODEFLAG_INTERLACED");
  DisplayTiming w{};
  w.flags =
      (t.hsyncNegative ? negH : 0) | (t.vsyncNegative ? negV : 0) | (t.interlaced ? interlaced : 0);
  const uint32_t lines = FieldLines(t);
  w.src_width = w.mode_width = t.hactive;
  // The frame height is built from the field lines, so it is even for an interlaced timing: 1080
  // gives fields of 540 and a height of 1080, while 1081 would also give 540 and 1080.
  w.src_height = w.mode_height = t.interlaced ? 2 * lines : lines;
  w.hactive = t.hactive;
  // Each word adds to the one before, so the order of these lines matters. With 640 active, border
  // 8, front porch 8, sync 96 and back porch 40 the words are 648, 656, 752, 792 and a total of
  // 800.
  w.hblankstart = w.hactive + t.hborder;
  w.hsyncstart = w.hblankstart + t.hfront;
  w.hsyncend = w.hsyncstart + t.hsync;
  w.hblankend = w.hsyncend + t.hback;
  w.htotal = w.hblankend + t.hborder;
  w.vactive = lines;
  w.vblankstart = w.vactive + t.vborder;
  w.vsyncstart = w.vblankstart + t.vfront;
  w.vsyncend = w.vsyncstart + t.vsync;
  w.vblankend = w.vsyncend + t.vback;
  w.vtotal = w.vblankend + t.vborder;
  // Copies the finished words of the first field, so this must follow the vertical sums above. For
  // other timings the even words keep the 0 that the initialiser gave them.
  if (t.interlaced && t.equalFields) {
    w.vactive_even = w.vactive;
    w.vblankstart_even = w.vblankstart;
    w.vsyncstart_even = w.vsyncstart;
    w.vsyncend_even = w.vsyncend;
    w.vblankend_even = w.vblankend;
    w.vtotal_even = w.vtotal;
  }
  w.frequency = FrequencyWord(t.clockKhz);
  return w;
}

uint32_t FrequencyWord(uint32_t khz) {
  // The product needs 64 bits from 65536 kHz up, and the 500 rounds to nearest. 148500 kHz gives
  // 9732096, which is 0x00948000, or 148.5 in 16.16.
  return static_cast<uint32_t>((uint64_t{khz} * 65536 + 500) / 1000);
}

uint32_t FrequencyKhz(uint32_t word) {
  // Adding half of 65536 rounds to nearest, which undoes the rounding of FrequencyWord: 25175 kHz
  // becomes the word 1649869 and comes back as 25175.
  return static_cast<uint32_t>((uint64_t{word} * 1000 + 32768) / 65536);
}

void AppendStandardName(std::string& out, const StandardTiming& timing) {
  switch (timing.origin) {
    case TimingOrigin::kDmt: {
      // Two lower-case digits, as the DMT list writes its ids.
      const char name[] = {'D',
                           'M',
                           'T',
                           ' ',
                           '0',
                           'x',
                           "0123456789abcdef"[(timing.id >> 4) & 0xF],
                           "0123456789abcdef"[timing.id & 0xF]};
      // The array has no closing zero, so the length is passed. Only the low byte of the id is
      // shown.
      out.append(name, sizeof name);
      return;
    }
    case TimingOrigin::kCta:
      out += "CTA VIC ";
      AppendDecimal(out, timing.id);
      return;
    case TimingOrigin::kCvt:
      out += "CVT";
      return;
    case TimingOrigin::kCvtRb:
      out += "CVT-RB";
      return;
    case TimingOrigin::kCvtRb2:
      out += "CVT-RB2";
      return;
    case TimingOrigin::kCvtRb2Video:
      out += "CVT-RB2 video-optimised";
      return;
    case TimingOrigin::kGtf:
      out += "GTF";
      return;
    case TimingOrigin::kModeline:
      out += "modeline";
      return;
    case TimingOrigin::kDeviceTree:
      out += "device tree";
      return;
    case TimingOrigin::kHdmi:
      out += "hdmi_timings";
      return;
    case TimingOrigin::kEdid:
      out += "EDID";
      return;
  }
}

std::string StandardName(const StandardTiming& timing) {
  std::string name;
  AppendStandardName(name, timing);
  return name;
}

void AppendMilli(std::string& out, uint64_t milli) {
  AppendDecimal(out, static_cast<int64_t>(milli / 1000));
  uint64_t fraction = milli % 1000;
  if (fraction == 0) return;
  int digits = 3;
  // The fraction is not 0 here, or this loop would not end. 940 becomes 94 with 2 places; 50
  // becomes 5, also with 2 places, since it stands for .05.
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  out += '.';
  AppendDecimal(out, static_cast<int64_t>(fraction), digits);
}

void AppendStandardSize(std::string& out, const StandardTiming& timing) {
  // Written in one piece: the check writes one for each set it names.
  char text[64];
  // At most 40 characters are written: two sizes of up to 10 digits, a rate of up to 7 digits with
  // 3 decimals, and the fixed text.
  char* p = text;
  const auto put = [&p](uint64_t value) {
    char digits[20];
    char* d = digits + sizeof digits;
    // Digits are made from the last to the first, then copied forward. The body runs at least
    // once, so 0 is written as "0".
    do {
      *--d = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (d != digits + sizeof digits) *p++ = *d++;
  };
  put(timing.hactive);
  *p++ = 'x';
  put(timing.vactive);
  if (timing.interlaced) *p++ = 'i';
  for (char c : std::string_view(" at ")) *p++ = c;
  put(timing.rateMilliHz / 1000);
  uint32_t fraction = timing.rateMilliHz % 1000;
  if (fraction != 0) {
    *p++ = '.';
    // Stops once the rest is 0, which leaves out trailing zeros: 940 writes 9, then 4. After scale
    // 1 the rest is always 0, so there is no division by a scale of 0.
    for (uint32_t scale = 100; fraction != 0; scale /= 10) {
      *p++ = static_cast<char>('0' + fraction / scale);
      fraction %= scale;
    }
  }
  for (char c : std::string_view(" Hz")) *p++ = c;
  out.append(text, p);
}

std::string StandardSize(const StandardTiming& timing) {
  std::string text;
  AppendStandardSize(text, timing);
  return text;
}
