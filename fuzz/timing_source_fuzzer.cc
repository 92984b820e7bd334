// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a --timing SOURCE word: a word that makes no
// timing says so after the word itself; a word that makes one gives words
// in scan order and a clock that the frequency word holds, and the check
// names that timing as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "timing_recognition.h"
#include "timing_source.h"

namespace {

// Each word of the chain from `first` on is at least the one before it.
bool InOrder(const DisplayTiming& t, uint32_t DisplayTiming::*const (&chain)[6]) {
  for (size_t k = 1; k < 6; ++k) {
    if (t.*chain[k] < t.*chain[k - 1]) return false;
  }
  return t.*chain[5] > t.*chain[0];
}

constexpr uint32_t DisplayTiming::*kHorizontal[6] = {
    &DisplayTiming::hactive,  &DisplayTiming::hblankstart, &DisplayTiming::hsyncstart,
    &DisplayTiming::hsyncend, &DisplayTiming::hblankend,   &DisplayTiming::htotal};
constexpr uint32_t DisplayTiming::*kVertical[6] = {
    &DisplayTiming::vactive,  &DisplayTiming::vblankstart, &DisplayTiming::vsyncstart,
    &DisplayTiming::vsyncend, &DisplayTiming::vblankend,   &DisplayTiming::vtotal};

bool IsFormula(TimingOrigin origin) {
  return origin != TimingOrigin::kDmt && origin != TimingOrigin::kCta;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  const std::string_view source = bytes.view();
  StandardTiming timing;
  std::string message;
  if (!MakeSourceTiming(source, timing, message)) {
    Check(message.size() > source.size() + 2 && message.starts_with(source) &&
              message.substr(source.size(), 2) == ": ",
          "a refusal does not name its source first");
    return 0;
  }
  Check(message.empty() || message.starts_with(std::string(source) + ": DMT 0x"),
        "a remark does not name its source");
  const DisplayTiming words = TimingWords(timing);
  Check(InOrder(words, kHorizontal) && InOrder(words, kVertical),
        "a timing's words are out of order");
  Check(words.hsyncend > words.hsyncstart && words.vsyncend > words.vsyncstart,
        "a timing has no sync pulse");
  Check(timing.clockKhz > 0 && timing.clockKhz <= kMaxClockKhz, "a clock does not fit its word");
  Check(FrequencyKhz(words.frequency) == timing.clockKhz, "a clock does not read back");
  // A formula's timing is named as itself when it was made for a whole
  // rate and for the size it has: CVT drops a part cell of the width and a
  // half line of an interlaced height, but its vertical sync follows the
  // size asked for.
  const std::string made = ":" + std::to_string(timing.hactive) + "x" +
                           std::to_string(timing.vactive) + (timing.interlaced ? "i@" : "@");
  // The check tries a bounded number of rates: enough for every clock of
  // 5 MHz or more.
  const bool kept =
      timing.rateMilliHz % 1000 == 0 && source.find(made) != source.npos && timing.clockKhz >= 5000;
  if (IsFormula(timing.origin) && !kept) return 0;
  TimingRecognition r;
  RecogniseTiming(words, true, true, r);
  bool named = false;
  for (const StandardMatch& m : r.equals) {
    named |= m.standard.origin == timing.origin && m.standard.id == timing.id &&
             m.clock == ClockMatch::kExact;
  }
  Check(named, "a standard timing is not named as itself");
  return 0;
}
