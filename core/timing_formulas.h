// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TIMING_FORMULAS_H_
#define QV_CORE_TIMING_FORMULAS_H_

// The timing formulas: VESA CVT 1.2 (CRT blanking, reduced blanking v1 and
// v2 with its video-optimised variant) and GTF with its default curve. Each
// is computed from whole numbers, so every floor and round lands where the
// exact value lies: a reduced-blanking clock that is a whole number of
// steps stays one, where a computation in doubles may fall a step short.

#include <cstdint>
#include <string>

#include "standard_timing.h"

/// What a formula is asked for: the active size (the frame's height for
/// interlace), the scan and the frame rate in millihertz.
struct FormulaRequest {
  /// kCvt, kCvtRb, kCvtRb2, kCvtRb2Video or kGtf.
  TimingOrigin formula;
  uint32_t width;
  uint32_t height;
  bool interlaced;
  uint32_t rateMilliHz;
};

/// Makes the timing of `request` into `timing`, or returns false and says
/// why in `why` ("the rate leaves no time for ..."). Sizes from 1 to 65535
/// and rates from 1 to 1000 Hz never overflow; a timing whose words or
/// clock do not fit a timing set is refused.
bool MakeFormulaTiming(const FormulaRequest& request, StandardTiming& timing, std::string& why);

#endif  // QV_CORE_TIMING_FORMULAS_H_
