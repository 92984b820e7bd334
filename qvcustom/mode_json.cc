// SPDX-License-Identifier: MIT
#include "mode_json.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "display_timing.h"
#include "mode_layout.h"

namespace {

static_assert(AllNamesPlain(kModeKeys) && AllNamesPlain(kTimingKeys) && AllNamesPlain(kVopKeys) &&
              AllNamesPlain(kVop601Keys));

template <typename Record, typename Key, size_t N>
void WriteKeys(JsonWriter& json, const Key (&keys)[N], const Record& record) {
  for (const Key& key : keys) WriteWordMember(json, key.name, record.*key.field, key.constants);
}

void WriteMainKeys(JsonWriter& json, const ManualMode& mode) {
  for (const ModeKey& key : kModeKeys) {
    // custom_coefficients fills no word: the dump gives it from the tables.
    const uint32_t value = key.field != nullptr ? mode.*key.field : HasCoefficients(mode) ? 1 : 0;
    WriteWordMember(json, key.name, value, key.constants);
  }
}

void WriteVopSettings(JsonWriter& json, const ManualMode& mode) {
  json.Key(SectionMember(kVopSection));
  json.BeginObject();
  WriteKeys(json, kVopKeys, mode);
  if (mode.mode == kVopMode601) {
    json.Key(SectionMember(kVop601Section));
    json.BeginObject();
    WriteKeys(json, kVop601Keys, mode);
    json.EndObject();
  }
  json.EndObject();
}

// One inline array of coefficients for each entry of a table: `fields`
// coefficients of entry k from the word at `at` + `stride` * k (and,
// past three, from the word after it).
void WriteCoefficientTable(JsonWriter& json, std::string_view section, std::string_view bytes,
                           uint64_t at, uint32_t entries, uint64_t stride, int fields) {
  json.Key(SectionMember(section));
  json.BeginArray();
  for (uint32_t k = 0; k < entries; ++k) {
    json.BeginInlineArray();
    for (int i = 0; i < fields; ++i) {
      const uint32_t word = LoadLe32(bytes, at + stride * k + 4 * static_cast<uint32_t>(i / 3));
      json.Signed(CoefficientAt(word, i % 3));
    }
    json.EndArray();
  }
  json.EndArray();
}

void WriteSmbusList(JsonWriter& json, std::string_view section, std::string_view bytes,
                    uint32_t count, uint32_t offset) {
  json.Key(SectionMember(section));
  json.BeginArray();
  for (int32_t k = 0; k < SmbusEntries(count); ++k) {
    const uint64_t at = TablePosition(offset) + sizeof(SmbusWrite) * static_cast<uint64_t>(k);
    json.BeginInlineObject();
    for (size_t i = 0; i < std::size(kSmbusKeyPrefixes); ++i) {
      // The entry's members are its keys without the index: "base_" gives base.
      const std::string_view prefix = kSmbusKeyPrefixes[i];
      json.Key(prefix.substr(0, prefix.size() - 1));
      json.Unsigned(LoadLe32(bytes, at + 4 * i));
    }
    json.EndObject();
  }
  json.EndArray();
}

void WriteMode(JsonWriter& json, std::string_view bytes, int32_t j) {
  const ManualMode mode = LoadModeRecord(bytes, j);
  json.BeginObject();
  WriteMainKeys(json, mode);
  json.Key(SectionMember(kTimingSection));
  json.BeginObject();
  WriteKeys(json, kTimingKeys, mode.timing);
  json.EndObject();
  if (mode.configure_vop != 0) WriteVopSettings(json, mode);
  if (HasCoefficients(mode)) {
    WriteCoefficientTable(json, kHcoeffSection, bytes, TablePosition(mode.hcoeff_offset),
                          kHcoeffEntries, 8, 5);
    WriteCoefficientTable(json, kVcoeffSection, bytes, TablePosition(mode.vcoeff_offset),
                          kVcoeffEntries, 4, 3);
  }
  if (mode.premode_smbus_count != 0) {
    WriteSmbusList(json, kPremodeSection, bytes, mode.premode_smbus_count,
                   mode.premode_smbus_offset);
  }
  if (mode.postmode_smbus_count != 0) {
    WriteSmbusList(json, kPostmodeSection, bytes, mode.postmode_smbus_count,
                   mode.postmode_smbus_offset);
  }
  json.EndObject();
}

}  // namespace

void WriteModeRecords(std::string_view bytes, JsonWriter& json) {
  const int32_t count = LoadModeCount(bytes);
  json.Key(kModeCountKey);
  json.Signed(count);
  json.Key("modes");
  json.BeginArray();
  for (int32_t j = 0; j < count; ++j) WriteMode(json, bytes, j);
  json.EndArray();
}
