// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_TIMING_TEXT_H_
#define QV_QVPANEL_PANEL_TIMING_TEXT_H_

#include <cstddef>
#include <span>
#include <string>

#include "panel_file.h"
#include "standard_timing.h"

/// The panel record --timing writes for `timing`: its timing words, the
/// active size as the panel's, and for every other key the value of the
/// shipped example panel_800x480.txt, polarities added to its flags.
PanelCustomization StarterPanel(const StandardTiming& timing);

/// Writes a complete panel text for `timing` (no extra sizes) that compiles
/// as it is, or returns false and says why: a panel takes no interlaced
/// timing.
bool WritePanelTimingText(const StandardTiming& timing, std::string& text, std::string& why);

/// WritePanelTimingText as the tool calls it, for its one timing.
bool WritePanelTimings(std::span<const StandardTiming> timings, std::string& text, size_t& refused,
                       std::string& why);

#endif  // QV_QVPANEL_PANEL_TIMING_TEXT_H_
