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

/// The timing of a set's words, for writing it in a notation. False, with
/// the reason naming the word in `why`, for words no notation holds: an
/// active size or sync of 0, a position before the one it follows, borders
/// that differ on the two sides, a frequency of 0, and even-field words
/// that are neither 0 (the driver's) nor the odd field's with the half line
/// (vtotal_even one more than vtotal).
bool TimingOfWords(const DisplayTiming& words, StandardTiming& timing, std::string& why);

/// `timing` in a notation; false with the reason in `why` for what the
/// notation cannot hold (borders but in an EDID, an interlaced timing in an
/// hdmi_timings line). The writers of the records refuse the rest.
bool ToModeline(const StandardTiming& timing, const std::string& name, Modeline& modeline,
                std::string& why);
bool ToDeviceTree(const StandardTiming& timing, const std::string& name, DeviceTreeTiming& node,
                  std::string& why);
bool ToHdmiTimings(const StandardTiming& timing, HdmiTimings& line, std::string& why);
/// An EDID's clock counts 10 kHz: another clock is rounded to them, and
/// `note` says so. Its writer refuses the fields past their widths.
EdidDetailedTiming ToEdid(const StandardTiming& timing, std::string& note);

#endif  // QV_CORE_NOTATION_TIMING_H_
