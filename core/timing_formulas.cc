// SPDX-License-Identifier: MIT
#include "timing_formulas.h"

#include <algorithm>
#include <limits>

#include "number_format.h"

namespace {

// The products of the formulas exceed 64 bits: a line period's numerator
// and denominator reach 2^38, and a width times a blanking ratio 2^63.
using Wide = __int128;

// floor(a / b) and round(a / b), half away from zero, for b > 0.
Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

Wide RoundDiv(Wide a, Wide b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

constexpr Wide kMicrosecondsPerMilliHertz = 1'000'000'000;  // 1e6 us * 1000 mHz
// Vertical blanking the formulas keep free for sync and back porch: CVT
// and GTF 550 us, reduced blanking 460 us.
constexpr Wide kCvtSyncAndBackPorch = 550;
constexpr Wide kRbMinVerticalBlank = 460;

// A line period P = num / den microseconds.
struct Period {
  Wide num;
  Wide den;
};

// The vertical sync of CVT and reduced blanking v1, from the aspect ratio
// of the width and the frame's height asked for.
uint32_t AspectSync(uint32_t width, uint32_t height) {
  const uint64_t h = width;
  const uint64_t v = height;
  if (v * 4 / 3 == h) return 4;
  if (v * 16 / 9 == h) return 5;
  if (v * 16 / 10 == h) return 6;
  if (v % 4 == 0 && v * 5 / 4 == h) return 7;
  if (v * 15 / 9 == h) return 7;
  return 10;
}

// The blanking ratio D / (100 - D) of the duty cycle D = 30 - 300 * P /
// 1000 (%), as num / den; D is at least `minimum` % when `minimum` > 0.
Period DutyRatio(const Period& p, Wide minimum) {
  Wide num = 300 * p.den - 3 * p.num;        // 10 * P.den * D
  const Wide den = 700 * p.den + 3 * p.num;  // 10 * P.den * (100 - D)
  if (minimum > 0 && num < minimum * 10 * p.den) return {minimum, 100 - minimum};
  return {num, den};
}

std::string FieldRateText(Wide fieldMilli) {
  std::string text;
  AppendMilli(text, static_cast<uint64_t>(fieldMilli));
  return text;
}

std::string TooShort(Wide fieldMilli, Wide blankUs) {
  std::string why = "at " + FieldRateText(fieldMilli) + " Hz a field is shorter than the ";
  AppendDecimal(why, static_cast<int64_t>(blankUs));
  why += " microseconds of vertical blanking the formula keeps";
  return why;
}

// The horizontal porches of CVT and GTF: half the blanking after the sync,
// the sync before it. A blanking too short for its sync is refused.
bool SetHorizontal(Wide blank, Wide hsync, StandardTiming& t, std::string& why) {
  if (blank <= 0 || hsync <= 0 || blank / 2 < hsync) {
    why = "the formula leaves no room for a horizontal sync in the blanking";
    return false;
  }
  t.hsync = static_cast<uint32_t>(hsync);
  t.hback = static_cast<uint32_t>(blank / 2);
  t.hfront = static_cast<uint32_t>(blank / 2 - hsync);
  t.hborder = 0;
  return true;
}

// Fills in what every formula's timing has and checks that its words and
// clock fit a timing set.
bool Finish(const FormulaRequest& request, uint32_t hactive, uint32_t lines, Wide vblank,
            Wide clockKhz, StandardTiming& t, std::string& why) {
  constexpr Wide kMostWord = std::numeric_limits<int32_t>::max();
  t.origin = request.formula;
  t.id = 0;
  t.hactive = hactive;
  t.vactive = request.interlaced ? 2 * lines : lines;
  t.interlaced = request.interlaced;
  t.rateMilliHz = request.rateMilliHz;
  t.equalFields = false;
  if (Wide{lines} + vblank > kMostWord) {
    why = "its vertical total of more than 2147483647 lines does not fit a timing word";
    return false;
  }
  if (clockKhz <= 0) {
    why = "its clock rounds down to 0 MHz";
    return false;
  }
  if (clockKhz > kMaxClockKhz) {
    why = "its clock of ";
    AppendMilli(why, static_cast<uint64_t>(std::min<Wide>(clockKhz, Wide{1} << 62)));
    why += " MHz is past the 65535.999 MHz that the frequency word holds";
    return false;
  }
  t.clockKhz = static_cast<uint32_t>(clockKhz);
  t.vback = static_cast<uint32_t>(vblank - t.vfront - t.vsync);
  return true;
}

bool MakeCvt(const FormulaRequest& r, Wide fieldMilli, StandardTiming& t, std::string& why) {
  const uint32_t hactive = r.width / 8 * 8;
  const uint32_t lines = r.interlaced ? r.height / 2 : r.height;
  const Wide half = r.interlaced ? 1 : 0;
  // P = (1e6 / F - 550) / (V' + 3 + I), both sides doubled for the half line.
  const Period p = {2 * (kMicrosecondsPerMilliHertz - kCvtSyncAndBackPorch * fieldMilli),
                    fieldMilli * (2 * Wide{lines} + 6 + half)};
  if (p.num <= 0) {
    why = TooShort(fieldMilli, kCvtSyncAndBackPorch);
    return false;
  }
  t.vsync = AspectSync(r.width, r.height);
  const Wide syncAndBack =
      std::max<Wide>(FloorDiv(kCvtSyncAndBackPorch * p.den, p.num) + 1, Wide{t.vsync} + 7);
  t.vfront = 3;
  t.vborder = 0;
  const Period duty = DutyRatio(p, 20);
  const Wide blank = FloorDiv(Wide{hactive} * duty.num, duty.den * 16) * 16;
  const Wide total = hactive + blank;
  if (!SetHorizontal(blank, total / 100 * 8, t, why)) return false;
  t.hsyncNegative = true;
  t.vsyncNegative = false;
  // total / P MHz, down to a step of 0.25 MHz.
  const Wide quarters = FloorDiv(4 * total * p.den, p.num);
  return Finish(r, hactive, lines, syncAndBack + 3, quarters * 250, t, why);
}

// Reduced blanking, v1 and v2: a fixed horizontal blanking and the
// vertical blanking that lasts at least 460 us.
bool MakeReduced(const FormulaRequest& r, Wide fieldMilli, StandardTiming& t, std::string& why) {
  const bool v2 = r.formula != TimingOrigin::kCvtRb;
  const uint32_t hactive = v2 ? r.width : r.width / 8 * 8;
  const uint32_t lines = r.interlaced ? r.height / 2 : r.height;
  // P = (1e6 / F - 460) / V'.
  const Period p = {kMicrosecondsPerMilliHertz - kRbMinVerticalBlank * fieldMilli,
                    fieldMilli * lines};
  if (p.num <= 0) {
    why = TooShort(fieldMilli, kRbMinVerticalBlank);
    return false;
  }
  const Wide estimate = FloorDiv(kRbMinVerticalBlank * p.den, p.num) + 1;
  Wide vblank;
  if (v2) {
    t.vsync = 8;
    vblank = std::max<Wide>(estimate, 1 + 8 + 6);
    t.vfront = static_cast<uint32_t>(std::min<Wide>(vblank - 8 - 6, 0x7FFFFFFF));
    t.hfront = 8;
    t.hsync = 32;
    t.hback = 40;
  } else {
    t.vsync = AspectSync(r.width, r.height);
    vblank = std::max<Wide>(estimate, Wide{3} + t.vsync + 7);
    t.vfront = 3;
    t.hfront = 48;
    t.hsync = 32;
    t.hback = 80;
  }
  t.hborder = t.vborder = 0;
  t.hsyncNegative = false;
  t.vsyncNegative = true;
  const Wide htotal = Wide{hactive} + t.hfront + t.hsync + t.hback;
  // F * field total * htotal, the field total doubled for the half line:
  // Hz = fieldMilli / 1000 * fieldTotal2 / 2 * htotal.
  const Wide fieldTotal2 = 2 * (Wide{lines} + vblank) + (r.interlaced ? 1 : 0);
  const Wide milliHzLines = fieldMilli * fieldTotal2 * htotal;  // 2000 * Hz
  Wide khz;
  if (!v2) {
    khz = FloorDiv(milliHzLines, Wide{2000} * 250'000) * 250;
  } else if (r.formula == TimingOrigin::kCvtRb2Video) {
    khz = FloorDiv(milliHzLines * 1000, Wide{2000} * 1000 * 1001);
  } else {
    khz = FloorDiv(milliHzLines, Wide{2000} * 1000);
  }
  return Finish(r, hactive, lines, vblank, khz, t, why);
}

bool MakeGtf(const FormulaRequest& r, Wide fieldMilli, StandardTiming& t, std::string& why) {
  const uint32_t hactive = static_cast<uint32_t>(RoundDiv(r.width, 8) * 8);
  const uint32_t lines = r.interlaced ? static_cast<uint32_t>(RoundDiv(r.height, 2)) : r.height;
  const Wide half = r.interlaced ? 1 : 0;
  if (hactive == 0) {
    why = "the width rounds to no cell of 8 pixels";
    return false;
  }
  // P_est = (1e6 / F - 550) / (V' + 1 + I), doubled for the half line.
  const Period estimate = {2 * (kMicrosecondsPerMilliHertz - kCvtSyncAndBackPorch * fieldMilli),
                           fieldMilli * (2 * Wide{lines} + 2 + half)};
  if (estimate.num <= 0) {
    why = TooShort(fieldMilli, kCvtSyncAndBackPorch);
    return false;
  }
  const Wide syncAndBack = RoundDiv(kCvtSyncAndBackPorch * estimate.den, estimate.num);
  if (syncAndBack < 3) {
    why = "the formula leaves no vertical back porch";
    return false;
  }
  // The field total doubled, and the line period it gives: P = 1e6 / (F * T).
  const Wide total2 = 2 * (Wide{lines} + syncAndBack + 1) + half;
  const Period p = {2 * kMicrosecondsPerMilliHertz, fieldMilli * total2};
  const Period duty = DutyRatio(p, 0);
  const Wide blank = duty.num <= 0 ? 0 : RoundDiv(Wide{hactive} * duty.num, duty.den * 16) * 16;
  const Wide total = hactive + blank;
  if (!SetHorizontal(blank, RoundDiv(total, 100) * 8, t, why)) return false;
  t.vborder = 0;
  t.vfront = 1;
  t.vsync = 3;
  t.hsyncNegative = true;
  t.vsyncNegative = false;
  // total / P MHz = total * F * T, to the nearest kHz.
  const Wide khz = RoundDiv(total * fieldMilli * total2, Wide{2} * 1'000'000);
  return Finish(r, hactive, lines, 1 + syncAndBack, khz, t, why);
}

}  // namespace

bool MakeFormulaTiming(const FormulaRequest& request, StandardTiming& timing, std::string& why) {
  timing = {};
  const Wide fieldMilli = Wide{request.rateMilliHz} * (request.interlaced ? 2 : 1);
  const uint32_t lines = request.interlaced ? request.height / 2 : request.height;
  if (request.formula != TimingOrigin::kGtf) {
    const bool cells =
        request.formula == TimingOrigin::kCvt || request.formula == TimingOrigin::kCvtRb;
    if (cells && request.width < 8) {
      why = "the width holds no whole cell of 8 pixels";
      return false;
    }
    if (lines == 0) {
      why = "the height leaves no line to a field";
      return false;
    }
  }
  switch (request.formula) {
    case TimingOrigin::kCvt:
      return MakeCvt(request, fieldMilli, timing, why);
    case TimingOrigin::kCvtRb:
    case TimingOrigin::kCvtRb2:
    case TimingOrigin::kCvtRb2Video:
      return MakeReduced(request, fieldMilli, timing, why);
    case TimingOrigin::kGtf:
      return MakeGtf(request, fieldMilli, timing, why);
    default:
      why = "no formula makes it";
      return false;
  }
}
