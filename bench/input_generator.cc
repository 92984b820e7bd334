// SPDX-License-Identifier: MIT
#include "input_generator.h"

#include <cstdint>
#include <string_view>

namespace {

// Deterministic values, so that every run measures the same text.
class Values {
 public:
  // Advances a 64-bit linear congruential sequence, wrapping modulo 2^64, and returns a value from
  // 0 to limit - 1. The shift by 33 keeps the top 31 bits, because the low bits of such a sequence
  // repeat after short periods. `limit` must not be 0, as it divides.
  uint32_t Next(uint32_t limit) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state_ >> 33) % limit;
  }

 private:
  // Each generator call makes its own Values, so its sequence starts here again and does not
  // depend on texts made earlier.
  uint64_t state_ = 42;
};

// Writes one setting as a line of its own, with the value in a common column where the names leave
// room.
void Line(std::string& out, std::string_view section, std::string_view key,
          std::string_view value) {
  out += section;
  out += ' ';
  out += key;
  // Section, space, key and padding fill 52 characters: "manual_mode_0" (13) and "bpp_mask" (8)
  // get 30 spaces. From 51 characters of names on, one space still parts key and value. The
  // comparison comes before the subtraction because the sizes are unsigned and would wrap.
  out.append(section.size() + key.size() < 51 ? 51 - section.size() - key.size() : 1, ' ');
  out += value;
  out += '\n';
}

// Gives eight upper-case digits whatever the value, so 0x1000 becomes "0x00001000".
std::string Hex(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  // Takes the highest four bits first. The shift is signed because the loop ends when it reaches
  // -4.
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

// Appends mode number `j` as groups of lines, each closed by an empty line. The draws from
// `values` happen in a fixed order, so adding, removing or moving one changes the values that
// follow, in later modes too.
void AppendMode(std::string& out, int j, Values& values) {
  const std::string s = "manual_mode_" + std::to_string(j);
  Line(out, s, "bpp_mask", "( 0x02 | 0x04 | 0x10 )");
  Line(out, s, "output_path", "DF_DISPLAY_CRT_FP");
  Line(out, s, "output_space", "DF_OUTPUT_RGB");
  Line(out, s, "flicker_strength", "VG_FLICKER_FILTER_1_8");
  Line(out, s, "line_double_video_on_interlaced", "0");
  Line(out, s, "border_color", Hex(values.Next(0x1000000)));
  // This count and the next must match the number of entries that the last loop of this function
  // writes, 2 and 3.
  Line(out, s, "premode_smbus_count", "2");
  Line(out, s, "postmode_smbus_count", "3");
  Line(out, s, "custom_coefficients", "1");
  Line(out, s, "configure_vop", "1");
  out += '\n';
  const std::string t = s + "\\manual_timings";
  // Gives widths from 640 to 1904 in steps of 16, and below it heights from 480 to 1192 in steps
  // of 8.
  const int width = 640 + 16 * static_cast<int>(values.Next(80));
  const int height = 480 + 8 * static_cast<int>(values.Next(90));
  Line(out, t, "flags", "( VG_MODEFLAG_NEG_HSYNC | VG_MODEFLAG_NEG_VSYNC )");
  Line(out, t, "src_width", std::to_string(width));
  Line(out, t, "src_height", std::to_string(height));
  Line(out, t, "mode_width", std::to_string(width));
  Line(out, t, "mode_height", std::to_string(height));
  for (const char* key : {"panel_width", "panel_height", "panel_tim1", "panel_tim2",
                          "panel_dither_ctl", "panel_pad_sel_low", "panel_pad_sel_high"}) {
    Line(out, t, key, "0");
  }
  // The positions never decrease, so blanking encloses the sync pulse: a width of 640 gives 640,
  // 640, 664, 800, 960, 960. The offsets are multiples of 8, which keeps every horizontal value
  // one too.
  const int h[] = {width, width, width + 24, width + 160, width + 320, width + 320};
  const char* const hKeys[] = {"hactive", "hblankstart", "hsyncstart",
                               "hsyncend", "hblankend", "htotal"};
  for (int i = 0; i < 6; ++i) Line(out, t, hKeys[i], std::to_string(h[i]));
  // Same order for the lines: a height of 480 gives 480, 480, 483, 489, 518, 518.
  const int v[] = {height, height, height + 3, height + 9, height + 38, height + 38};
  const char* const vKeys[] = {"vactive", "vblankstart", "vsyncstart",
                               "vsyncend", "vblankend", "vtotal"};
  for (int i = 0; i < 6; ++i) Line(out, t, vKeys[i], std::to_string(v[i]));
  for (const char* key : {"vactive_even", "vblankstart_even", "vsyncstart_even", "vsyncend_even",
                          "vblankend_even", "vtotal_even"}) {
    Line(out, t, key, "0x0");
  }
  // The result lies between 0x00190000 and 0x0058FFFF.
  Line(out, t, "frequency", Hex(0x00190000 + values.Next(0x400000)));
  out += '\n';
  const std::string vop = s + "\\vop_settings";
  Line(out, vop, "flags", "( VOP_FLAG_EXTENDEDSAV | VOP_FLAG_VBI )");
  Line(out, vop, "mode", "VOP_MODE_601");
  Line(out, vop, "conversion_mode", "VOP_422MODE_COSITED");
  Line(out, vop, "vsync_out", "VOP_MB_SYNCSEL_VG");
  const std::string vop601 = vop + "\\vop601";
  Line(out, vop601, "flags", "( VOP_601_INVERT_HSYNC | VOP_601_INVERT_VSYNC )");
  Line(out, vop601, "vsync_shift", "VOP_VSYNC_NOSHIFT");
  Line(out, vop601, "vsync_shift_count", "0");
  Line(out, vop601, "output_mode", "VOP_601_YUV_8BIT");
  out += '\n';
  const std::string hcoeff = s + "\\custom_hcoeff";
  std::string key;
  // Writes 256 entries of 5 lines. With the 768 vertical lines below, the coefficients make up the
  // bulk of a mode's text.
  for (int k = 0; k < 256; ++k) {
    // Coefficients stay below 512; each entry adds up to 512.
    const int x = 2 * k + (k == 0);
    // Entry 0 has x = 1 and gives 0, 511, 1, 0, 0; with x = 0 the second tap would be 512. Entry
    // 255 has x = 510 and gives -15, 2, 510, 15, 0. The first tap turns negative from entry 16 on,
    // where x / 32 reaches 1.
    const int taps[] = {-(x / 32), 512 - x, x, x / 32, 0};
    for (int i = 0; i < 5; ++i) {
      key = "hcoeff_" + std::to_string(k) + "_" + std::to_string(i);
      Line(out, hcoeff, key, std::to_string(taps[i]));
    }
  }
  out += '\n';
  const std::string vcoeff = s + "\\custom_vcoeff";
  for (int k = 0; k < 256; ++k) {
    // These also add up to 512: entry 0 is 1, 511, 0 and entry 255 is 1, 1, 510.
    const int taps[] = {1, 511 - 2 * k, 2 * k};
    for (int i = 0; i < 3; ++i) {
      key = "vcoeff_" + std::to_string(k) + "_" + std::to_string(i);
      Line(out, vcoeff, key, std::to_string(taps[i]));
    }
  }
  out += '\n';
  // The first element spells out std::pair so that the element type can be deduced; the second is
  // then converted to it.
  for (const auto& [suffix, count] : {std::pair{"\\premode_smbus", 2}, {"\\postmode_smbus", 3}}) {
    for (int k = 0; k < count; ++k) {
      const std::string n = std::to_string(k);
      Line(out, s + suffix, "base_" + n, "0xEA");
      Line(out, s + suffix, "addr_" + n, Hex(values.Next(256)));
      Line(out, s + suffix, "data_" + n, std::to_string(values.Next(256)));
    }
    out += '\n';
  }
}

}  // namespace

// Builds the modes before the header, because the header states how many there are. The size is
// tested after each whole mode, without the header, so the text passes `bytes` by up to one mode
// plus the header, and 0 bytes still give one mode.
std::string MakeModeText(size_t bytes, const std::string& binaryName,
                         const std::string& infName) {
  Values values;
  std::string modes;
  int count = 0;
  do {
    // Numbers the modes from 0, which leaves `count` equal to the number written.
    AppendMode(modes, count++, values);
  } while (modes.size() < bytes);
  return "binary_file " + binaryName + "\ninf_file " + infName +
         "\ndisk_id = \"Benchmark Disk\"\nmanual_display_mode_count " + std::to_string(count) +
         "\n\n" + modes;
}

// Starts with a fixed panel description and fills up with extra sizes. Here the header counts
// towards `bytes`, so a size no larger than the header gives a text without extra sizes.
std::string MakePanelText(size_t bytes, const std::string& binaryName,
                          const std::string& infName) {
  Values values;
  // The horizontal timings use the offsets of the generated modes: 1024 + 24 = 1048, 1024 + 160 =
  // 1184 and 1024 + 320 = 1344.
  std::string text = "binary_file " + binaryName + "\ninf_file " + infName +
                     "\ndisk_id = \"Benchmark Disk\"\n"
                     "show_crt_modes 1\nsimultaneous_CRT 0\n\n"
                     "flags                  ( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )\n"
                     "panel_width            1024\npanel_height           600\n"
                     "panel_tim1             0x02580000\npanel_tim2             0x0F100000\n"
                     "panel_dither_ctl       0x00000070\npanel_pad_sel_low      0xDFFFFFFF\n"
                     "panel_pad_sel_high     0x0000003F\n"
                     "hactive                1024\nhblankstart            1024\n"
                     "hsyncstart             1048\nhsyncend               1184\n"
                     "hblankend              1344\nhtotal                 1344\n"
                     "vactive                600\nvblankstart            600\n"
                     "vsyncstart             603\nvsyncend               609\n"
                     "vblankend              635\nvtotal                 635\n"
                     "frequency              0x00332000\n\n";
  while (text.size() < bytes) {
    // Widths in hexadecimal, heights in decimal, as integrators write them.
    text += "extra_width            " + Hex(320 + 8 * values.Next(90)) + "\n";
    // Widths run from 320 to 1032 and heights from 200 to 596. The size is tested once per pair,
    // so a width is never left without its height.
    text += "extra_height           " + std::to_string(200 + 4 * values.Next(100)) + "\n";
  }
  return text;
}
