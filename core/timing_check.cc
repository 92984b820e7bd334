// SPDX-License-Identifier: MIT
#include "timing_check.h"

#include "number_format.h"
#include "symbol_table.h"

namespace {

// The index of the timing key `name` in kTimingKeys.
constexpr size_t KeyIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kTimingKeys); ++i) {
    if (name == kTimingKeys[i].name) return i;
  }
  throw "not a timing key";  // in a constant expression: the build fails
}

// One direction of a timing set: its six words in the order a display scans
// them, and the names of the five lengths between them.
struct TimingChain {
  std::string_view label;
  size_t keys[6];
  const std::string_view* parts;
};

constexpr std::string_view kHorizontalParts[5] = {"right border", "front porch", "sync",
                                                  "back porch", "left border"};
constexpr std::string_view kVerticalParts[5] = {"bottom border", "front porch", "sync",
                                                "back porch", "top border"};

// The labels are padded to one width so that the numbers line up.
constexpr TimingChain kHorizontal = {
    "horizontal",
    {KeyIndex("hactive"), KeyIndex("hblankstart"), KeyIndex("hsyncstart"), KeyIndex("hsyncend"),
     KeyIndex("hblankend"), KeyIndex("htotal")},
    kHorizontalParts};
constexpr TimingChain kVertical = {
    "vertical  ",
    {KeyIndex("vactive"), KeyIndex("vblankstart"), KeyIndex("vsyncstart"), KeyIndex("vsyncend"),
     KeyIndex("vblankend"), KeyIndex("vtotal")},
    kVerticalParts};
constexpr TimingChain kEvenField = {
    "even field",
    {KeyIndex("vactive_even"), KeyIndex("vblankstart_even"), KeyIndex("vsyncstart_even"),
     KeyIndex("vsyncend_even"), KeyIndex("vblankend_even"), KeyIndex("vtotal_even")},
    kVerticalParts};

uint32_t Word(const DisplayTiming& timing, size_t key) { return timing.*kTimingKeys[key].field; }

// The length from word k to word k + 1 of a chain, which is negative when
// the words are out of order.
int64_t Length(const DisplayTiming& timing, const TimingChain& chain, size_t k) {
  return int64_t{Word(timing, chain.keys[k + 1])} - int64_t{Word(timing, chain.keys[k])};
}

void AppendChainLine(std::string& out, const DisplayTiming& timing, const TimingChain& chain) {
  out += "  ";
  out += chain.label;
  out += "  active ";
  AppendDecimal(out, Word(timing, chain.keys[0]));
  for (size_t k = 0; k < 5; ++k) {
    out += ", ";
    out += chain.parts[k];
    out += ' ';
    AppendDecimal(out, Length(timing, chain, k));
  }
  out += ", total ";
  AppendDecimal(out, Word(timing, chain.keys[5]));
  out += '\n';
}

// Appends one finding about the value of `key`; `rule` says what is wrong.
void AppendFinding(std::string& out, const TimingSet& set, const TimingKeyLines* lines, size_t key,
                   std::string_view rule) {
  out += "Warning: ";
  if (lines != nullptr) {
    out += "line ";
    AppendDecimal(out, (*lines)[key]);
    out += " - ";
    if (!set.keySection.empty()) {
      out += set.keySection;
      out += ' ';
    }
  } else {
    out += set.keySection.empty() ? set.name : set.keySection;
    out += " - ";
  }
  out += rule;
  out += '\n';
}

void AppendChainFindings(std::string& out, const TimingSet& set, const TimingKeyLines* lines,
                         const TimingChain& chain) {
  const DisplayTiming& timing = set.timing;
  const size_t active = chain.keys[0];
  if (Word(timing, active) == 0) {
    AppendFinding(out, set, lines, active, std::string(kTimingKeys[active].name) + " is 0");
  }
  for (size_t k = 0; k < 5; ++k) {
    const int64_t length = Length(timing, chain, k);
    if (length >= 0) continue;
    const size_t earlier = chain.keys[k];
    const size_t later = chain.keys[k + 1];
    std::string rule = kTimingKeys[later].name;
    rule += ' ';
    AppendDecimal(rule, Word(timing, later));
    rule += " is less than ";
    rule += kTimingKeys[earlier].name;
    rule += ' ';
    AppendDecimal(rule, Word(timing, earlier));
    rule += " (";
    rule += chain.parts[k];
    rule += ' ';
    AppendDecimal(rule, length);
    rule += ')';
    AppendFinding(out, set, lines, later, rule);
  }
}

bool IsInterlaced(const DisplayTiming& timing) {
  static const uint32_t interlaced = SymbolTable[FindSymbol("VG_MODEFLAG_INTERLACED")].value;
  return (timing.flags & interlaced) != 0;
}

// An interlaced mode whose even-field words are all 0 leaves them to the
// driver, so they are shown only when one is set.
bool ShowsEvenField(const TimingSet& set) {
  if (!set.hasEvenField || !IsInterlaced(set.timing)) return false;
  for (size_t key : kEvenField.keys) {
    if (Word(set.timing, key) != 0) return true;
  }
  return false;
}

}  // namespace

void AppendTimingReport(std::string& out, const TimingSet& set, const TimingKeyLines* lines) {
  const DisplayTiming& timing = set.timing;
  out += set.name;
  out += ": ";
  AppendDecimal(out, timing.hactive);
  out += " x ";
  AppendDecimal(out, timing.vactive);
  if (IsInterlaced(timing)) out += ", interlaced";
  out += '\n';
  const bool evenField = ShowsEvenField(set);
  AppendChainLine(out, timing, kHorizontal);
  AppendChainLine(out, timing, kVertical);
  if (evenField) AppendChainLine(out, timing, kEvenField);
  AppendChainFindings(out, set, lines, kHorizontal);
  AppendChainFindings(out, set, lines, kVertical);
  if (evenField) AppendChainFindings(out, set, lines, kEvenField);
}

uint32_t CountWarningLines(std::string_view text) {
  uint32_t count = 0;
  size_t start = 0;
  while (start < text.size()) {
    const std::string_view line = text.substr(start, text.find('\n', start) - start);
    count += line.starts_with("Warning") || line.starts_with("WARNING");
    start += line.size() + 1;
  }
  return count;
}
