// SPDX-License-Identifier: MIT
#include "mode_dumper.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "le32.h"
#include "mode_file.h"
#include "mode_layout.h"
#include "number_format.h"
#include "record_bytes.h"
#include "dump_header.h"

namespace {

// The widths that the keys of the other blocks are padded to, so that
// their values start in column 53 too (an SMBus value has a blank of its
// own in front).
constexpr size_t kVopKeyWidth = 25;
constexpr size_t kVop601KeyWidth = 18;
constexpr size_t kCoefficientKeyWidth = 24;
constexpr size_t kPremodeKeyWidth = 23;
constexpr size_t kPostmodeKeyWidth = 22;

// True when `size` bytes at table offset `offset` lie inside the file;
// raises `end` to the end of those bytes.
bool Fits(std::string_view bytes, uint32_t offset, uint64_t size, uint64_t& end) {
  const uint64_t tableEnd = TablePosition(offset) + size;
  end = std::max(end, tableEnd);
  return tableEnd <= bytes.size();
}

// True when qvpanel reads `bytes` whole: they hold the panel record (the
// magic, two switches and the timing words, 144 bytes), and the words of
// the timing block that no panel key fills are 0.
bool PanelToolReadsWhole(std::string_view bytes) {
  if (bytes.size() < kPanelFileHeaderSize) return false;
  const DisplayTiming timing = LoadRecord<DisplayTiming>(bytes, kPanelTimingOffset);
  if (timing.reserved != 0) return false;
  for (const TimingKey& key : kTimingKeys) {
    if (!key.inPanel && timing.*key.field != 0) return false;
  }
  return true;
}

// Says that `what` lies beyond the end of the file, naming qvpanel when
// it is a panel file that qvpanel reads whole (one with show_crt_modes 1
// reads as a count of one mode).
std::string Missing(std::string_view bytes, std::string what) {
  what += " lies beyond the end of the file";
  if (PanelToolReadsWhole(bytes)) {
    what += ' ';
    what += kPanelFileHint;
  }
  return what;
}

std::string Missing(std::string_view bytes, const char* what, int32_t j) {
  return Missing(bytes, what + std::to_string(j));
}

// One setting line: the section, a blank and the key padded to `width`.
void AppendKey(std::string& out, std::string_view section, std::string_view key, size_t width) {
  out += section;
  out += ' ';
  out += key;
  if (key.size() < width) out.append(width - key.size(), ' ');
}

template <typename Record, typename Key, size_t N>
void AppendValueLines(std::string& out, std::string_view section, const Key (&keys)[N],
                      const Record& record, size_t width, ValueStyle style) {
  for (const Key& key : keys) {
    AppendKey(out, section, key.name, width);
    AppendDumpValue(out, record.*key.field, key.constants, style);
    out += '\n';
  }
}

void AppendMainBlock(std::string& out, const std::string& section, const ManualMode& mode,
                     ValueStyle style) {
  for (const ModeKey& key : kModeKeys) {
    const uint32_t value = key.field != nullptr ? mode.*key.field : HasCoefficients(mode) ? 1 : 0;
    AppendKey(out, section, key.name, kMainKeyWidth);
    AppendDumpValue(out, value, key.constants, style);
    out += '\n';
  }
  out += '\n';
}

void AppendCoefficient(std::string& out, std::string_view section, std::string_view key,
                       int32_t value) {
  AppendKey(out, section, key, kCoefficientKeyWidth);
  AppendDecimal(out, value);
  out += '\n';
}

void AppendCoefficientBlock(TextSink& sink, const std::string& mode, std::string_view bytes,
                            const ManualMode& record) {
  const CoefficientKeys& keys = GetCoefficientKeys();
  const std::string hSection = mode + kHcoeffSection;
  const std::string vSection = mode + kVcoeffSection;
  std::string& out = sink.text();
  for (uint32_t k = 0; k < kHcoeffEntries; ++k) {
    const uint64_t at = TablePosition(record.hcoeff_offset) + 8 * k;
    const uint32_t w0 = LoadLe32(bytes, at);
    const uint32_t w1 = LoadLe32(bytes, at + 4);
    for (int i = 0; i < 3; ++i) AppendCoefficient(out, hSection, keys.h[k][i], CoefficientAt(w0, i));
    for (int i = 0; i < 2; ++i)
      AppendCoefficient(out, hSection, keys.h[k][3 + i], CoefficientAt(w1, i));
  }
  sink.FlushIfFull();
  for (uint32_t k = 0; k < kVcoeffEntries; ++k) {
    const uint32_t w = LoadLe32(bytes, TablePosition(record.vcoeff_offset) + 4 * k);
    for (int i = 0; i < 3; ++i) AppendCoefficient(out, vSection, keys.v[k][i], CoefficientAt(w, i));
  }
  out += '\n';
  sink.FlushIfFull();
}

void AppendSmbusBlock(TextSink& sink, const std::string& section, std::string_view bytes,
                      uint32_t count, uint32_t offset, size_t width) {
  std::string& out = sink.text();
  std::string key;
  // A negative count prints no entry.
  for (int32_t k = 0; k < static_cast<int32_t>(count); ++k) {
    const uint64_t at = TablePosition(offset) + sizeof(SmbusWrite) * static_cast<uint64_t>(k);
    for (size_t i = 0; i < std::size(kSmbusKeyPrefixes); ++i) {
      key = kSmbusKeyPrefixes[i];
      AppendDecimal(key, k);
      AppendKey(out, section, key, width);
      out += " 0x";
      AppendHex(out, LoadLe32(bytes, at + 4 * i), 2);
      out += '\n';
    }
    sink.FlushIfFull();
  }
  out += '\n';
}

void DumpMode(TextSink& sink, std::string_view bytes, int32_t j, ValueStyle style) {
  const ManualMode record = LoadModeRecord(bytes, j);
  const std::string mode = "manual_mode_" + std::to_string(j);
  std::string& out = sink.text();
  AppendMainBlock(out, mode, record, style);
  AppendValueLines(out, mode + kTimingSection, kTimingKeys, record.timing, kTimingKeyWidth, style);
  out += '\n';
  if (record.configure_vop != 0) {
    AppendValueLines(out, mode + kVopSection, kVopKeys, record, kVopKeyWidth, style);
    if (record.mode == kVopMode601) {
      AppendValueLines(out, mode + kVop601Section, kVop601Keys, record, kVop601KeyWidth, style);
    }
    out += '\n';
  }
  if (HasCoefficients(record)) AppendCoefficientBlock(sink, mode, bytes, record);
  if (record.premode_smbus_count != 0) {
    AppendSmbusBlock(sink, mode + kPremodeSection, bytes, record.premode_smbus_count,
                     record.premode_smbus_offset, kPremodeKeyWidth);
  }
  if (record.postmode_smbus_count != 0) {
    AppendSmbusBlock(sink, mode + kPostmodeSection, bytes, record.postmode_smbus_count,
                     record.postmode_smbus_offset, kPostmodeKeyWidth);
  }
  sink.FlushIfFull();
}

}  // namespace

std::string FindModeFileFault(std::string_view bytes) {
  if (bytes.size() < kModeFileHeaderSize) return Missing(bytes, "the mode count");
  const int32_t count = LoadModeCount(bytes);
  // The end of the last part the dump shows; a negative count shows none.
  uint64_t end = ModeRecordPosition(std::max(count, 0));
  for (int32_t j = 0; j < count; ++j) {
    if (ModeRecordPosition(j) + sizeof(ManualMode) > bytes.size())
      return Missing(bytes, "the record of mode ", j);
    const ManualMode mode = LoadModeRecord(bytes, j);
    if (HasCoefficients(mode) && (!Fits(bytes, mode.hcoeff_offset, kHcoeffTableSize, end) ||
                                  !Fits(bytes, mode.vcoeff_offset, kVcoeffTableSize, end))) {
      return Missing(bytes, "the coefficient tables of mode ", j);
    }
    const int32_t premode = static_cast<int32_t>(mode.premode_smbus_count);
    if (premode > 0 && !Fits(bytes, mode.premode_smbus_offset,
                             uint64_t{sizeof(SmbusWrite)} * static_cast<uint32_t>(premode), end)) {
      return Missing(bytes, "the pre-mode SMBus list of mode ", j);
    }
    const int32_t postmode = static_cast<int32_t>(mode.postmode_smbus_count);
    if (postmode > 0 && !Fits(bytes, mode.postmode_smbus_offset,
                              uint64_t{sizeof(SmbusWrite)} * static_cast<uint32_t>(postmode), end)) {
      return Missing(bytes, "the post-mode SMBus list of mode ", j);
    }
  }
  if (end == bytes.size()) return "";
  // A panel file, for one, holds a record where this count shows no mode.
  return "its last " + std::to_string(bytes.size() - end) + " bytes belong to no mode " +
         std::string(kPanelFileHint);
}

void DumpModeFile(std::string_view inputName, std::string_view bytes, TextSink& out,
                  ValueStyle style) {
  const int32_t count = LoadModeCount(bytes);
  std::string& text = out.text();
  AppendDumpHeader(text, inputName);
  text += "manual_display_mode_count ";
  AppendDecimal(text, count);
  text += "\n\n";
  for (int32_t j = 0; j < count; ++j) DumpMode(out, bytes, j, style);
}

size_t CountModeTimingSets(std::string_view bytes) {
  return static_cast<size_t>(std::max(LoadModeCount(bytes), 0));
}

TimingSet LoadModeTimingSet(std::string_view bytes, size_t index) {
  const int32_t j = static_cast<int32_t>(index);
  const std::string mode = "manual_mode_" + std::to_string(j);
  const ManualMode record = LoadModeRecord(bytes, j);
  return {mode, mode + kTimingSection, record.timing, true, DrivesCrt(record.output_path)};
}
