// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TIMING_CHECK_H_
#define QV_CORE_TIMING_CHECK_H_

// The report of --check: one block per timing set that restates the stored
// words in the lengths people draw a line of timing in (active, border,
// front porch, sync, back porch, border, total), then a finding for each
// rule the words break.
//
//   0        active   blankstart  syncstart   syncend   blankend    total
//   |========|--------|-----------|___________|---------|-----------|
//    active   right    front       sync        back      left
//             border   porch                   porch     border
//
// Every display scans the words of one line (or frame) in this order, so
// each must be at least the one before it: a sync that starts before its
// blanking, or a total smaller than the active size, cannot show a picture.
// The words are signed, so a -1 left in a text breaks the order. The two
// fields of an interlaced mode get a row each and must agree; a mode's
// height that contradicts its flags gives a note, which is no finding.

#include <cstdint>
#include <string>
#include <string_view>

#include "display_timing.h"
#include "json_writer.h"

/// One timing set of a binary file and where it is.
struct TimingSet {
  /// The title of its block: "manual_mode_3" or "panel".
  std::string name;
  /// The section of its keys in the text ("manual_mode_3\manual_timings"),
  /// or empty where the keys have none (a panel's).
  std::string keySection;
  DisplayTiming timing;
  /// Whether the set has the words that only a mode gives: its source and
  /// mode sizes and the even field of an interlaced mode.
  bool hasModeWords;
  /// Whether the set drives a CRT, which needs a sync pulse each way.
  bool drivesCrt = false;
};

/// The lines of --check's report that count: a finding for each rule that
/// the words break, a note for each doubt.
struct ReportCounts {
  uint32_t findings = 0;
  uint32_t notes = 0;
};

/// Appends the block of `set` to `out`: its title, a line per direction
/// (per field of an interlaced mode), the clock and the standard timings it
/// equals, a finding line per broken rule, then a note line for a near
/// miss of a standard (a mode's only) and per doubt about the mode's
/// height, and adds those lines to `counts`. `lines` gives the line of
/// each value when the set was read from a text, or is null for a binary
/// file.
void AppendTimingReport(std::string& out, const TimingSet& set, const TimingKeyLines* lines,
                        ReportCounts& counts);

/// Writes the object of `set` in the check document: its name, key section,
/// size, a row per direction (per field) with the lengths and the signed
/// words, the clock and rates, the standards it equals, and its findings
/// and notes as message objects, each with the text that the report
/// prints; adds them to `counts` as AppendTimingReport does.
void WriteTimingSetObject(JsonWriter& json, const TimingSet& set, const TimingKeyLines* lines,
                          ReportCounts& counts);

#endif  // QV_CORE_TIMING_CHECK_H_
