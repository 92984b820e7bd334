// SPDX-License-Identifier: MIT
#include "mode_timing_text.h"

#include "number_format.h"
#include "starter_text.h"
#include "symbol_table.h"

namespace {

uint32_t Symbol(const char* name) { return SymbolTable[FindSymbol(name)].value; }

void AppendLine(std::string& out, const std::string& section, std::string_view key, size_t width,
                uint32_t value, const ConstantGroup* constants) {
  out += section;
  out += ' ';
  out += key;
  if (key.size() < width) out.append(width - key.size(), ' ');
  AppendStarterValue(out, key, value, constants);
  out += '\n';
}

}  // namespace

ManualMode StarterMode(const StandardTiming& timing) {
  ManualMode mode{};
  mode.timing = TimingWords(timing);
  mode.bpp_mask = 0x1E;
  mode.output_path = Symbol("DF_DISPLAY_CRT_FP");
  mode.output_space = Symbol("DF_OUTPUT_RGB");
  mode.flicker_strength = Symbol("VG_FLICKER_FILTER_NONE");
  return mode;
}

std::string WriteModeTimingText(std::span<const StandardTiming> timings) {
  std::string out;
  if (timings.empty()) return out;
  AppendStarterHeader(out, "mode", timings.front(), timings.size());
  out += "manual_display_mode_count ";
  AppendDecimal(out, static_cast<int64_t>(timings.size()));
  out += '\n';
  for (size_t j = 0; j < timings.size(); ++j) {
    const ManualMode mode = StarterMode(timings[j]);
    const std::string section = "manual_mode_" + std::to_string(j);
    out += '\n';
    for (const ModeKey& key : kModeKeys) {
      // custom_coefficients fills no word; the mode has no tables.
      const uint32_t value = key.field != nullptr ? mode.*key.field : 0;
      AppendLine(out, section, key.name, kMainKeyWidth, value, key.constants);
    }
    out += '\n';
    const std::string timingSection = section + kTimingSection;
    for (const TimingKey& key : kTimingKeys) {
      AppendLine(out, timingSection, key.name, kTimingKeyWidth, mode.timing.*key.field,
                 key.constants);
    }
  }
  return out;
}

bool WriteModeTimings(std::span<const StandardTiming> timings, std::string& text, size_t&,
                      std::string&) {
  text = WriteModeTimingText(timings);
  return true;
}
