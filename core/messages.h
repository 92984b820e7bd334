// SPDX-License-Identifier: MIT
#ifndef QV_CORE_MESSAGES_H_
#define QV_CORE_MESSAGES_H_

// Every kind of message that a run on a file prints, with the stable code
// that a JSON document gives it and how grave it is (the lines of --timing
// and --export name their source instead, and go in no document). A script tests the code, never
// the text, which is made for people and may change with them; a code
// stays as long as the document's format version does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Severity : uint8_t {
  /// The run failed: nothing was written, or the file was not read.
  kError,
  /// A finding: the run went on, but the file may not be what was meant.
  kWarning,
  /// A doubt that is no fault of the file.
  kNote,
};

/// The kinds, in the order of kMessageKinds.
enum class MessageKind : uint8_t {
  // The input file.
  kInputUnreadable,
  kInvalidUtf16,
  kInvalidBinary,
  kUnwritableName,
  kOutOfMemory,
  kTooLarge,
  // The header of a text.
  kExpectedBinaryFile,
  kExpectedInfFile,
  kExpectedDiskId,
  kDiskIdLineBreak,
  kTextAfterDiskId,
  kNameWithFolder,
  // The settings of a text.
  kEndOfFile,
  kUnexpectedKey,
  kExpectedModeCount,
  kOtherToolsText,
  kUnknownValue,
  kValueOutOfRange,
  kCoefficientSum,
  kCoefficientBelowRange,
  kTextAfterModes,
  kClosingCtrlZ,
  kPanelWidthMismatch,
  kTextAfterExtraSizes,
  // The outputs of a compile.
  kOutputUnopenable,
  kOutputWriteFailed,
  kOldVersionKept,
  kOtherVersionKept,
  kLosesGroup,
  kLosesCapabilities,
  kPutBackFailed,
  kTemporaryNotRemoved,
  kStandardOutputLost,
  // The findings and notes of --check.
  kZeroActive,
  kNegativeActive,
  kBorderOrder,
  kPorchOrder,
  kSyncOrder,
  kNoBlanking,
  kFieldActiveMismatch,
  kFieldTotalMismatch,
  kNoSyncPulse,
  kNearStandard,
  kFieldHeight,
  kInterlaceFlagMissing,
  // The command line.
  kNamesOnText,
};

struct MessageKindInfo {
  MessageKind kind;
  std::string_view code;
  Severity severity;
};

/// One row per kind, in the order of MessageKind.
inline constexpr MessageKindInfo kMessageKinds[] = {
    {MessageKind::kInputUnreadable, "input-unreadable", Severity::kError},
    {MessageKind::kInvalidUtf16, "invalid-utf16", Severity::kError},
    {MessageKind::kInvalidBinary, "invalid-binary", Severity::kError},
    {MessageKind::kUnwritableName, "unwritable-name", Severity::kWarning},
    {MessageKind::kOutOfMemory, "out-of-memory", Severity::kError},
    {MessageKind::kTooLarge, "too-large", Severity::kError},
    {MessageKind::kExpectedBinaryFile, "expected-binary-file", Severity::kError},
    {MessageKind::kExpectedInfFile, "expected-inf-file", Severity::kError},
    {MessageKind::kExpectedDiskId, "expected-disk-id", Severity::kError},
    {MessageKind::kDiskIdLineBreak, "disk-id-line-break", Severity::kError},
    {MessageKind::kTextAfterDiskId, "text-after-disk-id", Severity::kWarning},
    {MessageKind::kNameWithFolder, "name-with-folder", Severity::kWarning},
    {MessageKind::kEndOfFile, "end-of-file", Severity::kError},
    {MessageKind::kUnexpectedKey, "unexpected-key", Severity::kError},
    {MessageKind::kExpectedModeCount, "expected-mode-count", Severity::kError},
    {MessageKind::kOtherToolsText, "other-tools-text", Severity::kError},
    {MessageKind::kUnknownValue, "unknown-value", Severity::kWarning},
    {MessageKind::kValueOutOfRange, "value-out-of-range", Severity::kError},
    {MessageKind::kCoefficientSum, "coefficient-sum", Severity::kWarning},
    {MessageKind::kCoefficientBelowRange, "coefficient-below-range", Severity::kWarning},
    {MessageKind::kTextAfterModes, "text-after-modes", Severity::kWarning},
    {MessageKind::kClosingCtrlZ, "closing-ctrl-z", Severity::kWarning},
    {MessageKind::kPanelWidthMismatch, "panel-width-mismatch", Severity::kWarning},
    {MessageKind::kTextAfterExtraSizes, "text-after-extra-sizes", Severity::kWarning},
    {MessageKind::kOutputUnopenable, "output-unopenable", Severity::kError},
    {MessageKind::kOutputWriteFailed, "output-write-failed", Severity::kError},
    {MessageKind::kOldVersionKept, "old-version-kept", Severity::kError},
    {MessageKind::kOtherVersionKept, "other-version-kept", Severity::kError},
    {MessageKind::kLosesGroup, "loses-group", Severity::kWarning},
    {MessageKind::kLosesCapabilities, "loses-capabilities", Severity::kWarning},
    {MessageKind::kPutBackFailed, "put-back-failed", Severity::kError},
    {MessageKind::kTemporaryNotRemoved, "temporary-not-removed", Severity::kWarning},
    {MessageKind::kStandardOutputLost, "standard-output-lost", Severity::kError},
    {MessageKind::kZeroActive, "zero-active", Severity::kWarning},
    {MessageKind::kNegativeActive, "negative-active", Severity::kWarning},
    {MessageKind::kBorderOrder, "border-order", Severity::kWarning},
    {MessageKind::kPorchOrder, "porch-order", Severity::kWarning},
    {MessageKind::kSyncOrder, "sync-order", Severity::kWarning},
    {MessageKind::kNoBlanking, "no-blanking", Severity::kWarning},
    {MessageKind::kFieldActiveMismatch, "field-active-mismatch", Severity::kWarning},
    {MessageKind::kFieldTotalMismatch, "field-total-mismatch", Severity::kWarning},
    {MessageKind::kNoSyncPulse, "no-sync-pulse", Severity::kWarning},
    {MessageKind::kNearStandard, "near-standard", Severity::kNote},
    {MessageKind::kFieldHeight, "field-height", Severity::kNote},
    {MessageKind::kInterlaceFlagMissing, "interlace-flag-missing", Severity::kNote},
    {MessageKind::kNamesOnText, "names-on-text", Severity::kError},
};

constexpr bool KindsInOrder() {
  for (size_t i = 0; i < std::size(kMessageKinds); ++i) {
    if (static_cast<size_t>(kMessageKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(KindsInOrder() && std::size(kMessageKinds) ==
                                    static_cast<size_t>(MessageKind::kNamesOnText) + 1);

constexpr const MessageKindInfo& InfoOf(MessageKind kind) {
  return kMessageKinds[static_cast<size_t>(kind)];
}

/// "error", "warning" or "note", as a document gives them.
std::string_view SeverityName(Severity severity);

/// A message as a document gives it.
struct LoggedMessage {
  MessageKind kind;
  /// The line of the text it is about, or 0.
  int32_t line;
  /// The text as the tool prints it, without its line feed.
  std::string text;
  /// The timing key a finding or note of --check is about, or empty.
  std::string_view key;
};

/// Collects the messages of a run while it lasts, for its JSON document;
/// a run that writes none keeps no log, and the messages cost nothing more.
class MessageLog {
 public:
  MessageLog();
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  const std::vector<LoggedMessage>& messages() const { return messages_; }
  /// Takes the messages logged so far, so that the next part of a
  /// document starts empty.
  std::vector<LoggedMessage> Take();

 private:
  friend void Report(std::string& out, MessageKind kind, int32_t line, std::string_view text,
                     std::string_view key);
  std::vector<LoggedMessage> messages_;
  MessageLog* outer_;
};

/// Appends `text`, which ends with a line feed, to `out`, and logs it as a
/// message of `kind` about `line` (0 for none) and the timing key `key`
/// when a log is open.
void Report(std::string& out, MessageKind kind, int32_t line, std::string_view text,
            std::string_view key = {});

/// `text` after logging it as Report does, for a message that is written
/// out where it is made.
std::string Logged(MessageKind kind, std::string text);

#endif  // QV_CORE_MESSAGES_H_
