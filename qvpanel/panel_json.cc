// SPDX-License-Identifier: MIT
#include "panel_json.h"

#include "panel_layout.h"

static_assert(AllNamesPlain(kPanelSwitchKeys) && AllNamesPlain(kTimingKeys) &&
              IsPlainName(kExtraWidthKey) && IsPlainName(kExtraHeightKey));

void WritePanelRecords(std::string_view bytes, JsonWriter& json) {
  const PanelCustomization panel = LoadPanelRecord(bytes);
  json.Key("panel");
  json.BeginObject();
  for (const PanelKey& key : kPanelSwitchKeys) {
    WriteWordMember(json, key.name, panel.*key.field, nullptr);
  }
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) WriteWordMember(json, key.name, panel.timing.*key.field, key.constants);
  }
  json.EndObject();
  json.Key("extra_sizes");
  json.BeginArray();
  for (size_t i = 0, count = CountExtraSizes(bytes); i < count; ++i) {
    const ExtraSize size = LoadExtraSize(bytes, i);
    json.BeginInlineObject();
    WriteWordMember(json, kExtraWidthKey, size.extra_width, nullptr);
    WriteWordMember(json, kExtraHeightKey, size.extra_height, nullptr);
    json.EndObject();
  }
  json.EndArray();
}
