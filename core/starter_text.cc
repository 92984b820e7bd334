// SPDX-License-Identifier: MIT
#include "starter_text.h"

#include "number_format.h"

namespace {

// The keys shown in hexadecimal, with the digits the examples give them;
// a 0 is written 0.
struct HexKey {
  std::string_view key;
  int digits;
};

// Keys are matched whole. The number is the digit count handed to AppendHex; a key missing from
// this list is written in decimal.
constexpr HexKey kHexKeys[] = {
    {"bpp_mask", 2},         {"border_color", 6},      {"panel_tim1", 8},         {"panel_tim2", 8},
    {"panel_dither_ctl", 8}, {"panel_pad_sel_low", 8}, {"panel_pad_sel_high", 8}, {"frequency", 8},
};

}  // namespace

void AppendStarterHeader(std::string& out, std::string_view kind, const StandardTiming& first,
                         size_t count) {
  // Both file names share this base: an interlaced 1920x1080 at 59940 mHz of kind "mode" gives
  // "mode_1920x1080i_59.94".
  std::string base(kind);
  base += '_';
  AppendDecimal(base, first.hactive);
  base += 'x';
  AppendDecimal(base, first.vactive);
  if (first.interlaced) base += 'i';
  base += '_';
  AppendMilli(base, first.rateMilliHz);
  out += "binary_file " + base + ".bin\n";
  out += "inf_file " + base + ".inf\n";
  // CutDiskId takes the id from the first double quote on, so the equals sign is passed over when
  // the text is read back.
  out += "disk_id = \"QV ";
  if (kind == "panel") {
    out += "Panel Disk: ";
  } else if (count == 1) {
    out += "Mode Disk: ";
  } else {
    AppendDecimal(out, static_cast<int64_t>(count));
    out += " Modes Disk: ";
  }
  out += StandardName(first) + ' ' + StandardSize(first);
  // The count includes the timing already named, so three timings read "and 2 more".
  if (count > 1) {
    out += " and ";
    AppendDecimal(out, static_cast<int64_t>(count - 1));
    out += " more";
  }
  out += "\"\n";
}

void AppendStarterValue(std::string& out, std::string_view key, uint32_t value,
                        const ConstantGroup* constants) {
  // Names come first; a value they cannot write in full falls through to the number forms.
  if (constants != nullptr && AppendConstantNames(out, *constants, value)) return;
  for (const HexKey& hex : kHexKeys) {
    if (hex.key == key && value != 0) {
      out += "0x";
      AppendHex(out, value, hex.digits);
      return;
    }
  }
  // Shown as signed: 0xFFFFFFFF is written as -1.
  AppendDecimal(out, static_cast<int32_t>(value));
}
