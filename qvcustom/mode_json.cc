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
void WriteKeys(JsonWriter& json, const Key (&keys)[N], const Record& record, ObjectLines& lines) {
  for (const Key& key : keys) {
    WriteWordMember(json, key.name, record.*key.field, key.constants, lines);
  }
}

// A section of its own: an object of the keys, with their lines last.
template <typename Record, typename Key, size_t N>
void WriteSection(JsonWriter& json, std::string_view suffix, const Key (&keys)[N],
                  const Record& record, SettingLines* lines) {
  ObjectLines sectionLines(lines);
  json.Key(SectionMember(suffix));
  json.BeginObject();
  WriteKeys(json, keys, record, sectionLines);
  sectionLines.Write(json);
  json.EndObject();
}

void WriteMainKeys(JsonWriter& json, const ManualMode& mode, ObjectLines& lines) {
  for (const ModeKey& key : kModeKeys) {
    // custom_coefficients fills no word: the dump gives it from the tables.
    const uint32_t value = key.field != nullptr ? mode.*key.field : HasCoefficients(mode) ? 1 : 0;
    WriteWordMember(json, key.name, value, key.constants, lines);
  }
}

void WriteVopSettings(JsonWriter& json, const ManualMode& mode, SettingLines* lines) {
  ObjectLines vopLines(lines);
  json.Key(SectionMember(kVopSection));
  json.BeginObject();
  WriteKeys(json, kVopKeys, mode, vopLines);
  if (mode.mode == kVopMode601) WriteSection(json, kVop601Section, kVop601Keys, mode, lines);
  vopLines.Write(json);
  json.EndObject();
}

// One inline array of coefficients for each entry of a table: `fields`
// coefficients of entry k from the word at `at` + `stride` * k (and,
// past three, from the word after it).
void WriteCoefficientTable(JsonWriter& json, std::string_view section, std::string_view bytes,
                           uint64_t at, uint32_t entries, uint64_t stride, int fields,
                           ObjectLines& lines) {
  lines.AddTable(SectionMember(section), entries, fields);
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
                    uint32_t count, uint32_t offset, SettingLines* lines) {
  json.Key(SectionMember(section));
  json.BeginArray();
  for (int32_t k = 0; k < SmbusEntries(count); ++k) {
    const uint64_t at = TablePosition(offset) + sizeof(SmbusWrite) * static_cast<uint64_t>(k);
    ObjectLines entryLines(lines);
    json.BeginInlineObject();
    for (size_t i = 0; i < std::size(kSmbusKeyPrefixes); ++i) {
      // The entry's members are its keys without the index: "base_" gives base.
      const std::string_view prefix = kSmbusKeyPrefixes[i];
      const std::string_view member = prefix.substr(0, prefix.size() - 1);
      entryLines.Add(member);
      json.Key(member);
      json.Unsigned(LoadLe32(bytes, at + 4 * i));
    }
    entryLines.Write(json);
    json.EndObject();
  }
  json.EndArray();
}

// The sections in the order of the text, whose lines they take in turn.
void WriteMode(JsonWriter& json, std::string_view bytes, int32_t j, SettingLines* lines) {
  const ManualMode mode = LoadModeRecord(bytes, j);
  ObjectLines modeLines(lines);
  json.BeginObject();
  WriteMainKeys(json, mode, modeLines);
  WriteSection(json, kTimingSection, kTimingKeys, mode.timing, lines);
  if (mode.configure_vop != 0) WriteVopSettings(json, mode, lines);
  if (HasCoefficients(mode)) {
    WriteCoefficientTable(json, kHcoeffSection, bytes, TablePosition(mode.hcoeff_offset),
                          kHcoeffEntries, 8, 5, modeLines);
    WriteCoefficientTable(json, kVcoeffSection, bytes, TablePosition(mode.vcoeff_offset),
                          kVcoeffEntries, 4, 3, modeLines);
  }
  if (mode.premode_smbus_count != 0) {
    WriteSmbusList(json, kPremodeSection, bytes, mode.premode_smbus_count,
                   mode.premode_smbus_offset, lines);
  }
  if (mode.postmode_smbus_count != 0) {
    WriteSmbusList(json, kPostmodeSection, bytes, mode.postmode_smbus_count,
                   mode.postmode_smbus_offset, lines);
  }
  modeLines.Write(json);
  json.EndObject();
}

}  // namespace

void WriteModeRecords(std::string_view bytes, JsonWriter& json, SettingLines* lines,
                      ObjectLines& documentLines) {
  const int32_t count = LoadModeCount(bytes);
  documentLines.Add(kModeCountKey);
  json.Key(kModeCountKey);
  json.Signed(count);
  json.Key("modes");
  json.BeginArray();
  for (int32_t j = 0; j < count; ++j) WriteMode(json, bytes, j, lines);
  json.EndArray();
}
