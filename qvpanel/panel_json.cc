// SPDX-License-Identifier: MIT
#include "panel_json.h"

#include "panel_layout.h"

static_assert(AllNamesPlain(kPanelSwitchKeys) && AllNamesPlain(kTimingKeys) &&
              IsPlainName(kExtraWidthKey) && IsPlainName(kExtraHeightKey));

void WritePanelRecords(std::string_view bytes, JsonWriter& json, SettingLines* lines,
                       ObjectLines& /*documentLines*/) {
  const PanelCustomization panel = LoadPanelRecord(bytes);
  ObjectLines panelLines(lines);
  json.Key("panel");
  json.BeginObject();
  for (const PanelKey& key : kPanelSwitchKeys) {
    WriteWordMember(json, key.name, panel.*key.field, nullptr, panelLines);
  }
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) {
      WriteWordMember(json, key.name, panel.timing.*key.field, key.constants, panelLines);
    }
  }
  panelLines.Write(json);
  json.EndObject();
  json.Key("extra_sizes");
  json.BeginArray();
  for (size_t i = 0, count = CountExtraSizes(bytes); i < count; ++i) {
    const ExtraSize size = LoadExtraSize(bytes, i);
    ObjectLines sizeLines(lines);
    json.BeginInlineObject();
    WriteWordMember(json, kExtraWidthKey, size.extra_width, nullptr, sizeLines);
    WriteWordMember(json, kExtraHeightKey, size.extra_height, nullptr, sizeLines);
    sizeLines.Write(json);
    json.EndObject();
  }
  json.EndArray();
}
