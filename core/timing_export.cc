// SPDX-License-Identifier: MIT
#include "timing_export.h"

#include <vector>

#include "notation_timing.h"

namespace {

// Turns timing sets into text in one of four notations. Each set's words first become a
// StandardTiming, then the notation's own struct, then text. Line notations are written set by
// set, while device-tree nodes are collected and written together after the loop. A refused set
// adds its reason to the errors and the loop goes on.
enum class Format : uint8_t { kModeline, kDeviceTree, kHdmi, kEdid };

constexpr struct {
  std::string_view word;
  Format format;
} kFormats[] = {
    {"modeline", Format::kModeline},
    {"dt", Format::kDeviceTree},
    {"hdmi", Format::kHdmi},
    {"edid", Format::kEdid},
};

// Writes one set in a notation of a line each; false with the reason.
bool WriteLine(Format format, const TimingSet& set, const StandardTiming& timing, std::string& out,
               std::string& note, std::string& why) {
  switch (format) {
    case Format::kModeline: {
      Modeline modeline;
      // The && stops at the first step that fails, so `why` keeps that step's reason.
      return ToModeline(timing, set.name, modeline, why) && WriteModeline(modeline, out, why);
    }
    case Format::kHdmi: {
      HdmiTimings line;
      return ToHdmiTimings(timing, line, why) && WriteHdmiTimings(line, out, why);
    }
    // Only this conversion can fill `note`; a refusal here comes from the writer.
    case Format::kEdid:
      return WriteDetailedTiming(ToEdid(timing, note), out, why);
    // ExportTimingSets handles this format itself, because its nodes share one block.
    case Format::kDeviceTree:
      break;
  }
  return false;
}

}  // namespace

const std::string_view kExportFormats = "modeline, dt, hdmi or edid";

bool IsExportFormat(std::string_view format) {
  for (const auto& f : kFormats) {
    if (f.word == format) return true;
  }
  return false;
}

bool ExportTimingSets(std::string_view formatWord, std::string_view fileName,
                      std::span<const TimingSet> sets, std::string& out, std::string& errors) {
  // A word that matches no entry leaves modeline in force, so callers must check it with
  // IsExportFormat first.
  Format format = Format::kModeline;
  for (const auto& f : kFormats) {
    if (f.word == formatWord) format = f.format;
  }
  bool all = true;
  std::vector<DeviceTreeTiming> nodes;
  for (const TimingSet& set : sets) {
    const std::string label = std::string(fileName) + ", " + set.name;
    StandardTiming timing;
    std::string note;
    std::string why;
    bool written = TimingOfWords(set.timing, timing, why);
    if (written && format == Format::kDeviceTree) {
      DeviceTreeTiming node;
      written = ToDeviceTree(timing, set.name, node, why);
      // The writer checks the whole node; one alone says whether it holds.
      std::string text;
      if (written) written = WriteDisplayTimings({node}, text, why);
      if (written) nodes.push_back(node);
    } else if (written) {
      written = WriteLine(format, set, timing, out, note, why);
    }
    // Reported even for a set that is then refused, which gives two lines.
    if (!note.empty()) errors += label + ": " + note + "\n";
    if (!written) {
      errors += label + ": " + why + "\n";
      all = false;
    }
  }
  // With no accepted node, `out` stays untouched.
  if (!nodes.empty()) {
    std::string why;
    WriteDisplayTimings(nodes, out, why);
  }
  return all;
}
