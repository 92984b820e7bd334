// SPDX-License-Identifier: MIT
#include "standard_timing.h"

#include "number_format.h"
#include "symbol_table.h"

namespace {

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
  t.equalFields = row.interlaced && row.note[0] != '\0';
  return t;
}

uint32_t FieldLines(const StandardTiming& timing) {
  return timing.interlaced ? timing.vactive / 2 : timing.vactive;
}

DisplayTiming TimingWords(const StandardTiming& t) {
  static const uint32_t negH = Flag("VG_MODEFLAG_NEG_HSYNC");
  static const uint32_t negV = Flag("VG_MODEFLAG_NEG_VSYNC");
  static const uint32_t interlaced = Flag("VG_MODEFLAG_INTERLACED");
  DisplayTiming w{};
  w.flags =
      (t.hsyncNegative ? negH : 0) | (t.vsyncNegative ? negV : 0) | (t.interlaced ? interlaced : 0);
  const uint32_t lines = FieldLines(t);
  w.src_width = w.mode_width = t.hactive;
  w.src_height = w.mode_height = t.interlaced ? 2 * lines : lines;
  w.hactive = t.hactive;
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
  return static_cast<uint32_t>((uint64_t{khz} * 65536 + 500) / 1000);
}

uint32_t FrequencyKhz(uint32_t word) {
  return static_cast<uint32_t>((uint64_t{word} * 1000 + 32768) / 65536);
}

std::string StandardName(const StandardTiming& timing) {
  std::string name;
  switch (timing.origin) {
    case TimingOrigin::kDmt:
      // Two lower-case digits, as the DMT list writes its ids.
      name = "DMT 0x";
      for (int shift = 4; shift >= 0; shift -= 4)
        name += "0123456789abcdef"[(timing.id >> shift) & 0xF];
      return name;
    case TimingOrigin::kCta:
      name = "CTA VIC ";
      AppendDecimal(name, timing.id);
      return name;
    case TimingOrigin::kCvt:
      return "CVT";
    case TimingOrigin::kCvtRb:
      return "CVT-RB";
    case TimingOrigin::kCvtRb2:
      return "CVT-RB2";
    case TimingOrigin::kCvtRb2Video:
      return "CVT-RB2 video-optimised";
    case TimingOrigin::kGtf:
      return "GTF";
  }
  return name;
}

void AppendMilli(std::string& out, uint64_t milli) {
  AppendDecimal(out, static_cast<int64_t>(milli / 1000));
  uint64_t fraction = milli % 1000;
  if (fraction == 0) return;
  int digits = 3;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  out += '.';
  AppendDecimal(out, static_cast<int64_t>(fraction), digits);
}

void AppendStandardSize(std::string& out, const StandardTiming& timing) {
  AppendDecimal(out, timing.hactive);
  out += 'x';
  AppendDecimal(out, timing.vactive);
  if (timing.interlaced) out += 'i';
  out += " at ";
  AppendMilli(out, timing.rateMilliHz);
  out += " Hz";
}

std::string StandardSize(const StandardTiming& timing) {
  std::string text;
  AppendStandardSize(text, timing);
  return text;
}
