// SPDX-License-Identifier: MIT
#include "timing_recognition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "number_format.h"
#include "published_timings.h"
#include "symbol_table.h"
#include "timing_formulas.h"

namespace {

constexpr size_t kChainWords = 6;
// The words of each chain, in the order a display scans them.
constexpr size_t kHorizontal[kChainWords] = {
    TimingKeyIndex("hactive"),  TimingKeyIndex("hblankstart"), TimingKeyIndex("hsyncstart"),
    TimingKeyIndex("hsyncend"), TimingKeyIndex("hblankend"),   TimingKeyIndex("htotal")};
constexpr size_t kVertical[kChainWords] = {
    TimingKeyIndex("vactive"),  TimingKeyIndex("vblankstart"), TimingKeyIndex("vsyncstart"),
    TimingKeyIndex("vsyncend"), TimingKeyIndex("vblankend"),   TimingKeyIndex("vtotal")};
constexpr size_t kEvenField[kChainWords] = {
    TimingKeyIndex("vactive_even"),    TimingKeyIndex("vblankstart_even"),
    TimingKeyIndex("vsyncstart_even"), TimingKeyIndex("vsyncend_even"),
    TimingKeyIndex("vblankend_even"),  TimingKeyIndex("vtotal_even")};
// Positions in a chain: the active size, blank start, sync start, sync
// end, blank end and total.
enum ChainPosition : size_t { kActive, kBlankStart, kSyncStart, kSyncEnd, kBlankEnd, kTotal };

constexpr std::string_view kClockLabel = "clock     ";
constexpr std::string_view kStandardLabel = "standard  ";

// The flags a standard timing sets, looked up on first use.
struct TimingFlags {
  uint32_t negativeH;
  uint32_t negativeV;
  uint32_t interlaced;
};

const TimingFlags& Flags() {
  static const TimingFlags flags = {SymbolTable[FindSymbol("VG_MODEFLAG_NEG_HSYNC")].value,
                                    SymbolTable[FindSymbol("VG_MODEFLAG_NEG_VSYNC")].value,
                                    SymbolTable[FindSymbol("VG_MODEFLAG_INTERLACED")].value};
  return flags;
}

uint32_t Word(const DisplayTiming& t, size_t key) { return t.*kTimingKeys[key].field; }
int64_t Signed(const DisplayTiming& t, size_t key) {
  return static_cast<int32_t>(t.*kTimingKeys[key].field);
}

bool IsInterlaced(const DisplayTiming& t) { return (t.flags & Flags().interlaced) != 0; }

bool EvenWordsZero(const DisplayTiming& t) {
  for (size_t key : kEvenField) {
    if (Word(t, key) != 0) return false;
  }
  return true;
}

// The fields of a chain, for a comparison that reads them directly.
template <size_t... k>
constexpr std::array<uint32_t DisplayTiming::*, kChainWords> ChainFields(
    const size_t (&chain)[kChainWords], std::index_sequence<k...>) {
  return {kTimingKeys[chain[k]].field...};
}

template <const size_t (&chain)[kChainWords]>
uint32_t CompareChain(const DisplayTiming& set, const DisplayTiming& standard) {
  static constexpr auto kFields = ChainFields(chain, std::make_index_sequence<kChainWords>());
  uint32_t keys = 0;
  for (size_t k = 0; k < kChainWords; ++k) {
    if (set.*kFields[k] != standard.*kFields[k]) keys |= uint32_t{1} << chain[k];
  }
  return keys;
}

// The lines of the frame an interlaced set scans: both fields' totals, or
// two of the odd field's and the half line when the even field is left to
// the driver. 0 or less when a total is.
int64_t FrameLines(const DisplayTiming& set, bool evenField) {
  const int64_t vtotal = Signed(set, kVertical[kTotal]);
  if (vtotal <= 0) return 0;
  if (!evenField || EvenWordsZero(set)) return 2 * vtotal + 1;
  return vtotal + Signed(set, kEvenField[kTotal]);
}

// The rate of the set's frames (its fields when interlaced) in millihertz,
// or 0 when it has no clock or a total is not above 0.
uint64_t OwnRateMilli(const DisplayTiming& set, bool evenField, bool fields) {
  const uint64_t khz = FrequencyKhz(set.frequency);
  const int64_t htotal = Signed(set, kHorizontal[kTotal]);
  const int64_t lines =
      IsInterlaced(set) ? FrameLines(set, evenField) : Signed(set, kVertical[kTotal]);
  if (khz == 0 || htotal <= 0 || lines <= 0) return 0;
  const uint64_t scale = IsInterlaced(set) && fields ? 2'000'000 : 1'000'000;
  const uint64_t den = static_cast<uint64_t>(htotal) * static_cast<uint64_t>(lines);
  return (khz * scale + den / 2) / den;
}

ClockMatch CompareClock(uint32_t setKhz, bool given, uint32_t standardKhz) {
  if (!given) return ClockMatch::kNotGiven;
  const uint64_t s = setKhz;
  const uint64_t k = standardKhz;
  if (s == k) return ClockMatch::kExact;
  // round(k * 1000 / 1001) and round(k * 1001 / 1000).
  if (s == (k * 2000 + 1001) / 2002 || s == (k * 1001 + 500) / 1000) return ClockMatch::kVariant;
  const uint64_t apart = s > k ? s - k : k - s;
  if (apart * 200 <= k) return ClockMatch::kWithin;
  return ClockMatch::kOther;
}

// The words of a standard with borders, written as a set without them:
// each border counted in the porch beside it.
DisplayTiming BordersInPorches(DisplayTiming w, bool evenField) {
  w.hblankstart = w.hactive;
  w.hblankend = w.htotal;
  w.vblankstart = w.vactive;
  w.vblankend = w.vtotal;
  if (evenField && !EvenWordsZero(w)) {
    w.vblankstart_even = w.vactive_even;
    w.vblankend_even = w.vtotal_even;
  }
  return w;
}

// Compares a candidate with the set, counting its borders in its porches
// where that brings it closer.
StandardMatch Match(const DisplayTiming& set, bool evenField, const StandardTiming& standard) {
  StandardMatch m{};
  m.standard = standard;
  m.words = TimingWords(standard);
  // The frame of an interlaced standard has a half line more than two of
  // its fields. A set that writes its even field out gives that field the
  // line, in its front porch or in its back porch, as the published tables
  // split it (1080i: fields of 562 and 563 lines).
  if (evenField && standard.interlaced && !standard.equalFields && !EvenWordsZero(set)) {
    DisplayTiming& w = m.words;
    const uint32_t front = set.vsyncstart_even == w.vsyncstart + 1 ? 1 : 0;
    w.vactive_even = w.vactive;
    w.vblankstart_even = w.vblankstart;
    w.vsyncstart_even = w.vsyncstart + front;
    w.vsyncend_even = w.vsyncend + front;
    w.vblankend_even = w.vblankend + 1;
    w.vtotal_even = w.vtotal + 1;
  }
  m.difference = CompareTiming(set, m.words, evenField);
  m.clock = CompareClock(FrequencyKhz(set.frequency), set.frequency != 0, standard.clockKhz);
  if (m.difference.keys != 0 && (standard.hborder != 0 || standard.vborder != 0)) {
    const DisplayTiming folded = BordersInPorches(m.words, evenField);
    const TimingDifference d = CompareTiming(set, folded, evenField);
    if (std::popcount(d.keys) < std::popcount(m.difference.keys)) {
      m.words = folded;
      m.difference = d;
      m.bordersInPorches = true;
    }
  }
  return m;
}

bool Equals(const StandardMatch& m) {
  return m.difference.keys == 0 && !m.difference.scan && m.clock != ClockMatch::kOther;
}

// The formulas that could have made the set, by the lengths they always
// give: reduced blanking a fixed horizontal blanking, CVT and GTF one that
// is a whole number of 16-pixel cells. The rest is left to the comparison.
bool CouldBe(TimingOrigin formula, const DisplayTiming& set) {
  const int64_t hblank = Signed(set, kHorizontal[kTotal]) - Signed(set, kHorizontal[kActive]);
  switch (formula) {
    case TimingOrigin::kCvtRb:
      return hblank == 160;
    case TimingOrigin::kCvtRb2:
    case TimingOrigin::kCvtRb2Video:
      return hblank == 80;
    case TimingOrigin::kGtf:
      // GTF is named only when it is equal: one line of front porch and
      // three of sync.
      return hblank > 0 && hblank % 16 == 0 && set.hactive % 8 == 0 &&
             set.vsyncstart - set.vblankstart == 1 && set.vsyncend - set.vsyncstart == 3;
    default:
      return hblank > 0 && hblank % 16 == 0 && set.hactive % 8 == 0;
  }
}

constexpr TimingOrigin kFormulas[] = {TimingOrigin::kCvt, TimingOrigin::kCvtRb,
                                      TimingOrigin::kCvtRb2, TimingOrigin::kCvtRb2Video,
                                      TimingOrigin::kGtf};

// The clock of a formula's timing is its ideal clock rounded down to a
// step (reduced blanking v1 and CVT 0.25 MHz, v2 1 kHz; GTF to the
// nearest kHz), so the set's words and clock give the field rates that
// could have made it. The set's clock may also be 0.5 % off the formula's.
// Returns the lowest and highest field rate in Hz; a bound needs no
// exactness, as each rate within is tried in whole numbers.
void FieldRates(TimingOrigin formula, const DisplayTiming& set, bool interlaced, double& lowest,
                double& highest) {
  const double khz = FrequencyKhz(set.frequency);
  const double htotal = static_cast<double>(Signed(set, kHorizontal[kTotal]));
  const double half = interlaced ? 0.5 : 0.0;
  // The field's lines with the half line of an interlaced frame.
  const double fieldLines = static_cast<double>(Signed(set, kVertical[kTotal])) + half;
  double least = khz * 0.995;
  double most = khz * 1.005;
  switch (formula) {
    case TimingOrigin::kCvt: {
      most = (khz + 250) * 1.005;
      // F = 1e6 / (P * (V' + 3 + I) + 550) with P = htotal / clock.
      const double lines = static_cast<double>(set.vactive) + 3 + half;
      lowest = 1e6 / (htotal * lines * 1000 / least + 550);
      highest = 1e6 / (htotal * lines * 1000 / most + 550);
      return;
    }
    case TimingOrigin::kCvtRb:
      most = (khz + 250) * 1.005;
      break;
    case TimingOrigin::kCvtRb2:
      most = (khz + 1) * 1.005;
      break;
    case TimingOrigin::kCvtRb2Video:
      least *= 1.001;
      most = (khz + 1) * 1.005 * 1.001;
      break;
    default:
      least = (khz - 0.5) * 0.995;
      most = (khz + 0.5) * 1.005;
      break;
  }
  lowest = least * 1000 / (htotal * fieldLines);
  highest = most * 1000 / (htotal * fieldLines);
}

// Calls `visit` with each candidate of the set, in naming order: the table
// rows of its size, then each formula at every integer frame rate that
// could have made it.
template <typename Visit>
void ForEachCandidate(const DisplayTiming& set, bool evenField, Visit visit) {
  const bool interlaced = IsInterlaced(set);
  // Equal and nearly equal alike keep the totals, so a candidate of other
  // totals is passed over before its words are made.
  for (const PublishedTiming* row : PublishedOfSize(set.hactive, set.vactive, interlaced)) {
    if (row->hactive + 2u * row->hborder + row->hfront + row->hsync + row->hback == set.htotal &&
        FieldLines(*row) + 2u * row->vborder + row->vfront + row->vsync + row->vback ==
            set.vtotal) {
      visit(FromPublished(*row));
    }
  }
  if (OwnRateMilli(set, evenField, false) == 0 || set.hactive > 0xFFFF || set.vactive > 0xFFFF) {
    return;
  }
  // A clock of a few steps leaves many rates open: the rates tried are
  // bounded, which reaches every timing of a clock from 5 MHz up.
  constexpr double kMostRates = 64;
  const uint32_t height = interlaced ? 2 * set.vactive : set.vactive;
  for (TimingOrigin formula : kFormulas) {
    if (!CouldBe(formula, set)) continue;
    double lowest, highest;
    FieldRates(formula, set, interlaced, lowest, highest);
    const double perFrame = interlaced ? 2 : 1;
    const double first = std::max(std::ceil(lowest / perFrame - 1e-9), 1.0);
    const double last =
        std::min({std::floor(highest / perFrame + 1e-9), 1000.0, first + kMostRates - 1});
    for (double rate = first; rate <= last; ++rate) {
      StandardTiming made;
      std::string why;
      const uint32_t milli = static_cast<uint32_t>(rate) * 1000;
      if (MakeFormulaTiming({formula, set.hactive, height, interlaced, milli}, made, why) &&
          made.hactive == set.hactive && FieldLines(made) == set.vactive &&
          made.hactive + made.hfront + made.hsync + made.hback == set.htotal &&
          set.vactive + made.vfront + made.vsync + made.vback == set.vtotal) {
        visit(made);
      }
    }
  }
}

int ClockRank(ClockMatch clock) { return static_cast<int>(clock); }

void AppendClockText(std::string& out, const DisplayTiming& set, bool evenField,
                     const StandardMatch& m) {
  switch (m.clock) {
    case ClockMatch::kVariant:
      out += ", at ";
      AppendFixed3(out, OwnRateMilli(set, evenField, true), 1000);
      out += " Hz, the 1000/1001 variant";
      break;
    case ClockMatch::kWithin:
      out += ", clock ";
      AppendFixed3(out, FrequencyKhz(set.frequency), 1000);
      out += " MHz where it has ";
      AppendFixed3(out, m.standard.clockKhz, 1000);
      out += " MHz, within 0.5 %";
      break;
    case ClockMatch::kNotGiven:
      out += ", by its words alone";
      break;
    default:
      break;
  }
}

// Appends what follows a group's names: its size and rate, then what is
// looser than equal.
void AppendQualified(std::string& out, const DisplayTiming& set, bool evenField,
                     const StandardMatch& m) {
  out += " (";
  AppendStandardSize(out, m.standard);
  out += ')';
  if (m.bordersInPorches) out += ", its borders counted in the porches";
  AppendClockText(out, set, evenField, m);
  if (m.difference.hsync || m.difference.vsync) {
    out += ", but ";
    if (m.difference.hsync) {
      out += (set.flags & Flags().negativeH) != 0 ? "hsync negative" : "hsync positive";
    }
    if (m.difference.hsync && m.difference.vsync) out += ", ";
    if (m.difference.vsync) {
      out += (set.flags & Flags().negativeV) != 0 ? "vsync negative" : "vsync positive";
    }
  }
}

// True when two matches read the same after their names: one size, scan
// and rate, and one looseness.
bool SameQualified(const StandardMatch& a, const StandardMatch& b) {
  return a.standard.hactive == b.standard.hactive && a.standard.vactive == b.standard.vactive &&
         a.standard.interlaced == b.standard.interlaced &&
         a.standard.rateMilliHz == b.standard.rateMilliHz &&
         a.bordersInPorches == b.bordersInPorches && a.clock == b.clock &&
         (a.clock != ClockMatch::kWithin || a.standard.clockKhz == b.standard.clockKhz) &&
         a.difference.hsync == b.difference.hsync && a.difference.vsync == b.difference.vsync;
}

// True when the chain's words differ from the standard's only by its front
// and back porch exchanged.
bool PorchesSwapped(const DisplayTiming& set, const DisplayTiming& standard,
                    const size_t (&chain)[kChainWords]) {
  auto length = [&](const DisplayTiming& t, size_t from) {
    return Signed(t, chain[from + 1]) - Signed(t, chain[from]);
  };
  return length(set, kActive) == length(standard, kActive) &&
         length(set, kBlankStart) == length(standard, kSyncEnd) &&
         length(set, kSyncStart) == length(standard, kSyncStart) &&
         length(set, kSyncEnd) == length(standard, kBlankStart) &&
         length(set, kBlankEnd) == length(standard, kBlankEnd) &&
         length(set, kBlankStart) != length(standard, kBlankStart);
}

bool Differs(uint32_t keys, const size_t (&chain)[kChainWords]) {
  for (size_t key : chain) {
    if ((keys & (uint32_t{1} << key)) != 0) return true;
  }
  return false;
}

}  // namespace

TimingDifference CompareTiming(const DisplayTiming& set, const DisplayTiming& standard,
                               bool evenField) {
  TimingDifference d{};
  d.keys = CompareChain<kHorizontal>(set, standard) | CompareChain<kVertical>(set, standard);
  d.scan = IsInterlaced(set) != IsInterlaced(standard);
  if (evenField && !d.scan && IsInterlaced(set)) d.keys |= CompareChain<kEvenField>(set, standard);
  d.hsync = ((set.flags ^ standard.flags) & Flags().negativeH) != 0;
  d.vsync = ((set.flags ^ standard.flags) & Flags().negativeV) != 0;
  return d;
}

void RecogniseTiming(const DisplayTiming& set, bool evenField, bool nearMisses,
                     TimingRecognition& r) {
  r.equals.clear();
  r.nearMiss = false;
  int best = ClockRank(ClockMatch::kOther);
  int closest = 0;
  const uint32_t khz = FrequencyKhz(set.frequency);
  ForEachCandidate(set, evenField, [&](const StandardTiming& standard) {
    // A clock past 0.5 % of the standard's makes the set neither equal nor
    // close to it, whatever its words.
    if (CompareClock(khz, set.frequency != 0, standard.clockKhz) == ClockMatch::kOther) return;
    const StandardMatch m = Match(set, evenField, standard);
    if (Equals(m)) {
      best = std::min(best, ClockRank(m.clock));
      r.equals.push_back(m);
      return;
    }
    // Near misses: a table row or a CVT timing of the set's totals (every
    // candidate has them) and clock; GTF's variants are too many to tell.
    if (!nearMisses || standard.origin == TimingOrigin::kGtf || m.difference.scan ||
        m.clock == ClockMatch::kOther) {
      return;
    }
    const int differing = std::popcount(m.difference.keys);
    if (!r.nearMiss || differing < closest) {
      r.nearMiss = true;
      r.closest = m;
      closest = differing;
    }
  });
  // Only the closest clock counts, and a formula that made the set at two
  // rates is named once.
  std::erase_if(r.equals, [&](const StandardMatch& m) { return ClockRank(m.clock) != best; });
  const auto repeated = std::unique(
      r.equals.begin(), r.equals.end(), [](const StandardMatch& a, const StandardMatch& b) {
        return a.standard.id == 0 && a.standard.origin == b.standard.origin;
      });
  r.equals.erase(repeated, r.equals.end());
  if (!r.equals.empty()) r.nearMiss = false;
}

// Appends num / den to three decimals, rounded half up: every set has
// three such numbers, so they are written in one piece.
void AppendFixed3(std::string& out, uint64_t num, uint64_t den) {
  uint64_t thousandths = (num * 1000 + den / 2) / den;
  char digits[24];
  char* p = digits + sizeof digits;
  for (int i = 0; i < 3; ++i) {
    *--p = static_cast<char>('0' + thousandths % 10);
    thousandths /= 10;
  }
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + thousandths % 10);
    thousandths /= 10;
  } while (thousandths != 0);
  out.append(p, digits + sizeof digits);
}

ClockRates RatesOf(const DisplayTiming& set, bool evenField) {
  ClockRates rates;
  rates.fields = IsInterlaced(set);
  rates.given = set.frequency != 0;
  if (!rates.given) return rates;
  const uint64_t khz = FrequencyKhz(set.frequency);
  rates.khz = khz;
  rates.mhz = {khz, 1000};
  const int64_t htotal = Signed(set, kHorizontal[kTotal]);
  if (htotal <= 0) return rates;
  rates.lineKhz = {khz, static_cast<uint64_t>(htotal)};
  const int64_t lines =
      rates.fields ? FrameLines(set, evenField) : Signed(set, kVertical[kTotal]);
  if (lines > 0) {
    rates.scanHz = {khz * (rates.fields ? 2000 : 1000),
                    static_cast<uint64_t>(htotal) * static_cast<uint64_t>(lines)};
  }
  return rates;
}

void AppendClockLine(std::string& out, const DisplayTiming& set, bool evenField) {
  out += "  ";
  out += kClockLabel;
  out += "  ";
  const ClockRates rates = RatesOf(set, evenField);
  if (!rates.given) {
    out += "not given (frequency 0)\n";
    return;
  }
  AppendFixed3(out, rates.mhz.num, rates.mhz.den);
  out += " MHz";
  if (rates.lineKhz.den != 0) {
    out += ", lines at ";
    AppendFixed3(out, rates.lineKhz.num, rates.lineKhz.den);
    out += " kHz";
  }
  if (rates.scanHz.den != 0) {
    out += rates.fields ? ", fields at " : ", frames at ";
    AppendFixed3(out, rates.scanHz.num, rates.scanHz.den);
    out += " Hz";
  }
  out += '\n';
}

namespace {

void WriteRate(JsonWriter& json, std::string_view key, const ClockRates::Rate& rate) {
  json.Key(key);
  if (rate.den == 0) return json.Null();
  std::string digits;
  AppendFixed3(digits, rate.num, rate.den);
  json.Number(digits);
}

constexpr std::string_view ClockMatchName(ClockMatch clock) {
  switch (clock) {
    case ClockMatch::kExact:
      return "exact";
    case ClockMatch::kVariant:
      return "variant";
    case ClockMatch::kWithin:
      return "within";
    case ClockMatch::kNotGiven:
      return "not-given";
    case ClockMatch::kOther:
      break;
  }
  return "other";
}

}  // namespace

void WriteClockMembers(JsonWriter& json, const DisplayTiming& set, bool evenField) {
  const ClockRates rates = RatesOf(set, evenField);
  json.Key("clock_khz");
  if (!rates.given) {
    json.Null();
  } else {
    json.Unsigned(rates.khz);
  }
  WriteRate(json, "clock_mhz", rates.mhz);
  WriteRate(json, "line_rate_khz", rates.lineKhz);
  WriteRate(json, rates.fields ? "field_rate_hz" : "frame_rate_hz", rates.scanHz);
}

void WriteStandardsMember(JsonWriter& json, const DisplayTiming& set, bool evenField,
                          const TimingRecognition& recognition) {
  json.Key("standards");
  json.BeginArray();
  for (const StandardMatch& m : recognition.equals) {
    json.BeginObject();
    json.Key("name");
    json.String(StandardName(m.standard));
    json.Key("size");
    json.String(StandardSize(m.standard));
    json.Key("clock_khz");
    json.Unsigned(m.standard.clockKhz);
    json.Key("clock");
    json.String(ClockMatchName(m.clock));
    if (m.clock == ClockMatch::kVariant) {
      WriteRate(json, "rate_hz", {OwnRateMilli(set, evenField, true), 1000});
    }
    json.Key("borders_in_porches");
    json.Bool(m.bordersInPorches);
    json.Key("hsync_differs");
    json.Bool(m.difference.hsync);
    json.Key("vsync_differs");
    json.Bool(m.difference.vsync);
    json.EndObject();
  }
  json.EndArray();
}

void AppendStandardLine(std::string& out, const DisplayTiming& set, bool evenField,
                        const TimingRecognition& recognition) {
  out += "  ";
  out += kStandardLabel;
  out += "  ";
  if (recognition.equals.empty()) {
    out += "none\n";
    return;
  }
  // Standards that share their size, rate and looseness are one group:
  // "DMT 0x52 and CTA VIC 16 (1920x1080 at 60 Hz)".
  const std::vector<StandardMatch>& equals = recognition.equals;
  for (size_t i = 0; i < equals.size(); ++i) {
    AppendStandardName(out, equals[i].standard);
    if (i + 1 < equals.size() && SameQualified(equals[i], equals[i + 1])) {
      out += " and ";
      continue;
    }
    AppendQualified(out, set, evenField, equals[i]);
    if (i + 1 < equals.size()) out += "; ";
  }
  out += '\n';
}

std::string NearMissText(const DisplayTiming& set, const StandardMatch& closest, size_t& firstKey) {
  std::string text = "is close to " + StandardName(closest.standard) + " (" +
                     StandardSize(closest.standard) + "):";
  firstKey = static_cast<size_t>(std::countr_zero(closest.difference.keys));
  const char* separator = " ";
  for (size_t key = 0; key < std::size(kTimingKeys); ++key) {
    if ((closest.difference.keys & (uint32_t{1} << key)) == 0) continue;
    text += separator;
    text += kTimingKeys[key].name;
    text += ' ';
    AppendDecimal(text, Signed(set, key));
    text += " where it has ";
    AppendDecimal(text, Signed(closest.words, key));
    separator = ", ";
  }
  const uint32_t keys = closest.difference.keys;
  const bool h = Differs(keys, kHorizontal);
  const bool v = Differs(keys, kVertical);
  const bool even = Differs(keys, kEvenField);
  if (!even && (h || v) && (!h || PorchesSwapped(set, closest.words, kHorizontal)) &&
      (!v || PorchesSwapped(set, closest.words, kVertical))) {
    text += " (front and back porch swapped?)";
  }
  return text;
}
