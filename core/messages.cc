// SPDX-License-Identifier: MIT
#include "messages.h"

namespace {

// The innermost log open, which receives the messages.
MessageLog* g_log = nullptr;

}  // namespace

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      break;
  }
  return "note";
}

MessageLog::MessageLog() : outer_(g_log) { g_log = this; }

MessageLog::~MessageLog() { g_log = outer_; }

std::vector<LoggedMessage> MessageLog::Take() {
  std::vector<LoggedMessage> taken;
  taken.swap(messages_);
  return taken;
}

std::string Logged(MessageKind kind, std::string text) {
  std::string out;
  Report(out, kind, 0, text);
  return out;
}

void Report(std::string& out, MessageKind kind, int32_t line, std::string_view text,
            std::string_view key) {
  out += text;
  if (g_log == nullptr) return;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  g_log->messages_.push_back({kind, line, std::string(text), key});
}
