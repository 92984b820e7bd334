// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TIMING_RECOGNITION_H_
#define QV_CORE_TIMING_RECOGNITION_H_

// Which standard timing a timing set is. A set equals a standard when its
// active size, scan, every porch, sync and border and both polarities are
// the standard's, and its clock is the standard's to the kHz. Looser
// matches are named too, with what is looser: a clock at 1000/1001 of the
// standard's (or 1001/1000), or within 0.5 % of it; no clock at all
// (frequency 0), when the words alone decide; borders that the set counts
// in its porches; sync polarities of its own. A set that equals none but
// has a standard's size, scan, totals and clock, with some porch, sync or
// border of its own, is a near miss: likely a standard mistyped.
//
// The candidates of a set are found, not searched for: the table rows of
// its size come from an index, and the formulas are computed for its size
// at the integer rates around its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display_timing.h"
#include "json_writer.h"
#include "standard_timing.h"

/// How a set's clock stands to a standard's.
enum class ClockMatch : uint8_t {
  kExact,
  /// At 1000/1001 or 1001/1000 of it, to the kHz.
  kVariant,
  /// Within 0.5 % of it.
  kWithin,
  /// The set has no clock (frequency 0).
  kNotGiven,
  kOther,
};

/// What differs between a set's words and a standard's.
struct TimingDifference {
  /// Bit k set: the word of kTimingKeys[k] differs. Only the words of the
  /// horizontal and vertical chains (and of the even field of an
  /// interlaced set) are compared.
  uint32_t keys;
  /// The sync polarities differ.
  bool hsync;
  bool vsync;
  /// One is interlaced and the other not.
  bool scan;
};

/// Compares the words of a set with a standard's (TimingWords); the even
/// field only when both are interlaced and `evenField` says the set has
/// those words.
TimingDifference CompareTiming(const DisplayTiming& set, const DisplayTiming& standard,
                               bool evenField);

/// One standard a set equals or nearly equals.
struct StandardMatch {
  StandardTiming standard;
  /// The standard's words the set was compared with: with its borders
  /// counted in the porches when `bordersInPorches`.
  DisplayTiming words;
  ClockMatch clock;
  bool bordersInPorches;
  TimingDifference difference;
};

struct TimingRecognition {
  /// Every standard the set equals, those of the closest clock only, in
  /// the order DMT, CTA, CVT, CVT-RB, CVT-RB2, its video variant, GTF.
  std::vector<StandardMatch> equals;
  /// When it equals none and near misses were asked for: the closest
  /// table row or CVT timing with its size, scan, totals and clock.
  bool nearMiss = false;
  StandardMatch closest{};
};

/// Recognises the timing of a set into `recognition`, whose room is kept
/// from set to set; `evenField` says whether the set has even-field words
/// (a mode does, a panel not).
void RecogniseTiming(const DisplayTiming& set, bool evenField, bool nearMisses,
                     TimingRecognition& recognition);

/// The rates of a set's clock as its clock line gives them, each the
/// fraction `num` / `den`, which is written to three decimals; a rate that
/// the words do not give has `den` 0.
struct ClockRates {
  struct Rate {
    uint64_t num = 0;
    uint64_t den = 0;
  };
  /// Whether the set has a clock: a frequency that is not 0.
  bool given = false;
  /// The clock in kHz, which is 0 for a frequency of less than half a kHz.
  uint64_t khz = 0;
  Rate mhz;
  Rate lineKhz;
  /// Frames in Hz, or fields of an interlaced set.
  Rate scanHz;
  bool fields = false;
};

ClockRates RatesOf(const DisplayTiming& set, bool evenField);

/// Appends num / den to three decimals, rounded half up.
void AppendFixed3(std::string& out, uint64_t num, uint64_t den);

/// Writes the members of a set's clock in a check document: clock_khz, an
/// integer, and clock_mhz, line_rate_khz and frame_rate_hz (field_rate_hz
/// for an interlaced set) with three decimals; null where the clock line
/// gives no number (all of them when the frequency is 0).
void WriteClockMembers(JsonWriter& json, const DisplayTiming& set, bool evenField);

/// Writes the member "standards": an object for each standard the set
/// equals, in the order of the standard line.
void WriteStandardsMember(JsonWriter& json, const DisplayTiming& set, bool evenField,
                          const TimingRecognition& recognition);

/// "  clock       65.000 MHz, lines at 48.363 kHz, frames at 60.004 Hz\n":
/// the clock, the line rate and the frame rate (the field rate of an
/// interlaced set), each to three decimals.
void AppendClockLine(std::string& out, const DisplayTiming& set, bool evenField);

/// "  standard    DMT 0x52 and CTA VIC 16 (1920x1080 at 60 Hz)\n", or
/// "  standard    none\n".
void AppendStandardLine(std::string& out, const DisplayTiming& set, bool evenField,
                        const TimingRecognition& recognition);

/// The text of the near-miss note: "is close to DMT 0x10 (1024x768 at 60
/// Hz): hsyncstart 1184 where it has 1048, ..."; `firstKey` is the index
/// in kTimingKeys of the first word that differs.
std::string NearMissText(const DisplayTiming& set, const StandardMatch& closest, size_t& firstKey);

#endif  // QV_CORE_TIMING_RECOGNITION_H_
