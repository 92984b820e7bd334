// SPDX-License-Identifier: MIT
#ifndef QV_CORE_MODELINE_H_
#define QV_CORE_MODELINE_H_

// An X modeline, as the X server's configuration, xrandr --newmode, cvt and
// gtf write it:
//
//   Modeline "1920x1080_60.00"  173.00  1920 2048 2248 2576  1080 1083 1088 1120 -hsync +vsync
//
// the word Modeline and the quoted name being optional; then the clock in
// MHz, four horizontal positions (display, sync start, sync end, total),
// four vertical ones, and flags in any order and case. The positions count
// from the first active pixel or line; an interlaced mode gives those of
// the whole frame. There are no borders: blanking starts at the display
// value and ends at the total.

#include <cstdint>
#include <string>
#include <string_view>

/// The polarity of a sync pulse, or that the notation did not give one.
enum class SyncPolarity : uint8_t { kNotGiven, kPositive, kNegative };

/// One modeline in its own terms.
struct Modeline {
  /// The name without its quotes; empty when the line had none.
  std::string name;
  /// The clock in Hz (the line gives MHz with up to six decimals).
  int64_t clock_hz = 0;
  int64_t hdisplay = 0;
  int64_t hsyncstart = 0;
  int64_t hsyncend = 0;
  int64_t htotal = 0;
  int64_t vdisplay = 0;
  int64_t vsyncstart = 0;
  int64_t vsyncend = 0;
  int64_t vtotal = 0;
  SyncPolarity hsync = SyncPolarity::kNotGiven;
  SyncPolarity vsync = SyncPolarity::kNotGiven;
  bool interlace = false;
  bool doublescan = false;
  /// `Composite`, and the polarity of its sync (`+CSync`, `-CSync`).
  bool composite = false;
  SyncPolarity csync = SyncPolarity::kNotGiven;
  /// `HSkew N` and `VScan N`, or -1 when not given.
  int64_t hskew = -1;
  int64_t vscan = -1;

  bool operator==(const Modeline&) const = default;
};

/// Reads the one modeline of `text`. Blank lines and comments (from "#" to
/// the end of a line, as cvt and gtf print one above the line) may stand
/// around it. False with the first fault in `error`, which names the word
/// or the line where the text has more than one modeline.
bool ReadModeline(std::string_view text, Modeline& modeline, std::string& error);

/// Appends `modeline` as one line: Modeline, the quoted name, the clock in
/// MHz with the decimals it needs (at least two), the eight positions, then
/// the flags that it sets, and a line feed. False, with the reason in
/// `why` and nothing appended, for what a modeline cannot hold: a name that
/// is empty or holds a double quote or a control character, a clock of 0,
/// a negative number, an active size or sync of 0, positions out of order.
bool WriteModeline(const Modeline& modeline, std::string& out, std::string& why);

#endif  // QV_CORE_MODELINE_H_
