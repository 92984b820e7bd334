// SPDX-License-Identifier: MIT
#include "console.h"

#include "messages.h"
#include "platform_file.h"

// Messages gather in one string and leave in one write; if that fails, the reason goes to standard
// error.
std::string g_console;

bool WriteMessages() {
  const int error = WriteStandard(StandardStream::kOutput, g_console);
  // Cleared even after a failure, so a later call does not repeat them.
  g_console.clear();
  if (error != 0) ReportLostStandardOutput(error);
  return error == 0;
}

void ReportLostStandardOutput(int error) {
  WriteStandard(StandardStream::kError,
                Logged(MessageKind::kStandardOutputLost,
                       "Unable to write standard output (" + ErrorText(error) + ")\n"));
}
