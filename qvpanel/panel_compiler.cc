// SPDX-License-Identifier: MIT
#include "panel_compiler.h"

#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "console.h"
#include "messages.h"
#include "panel_file.h"
#include "record_bytes.h"
#include "value_parser.h"

namespace {

// Reads a key and its value, which may be an OR-list.
bool ReadKeyLine(TextBuffer& text, std::string_view expected, uint32_t& field) {
  std::string_view token;
  if (!text.ReadToken(token, false)) return false;
  // The key is kept when it is wrong, since reading the value moves the text.
  const std::string wrongKey = token != expected ? std::string(token) : std::string();
  if (!text.ReadToken(token, false)) return false;
  if (!wrongKey.empty()) {
    PrintExpected(expected, wrongKey);
    if (expected == kPanelFirstKey && wrongKey == kModeCountKey) {
      Report(g_console, MessageKind::kOtherToolsText, g_lineNumber,
             std::string(kModeTextHint) + "\n");
    }
    return false;
  }
  if (!ReadFieldValue(text, token, field)) return false;
  text.NoteSettingLine();
  return true;
}

bool AppendExtraSize(BlockBytes& sizes, const ExtraSize& size) {
  try {
    sizes.AppendRecord(size);
  } catch (const std::bad_alloc&) {
    Report(g_console, MessageKind::kOutOfMemory, 0, "Failed to allocate space for new modes!\n");
    return false;
  }
  return true;
}

// How reading one extra size ended.
enum class ExtraSizeRead {
  kAppended,    // a complete entry was appended
  kEndOfInput,  // nothing but blanks was left
  kListEnds,    // the text goes on with something that is not a complete entry
  kCtrlZ,       // a Ctrl-Z ends the text; the warning is printed
  kNoMemory,    // the list could not grow; the message is printed
};

// Reads one extra size and appends it to `sizes`.
ExtraSizeRead ReadExtraSize(TextBuffer& text, BlockBytes& sizes) {
  std::string_view token;
  if (!text.ReadToken(token, true)) return ExtraSizeRead::kEndOfInput;
  if (WarnOfClosingCtrlZ(text, token)) return ExtraSizeRead::kCtrlZ;
  ExtraSize size;
  if (token != kExtraWidthKey || !text.ReadToken(token, true)) return ExtraSizeRead::kListEnds;
  size.extra_width = ParseTextValue(token);
  text.NoteSettingLine();
  if (!text.ReadToken(token, true) || token != kExtraHeightKey || !text.ReadToken(token, true)) {
    return ExtraSizeRead::kListEnds;
  }
  size.extra_height = ParseTextValue(token);
  text.NoteSettingLine();
  return AppendExtraSize(sizes, size) ? ExtraSizeRead::kAppended : ExtraSizeRead::kNoMemory;
}

// Reads the 23 key lines into `panel`, noting in `lines` (when given) the
// line of each timing value, warns when hactive differs from panel_width,
// then reads extra sizes into `sizes` until one is incomplete, warning when
// text other than blanks is left unread. False after printing the first
// error.
bool CompilePanelText(TextBuffer& text, PanelCustomization& panel, BlockBytes& sizes,
                      TimingLines* lines) {
  panel = PanelCustomization{};
  for (const PanelKey& key : kPanelSwitchKeys) {
    if (!ReadKeyLine(text, key.name, panel.*key.field)) return false;
  }
  TimingKeyLines keyLines{};
  for (size_t i = 0; i < std::size(kTimingKeys); ++i) {
    const TimingKey& key = kTimingKeys[i];
    if (!key.inPanel) continue;
    if (!ReadKeyLine(text, key.name, panel.timing.*key.field)) return false;
    keyLines[i] = g_lineNumber;
  }
  if (lines != nullptr) lines->push_back(keyLines);
  if (panel.timing.hactive != panel.timing.panel_width) {
    PrintWarning(MessageKind::kPanelWidthMismatch, "WARNING: Panel width does not match hactive.\n");
  }
  for (;;) {
    switch (ReadExtraSize(text, sizes)) {
      case ExtraSizeRead::kAppended:
        continue;
      case ExtraSizeRead::kEndOfInput:
      case ExtraSizeRead::kCtrlZ:
        return true;
      case ExtraSizeRead::kListEnds:
        PrintLineWarning(MessageKind::kTextAfterExtraSizes,
                         "the extra-size list ends here; the rest of the file is not read\n");
        return true;
      case ExtraSizeRead::kNoMemory:
        return false;
    }
  }
}

}  // namespace

bool CompilePanelFile(TextBuffer& text, BinaryImage& image, TimingLines* lines) {
  PanelCustomization panel;
  // The list can be as large as the text: it grows in the image's blocks.
  if (!CompilePanelText(text, panel, image.records, lines)) return false;
  image.head = kMagic;
  AppendRecord(image.head, panel);
  image.simultaneousCrt = static_cast<int32_t>(panel.simultaneous_CRT);
  return true;
}
