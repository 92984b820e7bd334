// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_TIMING_TEXT_H_
#define QV_QVCUSTOM_MODE_TIMING_TEXT_H_

#include <span>
#include <string>

#include "mode_file.h"
#include "standard_timing.h"

/// The mode record --timing writes for `timing`: its timing words, and for
/// every other key the value of the shipped example mode_1024x768.txt,
/// but without VOP settings, coefficient tables or SMBus writes.
ManualMode StarterMode(const StandardTiming& timing);

/// A complete registry settings text with one mode per timing, in order,
/// that compiles as it is; the header is named after the first timing.
std::string WriteModeTimingText(std::span<const StandardTiming> timings);

/// WriteModeTimingText as the tool calls it: a mode text holds any timing.
bool WriteModeTimings(std::span<const StandardTiming> timings, std::string& text, size_t& refused,
                      std::string& why);

#endif  // QV_QVCUSTOM_MODE_TIMING_TEXT_H_
