// SPDX-License-Identifier: MIT
#include "hdmi_timings.h"

#include <iterator>
#include <utility>

#include "notation_text.h"
#include "number_format.h"

namespace {

constexpr uint64_t kLargestNumber = 0xFFFFFFFF;
constexpr uint64_t kLargestPort = 255;

struct KeyName {
  std::string_view name;
  HdmiTimings::Key key;
};

constexpr KeyName kKeys[] = {{"hdmi_timings", HdmiTimings::Key::kHdmi},
                             {"dpi_timings", HdmiTimings::Key::kDpi}};

// Takes "hdmi_timings=" or "dpi_timings=" off the front of `text`.
bool ReadKey(std::string_view& text, HdmiTimings::Key& key, int64_t& port, std::string& error) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return true;
  std::string_view name = text.substr(0, equals);
  while (!name.empty() && IsNotationBlank(name.back())) name.remove_suffix(1);
  while (!name.empty() && IsNotationBlank(name.front())) name.remove_prefix(1);
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    uint64_t number = 0;
    if (!ReadBoundedNumber(name.substr(colon + 1), kLargestPort, false, number)) {
      error = "the port of " + QuoteWord(name) + " is not a number of 0 to 255";
      return false;
    }
    port = static_cast<int64_t>(number);
  }
  for (const KeyName& known : kKeys) {
    if (name.substr(0, colon) == known.name) {
      key = known.key;
      text.remove_prefix(equals + 1);
      return true;
    }
  }
  error = QuoteWord(name.substr(0, colon)) + " is neither hdmi_timings nor dpi_timings";
  return false;
}

bool CheckBit(const HdmiTimings& t, int64_t HdmiTimings::*field, const char* name,
              std::string& why) {
  if (t.*field == 0 || t.*field == 1) return true;
  why = std::string(name) + " is " + std::to_string(t.*field) + ", not 0 or 1";
  return false;
}

bool CheckWritable(const HdmiTimings& t, std::string& why) {
  if (t.port < -1 || t.port > static_cast<int64_t>(kLargestPort)) {
    why = "port " + std::to_string(t.port) + " is not one of 0 to 255";
    return false;
  }
  for (const HdmiField& f : kHdmiFields) {
    if (t.*f.field < 0 || t.*f.field > static_cast<int64_t>(kLargestNumber)) {
      why = std::string(f.name) + " " + std::to_string(t.*f.field) +
            (t.*f.field < 0 ? " is negative" : " is past 32 bits");
      return false;
    }
  }
  const HdmiField* zero = nullptr;
  for (const HdmiField& f : kHdmiFields) {
    const bool mustCount =
        f.field == &HdmiTimings::h_active_pixels || f.field == &HdmiTimings::h_sync_pulse ||
        f.field == &HdmiTimings::v_active_lines || f.field == &HdmiTimings::v_sync_pulse ||
        f.field == &HdmiTimings::pixel_freq;
    if (mustCount && t.*f.field == 0 && zero == nullptr) zero = &f;
  }
  if (zero != nullptr) {
    why = std::string(zero->name) + " is 0";
    return false;
  }
  if (!CheckBit(t, &HdmiTimings::h_sync_polarity, "h_sync_polarity", why) ||
      !CheckBit(t, &HdmiTimings::v_sync_polarity, "v_sync_polarity", why) ||
      !CheckBit(t, &HdmiTimings::interlaced, "interlaced", why)) {
    return false;
  }
  if (t.interlaced == 1) {
    why =
        "an interlaced timing is not written: what its half-line sync offsets mean is not "
        "settled";
    return false;
  }
  if (t.v_sync_offset_a != 0 || t.v_sync_offset_b != 0) {
    why = "a progressive timing has no sync offsets (v_sync_offset_a and _b are 0)";
    return false;
  }
  if (t.aspect_ratio > static_cast<int64_t>(std::size(kHdmiAspectRatios))) {
    why = "aspect_ratio " + std::to_string(t.aspect_ratio) + " is no code of 0 to 8";
    return false;
  }
  return true;
}

}  // namespace

bool ReadHdmiTimings(std::string_view text, HdmiTimings& timings, std::string& error) {
  HdmiTimings t;
  if (!ReadKey(text, t.key, t.port, error)) return false;
  size_t at = 0;
  size_t count = 0;
  while (true) {
    while (at < text.size() && IsNotationBlank(text[at])) ++at;
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && !IsNotationBlank(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    if (count >= std::size(kHdmiFields)) {
      error = QuoteWord(word) + " follows the seventeen numbers";
      return false;
    }
    const HdmiField& f = kHdmiFields[count];
    uint64_t value = 0;
    if (!ReadBoundedNumber(word, kLargestNumber, false, value)) {
      error =
          std::string(f.name) + " " + QuoteWord(word) + " is not a whole number of at most 32 bits";
      return false;
    }
    t.*f.field = static_cast<int64_t>(value);
    ++count;
    at = end;
  }
  if (count < std::size(kHdmiFields)) {
    error = "the line ends before " + std::string(kHdmiFields[count].name) +
            "; it holds seventeen numbers";
    return false;
  }
  for (const auto& [field, name] : {std::pair{&HdmiTimings::h_sync_polarity, "h_sync_polarity"},
                                    std::pair{&HdmiTimings::v_sync_polarity, "v_sync_polarity"},
                                    std::pair{&HdmiTimings::interlaced, "interlaced"}}) {
    if (!CheckBit(t, field, name, error)) return false;
  }
  timings = t;
  return true;
}

bool WriteHdmiTimings(const HdmiTimings& t, std::string& out, std::string& why) {
  if (!CheckWritable(t, why)) return false;
  for (const KeyName& known : kKeys) {
    if (known.key == t.key) out += known.name;
  }
  if (t.port >= 0) {
    out += ':';
    AppendDecimal(out, t.port);
  }
  char separator = '=';
  for (const HdmiField& f : kHdmiFields) {
    out += separator;
    AppendDecimal(out, t.*f.field);
    separator = ' ';
  }
  out += '\n';
  return true;
}
