// SPDX-License-Identifier: MIT
#include "mode_text.h"

#include <cstdio>
#include <vector>

#include "le32.h"

namespace {

// Builds matching test data for display modes from small shapes: setting lines, the same lines in
// the dump's layout, and the bytes they stand for. Record gives the words of a mode, and both the
// text and the binary draw on it, so the two sides of a comparison agree on plain values.
// AppendMode writes the sections in one fixed order through a LineWriter, whose dump flag picks
// the spacing. ModeBinary adds table offsets and packs the tables; coefficient and SMBus values
// are spelled out again there, so a change in AppendMode needs the same change in ModeBinary.
const char* const kMainKeys[] = {
    "bpp_mask",     "output_path",         "output_space",         "flicker_strength",
    "line_double_video_on_interlaced", "border_color", "premode_smbus_count",
    "postmode_smbus_count", "custom_coefficients", "configure_vop"};
// The record word of each main key; -1 for custom_coefficients.
const int kMainWords[] = {41, 42, 43, 44, 45, 46, 47, 48, -1, 40};
// The key at index i belongs to record word i + 1, so this order is both that of the lines and
// that of the stored words: hactive, at index 12, is word 13.
const char* const kTimingKeys[] = {
    "flags",       "src_width",       "src_height",        "mode_width",
    "mode_height", "panel_width",     "panel_height",      "panel_tim1",
    "panel_tim2",  "panel_dither_ctl", "panel_pad_sel_low", "panel_pad_sel_high",
    "hactive",     "hblankstart",     "hsyncstart",        "hsyncend",
    "hblankend",   "htotal",          "vactive",           "vblankstart",
    "vsyncstart",  "vsyncend",        "vblankend",         "vtotal",
    "vactive_even", "vblankstart_even", "vsyncstart_even", "vsyncend_even",
    "vblankend_even", "vtotal_even",  "frequency"};

// Mode 1, word 13 gives 0x200D. The mode and the word stay apart in the digits because a record
// has only 53 words.
uint32_t PlainValue(int j, size_t word) {
  return 0x1000u * static_cast<uint32_t>(j + 1) + static_cast<uint32_t>(word);
}

std::string Hex(uint32_t v, int digits = 1) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "0x%0*X", digits, v);
  return buffer;
}

// Writes setting lines as a person writes them, one blank between key and
// value, or as the dump prints them: the key padded to the width of its
// block, an empty line after each block, SMBus values of two digits at least.
struct LineWriter {
  std::string& out;
  bool dump;

  void Line(const std::string& section, const std::string& key, size_t width,
            const std::string& value) {
    out += section + " " + key;
    if (!dump) width = key.size() + 1;
    // The sizes are unsigned, so the difference is taken only when the key is shorter than the
    // width; a longer key would get no blank at all.
    if (key.size() < width) out.append(width - key.size(), ' ');
    out += value + "\n";
  }
  void EndBlock() {
    if (dump) out += '\n';
  }
  std::string SmbusValue(uint32_t v) const { return dump ? std::string(" ") + Hex(v, 2) : Hex(v); }
};

// The record words of mode j, before its table offsets are known.
std::vector<uint32_t> Record(int j, const ModeShape& shape) {
  // 53 words are the 212 bytes that ModeBinary reckons per mode. Words of an absent section stay
  // 0, and words 49 to 52 receive their offsets in ModeBinary.
  std::vector<uint32_t> words(53, 0);
  for (size_t w = 1; w <= 31; ++w) words[w] = PlainValue(j, w);
  for (size_t w = 40; w <= 46; ++w) words[w] = PlainValue(j, w);
  // Replaces the plain value set just above, because this word has to agree with the VOP lines
  // that AppendMode writes or leaves out.
  words[40] = shape.configureVop;
  words[47] = shape.premodeCount;
  words[48] = shape.postmodeCount;
  if (shape.configureVop != 0) {
    for (size_t w = 32; w <= 35; ++w) words[w] = PlainValue(j, w);
    words[33] = shape.vopMode;
    if (shape.vopMode == 5) {
      for (size_t w = 36; w <= 39; ++w) words[w] = PlainValue(j, w);
    }
  }
  return words;
}

void AppendMode(LineWriter& writer, int j, const ModeShape& shape) {
  const std::vector<uint32_t> words = Record(j, shape);
  const std::string s = "manual_mode_" + std::to_string(j);
  for (int i = 0; i < 10; ++i) {
    const int word = kMainWords[i];
    // The coefficients switch has no record word of its own; in the binary it shows only as
    // nonzero offsets in words 49 and 50.
    const uint32_t value = word < 0 ? (shape.coefficients ? 1 : 0) : words[static_cast<size_t>(word)];
    writer.Line(s, kMainKeys[i], 38, Hex(value));
  }
  writer.EndBlock();
  for (size_t i = 0; i < 31; ++i) {
    writer.Line(s + "\\manual_timings", kTimingKeys[i], 23, Hex(words[i + 1]));
  }
  writer.EndBlock();
  if (shape.configureVop != 0) {
    const char* const vopKeys[] = {"flags", "mode", "conversion_mode", "vsync_out"};
    for (size_t i = 0; i < 4; ++i) {
      writer.Line(s + "\\vop_settings", vopKeys[i], 25, Hex(words[32 + i]));
    }
    if (shape.vopMode == 5) {
      const char* const keys[] = {"flags", "vsync_shift", "vsync_shift_count", "output_mode"};
      for (size_t i = 0; i < 4; ++i) {
        writer.Line(s + "\\vop_settings\\vop601", keys[i], 18, Hex(words[36 + i]));
      }
    }
    writer.EndBlock();
  }
  if (shape.coefficients) {
    for (int k = 0; k < 256; ++k) {
      // The five add up to 512 whatever k is: k + (511 - k) + 2 - 1 + 0. Other values would draw
      // the tool's sum warning.
      const int values[] = {k, 511 - k, 2, -1, 0};
      for (int i = 0; i < 5; ++i) {
        writer.Line(s + "\\custom_hcoeff", "hcoeff_" + std::to_string(k) + "_" + std::to_string(i),
                    24, std::to_string(values[i]));
      }
    }
    for (int k = 0; k < 256; ++k) {
      const int values[] = {1, 510, 1};
      for (int i = 0; i < 3; ++i) {
        writer.Line(s + "\\custom_vcoeff", "vcoeff_" + std::to_string(k) + "_" + std::to_string(i),
                    24, std::to_string(values[i]));
      }
    }
    writer.EndBlock();
  }
  const uint32_t counts[] = {shape.premodeCount, shape.postmodeCount};
  const char* const sections[] = {"\\premode_smbus", "\\postmode_smbus"};
  const size_t widths[] = {23, 22};
  for (int list = 0; list < 2; ++list) {
    // An empty list must skip EndBlock too, or the dump would gain an empty line.
    if (counts[list] == 0) continue;
    for (uint32_t k = 0; k < counts[list]; ++k) {
      const uint32_t values[] = {k, k + 1, k + 2};
      const char* const keys[] = {"base_", "addr_", "data_"};
      for (int i = 0; i < 3; ++i) {
        writer.Line(s + sections[list], keys[i] + std::to_string(k), widths[list],
                    writer.SmbusValue(values[i]));
      }
    }
    writer.EndBlock();
  }
}

}  // namespace

std::string ModeHeader(int count) {
  return "binary_file out.bin\ninf_file out.inf\ndisk_id \"Test Disk\"\n"
         "manual_display_mode_count " + std::to_string(count) + "\n";
}

std::string ModeText(int j, const ModeShape& shape) {
  std::string out;
  LineWriter writer{out, false};
  AppendMode(writer, j, shape);
  return out;
}

std::string ModeDump(const std::string& binaryName, const ModeShape* shapes, int count) {
  std::string out = "binary_file " + binaryName +
                    "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n"
                    "manual_display_mode_count " + std::to_string(count) + "\n\n";
  LineWriter writer{out, true};
  for (int j = 0; j < count; ++j) AppendMode(writer, j, shapes[j]);
  return out;
}

std::string ModeBinary(const ModeShape* shapes, int count) {
  std::string records;
  std::string tables;
  // Offsets count from the first record, not from the start of the file, so the 12 header bytes
  // are left out. With two modes the first table lies at 424.
  const uint32_t recordsSize = 212u * static_cast<uint32_t>(count);
  for (int j = 0; j < count; ++j) {
    const ModeShape& shape = shapes[j];
    std::vector<uint32_t> words = Record(j, shape);
    if (shape.coefficients) {
      words[49] = recordsSize + static_cast<uint32_t>(tables.size());
      // The horizontal table before it takes 256 entries of two words, 2048 bytes.
      words[50] = words[49] + 2048;
      // Entry k: (k, 511 - k, 2, -1, 0) in 10-bit fields; (1, 510, 1) down.
      for (uint32_t k = 0; k < 256; ++k) {
        AppendLe32(tables, 2u << 20 | (511 - k) << 10 | k);
        // The fourth coefficient, -1, fills the low 10 bits as 0x3FF; the fifth, 0, would start at
        // bit 10.
        AppendLe32(tables, 0x3FF);
      }
      for (int k = 0; k < 256; ++k) AppendLe32(tables, 1u << 20 | 510u << 10 | 1u);
    }
    const uint32_t counts[] = {shape.premodeCount, shape.postmodeCount};
    for (size_t list = 0; list < 2; ++list) {
      if (counts[list] == 0) continue;
      // Must be taken before the entries are appended, while the size of tables is still the start
      // of this list. An empty list keeps offset 0.
      words[51 + list] = recordsSize + static_cast<uint32_t>(tables.size());
      for (uint32_t k = 0; k < counts[list]; ++k) {
        AppendLe32(tables, k);
        AppendLe32(tables, k + 1);
        AppendLe32(tables, k + 2);
      }
    }
    for (uint32_t word : words) AppendLe32(records, word);
  }
  std::string binary = "QVXP_BIN";
  AppendLe32(binary, static_cast<uint32_t>(count));
  return binary + records + tables;
}
