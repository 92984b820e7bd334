// SPDX-License-Identifier: MIT
#include "panel_timing_text.h"

#include "number_format.h"
#include "panel_dumper.h"
#include "starter_text.h"
#include "symbol_table.h"

namespace {

// Turns one standard timing into a panel record and that record into a text qvpanel can compile.
// WritePanelTimings passes its single timing to WritePanelTimingText, which refuses interlaced
// ones, has StarterPanel build the record and prints it line by line. kTimingKeys drives both
// steps, so a key marked inPanel is copied into the record and also printed.
uint32_t Symbol(const char* name) { return SymbolTable[FindSymbol(name)].value; }

void AppendLine(std::string& out, std::string_view key, uint32_t value,
                const ConstantGroup* constants) {
  out += key;
  // The test keeps the unsigned difference from wrapping when a key is wider than the column.
  if (key.size() < kPanelKeyWidth) out.append(kPanelKeyWidth - key.size(), ' ');
  AppendStarterValue(out, key, value, constants);
  out += '\n';
}

}  // namespace

PanelCustomization StarterPanel(const StandardTiming& timing) {
  PanelCustomization panel{};
  panel.show_crt_modes = 1;
  const DisplayTiming words = TimingWords(timing);
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) panel.timing.*key.field = words.*key.field;
  }
  // Added after the loop, whose plain assignment would overwrite bits set earlier.
  panel.timing.flags |= Symbol("VG_MODEFLAG_PANELOUT") | Symbol("VG_MODEFLAG_CUSTOM_PANEL");
  panel.timing.panel_width = words.hactive;
  panel.timing.panel_height = words.vactive;
  panel.timing.panel_tim1 = 0x01E00000;
  panel.timing.panel_tim2 = 0x0F100000;
  panel.timing.panel_dither_ctl = 0x00000070;
  panel.timing.panel_pad_sel_low = 0xDFFFFFFF;
  panel.timing.panel_pad_sel_high = 0x0000003F;
  return panel;
}

bool WritePanelTimingText(const StandardTiming& timing, std::string& text, std::string& why) {
  if (timing.interlaced) {
    why = "a panel takes no interlaced timing";
    return false;
  }
  const PanelCustomization panel = StarterPanel(timing);
  // Cleared only after the interlaced test, so a refusal leaves the caller's text as it was.
  text.clear();
  AppendStarterHeader(text, "panel", timing, 1);
  AppendPanelSwitchLines(text, panel);
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) AppendLine(text, key.name, panel.timing.*key.field, key.constants);
  }
  return true;
}

bool WritePanelTimings(std::span<const StandardTiming> timings, std::string& text, size_t& refused,
                       std::string& why) {
  refused = 0;
  return timings.size() == 1 && WritePanelTimingText(timings.front(), text, why);
}
