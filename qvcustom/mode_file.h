// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_FILE_H_
#define QV_QVCUSTOM_MODE_FILE_H_

// The mode binary customization file:
//   0    8          the magic "QVXP_BIN"
//   8    4          the mode count n, signed
//   12   212 * n    n ManualMode records, mode 0 first
//   then the tables, in the order the modes ask for them: for each mode its
//        coefficient block (3072 bytes: the horizontal table of 256 entries
//        of 8 bytes, then the vertical table of 256 entries of 4 bytes), its
//        pre-mode SMBus list and its post-mode SMBus list (12 bytes an entry).
// Every word is 32-bit little-endian. A record finds its tables by offsets
// counted from file position 12, the first record; an offset of 0 means the
// table is absent. Coefficients are 10-bit two's complement fields.

#include <cstddef>
#include <cstdint>
#include <string>

#include "display_timing.h"
#include "file_kinds.h"
#include "symbol_table.h"

/// One manual display mode: 53 words.
struct ManualMode {
  DisplayTiming timing;
  uint32_t vop_flags;
  uint32_t mode;
  uint32_t conversion_mode;
  uint32_t vsync_out;
  uint32_t vop601_flags;
  uint32_t vsync_shift;
  uint32_t vsync_shift_count;
  uint32_t output_mode;
  uint32_t configure_vop;
  uint32_t bpp_mask;
  uint32_t output_path;
  uint32_t output_space;
  uint32_t flicker_strength;
  uint32_t line_double_video_on_interlaced;
  uint32_t border_color;
  uint32_t premode_smbus_count;
  uint32_t postmode_smbus_count;
  uint32_t hcoeff_offset;
  uint32_t vcoeff_offset;
  uint32_t premode_smbus_offset;
  uint32_t postmode_smbus_offset;
};
static_assert(sizeof(ManualMode) == 212);
static_assert(offsetof(ManualMode, vop_flags) == 128);
static_assert(offsetof(ManualMode, configure_vop) == 160);
static_assert(offsetof(ManualMode, premode_smbus_count) == 188);
static_assert(offsetof(ManualMode, hcoeff_offset) == 196);
static_assert(offsetof(ManualMode, postmode_smbus_offset) == 208);

/// One entry of an SMBus list.
struct SmbusWrite {
  uint32_t base;
  uint32_t addr;
  uint32_t data;
};
static_assert(sizeof(SmbusWrite) == 12);

/// The keys of an SMBus entry's words in file order, before the entry's
/// index: entry k of a list reads "base_k", "addr_k" and "data_k".
inline constexpr const char* kSmbusKeyPrefixes[] = {"base_", "addr_", "data_"};

inline constexpr uint32_t kHcoeffEntries = 256;
inline constexpr uint32_t kVcoeffEntries = 256;
inline constexpr uint32_t kHcoeffTableSize = kHcoeffEntries * 8;
inline constexpr uint32_t kVcoeffTableSize = kVcoeffEntries * 4;
inline constexpr uint32_t kCoefficientBlockSize = kHcoeffTableSize + kVcoeffTableSize;
/// The coefficient in 10-bit field `field` (0 to 2, from the low bits up) of
/// a table word, a two's-complement number from -512 to 511.
inline int32_t CoefficientAt(uint32_t word, int field) {
  const uint32_t bits = (word >> (10 * field)) & 0x3FF;
  return static_cast<int32_t>(bits ^ 0x200) - 0x200;
}

/// The `mode` value that adds the VOP 601 settings: VOP_MODE_601 of the
/// symbol table.
inline const uint32_t kVopMode601 = SymbolTable[FindSymbol("VOP_MODE_601")].value;

/// Whether a mode of this output_path drives a CRT: DF_DISPLAY_CRT,
/// DF_DISPLAY_CRT_FP and DF_DISPLAY_CRT_DRGB, values of the key, not bits.
bool DrivesCrt(uint32_t outputPath);

/// A text key and the mode word it fills.
struct ModeKey {
  const char* name;
  uint32_t ManualMode::*field;
  /// The constants that write the value, or nullptr for a plain number.
  const ConstantGroup* constants = nullptr;
};

/// The keys of a mode's own section, in the order of the text. The key
/// custom_coefficients fills no word: the file shows it only as the
/// presence of the coefficient tables.
inline constexpr ModeKey kModeKeys[] = {
    {"bpp_mask", &ManualMode::bpp_mask},
    {"output_path", &ManualMode::output_path, &kDisplayPaths},
    {"output_space", &ManualMode::output_space, &kOutputSpaces},
    {"flicker_strength", &ManualMode::flicker_strength, &kFlickerFilters},
    {"line_double_video_on_interlaced", &ManualMode::line_double_video_on_interlaced},
    {"border_color", &ManualMode::border_color},
    {"premode_smbus_count", &ManualMode::premode_smbus_count},
    {"postmode_smbus_count", &ManualMode::postmode_smbus_count},
    {"custom_coefficients", nullptr},
    {"configure_vop", &ManualMode::configure_vop},
};

/// The keys of the \vop_settings section.
inline constexpr ModeKey kVopKeys[] = {
    {"flags", &ManualMode::vop_flags, &kVopFlags},
    {"mode", &ManualMode::mode, &kVopModes},
    {"conversion_mode", &ManualMode::conversion_mode, &kVop422Modes},
    {"vsync_out", &ManualMode::vsync_out, &kVopSyncSelects},
};

/// The keys of the \vop_settings\vop601 section.
inline constexpr ModeKey kVop601Keys[] = {
    {"flags", &ManualMode::vop601_flags, &kVop601Flags},
    {"vsync_shift", &ManualMode::vsync_shift, &kVopVsyncShifts},
    {"vsync_shift_count", &ManualMode::vsync_shift_count},
    {"output_mode", &ManualMode::output_mode, &kVop601OutputModes},
};

/// The widths a mode text pads the keys of its own section and of its
/// \manual_timings section to: behind the section of a mode numbered 0 to
/// 9, every value starts in column 53.
inline constexpr size_t kMainKeyWidth = 38;
inline constexpr size_t kTimingKeyWidth = 23;

/// The sections of mode j are "manual_mode_j" followed by these suffixes.
inline constexpr const char* kTimingSection = "\\manual_timings";
inline constexpr const char* kVopSection = "\\vop_settings";
inline constexpr const char* kVop601Section = "\\vop_settings\\vop601";
inline constexpr const char* kHcoeffSection = "\\custom_hcoeff";
inline constexpr const char* kVcoeffSection = "\\custom_vcoeff";
inline constexpr const char* kPremodeSection = "\\premode_smbus";
inline constexpr const char* kPostmodeSection = "\\postmode_smbus";

/// The keys of the coefficient entries: h[k][i] is "hcoeff_k_i" and
/// v[k][i] is "vcoeff_k_i".
struct CoefficientKeys {
  std::string h[kHcoeffEntries][5];
  std::string v[kVcoeffEntries][3];
};

/// The coefficient keys, made on first use.
const CoefficientKeys& GetCoefficientKeys();

#endif  // QV_QVCUSTOM_MODE_FILE_H_
