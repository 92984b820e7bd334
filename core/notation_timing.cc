// SPDX-License-Identifier: MIT
#include "notation_timing.h"

#include <string_view>

#include "display_timing.h"
#include "number_format.h"
#include "symbol_table.h"

namespace {

// The largest position, in pixels or lines, of a timing read or written in
// a notation, both ways the same so that what one writes the other reads:
// far past any display, and small enough that no product of two overflows.
constexpr int64_t kMostPosition = (int64_t{1} << 20) - 1;

// A timing in the lengths the notations share, before the checks.
struct Lengths {
  TimingOrigin origin;
  // In hertz, as the notations give it; Finish rounds it to the kilohertz that a StandardTiming
  // holds.
  int64_t clockHz;
  // Signed and wide, because most readers get some lengths by subtraction: positions out of order
  // show up as negative values, which Finish reports. A border is the size of one side and is not
  // part of the porches.
  int64_t hactive, hfront, hsync, hback, hborder;
  // The frame's numbers when `frameVertical`, else one field's.
  int64_t vactive, vfront, vsync, vback, vborder;
  bool interlaced;
  // True for modelines and device trees, false for EDID, whose vertical numbers already count one
  // field. It matters only when interlaced is set.
  bool frameVertical;
  // May be kNotGiven, which Finish turns into positive with a note.
  SyncPolarity hpolarity, vpolarity;
};

std::string Number(int64_t value) {
  std::string text;
  AppendDecimal(text, value);
  return text;
}

// The field rate of the words in millihertz: the clock over the lines of
// the frame (with the half line of an interlaced one), twice for interlace.
uint32_t FieldRate(const DisplayTiming& w, uint32_t khz, bool interlaced) {
  // vtotal counts the whole lines of one field. With 562 of them the frame has 2 * 562 + 1 = 1125
  // lines.
  const uint64_t frameLines = interlaced ? 2 * uint64_t{w.vtotal} + 1 : w.vtotal;
  const uint64_t pixels = uint64_t{w.htotal} * frameLines;
  if (pixels == 0) return 0;
  const uint64_t fields = interlaced ? 2 : 1;
  // Kilohertz times 1000000 is millihertz, and adding half the divisor rounds to nearest. For
  // 74250 kHz, 2200 pixels and 1125 interlaced lines: 74250 * 1000000 * 2 / 2475000 = 60000, or 60
  // fields a second. The product needs 64 bits.
  return static_cast<uint32_t>((uint64_t{khz} * 1000000 * fields + pixels / 2) / pixels);
}

// The common end of the four readers: halves frame numbers to a field, checks the ranges, rounds
// the clock and fills in absent polarities. The lengths come by value because they are changed
// here. The result brings the reader's notes along, and its made is set, like timing, only once
// every check has passed.
NotationResult Finish(Lengths l, StandardTiming& timing, NotationResult result) {
  if (l.interlaced && l.frameVertical) {
    // Halve each frame position, rounding down, as a driver does for one field.
    const int64_t syncStart = l.vactive + l.vfront;
    // Positions are halved, not lengths, so that rounding does not add up. For 1080 1085 1090 1125
    // the field positions are 540 542 545 562, giving lengths 2, 3 and 17. Halving the lengths 5,
    // 5 and 35 would give 2, 2 and 17, one line short of 562.
    const int64_t syncEnd = syncStart + l.vsync;
    const int64_t total = syncEnd + l.vback;
    const int64_t field = l.vactive / 2;
    l.vfront = syncStart / 2 - field;
    l.vsync = syncEnd / 2 - syncStart / 2;
    l.vback = total / 2 - syncEnd / 2;
    // Set last, after the positions have been built from the frame's active size. The border is
    // not halved: the readers that give frame numbers leave it 0.
    l.vactive = field;
  }
  // Only the active sizes must be above 0; a porch, sync or border of 0 passes. The names go into
  // the messages.
  const struct {
    const char* what;
    int64_t value;
    bool positive;
  } lengths[] = {
      {"horizontal active size", l.hactive, true}, {"horizontal front porch", l.hfront, false},
      {"horizontal sync", l.hsync, false},         {"horizontal back porch", l.hback, false},
      {"horizontal border", l.hborder, false},     {"vertical active size", l.vactive, true},
      {"vertical front porch", l.vfront, false},   {"vertical sync", l.vsync, false},
      {"vertical back porch", l.vback, false},     {"vertical border", l.vborder, false},
  };
  // Has to run before the casts to uint32_t below, where a negative length would turn into a huge
  // one.
  for (const auto& length : lengths) {
    if (length.value < 0) {
      result.why =
          std::string("the ") + length.what + " comes out negative (" + Number(length.value) + ")";
      return result;
    }
    if (length.positive && length.value == 0) {
      result.why = std::string("the ") + length.what + " is 0";
      return result;
    }
    if (length.value > kMostPosition) {
      result.why = std::string("the ") + length.what + " " + Number(length.value) + " is past " +
                   Number(kMostPosition);
      return result;
    }
  }
  if (l.clockHz <= 0) {
    result.why = "the clock is 0";
    return result;
  }
  // Rounds to the nearest kilohertz: 25174825 Hz becomes 25175 kHz. Anything below 500 Hz becomes
  // 0 and is refused next.
  const int64_t khz = (l.clockHz + 500) / 1000;
  if (khz == 0) {
    result.why = "the clock of " + Number(l.clockHz) + " Hz is less than half a kHz";
    return result;
  }
  if (khz > kMaxClockKhz) {
    result.why = "the clock of " + Number(l.clockHz) + " Hz is past 65535.999 MHz";
    return result;
  }
  // Rounding is no failure, but the caller is told whenever the hertz did not divide evenly.
  if (l.clockHz % 1000 != 0) {
    result.notes.push_back("the clock of " + Number(l.clockHz) + " Hz is taken as " + Number(khz) +
                           " kHz");
  }
  if (l.hpolarity == SyncPolarity::kNotGiven || l.vpolarity == SyncPolarity::kNotGiven) {
    // At least one polarity is absent here, so if the two are equal both are.
    const char* which = l.hpolarity == l.vpolarity               ? "hsync and vsync"
                        : l.hpolarity == SyncPolarity::kNotGiven ? "hsync"
                                                                 : "vsync";
    result.notes.push_back(std::string("no polarity is given for ") + which +
                           "; positive is taken");
  }
  StandardTiming t{};
  t.origin = l.origin;
  t.hactive = static_cast<uint32_t>(l.hactive);
  // A StandardTiming keeps the active lines of the whole frame but the other vertical lengths of
  // one field. An interlaced 540 is stored as 1080 beside a front porch of 2.
  t.vactive = static_cast<uint32_t>(l.interlaced ? 2 * l.vactive : l.vactive);
  t.interlaced = l.interlaced;
  t.clockKhz = static_cast<uint32_t>(khz);
  t.hfront = static_cast<uint32_t>(l.hfront);
  t.hsync = static_cast<uint32_t>(l.hsync);
  t.hback = static_cast<uint32_t>(l.hback);
  t.hborder = static_cast<uint32_t>(l.hborder);
  t.vfront = static_cast<uint32_t>(l.vfront);
  t.vsync = static_cast<uint32_t>(l.vsync);
  t.vback = static_cast<uint32_t>(l.vback);
  t.vborder = static_cast<uint32_t>(l.vborder);
  // A polarity not given compares unequal to kNegative, so it ends up positive, as the note says.
  t.hsyncNegative = l.hpolarity == SyncPolarity::kNegative;
  t.vsyncNegative = l.vpolarity == SyncPolarity::kNegative;
  // Each length is within the limit by now, but their sum may not be, so the totals are checked on
  // the finished words. If both are too large, the horizontal one is named.
  const DisplayTiming words = TimingWords(t);
  if (words.htotal > kMostPosition || words.vtotal > kMostPosition) {
    const bool h = words.htotal > kMostPosition;
    result.why = std::string(h ? "the horizontal total " : "the vertical total ") +
                 Number(h ? words.htotal : words.vtotal) + " is past " + Number(kMostPosition);
    return result;
  }
  // Needs the totals of the words, so it comes after their check.
  t.rateMilliHz = FieldRate(words, t.clockKhz, t.interlaced);
  timing = t;
  result.made = true;
  return result;
}

// For what a reader rejects before it has any lengths: the result carries the reason and no notes.
NotationResult Refused(std::string why) {
  NotationResult result;
  result.why = std::move(why);
  return result;
}

SyncPolarity Polarity(bool positive) {
  return positive ? SyncPolarity::kPositive : SyncPolarity::kNegative;
}

}  // namespace

// Turns the positions of a modeline into lengths and leaves the range checks to Finish. What would
// change the picture is refused; what can be dropped is dropped with a note.
NotationResult FromModeline(const Modeline& m, StandardTiming& timing) {
  if (m.doublescan) return Refused("DoubleScan sends each line twice, which our words cannot");
  // A VScan of 0 or 1 passes, as does the -1 of a line without one; only from 2 on are lines
  // repeated.
  if (m.vscan > 1) {
    return Refused("VScan " + Number(m.vscan) + " sends each line " + Number(m.vscan) +
                   " times, which our words cannot");
  }
  NotationResult result;
  if (m.composite || m.csync != SyncPolarity::kNotGiven) {
    result.notes.push_back("the composite sync is left out: our words hold separate syncs");
  }
  // Even HSkew 0 gets the note, since only -1 means that it was not given.
  if (m.hskew >= 0) {
    result.notes.push_back("HSkew " + Number(m.hskew) + " is left out: no word of ours holds it");
  }
  // The braces zero every member, so the borders, which a modeline does not have, stay 0.
  Lengths l{};
  l.origin = TimingOrigin::kModeline;
  l.clockHz = m.clock_hz;
  l.hactive = m.hdisplay;
  // Each length is the gap between neighbouring positions: 1920 2048 2248 2576 gives a front porch
  // of 128, a sync of 200 and a back porch of 328.
  l.hfront = m.hsyncstart - m.hdisplay;
  l.hsync = m.hsyncend - m.hsyncstart;
  l.hback = m.htotal - m.hsyncend;
  l.vactive = m.vdisplay;
  l.vfront = m.vsyncstart - m.vdisplay;
  l.vsync = m.vsyncend - m.vsyncstart;
  l.vback = m.vtotal - m.vsyncend;
  l.interlaced = m.interlace;
  l.frameVertical = true;
  l.hpolarity = m.hsync;
  l.vpolarity = m.vsync;
  return Finish(l, timing, result);
}

// A node gives lengths outright, so the work lies in its bit sets: given tells an absent property
// from one that is 0, and ranged marks those written as a range. Both are indexed through
// DeviceTreeBit of the member.
NotationResult FromDeviceTree(const DeviceTreeTiming& node, StandardTiming& timing) {
  if (node.doublescan) return Refused("doublescan sends each line twice, which our words cannot");
  if (node.doubleclk) {
    return Refused("doubleclk repeats each pixel, which our words cannot");
  }
  // A timing cannot do without any property but the polarities and edges.
  for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
    // The hyphen is what counts: hsync-active and de-active are optional, while hactive and
    // vactive do not end in "-active" and stay required.
    if (std::string_view(property.name).ends_with("-active")) continue;
    if ((node.given & DeviceTreeBit(property.field)) == 0) {
      return Refused(std::string(property.name) + " is not given");
    }
  }
  NotationResult result;
  std::string ranged;
  std::string unheld;
  size_t unheldCount = 0;
  for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
    // Gathers the names in table order, so that one note covers all ranged properties.
    if ((node.ranged & DeviceTreeBit(property.field)) != 0) {
      ranged += ranged.empty() ? "" : ", ";
      ranged += property.name;
    }
  }
  // These three say on which edge or level signals are sampled or driven. They do not affect the
  // lengths, so they are named in a note and dropped.
  for (auto field : {&DeviceTreeTiming::de_active, &DeviceTreeTiming::pixelclk_active,
                     &DeviceTreeTiming::syncclk_active}) {
    if ((node.given & DeviceTreeBit(field)) == 0) continue;
    for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
      // Searches the table backwards from member to name, so the spelling of a property lives in
      // the table alone.
      if (property.field != field) continue;
      unheld += unheld.empty() ? "" : ", ";
      unheld += property.name;
      ++unheldCount;
    }
  }
  if (!ranged.empty())
    result.notes.push_back("the typical value of <min typ max> is taken for " + ranged);
  if (!unheld.empty()) {
    result.notes.push_back(unheld + (unheldCount == 1 ? " is" : " are") +
                           " left out: no word of ours holds the edges");
  }
  // The value counts only when its bit is set. Without this test an absent property would pass for
  // a given polarity, and Finish would not add its note.
  const auto polarity = [&](int64_t DeviceTreeTiming::*field) {
    if ((node.given & DeviceTreeBit(field)) == 0) return SyncPolarity::kNotGiven;
    return Polarity(node.*field != 0);
  };
  Lengths l{};
  l.origin = TimingOrigin::kDeviceTree;
  l.clockHz = node.clock_frequency;
  l.hactive = node.hactive;
  l.hfront = node.hfront_porch;
  l.hsync = node.hsync_len;
  l.hback = node.hback_porch;
  l.vactive = node.vactive;
  l.vfront = node.vfront_porch;
  l.vsync = node.vsync_len;
  l.vback = node.vback_porch;
  l.interlaced = node.interlaced;
  // An interlaced node counts the lines of the whole frame, as a modeline does, so Finish halves
  // them.
  l.frameVertical = true;
  l.hpolarity = polarity(&DeviceTreeTiming::hsync_active);
  l.vpolarity = polarity(&DeviceTreeTiming::vsync_active);
  return Finish(l, timing, result);
}

// Reads a line that has a value for every field, so no polarity can be absent and no note is
// gathered here. Repeated pixels and interlaced lines are turned away first.
NotationResult FromHdmiTimings(const HdmiTimings& h, StandardTiming& timing) {
  if (h.pixel_rep != 0) {
    return Refused("pixel_rep " + Number(h.pixel_rep) +
                   " repeats each pixel, which our words cannot");
  }
  if (h.interlaced != 0) {
    return Refused("an interlaced line is not read: what its sync offsets mean is not settled");
  }
  // Zeroed, so interlaced and frameVertical are false and the borders 0, which fits what is left
  // after the refusals above.
  Lengths l{};
  l.origin = TimingOrigin::kHdmi;
  l.clockHz = h.pixel_freq;
  l.hactive = h.h_active_pixels;
  l.hfront = h.h_front_porch;
  l.hsync = h.h_sync_pulse;
  l.hback = h.h_back_porch;
  l.vactive = h.v_active_lines;
  l.vfront = h.v_front_porch;
  l.vsync = h.v_sync_pulse;
  l.vback = h.v_back_porch;
  l.hpolarity = Polarity(h.h_sync_polarity != 0);
  l.vpolarity = Polarity(h.v_sync_polarity != 0);
  return Finish(l, timing, NotationResult{});
}

// A descriptor gives the whole blanking and not the back porch, so the back porch is what remains
// after the other parts. ToEdid is the way back.
NotationResult FromEdid(const EdidDetailedTiming& d, StandardTiming& timing) {
  if (d.stereo != 0) return Refused("a stereo timing, which our words cannot hold");
  NotationResult result;
  Lengths l{};
  l.origin = TimingOrigin::kEdid;
  // The descriptor counts in units of 10 kHz: 14850 is 148500000 Hz.
  l.clockHz = d.pixel_clock * 10000;
  l.hactive = d.hactive;
  l.hfront = d.hfront;
  l.hsync = d.hsync;
  // The blanking includes the borders of both sides. A blanking of 280 with no border, a front
  // porch of 88 and a sync of 44 leaves 148. Parts that exceed the blanking give a negative
  // number, which Finish refuses by name.
  l.hback = d.hblank - 2 * d.hborder - d.hfront - d.hsync;
  l.hborder = d.hborder;
  l.vactive = d.vactive;
  l.vfront = d.vfront;
  l.vsync = d.vsync;
  l.vback = d.vblank - 2 * d.vborder - d.vfront - d.vsync;
  l.vborder = d.vborder;
  l.interlaced = d.interlaced;
  // Vertical numbers are those of one field already; halving them again in Finish would be wrong.
  l.frameVertical = false;
  // Only separate digital syncs have a polarity for each direction: the first bit is that of
  // hsync, the second that of vsync.
  if (d.sync_type == EdidDetailedTiming::kDigitalSeparate) {
    l.hpolarity = Polarity(d.sync_bit1);
    l.vpolarity = Polarity(d.sync_bit2);
  } else {
    // Positive polarities, with a note of their own in place of the one
    // for polarities not given.
    l.hpolarity = l.vpolarity = SyncPolarity::kPositive;
    result.notes.push_back(std::string(d.sync_type == EdidDetailedTiming::kDigitalComposite
                                           ? "digital composite"
                                           : "analog composite") +
                           " sync; positive hsync and vsync are taken");
  }
  return Finish(l, timing, result);
}

namespace {

// Takes the bit from the symbol table by name, so its value is not repeated here.
uint32_t ModeFlag(const char* name) { return SymbolTable[FindSymbol(name)].value; }

// The positions of one direction of a set's words, named for a message.
struct Direction {
  // Runs parallel to at: names[k] is the word that at[k] came from. The order is the one in which
  // the positions must follow each other, and Lengths5 depends on it.
  const char* names[6];
  int64_t at[6];
};

Direction Horizontal(const DisplayTiming& w) {
  return {{"hactive", "hblankstart", "hsyncstart", "hsyncend", "hblankend", "htotal"},
          {w.hactive, w.hblankstart, w.hsyncstart, w.hsyncend, w.hblankend, w.htotal}};
}

// Takes only the words without the _even suffix. TimingOfWords compares the even field's words
// with these on its own.
Direction Vertical(const DisplayTiming& w) {
  return {{"vactive", "vblankstart", "vsyncstart", "vsyncend", "vblankend", "vtotal"},
          {w.vactive, w.vblankstart, w.vsyncstart, w.vsyncend, w.vblankend, w.vtotal}};
}

// The lengths of one direction: active, border, front porch, sync, back
// porch; false when a position comes before the one it follows, the active
// size or sync is 0, or the two borders differ.
bool Lengths5(const Direction& d, int64_t (&length)[5], std::string& why) {
  // The upper bound comes first, so a wild value is named itself and not through its neighbour.
  for (size_t k = 0; k < 6; ++k) {
    if (d.at[k] > kMostPosition) {
      why = std::string(d.names[k]) + " " + Number(d.at[k]) + " is past " + Number(kMostPosition);
      return false;
    }
  }
  // Neighbours may be equal, which allows porches and borders of no length; the sync is the
  // exception, checked below.
  for (size_t k = 1; k < 6; ++k) {
    if (d.at[k] < d.at[k - 1]) {
      why = std::string(d.names[k]) + " " + Number(d.at[k]) + " is before " + d.names[k - 1] + " " +
            Number(d.at[k - 1]);
      return false;
    }
  }
  if (d.at[0] == 0) {
    why = std::string(d.names[0]) + " is 0";
    return false;
  }
  if (d.at[3] == d.at[2]) {
    why = std::string(d.names[3]) + " is " + d.names[2] + ": the sync has no length";
    return false;
  }
  // One border lies between the active size and the start of blanking, the other between the end
  // of blanking and the total. With 1920, 1928, 2192 and 2200 both are 8. A StandardTiming has one
  // number for the two, so they must agree.
  const int64_t border = d.at[1] - d.at[0];
  if (d.at[5] - d.at[4] != border) {
    why = std::string(d.names[1]) + " is " + Number(border) + " past " + d.names[0] + " but " +
          d.names[4] + " " + Number(d.at[5] - d.at[4]) + " short of " + d.names[5] +
          ": the borders differ";
    return false;
  }
  length[0] = d.at[0];
  length[1] = border;
  // The front porch starts where blanking starts, after the border. Thus active + 2 * border +
  // front + sync + back is the total again.
  length[2] = d.at[2] - d.at[1];
  length[3] = d.at[3] - d.at[2];
  length[4] = d.at[4] - d.at[3];
  return true;
}

// The frame position of a field position p of an interlaced timing.
int64_t Frame(int64_t p) { return 2 * p; }

// The field positions of `t` vertically: active, sync start, sync end and
// total, from the first active line.
struct FieldPositions {
  int64_t active, syncStart, syncEnd, total;
};

// Adds the lengths up to running positions. The border counts twice, once after the active lines
// and once before the total. For an interlaced timing the odd line of the frame is not in here;
// ToModeline and ToDeviceTree add it.
FieldPositions Field(const StandardTiming& t) {
  const int64_t active = FieldLines(t);
  const int64_t syncStart = active + t.vborder + t.vfront;
  const int64_t syncEnd = syncStart + t.vsync;
  return {active, syncStart, syncEnd, syncEnd + t.vback + t.vborder};
}

// Stands first in the writers whose notation cannot express a border; the later sums there count
// on borders of 0. If both directions have one, the horizontal is named.
bool NoBorders(const StandardTiming& t, const char* notation, std::string& why) {
  if (t.hborder == 0 && t.vborder == 0) return true;
  why = std::string(t.hborder != 0 ? "hblankstart is not hactive" : "vblankstart is not vactive") +
        ": " + notation + " has no borders";
  return false;
}

}  // namespace

// The opposite way to Finish: takes a set of words apart into a StandardTiming that the writers
// below accept. Timing is written only at the end, so it keeps its value on failure.
bool TimingOfWords(const DisplayTiming& w, StandardTiming& timing, std::string& why) {
  // Static, so each name is searched once, on the first call, and not for every set.
  static const uint32_t negH = ModeFlag("VG_MODEFLAG_NEG_HSYNC");
  static const uint32_t negV = ModeFlag("VG_MODEFLAG_NEG_VSYNC");
  static const uint32_t interlaced = ModeFlag("VG_MODEFLAG_INTERLACED");
  int64_t h[5];
  int64_t v[5];
  // The second call runs only if the first succeeds, so why holds the horizontal fault when both
  // directions have one.
  if (!Lengths5(Horizontal(w), h, why) || !Lengths5(Vertical(w), v, why)) return false;
  if (w.frequency == 0) {
    why = "frequency is 0";
    return false;
  }
  StandardTiming t{};
  t.interlaced = (w.flags & interlaced) != 0;
  // Two forms of the even field are accepted: all words 0, or the odd field's words with a total
  // one line longer, such as 562 and 563.
  const bool evenZero = w.vactive_even == 0 && w.vblankstart_even == 0 && w.vsyncstart_even == 0 &&
                        w.vsyncend_even == 0 && w.vblankend_even == 0 && w.vtotal_even == 0;
  const bool evenHalfLine = w.vactive_even == w.vactive && w.vblankstart_even == w.vblankstart &&
                            w.vsyncstart_even == w.vsyncstart && w.vsyncend_even == w.vsyncend &&
                            w.vblankend_even == w.vblankend &&
                            uint64_t{w.vtotal_even} == uint64_t{w.vtotal} + 1;
  // For a progressive set the even words are not looked at.
  if (t.interlaced && !evenZero && !evenHalfLine) {
    why = "the even field is not the odd one with the half line (vtotal_even " +
          Number(w.vtotal_even) + ", vtotal " + Number(w.vtotal) + ")";
    return false;
  }
  // The origin names no table here: writing takes no name from it.
  t.origin = TimingOrigin::kModeline;
  t.hactive = static_cast<uint32_t>(h[0]);
  t.hborder = static_cast<uint32_t>(h[1]);
  t.hfront = static_cast<uint32_t>(h[2]);
  t.hsync = static_cast<uint32_t>(h[3]);
  t.hback = static_cast<uint32_t>(h[4]);
  // Doubled to the lines of the frame, as in Finish; the other vertical lengths stay those of a
  // field.
  t.vactive = static_cast<uint32_t>(t.interlaced ? 2 * v[0] : v[0]);
  t.vborder = static_cast<uint32_t>(v[1]);
  t.vfront = static_cast<uint32_t>(v[2]);
  t.vsync = static_cast<uint32_t>(v[3]);
  t.vback = static_cast<uint32_t>(v[4]);
  t.hsyncNegative = (w.flags & negH) != 0;
  t.vsyncNegative = (w.flags & negV) != 0;
  // The words keep the frequency in a unit of their own, so both limits are tested on the
  // kilohertz, the unit that the notations are written from.
  t.clockKhz = FrequencyKhz(w.frequency);
  if (t.clockKhz == 0) {
    why = "frequency " + Number(w.frequency) + " is less than a kHz";
    return false;
  }
  // The last words of the frequency read as 65536 MHz, one kHz past what a
  // frequency word holds, so no notation could give the set back.
  if (t.clockKhz > kMaxClockKhz) {
    why = "frequency " + Number(w.frequency) + " is past 65535.999 MHz";
    return false;
  }
  timing = t;
  return true;
}

// Builds the line's positions by adding the lengths up, so that FromModeline can take them apart
// again. Flags without a counterpart keep the defaults of Modeline and are not written.
bool ToModeline(const StandardTiming& t, const std::string& name, Modeline& m, std::string& why) {
  if (!NoBorders(t, "a modeline", why)) return false;
  Modeline out;
  out.name = name;
  out.clock_hz = int64_t{t.clockKhz} * 1000;
  out.hdisplay = t.hactive;
  out.hsyncstart = out.hdisplay + t.hfront;
  out.hsyncend = out.hsyncstart + t.hsync;
  out.htotal = out.hsyncend + t.hback;
  const FieldPositions f = Field(t);
  // A modeline counts the lines of the frame. Field positions 540 542 547 562 become 1080 1084
  // 1094 1125; only the total gets the odd line, and halving in Finish drops it again.
  if (t.interlaced) {
    out.vdisplay = Frame(f.active);
    out.vsyncstart = Frame(f.syncStart);
    out.vsyncend = Frame(f.syncEnd);
    out.vtotal = Frame(f.total) + 1;
  } else {
    out.vdisplay = f.active;
    out.vsyncstart = f.syncStart;
    out.vsyncend = f.syncEnd;
    out.vtotal = f.total;
  }
  out.hsync = Polarity(!t.hsyncNegative);
  out.vsync = Polarity(!t.vsyncNegative);
  out.interlace = t.interlaced;
  // Assigned after the border check has passed, so a refusal leaves m alone.
  m = out;
  return true;
}

// Writes lengths, not positions, and marks each property it sets as given, so that FromDeviceTree
// accepts the node.
bool ToDeviceTree(const StandardTiming& t, const std::string& name, DeviceTreeTiming& node,
                  std::string& why) {
  if (!NoBorders(t, "a device tree", why)) return false;
  DeviceTreeTiming out;
  out.label = name;
  out.name = name;
  // Only the node name gets hyphens for underscores; the label keeps the name as passed in.
  for (char& c : out.name) c = c == '_' ? '-' : c;
  out.clock_frequency = int64_t{t.clockKhz} * 1000;
  out.hactive = t.hactive;
  out.hfront_porch = t.hfront;
  out.hsync_len = t.hsync;
  out.hback_porch = t.hback;
  const FieldPositions f = Field(t);
  const bool i = t.interlaced;
  out.vactive = i ? Frame(f.active) : f.active;
  // Lengths of the frame are differences of doubled field positions: 1084 - 1080 = 4 and 1094 -
  // 1084 = 10. Because borders were refused above, the front porch holds nothing else.
  out.vfront_porch = i ? Frame(f.syncStart) - Frame(f.active) : t.vfront;
  out.vsync_len = i ? Frame(f.syncEnd) - Frame(f.syncStart) : t.vsync;
  // The odd line of the frame goes into the back porch: 1125 - 1094 = 31, so that 1080 + 4 + 10 +
  // 31 is 1125.
  out.vback_porch = i ? Frame(f.total) + 1 - Frame(f.syncEnd) : t.vback;
  out.hsync_active = t.hsyncNegative ? 0 : 1;
  out.vsync_active = t.vsyncNegative ? 0 : 1;
  out.interlaced = i;
  for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
    // The edges of data enable and the clocks are no word of ours.
    const std::string_view n = property.name;
    // Their bits stay clear, so reading the node back gives no note about edges left out.
    if (n == "de-active" || n == "pixelclk-active" || n == "syncclk-active") continue;
    out.given |= DeviceTreeBit(property.field);
  }
  node = out;
  return true;
}

bool ToHdmiTimings(const StandardTiming& t, HdmiTimings& line, std::string& why) {
  if (!NoBorders(t, "an hdmi_timings line", why)) return false;
  // Matches the refusal in FromHdmiTimings, so neither way deals with interlaced lines.
  if (t.interlaced) {
    why = "an interlaced timing is not written: what its sync offsets mean is not settled";
    return false;
  }
  HdmiTimings out;
  out.h_active_pixels = t.hactive;
  out.h_sync_polarity = t.hsyncNegative ? 0 : 1;
  out.h_front_porch = t.hfront;
  out.h_sync_pulse = t.hsync;
  out.h_back_porch = t.hback;
  out.v_active_lines = t.vactive;
  out.v_sync_polarity = t.vsyncNegative ? 0 : 1;
  out.v_front_porch = t.vfront;
  out.v_sync_pulse = t.vsync;
  out.v_back_porch = t.vback;
  out.pixel_freq = int64_t{t.clockKhz} * 1000;
  // The first operand of each sum is widened, so the sums and their product are worked out in 64
  // bits. Both active sizes must be above 0, or the division below has no divisor; Finish and
  // TimingOfWords ensure that.
  const int64_t pixels = (int64_t{t.hactive} + t.hfront + t.hsync + t.hback) *
                         (int64_t{t.vactive} + t.vfront + t.vsync + t.vback);
  // Rounded to whole frames a second: 148352000 Hz over 2200 * 1125 pixels is about 59.94 and is
  // written as 60.
  out.frame_rate = (out.pixel_freq + pixels / 2) / pixels;
  for (size_t k = 0; k < std::size(kHdmiAspectRatios); ++k) {
    const HdmiAspectRatio& r = kHdmiAspectRatios[k];
    // Multiplies crosswise, which is exact where a division would round: 16 * 1080 and 9 * 1920
    // are both 17280.
    if (r.width * out.v_active_lines == r.height * out.h_active_pixels) {
      // The number is the place in the table counted from 1, so the order of kHdmiAspectRatios is
      // part of the format. If no ratio fits exactly, the default of HdmiTimings stays.
      out.aspect_ratio = static_cast<int64_t>(k + 1);
    }
  }
  line = out;
  return true;
}

// Has no refusal of its own, as a descriptor has fields for borders and for interlace. What it may
// lose is precision of the clock, and then note is set; otherwise note is left as it was.
EdidDetailedTiming ToEdid(const StandardTiming& t, std::string& note) {
  EdidDetailedTiming out;
  // Rounds to the nearest 10 kHz: 25175 kHz becomes 2518, which reads back as 25.18 MHz.
  out.pixel_clock = (int64_t{t.clockKhz} + 5) / 10;
  if (t.clockKhz % 10 != 0) {
    std::string was;
    AppendMilli(was, t.clockKhz);
    std::string is;
    AppendMilli(is, static_cast<uint64_t>(out.pixel_clock) * 10);
    note = "the clock of " + was + " MHz is written as " + is + " MHz: a descriptor counts 10 kHz";
  }
  const FieldPositions f = Field(t);
  out.hactive = t.hactive;
  // Both borders count as blanking, the reverse of the subtraction in FromEdid.
  out.hblank = int64_t{t.hfront} + t.hsync + t.hback + 2 * int64_t{t.hborder};
  out.hfront = t.hfront;
  out.hsync = t.hsync;
  out.hborder = t.hborder;
  out.vactive = f.active;
  // Counts one field, and holds the two vertical borders because the total from Field does. With
  // 540 active lines of 562 the blanking is 22.
  out.vblank = f.total - f.active;
  out.vfront = t.vfront;
  out.vsync = t.vsync;
  out.vborder = t.vborder;
  out.interlaced = t.interlaced;
  // Separate digital sync is the type that FromEdid reads polarities from, so the two bits below
  // survive a round trip.
  out.sync_type = EdidDetailedTiming::kDigitalSeparate;
  out.sync_bit1 = !t.hsyncNegative;
  out.sync_bit2 = !t.vsyncNegative;
  return out;
}
