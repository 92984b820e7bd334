// SPDX-License-Identifier: MIT
#ifndef QV_CORE_STANDARD_TIMING_H_
#define QV_CORE_STANDARD_TIMING_H_

// A standard timing, from a published table or made by a formula, in the
// terms those give it: active size, porches, sync widths, borders,
// polarities and the pixel clock. TimingWords turns it into the words of a
// timing set, the one way both the --timing texts and the check take.
//
// Horizontally (and the same vertically, bottom border first):
//   blankstart = active + border      syncstart = blankstart + front porch
//   syncend    = syncstart + sync     blankend  = syncend + back porch
//   total      = blankend + border
// An interlaced timing gives the porches of one field and the lines of the
// whole frame; its words are those of one field, the frame's half line
// dropped, and the even-field words 0, which leave that field to the
// driver. A timing with two equal fields (CTA VIC 39, 625 lines each)
// writes its even field out.

#include <cstdint>
#include <string>

#include "display_timing.h"
#include "published_timings.h"

/// Where a standard timing comes from. The order is the order in which the
/// check names them.
enum class TimingOrigin : uint8_t {
  kDmt,
  kCta,
  kCvt,
  kCvtRb,
  kCvtRb2,
  /// CVT reduced blanking v2 at 1000/1001 of the rate, for video.
  kCvtRb2Video,
  kGtf,
  /// Read from another program's notation; these are never recognised.
  kModeline,
  kDeviceTree,
  kHdmi,
  kEdid,
};

struct StandardTiming {
  TimingOrigin origin;
  /// The DMT id or the VIC; 0 for a formula's timing.
  uint32_t id;
  uint32_t hactive;
  /// The frame's active lines.
  uint32_t vactive;
  bool interlaced;
  /// The rate the timing is named by, in millihertz: a table's nominal
  /// rate, or the rate a formula made it for.
  uint32_t rateMilliHz;
  uint32_t clockKhz;
  uint32_t hfront;
  uint32_t hsync;
  uint32_t hback;
  uint32_t hborder;
  /// The vertical porches and sync of one field.
  uint32_t vfront;
  uint32_t vsync;
  uint32_t vback;
  uint32_t vborder;
  bool hsyncNegative;
  bool vsyncNegative;
  /// Both fields of the interlaced frame have the porches given.
  bool equalFields;
};

/// The timing of a table row.
StandardTiming FromPublished(const PublishedTiming& row);

/// The words of a mode for the timing: flags (polarities and interlace
/// only), the source and mode sizes (the frame's), the h and v words, the
/// even field where it has one of its own, and frequency. The panel words
/// are 0.
DisplayTiming TimingWords(const StandardTiming& timing);

/// The lines of one field of the timing.
uint32_t FieldLines(const StandardTiming& timing);

/// The frequency word of a clock of `khz` kHz: MHz in 16.16 fixed point,
/// round(khz * 65536 / 1000). Fits in 32 bits up to kMaxClockKhz.
uint32_t FrequencyWord(uint32_t khz);
inline constexpr uint32_t kMaxClockKhz = 65535999;

/// The clock of a frequency word, to the nearest kHz.
uint32_t FrequencyKhz(uint32_t word);

/// "DMT 0x0a", "CTA VIC 16", "CVT", "CVT-RB", "CVT-RB2",
/// "CVT-RB2 video-optimised", "GTF", and for a timing read from another
/// notation "modeline", "device tree", "hdmi_timings", "EDID".
std::string StandardName(const StandardTiming& timing);
void AppendStandardName(std::string& out, const StandardTiming& timing);

/// "1920x1080 at 60 Hz", "1920x1080i at 60 Hz", "4096x2160 at 59.94 Hz".
std::string StandardSize(const StandardTiming& timing);
void AppendStandardSize(std::string& out, const StandardTiming& timing);

/// Appends `milli` thousandths with no trailing zeros: 59940 is "59.94",
/// 60000 is "60".
void AppendMilli(std::string& out, uint64_t milli);

#endif  // QV_CORE_STANDARD_TIMING_H_
