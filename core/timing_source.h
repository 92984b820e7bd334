// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TIMING_SOURCE_H_
#define QV_CORE_TIMING_SOURCE_H_

// The SOURCE words of --timing, each naming one standard timing:
//   dmt:0x52            the DMT timing with that id (hexadecimal, either case)
//   dmt:1920x1080@60    the DMT timing of that size and rate column
//   vic:16              the CTA-861 format with that VIC
//   cvt:WxH@R           CVT; cvt-rb: reduced blanking v1, cvt-rb2: v2, and
//   cvt-rb2v:WxH@R      v2 video-optimised, at R * 1000 / 1001
//   gtf:WxH@R           GTF, default curve
// A size is WIDTHxHEIGHT, the height followed by "i" for interlace (the
// rate then being the frame's); a rate is in Hz, with up to three decimals.
// Other programs' notations name timings too:
//   modeline:TEXT       an X modeline
//   edid:FILE           every detailed timing of an EDID
//   dt:FILE             every timing node of a device tree source
//   hdmi:TEXT           a Raspberry Pi hdmi_timings or dpi_timings line

#include <string>
#include <string_view>
#include <vector>

#include "standard_timing.h"

/// The lines of --help that list the SOURCE forms.
extern const std::string_view kTimingSourceHelp;

/// Makes the timing that `source` names and returns true; `message` then
/// holds a remark for standard error, or is empty. On failure returns
/// false with `message` saying why, after the source and a colon. Reads
/// nothing beyond the word and takes any bytes.
bool MakeSourceTiming(std::string_view source, StandardTiming& timing, std::string& message);

/// The file that `source` reads (the FILE of edid:FILE and dt:FILE, "-"
/// for standard input), or empty for a source that reads none.
std::string_view SourceFile(std::string_view source);

/// Appends the timings that `source` names to `timings`: those of its file,
/// whose bytes are `input`, for a source that reads one; only the first of
/// them when `firstOnly` holds. Every note, warning and fault goes to
/// `messages` as a line that names the source and, in a file, the timing.
/// False when the source makes no timing or refuses one.
bool MakeSourceTimings(std::string_view source, std::string_view input, bool firstOnly,
                       std::vector<StandardTiming>& timings, std::string& messages);

#endif  // QV_CORE_TIMING_SOURCE_H_
