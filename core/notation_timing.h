// SPDX-License-Identifier: MIT
#ifndef QV_CORE_NOTATION_TIMING_H_
#define QV_CORE_NOTATION_TIMING_H_

// The timing of a record of another program's notation (a modeline, a
// device tree timing node, an hdmi_timings line, an EDID detailed timing)
// in porches, as the words of a timing set take it.
//
// A modeline and a device tree give an interlaced timing's vertical
// numbers for the frame: each position is halved, rounding down, as a
// driver programs one field. An EDID gives one field's. What a notation
// leaves open becomes a note (a polarity not given is taken as positive);
// what our words cannot hold (a line sent twice, pixel repetition, stereo)
// is refused.

#include <string>
#include <vector>

#include "device_tree_timing.h"
#include "edid.h"
#include "hdmi_timings.h"
#include "modeline.h"
#include "standard_timing.h"

/// The result of a conversion: the notes it made, or why it refused.
struct NotationResult {
  bool made = false;
  std::vector<std::string> notes;
  std::string why;
};

NotationResult FromModeline(const Modeline& modeline, StandardTiming& timing);
NotationResult FromDeviceTree(const DeviceTreeTiming& node, StandardTiming& timing);
NotationResult FromHdmiTimings(const HdmiTimings& line, StandardTiming& timing);
NotationResult FromEdid(const EdidDetailedTiming& descriptor, StandardTiming& timing);

#endif  // QV_CORE_NOTATION_TIMING_H_
