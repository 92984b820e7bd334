// SPDX-License-Identifier: MIT
#ifndef QV_CORE_DISPLAY_TIMING_H_
#define QV_CORE_DISPLAY_TIMING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "symbol_table.h"

/// The eight bytes that open both binary customization files.
inline constexpr std::string_view kMagic = "QVXP_BIN";

/// True when `bytes` begin with the magic.
inline bool HasMagic(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

/// The display timing block shared by the mode record and the panel record:
/// 32 little-endian words in this order.
struct DisplayTiming {
  uint32_t reserved;
  uint32_t flags;
  uint32_t src_width;
  uint32_t src_height;
  uint32_t mode_width;
  uint32_t mode_height;
  uint32_t panel_width;
  uint32_t panel_height;
  uint32_t panel_tim1;
  uint32_t panel_tim2;
  uint32_t panel_dither_ctl;
  uint32_t panel_pad_sel_low;
  uint32_t panel_pad_sel_high;
  uint32_t hactive;
  uint32_t hblankstart;
  uint32_t hsyncstart;
  uint32_t hsyncend;
  uint32_t hblankend;
  uint32_t htotal;
  uint32_t vactive;
  uint32_t vblankstart;
  uint32_t vsyncstart;
  uint32_t vsyncend;
  uint32_t vblankend;
  uint32_t vtotal;
  uint32_t vactive_even;
  uint32_t vblankstart_even;
  uint32_t vsyncstart_even;
  uint32_t vsyncend_even;
  uint32_t vblankend_even;
  uint32_t vtotal_even;
  uint32_t frequency;
};
static_assert(sizeof(DisplayTiming) == 32 * 4);
static_assert(offsetof(DisplayTiming, hactive) == 52);
static_assert(offsetof(DisplayTiming, frequency) == 124);

/// A text key and the timing word it fills.
struct TimingKey {
  const char* name;
  uint32_t DisplayTiming::*field;
  /// A panel file gives this key too; it has no source and mode sizes and
  /// no even-field timings.
  bool inPanel = true;
  /// The constants that write the value, or nullptr for a plain number.
  const ConstantGroup* constants = nullptr;
};

/// Every timing key of a mode, in the order of the text (all words but
/// `reserved`). A panel file gives those marked `inPanel`, in the same order.
inline constexpr TimingKey kTimingKeys[] = {
    {"flags", &DisplayTiming::flags, true, &kModeFlags},
    {"src_width", &DisplayTiming::src_width, false},
    {"src_height", &DisplayTiming::src_height, false},
    {"mode_width", &DisplayTiming::mode_width, false},
    {"mode_height", &DisplayTiming::mode_height, false},
    {"panel_width", &DisplayTiming::panel_width},
    {"panel_height", &DisplayTiming::panel_height},
    {"panel_tim1", &DisplayTiming::panel_tim1},
    {"panel_tim2", &DisplayTiming::panel_tim2},
    {"panel_dither_ctl", &DisplayTiming::panel_dither_ctl},
    {"panel_pad_sel_low", &DisplayTiming::panel_pad_sel_low},
    {"panel_pad_sel_high", &DisplayTiming::panel_pad_sel_high},
    {"hactive", &DisplayTiming::hactive},
    {"hblankstart", &DisplayTiming::hblankstart},
    {"hsyncstart", &DisplayTiming::hsyncstart},
    {"hsyncend", &DisplayTiming::hsyncend},
    {"hblankend", &DisplayTiming::hblankend},
    {"htotal", &DisplayTiming::htotal},
    {"vactive", &DisplayTiming::vactive},
    {"vblankstart", &DisplayTiming::vblankstart},
    {"vsyncstart", &DisplayTiming::vsyncstart},
    {"vsyncend", &DisplayTiming::vsyncend},
    {"vblankend", &DisplayTiming::vblankend},
    {"vtotal", &DisplayTiming::vtotal},
    {"vactive_even", &DisplayTiming::vactive_even, false},
    {"vblankstart_even", &DisplayTiming::vblankstart_even, false},
    {"vsyncstart_even", &DisplayTiming::vsyncstart_even, false},
    {"vsyncend_even", &DisplayTiming::vsyncend_even, false},
    {"vblankend_even", &DisplayTiming::vblankend_even, false},
    {"vtotal_even", &DisplayTiming::vtotal_even, false},
    {"frequency", &DisplayTiming::frequency},
};

/// The index of the timing key `name` in kTimingKeys; a name that is no
/// key fails the build where the index is a constant.
constexpr size_t TimingKeyIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kTimingKeys); ++i) {
    if (name == kTimingKeys[i].name) return i;
  }
  throw "not a timing key";
}

/// The line on which each timing key's value ends in a registry settings
/// text, indexed like kTimingKeys; 0 for a key that the text does not give.
using TimingKeyLines = std::array<int32_t, std::size(kTimingKeys)>;

/// The lines of every timing set a compile read, in file order.
using TimingLines = std::vector<TimingKeyLines>;

#endif  // QV_CORE_DISPLAY_TIMING_H_
