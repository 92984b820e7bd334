// SPDX-License-Identifier: MIT
#include "panel_dumper.h"

#include <cstdint>

#include "le32.h"
#include "number_format.h"
#include "panel_file.h"
#include "panel_layout.h"
#include "record_bytes.h"
#include "dump_header.h"

namespace {

void AppendValueLine(std::string& out, std::string_view key, uint32_t value,
                     const ConstantGroup* constants = nullptr,
                     ValueStyle style = ValueStyle::kNumbers) {
  out += key;
  out.append(kPanelKeyWidth - key.size(), ' ');
  AppendDumpValue(out, value, constants, style);
  out += '\n';
}

// True when qvcustom reads `bytes`, shorter than a panel file, whole: the
// only such mode file is the magic and a count that shows no mode.
bool ModeToolReadsWhole(std::string_view bytes) {
  return bytes.size() == kModeFileHeaderSize &&
         static_cast<int32_t>(LoadLe32(bytes, kModeCountOffset)) <= 0;
}

}  // namespace

std::string FindPanelFileFault(std::string_view bytes) {
  if (bytes.size() < kPanelFileHeaderSize) {
    std::string fault = "the panel record lies beyond the end of the file";
    if (ModeToolReadsWhole(bytes)) {
      fault += ' ';
      fault += kModeFileHint;
    }
    return fault;
  }
  // The record as the dump's text gives it back: the words that no key
  // fills are 0 in every file the tool writes. A mode file, for one, holds
  // other words there.
  const PanelCustomization panel = LoadPanelRecord(bytes);
  PanelCustomization shown{};
  for (const PanelKey& key : kPanelSwitchKeys) shown.*key.field = panel.*key.field;
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) shown.timing.*key.field = panel.timing.*key.field;
  }
  std::string shownBytes;
  AppendRecord(shownBytes, shown);
  for (size_t i = 0; i < shownBytes.size(); i += 4) {
    const size_t at = kPanelRecordOffset + i;
    if (LoadLe32(bytes, at) != LoadLe32(shownBytes, i)) {
      return "the word at offset " + std::to_string(at) + " is not 0 " + std::string(kModeFileHint);
    }
  }
  return "";
}

void AppendPanelSwitchLines(std::string& text, const PanelCustomization& panel) {
  for (const PanelKey& key : kPanelSwitchKeys) {
    text += key.name;
    text += ' ';
    AppendDecimal(text, static_cast<int32_t>(panel.*key.field));
    text += '\n';
  }
  text += '\n';
}

void DumpPanelFile(std::string_view inputName, std::string_view bytes, TextSink& out,
                   ValueStyle style) {
  const PanelCustomization panel = LoadPanelRecord(bytes);
  std::string& text = out.text();
  AppendDumpHeader(text, inputName);
  AppendPanelSwitchLines(text, panel);
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) AppendValueLine(text, key.name, panel.timing.*key.field, key.constants, style);
  }
  text += '\n';
  const size_t count = CountExtraSizes(bytes);
  for (size_t i = 0; i < count; ++i) {
    const ExtraSize size = LoadExtraSize(bytes, i);
    AppendValueLine(text, kExtraWidthKey, size.extra_width);
    AppendValueLine(text, kExtraHeightKey, size.extra_height);
    out.FlushIfFull();
  }
}

size_t CountPanelTimingSets(std::string_view) { return 1; }

TimingSet LoadPanelTimingSet(std::string_view bytes, size_t) {
  return {"panel", "", LoadPanelRecord(bytes).timing, false};
}
