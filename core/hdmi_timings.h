// SPDX-License-Identifier: MIT
#ifndef QV_CORE_HDMI_TIMINGS_H_
#define QV_CORE_HDMI_TIMINGS_H_

// A Raspberry Pi config.txt timing line, hdmi_timings= or dpi_timings=
// (the same seventeen numbers):
//
//   hdmi_timings=1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3
//
// Porches and sync widths in pixels and lines, polarities 1 positive and 0
// negative, pixel_freq in Hz; frame_rate is what the firmware reports, not
// what it programs.

#include <cstdint>
#include <string>
#include <string_view>

/// One line in its own terms.
struct HdmiTimings {
  /// Which key the line gave; a line of bare numbers reads as hdmi_timings.
  enum class Key : uint8_t { kHdmi, kDpi } key = Key::kHdmi;
  /// The port of "hdmi_timings:1=" (the second HDMI port of boards that
  /// have two), or -1 for a key without one.
  int64_t port = -1;
  int64_t h_active_pixels = 0;
  int64_t h_sync_polarity = 0;
  int64_t h_front_porch = 0;
  int64_t h_sync_pulse = 0;
  int64_t h_back_porch = 0;
  int64_t v_active_lines = 0;
  int64_t v_sync_polarity = 0;
  int64_t v_front_porch = 0;
  int64_t v_sync_pulse = 0;
  int64_t v_back_porch = 0;
  int64_t v_sync_offset_a = 0;
  int64_t v_sync_offset_b = 0;
  int64_t pixel_rep = 0;
  int64_t frame_rate = 0;
  int64_t interlaced = 0;
  int64_t pixel_freq = 0;
  int64_t aspect_ratio = 0;

  bool operator==(const HdmiTimings&) const = default;
};

/// The seventeen numbers of the line in their order.
inline constexpr struct HdmiField {
  const char* name;
  int64_t HdmiTimings::*field;
} kHdmiFields[] = {
    {"h_active_pixels", &HdmiTimings::h_active_pixels},
    {"h_sync_polarity", &HdmiTimings::h_sync_polarity},
    {"h_front_porch", &HdmiTimings::h_front_porch},
    {"h_sync_pulse", &HdmiTimings::h_sync_pulse},
    {"h_back_porch", &HdmiTimings::h_back_porch},
    {"v_active_lines", &HdmiTimings::v_active_lines},
    {"v_sync_polarity", &HdmiTimings::v_sync_polarity},
    {"v_front_porch", &HdmiTimings::v_front_porch},
    {"v_sync_pulse", &HdmiTimings::v_sync_pulse},
    {"v_back_porch", &HdmiTimings::v_back_porch},
    {"v_sync_offset_a", &HdmiTimings::v_sync_offset_a},
    {"v_sync_offset_b", &HdmiTimings::v_sync_offset_b},
    {"pixel_rep", &HdmiTimings::pixel_rep},
    {"frame_rate", &HdmiTimings::frame_rate},
    {"interlaced", &HdmiTimings::interlaced},
    {"pixel_freq", &HdmiTimings::pixel_freq},
    {"aspect_ratio", &HdmiTimings::aspect_ratio},
};

/// aspect_ratio's codes: code i + 1 is the ratio kHdmiAspectRatios[i].
inline constexpr struct HdmiAspectRatio {
  int64_t width;
  int64_t height;
} kHdmiAspectRatios[] = {{4, 3}, {14, 9}, {16, 9}, {5, 4}, {16, 10}, {15, 9}, {21, 9}, {64, 27}};

/// Reads one line, with or without "hdmi_timings=" or "dpi_timings=" (or
/// "hdmi_timings:1=") in front; blanks may stand around the "=" and at either end. False with the
/// first fault in `error`, naming the number by its field.
bool ReadHdmiTimings(std::string_view text, HdmiTimings& timings, std::string& error);

/// Appends the line with its key (and port) and a line feed. False, with the reason
/// in `why` and nothing appended, for what the line cannot hold: a number
/// that is negative or past 32 bits, an active size, sync or pixel_freq of
/// 0, a polarity other than 0 and 1, an aspect_ratio code past 8, sync
/// offsets on a progressive timing, and any interlaced timing (what its
/// half-line offsets mean is not settled).
bool WriteHdmiTimings(const HdmiTimings& timings, std::string& out, std::string& why);

#endif  // QV_CORE_HDMI_TIMINGS_H_
