// SPDX-License-Identifier: MIT
#ifndef QV_CORE_FILE_KINDS_H_
#define QV_CORE_FILE_KINDS_H_

// What each tool knows of the other tool's files: where the two binary
// layouts put their first words, and the hints that name the other tool
// when a file or text is the other's. Both begin with the magic:
//   mode file   8  the mode count, 4 bytes; the mode records from 12 on
//   panel file  8  show_crt_modes, simultaneous_CRT, then at 16 the display
//                  timing (32 words); the extra sizes from 144 on
// mode_file.h and panel_file.h take their header sizes from here, and pin
// their records to them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display_timing.h"

/// Where the mode count lies: right after the magic.
inline constexpr uint32_t kModeCountOffset = static_cast<uint32_t>(kMagic.size());
/// The magic and the mode count; the first mode record follows.
inline constexpr uint32_t kModeFileHeaderSize = kModeCountOffset + 4;

/// Where the panel record lies: right after the magic.
inline constexpr size_t kPanelRecordOffset = kMagic.size();
/// Where the panel's display timing lies: after its two switches.
inline constexpr size_t kPanelTimingOffset = kPanelRecordOffset + 2 * 4;
/// The magic and the panel record; the extra sizes follow.
inline constexpr size_t kPanelFileHeaderSize = kPanelTimingOffset + sizeof(DisplayTiming);

/// Said of a binary file that qvpanel reads, by qvcustom.
inline constexpr std::string_view kPanelFileHint = "(a panel file? qvpanel reads those)";
/// Said of a binary file that qvcustom reads, by qvpanel.
inline constexpr std::string_view kModeFileHint = "(a mode file? qvcustom reads those)";
/// Said of a text that qvpanel reads, by qvcustom.
inline constexpr std::string_view kPanelTextHint = "(a panel text? qvpanel reads those)";
/// Said of a text that qvcustom reads, by qvpanel.
inline constexpr std::string_view kModeTextHint = "(a mode text? qvcustom reads those)";

/// The key that follows the header of a mode text.
inline constexpr std::string_view kModeCountKey = "manual_display_mode_count";
/// The key that follows the header of a panel text.
inline constexpr std::string_view kPanelFirstKey = "show_crt_modes";

#endif  // QV_CORE_FILE_KINDS_H_
