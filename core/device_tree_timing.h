// SPDX-License-Identifier: MIT
#ifndef QV_CORE_DEVICE_TREE_TIMING_H_
#define QV_CORE_DEVICE_TREE_TIMING_H_

// Timings of a Linux device tree source: the timing nodes of a
// `display-timings` node, which may name its native one with
// `native-mode = <&label>`, and a panel's `panel-timing` node:
//
//   display-timings {
//       native-mode = <&timing0>;
//       timing0: timing0 {
//           clock-frequency = <148500000>;
//           hactive = <1920>;
//           ...
//       };
//   };
//
// Each timing property is one cell, or three, <min typ max>, of which the
// typical value is the timing. The vertical numbers of an interlaced timing
// are those of the frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One timing node in its own terms: the value of each property given (the
/// typical one of a <min typ max> triple), and which were given.
struct DeviceTreeTiming {
  /// The node's label ("timing0" of "timing0: timing0 {"), or empty.
  std::string label;
  /// The node's name, unit address included.
  std::string name;
  /// The line of the node's name in the text; 0 for a record made to write.
  int64_t line = 0;
  /// The display-timings node names this one in native-mode, or it is a
  /// panel-timing node.
  bool native = false;

  int64_t clock_frequency = 0;  // Hz
  int64_t hactive = 0;
  int64_t vactive = 0;
  int64_t hfront_porch = 0;
  int64_t hsync_len = 0;
  int64_t hback_porch = 0;
  int64_t vfront_porch = 0;
  int64_t vsync_len = 0;
  int64_t vback_porch = 0;
  int64_t hsync_active = 0;  // 1 high (positive), 0 low
  int64_t vsync_active = 0;
  int64_t de_active = 0;
  int64_t pixelclk_active = 0;
  int64_t syncclk_active = 0;
  /// Bit i: property i of kDeviceTreeProperties was given.
  uint32_t given = 0;
  /// Bit i: property i was given as <min typ max>.
  uint32_t ranged = 0;

  bool interlaced = false;
  bool doublescan = false;
  bool doubleclk = false;

  bool operator==(const DeviceTreeTiming&) const = default;
};

/// A timing property and the field it fills.
struct DeviceTreeProperty {
  const char* name;
  int64_t DeviceTreeTiming::*field;
};

/// The cell properties of a timing node, in the order they are written.
inline constexpr DeviceTreeProperty kDeviceTreeProperties[] = {
    {"clock-frequency", &DeviceTreeTiming::clock_frequency},
    {"hactive", &DeviceTreeTiming::hactive},
    {"vactive", &DeviceTreeTiming::vactive},
    {"hfront-porch", &DeviceTreeTiming::hfront_porch},
    {"hsync-len", &DeviceTreeTiming::hsync_len},
    {"hback-porch", &DeviceTreeTiming::hback_porch},
    {"vfront-porch", &DeviceTreeTiming::vfront_porch},
    {"vsync-len", &DeviceTreeTiming::vsync_len},
    {"vback-porch", &DeviceTreeTiming::vback_porch},
    {"hsync-active", &DeviceTreeTiming::hsync_active},
    {"vsync-active", &DeviceTreeTiming::vsync_active},
    {"de-active", &DeviceTreeTiming::de_active},
    {"pixelclk-active", &DeviceTreeTiming::pixelclk_active},
    {"syncclk-active", &DeviceTreeTiming::syncclk_active},
};

/// A boolean property (present or absent) and the field it sets.
struct DeviceTreeSwitch {
  const char* name;
  bool DeviceTreeTiming::*field;
};

/// The boolean properties of a timing node, in the order they are written.
inline constexpr DeviceTreeSwitch kDeviceTreeSwitches[] = {
    {"interlaced", &DeviceTreeTiming::interlaced},
    {"doublescan", &DeviceTreeTiming::doublescan},
    {"doubleclk", &DeviceTreeTiming::doubleclk},
};

/// The bit of `given` and `ranged` that stands for `field`.
uint32_t DeviceTreeBit(int64_t DeviceTreeTiming::*field);

/// Reads every timing node of the device tree source `text`, in the order
/// of the text except that the native one of each display-timings node
/// comes first. Comments and preprocessor lines may stand anywhere. False
/// with the first fault in `error` as "LINE: what" ("12: hfront-porch has
/// no value"); a text without timing nodes is a fault too.
bool ReadDeviceTreeTimings(std::string_view text, std::vector<DeviceTreeTiming>& timings,
                           std::string& error);

/// Appends a display-timings node holding `timings` as its timing nodes,
/// indented by four blanks a level, with native-mode naming the first: each
/// node as "label: name {", then every property given, in the order of
/// kDeviceTreeProperties, and the switches that are set. False, with the
/// reason (naming the node) in `why` and nothing appended, for what a
/// device tree cannot hold: no timing, a node without label or name or
/// with characters a name cannot have, a value that is negative or past a
/// cell's 32 bits, a clock of 0.
bool WriteDisplayTimings(const std::vector<DeviceTreeTiming>& timings, std::string& out,
                         std::string& why);

#endif  // QV_CORE_DEVICE_TREE_TIMING_H_
