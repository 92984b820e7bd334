// SPDX-License-Identifier: MIT
#include "mode_compiler.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "le32.h"
#include "messages.h"
#include "mode_file.h"
#include "number_format.h"
#include "record_bytes.h"
#include "value_parser.h"

namespace {

constexpr std::string_view kCoefficientTooLarge = "maximum coefficient size is 511\n";
constexpr std::string_view kCoefficientSum = "Coefficients do not add up to 512\n";

// Prints "ERROR: line N - " and `message`, for a value out of its range.
void PrintLineError(std::string_view message) {
  Report(g_console, MessageKind::kValueOutOfRange, g_lineNumber,
         "ERROR: line " + std::to_string(g_lineNumber) + " - " + std::string(message));
}

// Reads one setting line: the section, the key and the value, which may be
// an OR-list. All three words are read before a wrong name is reported;
// each is compared as it is read, since reading on moves the text.
bool ReadSetting(TextBuffer& text, std::string_view section, std::string_view key,
                 uint32_t& value) {
  std::string_view token;
  if (!text.ReadToken(token, false)) return false;
  // The first wrong name and the name expected in its place.
  std::optional<std::string> wrong;
  std::string_view expected;
  if (token != section) {
    wrong = token;
    expected = section;
  }
  if (!text.ReadToken(token, false)) return false;
  if (!wrong && token != key) {
    wrong = token;
    expected = key;
  }
  if (!text.ReadToken(token, false)) return false;
  if (wrong) {
    PrintExpected(expected, *wrong);
    return false;
  }
  if (!ReadFieldValue(text, token, value)) return false;
  text.NoteSettingLine();
  return true;
}

template <typename Record, typename Key, size_t N>
bool ReadSettings(TextBuffer& text, std::string_view section, const Key (&keys)[N],
                  Record& record) {
  for (const Key& key : keys) {
    if (!ReadSetting(text, section, key.name, record.*key.field)) return false;
  }
  return true;
}

// The state of one compile: where the next table goes and the mode at hand.
struct ModeCompile {
  TextBuffer& text;
  uint64_t recordsSize;
  BlockBytes& tables;
  TimingLines* lines;  // the lines of the timing values, when asked for
  std::string mode;    // "manual_mode_j"

  uint64_t NextTableOffset() const { return recordsSize + tables.size(); }
  std::string Section(std::string_view suffix) const {
    std::string section = mode;
    section.append(suffix);
    return section;
  }
};

bool ReadMainSection(ModeCompile& c, ManualMode& mode, uint32_t& customCoefficients) {
  for (const ModeKey& key : kModeKeys) {
    uint32_t& field = key.field != nullptr ? mode.*key.field : customCoefficients;
    if (!ReadSetting(c.text, c.mode, key.name, field)) return false;
  }
  return true;
}

bool ReadVopSections(ModeCompile& c, ManualMode& mode) {
  if (!ReadSettings(c.text, c.Section(kVopSection), kVopKeys, mode)) return false;
  if (mode.mode != kVopMode601) return true;
  return ReadSettings(c.text, c.Section(kVop601Section), kVop601Keys, mode);
}

bool CheckCoefficient(bool tooLarge) {
  if (tooLarge) PrintLineError(kCoefficientTooLarge);
  return !tooLarge;
}

void CheckCoefficientSum(int64_t sum) {
  if (sum != 512) PrintLineWarning(MessageKind::kCoefficientSum, kCoefficientSum);
}

// A horizontal coefficient below the 10-bit range keeps only its low bits
// and reads back as another number.
void CheckCoefficientRange(int32_t value) {
  if (value >= -512) return;
  std::string message = "coefficient ";
  AppendDecimal(message, value);
  message += " lies below -512; stored as ";
  AppendDecimal(message, CoefficientAt(static_cast<uint32_t>(value), 0));
  message += '\n';
  PrintLineWarning(MessageKind::kCoefficientBelowRange, message);
}

uint32_t PackCoefficients(const int32_t* c, int n) {
  uint32_t word = 0;
  for (int i = 0; i < n; ++i) word |= (static_cast<uint32_t>(c[i]) & 0x3FF) << (10 * i);
  return word;
}

// Appends the horizontal then the vertical table, entry by entry as read.
bool ReadCoefficientSections(ModeCompile& c, ManualMode& mode) {
  const uint64_t offset = c.NextTableOffset();
  if (offset + kCoefficientBlockSize > UINT32_MAX) {
    Report(g_console, MessageKind::kTooLarge, 0, "Error allocating coefficient buffer.  Exiting...\n");
    return false;
  }
  mode.hcoeff_offset = static_cast<uint32_t>(offset);
  mode.vcoeff_offset = static_cast<uint32_t>(offset + kHcoeffTableSize);
  const CoefficientKeys& keys = GetCoefficientKeys();
  const std::string hSection = c.Section(kHcoeffSection);
  for (uint32_t k = 0; k < kHcoeffEntries; ++k) {
    int32_t values[5];
    int64_t sum = 0;
    for (int i = 0; i < 5; ++i) {
      uint32_t value;
      if (!ReadSetting(c.text, hSection, keys.h[k][i], value)) return false;
      // Signed: a negative horizontal coefficient passes, however low, and
      // keeps its low 10 bits.
      values[i] = static_cast<int32_t>(value);
      if (!CheckCoefficient(values[i] >= 512)) return false;
      CheckCoefficientRange(values[i]);
      sum += values[i];
    }
    CheckCoefficientSum(sum);
    AppendLe32(c.tables, PackCoefficients(values, 3));
    AppendLe32(c.tables, PackCoefficients(values + 3, 2));
  }
  const std::string vSection = c.Section(kVcoeffSection);
  for (uint32_t k = 0; k < kVcoeffEntries; ++k) {
    int32_t values[3];
    int64_t sum = 0;
    for (int i = 0; i < 3; ++i) {
      uint32_t value;
      if (!ReadSetting(c.text, vSection, keys.v[k][i], value)) return false;
      // Unsigned, unlike the horizontal check above, and on purpose: a
      // negative vertical coefficient is far above 511 and fails.
      if (!CheckCoefficient(value > 511)) return false;
      values[i] = static_cast<int32_t>(value);
      sum += values[i];
    }
    CheckCoefficientSum(sum);
    AppendLe32(c.tables, PackCoefficients(values, 3));
  }
  return true;
}

struct SmbusList {
  std::string_view suffix;
  std::string_view allocationMessage;
};

constexpr SmbusList kPremodeList = {kPremodeSection,
                                    "Error allocating Pre-mode SMBus buffer.  Exiting...\n"};
constexpr SmbusList kPostmodeList = {kPostmodeSection,
                                     "Error allocating Post-mode SMBus buffer.  Exiting...\n"};

// The range message of each word of an SMBus entry, in file order.
constexpr std::string_view kSmbusRangeMessages[] = {
    "SMBus base must be less than 256\n",
    "SMBus address must be less than 256\n",
    "SMBus data must be less than 256\n",
};
static_assert(std::size(kSmbusRangeMessages) == std::size(kSmbusKeyPrefixes));

// Appends a list of `count` SMBus writes as they are read, so memory
// follows the text and not the count it declares.
bool ReadSmbusSection(ModeCompile& c, const SmbusList& list, uint32_t count, uint32_t& offset) {
  const uint64_t size = uint64_t{12} * count;
  const uint64_t start = c.NextTableOffset();
  if (static_cast<int32_t>(count) < 0 || size > UINT32_MAX || start + size > UINT32_MAX) {
    Report(g_console, MessageKind::kTooLarge, 0, list.allocationMessage);
    return false;
  }
  offset = static_cast<uint32_t>(start);
  const std::string section = c.Section(list.suffix);
  std::string key;
  for (uint32_t k = 0; k < count; ++k) {
    for (size_t i = 0; i < std::size(kSmbusKeyPrefixes); ++i) {
      key = kSmbusKeyPrefixes[i];
      AppendDecimal(key, k);
      uint32_t value;
      if (!ReadSetting(c.text, section, key, value)) return false;
      if (value > 255) {
        PrintLineError(kSmbusRangeMessages[i]);
        return false;
      }
      AppendLe32(c.tables, value);
    }
  }
  return true;
}

// Reads the timing section, noting the line on which each value ends.
bool ReadTimingSection(ModeCompile& c, DisplayTiming& timing) {
  const std::string section = c.Section(kTimingSection);
  TimingKeyLines lines{};
  for (size_t i = 0; i < std::size(kTimingKeys); ++i) {
    if (!ReadSetting(c.text, section, kTimingKeys[i].name, timing.*kTimingKeys[i].field)) {
      return false;
    }
    lines[i] = g_lineNumber;
  }
  if (c.lines != nullptr) c.lines->push_back(lines);
  return true;
}

bool CompileMode(ModeCompile& c, ManualMode& mode) {
  uint32_t customCoefficients = 0;
  if (!ReadMainSection(c, mode, customCoefficients) || !ReadTimingSection(c, mode.timing)) {
    return false;
  }
  if (mode.configure_vop != 0 && !ReadVopSections(c, mode)) return false;
  if (customCoefficients != 0 && !ReadCoefficientSections(c, mode)) return false;
  if (mode.premode_smbus_count != 0 &&
      !ReadSmbusSection(c, kPremodeList, mode.premode_smbus_count, mode.premode_smbus_offset)) {
    return false;
  }
  if (mode.postmode_smbus_count != 0 &&
      !ReadSmbusSection(c, kPostmodeList, mode.postmode_smbus_count, mode.postmode_smbus_offset)) {
    return false;
  }
  return true;
}

// Compiles `count` (at least 1) modes into the records of `image` and
// their tables into its tables, which follow the records. Prints the first
// error, and warnings as they come; false after an error.
bool CompileModeText(TextBuffer& text, int32_t count, BinaryImage& image, TimingLines* lines) {
  ModeCompile c{text, uint64_t{sizeof(ManualMode)} * static_cast<uint32_t>(count), image.tables,
                lines, {}};
  for (int32_t j = 0; j < count; ++j) {
    c.mode = "manual_mode_" + std::to_string(j);
    ManualMode mode{};
    if (!CompileMode(c, mode)) return false;
    image.records.AppendRecord(mode);
  }
  return true;
}

}  // namespace

bool CompileModeFile(TextBuffer& text, BinaryImage& image, TimingLines* lines) {
  std::string_view token;
  if (!text.ReadToken(token, false)) return false;
  const bool countKey = token == kModeCountKey;
  const bool panelKey = token == kPanelFirstKey;
  std::string_view value;
  if (!text.ReadToken(value, false)) return false;
  if (!countKey) {
    Report(g_console, MessageKind::kExpectedModeCount, g_lineNumber,
           "Invalid File Syntax!  Fourth line should be 'manual_display_mode_count xxxx'\n");
    if (panelKey) {
      Report(g_console, MessageKind::kOtherToolsText, g_lineNumber,
             std::string(kPanelTextHint) + "\n");
    }
    return false;
  }
  const int32_t count = static_cast<int32_t>(ParseTextValue(value));
  text.NoteSettingLine();
  if (count < 0 || uint64_t{sizeof(ManualMode)} * static_cast<uint32_t>(count) > UINT32_MAX) {
    Report(g_console, MessageKind::kTooLarge, 0, "Unable to allocate memory.  Exiting...\n");
    return false;
  }
  if (count > 0 && !CompileModeText(text, count, image, lines)) return false;
  std::string_view unread;
  if (text.ReadToken(unread, true) && !WarnOfClosingCtrlZ(text, unread)) {
    PrintLineWarning(MessageKind::kTextAfterModes, "the text after the last mode is not read\n");
  }
  image.head = kMagic;
  AppendLe32(image.head, static_cast<uint32_t>(count));
  return true;
}
