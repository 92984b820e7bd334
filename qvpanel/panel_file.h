// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_FILE_H_
#define QV_QVPANEL_PANEL_FILE_H_

// The panel binary customization file:
//   0    8        the magic "QVXP_BIN"
//   8    136      the PanelCustomization record
//   144  8 * N    N ExtraSize entries, in the order of the text
// Every word is 32-bit little-endian. The file holds no count: N is
// (length - 144) / 8, the remainder dropped.

#include <cstddef>
#include <cstdint>
#include <string>

#include "binary_image.h"
#include "display_timing.h"
#include "file_kinds.h"

/// The panel setting: two switches and the display timing.
struct PanelCustomization {
  uint32_t show_crt_modes;
  uint32_t simultaneous_CRT;
  DisplayTiming timing;
};
static_assert(sizeof(PanelCustomization) == 136);
static_assert(offsetof(PanelCustomization, timing) == 8);

/// One extra scaled display size offered on the panel.
struct ExtraSize {
  uint32_t extra_width;
  uint32_t extra_height;
};
static_assert(sizeof(ExtraSize) == 8);

static_assert(kPanelRecordOffset + sizeof(PanelCustomization) == kPanelFileHeaderSize);
static_assert(kPanelRecordOffset + offsetof(PanelCustomization, timing) == kPanelTimingOffset);

/// A text key and the panel word it fills.
struct PanelKey {
  const char* name;
  uint32_t PanelCustomization::*field;
};

/// The width that a panel text pads the key of a value line to: every
/// value starts in column 24.
inline constexpr size_t kPanelKeyWidth = 23;

/// The two switches, first in the text and printed in decimal.
inline constexpr PanelKey kPanelSwitchKeys[] = {
    {"show_crt_modes", &PanelCustomization::show_crt_modes},
    {"simultaneous_CRT", &PanelCustomization::simultaneous_CRT},
};
static_assert(kPanelSwitchKeys[0].name == kPanelFirstKey);

/// The keys of one extra size.
inline constexpr const char* kExtraWidthKey = "extra_width";
inline constexpr const char* kExtraHeightKey = "extra_height";

#endif  // QV_QVPANEL_PANEL_FILE_H_
