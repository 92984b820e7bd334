// SPDX-License-Identifier: MIT
#include "notation_timing.h"

#include <string_view>

#include "display_timing.h"
#include "number_format.h"

namespace {

// The largest length, in pixels or lines, that a timing read from a
// notation may have: a size of our words is 16 bits wide in every use.
constexpr int64_t kMostLength = 65535;

// A timing in the lengths the notations share, before the checks.
struct Lengths {
  TimingOrigin origin;
  int64_t clockHz;
  int64_t hactive, hfront, hsync, hback, hborder;
  // The frame's numbers when `frameVertical`, else one field's.
  int64_t vactive, vfront, vsync, vback, vborder;
  bool interlaced;
  bool frameVertical;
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
  const uint64_t frameLines = interlaced ? 2 * uint64_t{w.vtotal} + 1 : w.vtotal;
  const uint64_t pixels = uint64_t{w.htotal} * frameLines;
  if (pixels == 0) return 0;
  const uint64_t fields = interlaced ? 2 : 1;
  return static_cast<uint32_t>((uint64_t{khz} * 1000000 * fields + pixels / 2) / pixels);
}

NotationResult Finish(Lengths l, StandardTiming& timing, NotationResult result) {
  if (l.interlaced && l.frameVertical) {
    // Halve each frame position, rounding down, as a driver does for one field.
    const int64_t syncStart = l.vactive + l.vfront;
    const int64_t syncEnd = syncStart + l.vsync;
    const int64_t total = syncEnd + l.vback;
    const int64_t field = l.vactive / 2;
    l.vfront = syncStart / 2 - field;
    l.vsync = syncEnd / 2 - syncStart / 2;
    l.vback = total / 2 - syncEnd / 2;
    l.vactive = field;
  }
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
    if (length.value > kMostLength) {
      result.why =
          std::string("the ") + length.what + " " + Number(length.value) + " is past 65535";
      return result;
    }
  }
  if (l.clockHz <= 0) {
    result.why = "the clock is 0";
    return result;
  }
  const int64_t khz = (l.clockHz + 500) / 1000;
  if (khz > kMaxClockKhz) {
    result.why = "the clock of " + Number(l.clockHz) + " Hz is past 65535.999 MHz";
    return result;
  }
  if (l.clockHz % 1000 != 0) {
    result.notes.push_back("the clock of " + Number(l.clockHz) + " Hz is taken as " + Number(khz) +
                           " kHz");
  }
  if (l.hpolarity == SyncPolarity::kNotGiven || l.vpolarity == SyncPolarity::kNotGiven) {
    const char* which = l.hpolarity == l.vpolarity               ? "hsync and vsync"
                        : l.hpolarity == SyncPolarity::kNotGiven ? "hsync"
                                                                 : "vsync";
    result.notes.push_back(std::string("no polarity is given for ") + which +
                           "; positive is taken");
  }
  StandardTiming t{};
  t.origin = l.origin;
  t.hactive = static_cast<uint32_t>(l.hactive);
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
  t.hsyncNegative = l.hpolarity == SyncPolarity::kNegative;
  t.vsyncNegative = l.vpolarity == SyncPolarity::kNegative;
  t.rateMilliHz = FieldRate(TimingWords(t), t.clockKhz, t.interlaced);
  timing = t;
  result.made = true;
  return result;
}

NotationResult Refused(std::string why) {
  NotationResult result;
  result.why = std::move(why);
  return result;
}

SyncPolarity Polarity(bool positive) {
  return positive ? SyncPolarity::kPositive : SyncPolarity::kNegative;
}

}  // namespace

NotationResult FromModeline(const Modeline& m, StandardTiming& timing) {
  if (m.doublescan) return Refused("DoubleScan sends each line twice, which our words cannot");
  if (m.vscan > 1) {
    return Refused("VScan " + Number(m.vscan) + " sends each line " + Number(m.vscan) +
                   " times, which our words cannot");
  }
  NotationResult result;
  if (m.composite || m.csync != SyncPolarity::kNotGiven) {
    result.notes.push_back("the composite sync is left out: our words hold separate syncs");
  }
  if (m.hskew >= 0) {
    result.notes.push_back("HSkew " + Number(m.hskew) + " is left out: no word of ours holds it");
  }
  Lengths l{};
  l.origin = TimingOrigin::kModeline;
  l.clockHz = m.clock_hz;
  l.hactive = m.hdisplay;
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

NotationResult FromDeviceTree(const DeviceTreeTiming& node, StandardTiming& timing) {
  if (node.doublescan) return Refused("doublescan sends each line twice, which our words cannot");
  if (node.doubleclk) {
    return Refused("doubleclk repeats each pixel, which our words cannot");
  }
  // A timing cannot do without any property but the polarities and edges.
  for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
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
    if ((node.ranged & DeviceTreeBit(property.field)) != 0) {
      ranged += ranged.empty() ? "" : ", ";
      ranged += property.name;
    }
  }
  for (auto field : {&DeviceTreeTiming::de_active, &DeviceTreeTiming::pixelclk_active,
                     &DeviceTreeTiming::syncclk_active}) {
    if ((node.given & DeviceTreeBit(field)) == 0) continue;
    for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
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
  l.frameVertical = true;
  l.hpolarity = polarity(&DeviceTreeTiming::hsync_active);
  l.vpolarity = polarity(&DeviceTreeTiming::vsync_active);
  return Finish(l, timing, result);
}

NotationResult FromHdmiTimings(const HdmiTimings& h, StandardTiming& timing) {
  if (h.pixel_rep != 0) {
    return Refused("pixel_rep " + Number(h.pixel_rep) +
                   " repeats each pixel, which our words cannot");
  }
  if (h.interlaced != 0) {
    return Refused("an interlaced line is not read: what its sync offsets mean is not settled");
  }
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

NotationResult FromEdid(const EdidDetailedTiming& d, StandardTiming& timing) {
  if (d.stereo != 0) return Refused("a stereo timing, which our words cannot hold");
  NotationResult result;
  Lengths l{};
  l.origin = TimingOrigin::kEdid;
  l.clockHz = d.pixel_clock * 10000;
  l.hactive = d.hactive;
  l.hfront = d.hfront;
  l.hsync = d.hsync;
  l.hback = d.hblank - 2 * d.hborder - d.hfront - d.hsync;
  l.hborder = d.hborder;
  l.vactive = d.vactive;
  l.vfront = d.vfront;
  l.vsync = d.vsync;
  l.vback = d.vblank - 2 * d.vborder - d.vfront - d.vsync;
  l.vborder = d.vborder;
  l.interlaced = d.interlaced;
  l.frameVertical = false;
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
