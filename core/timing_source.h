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

#include <string>
#include <string_view>

#include "standard_timing.h"

/// The lines of --help that list the SOURCE forms.
extern const std::string_view kTimingSourceHelp;

/// Makes the timing that `source` names and returns true; `message` then
/// holds a remark for standard error, or is empty. On failure returns
/// false with `message` saying why, after the source and a colon. Reads
/// nothing beyond the word and takes any bytes.
bool MakeSourceTiming(std::string_view source, StandardTiming& timing, std::string& message);

#endif  // QV_CORE_TIMING_SOURCE_H_
