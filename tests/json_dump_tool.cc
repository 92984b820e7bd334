// SPDX-License-Identifier: MIT
// Writes the dump document of a binary file to standard output, as the
// tools will with --json, for the schema test and the benchmark:
//   qv_json_dump qvcustom|qvpanel FILE
// Exit status 0 for a document of the file's records, 1 when the file is
// refused or cannot be read, 2 for a wrong command line or a text.

#include <string>
#include <vector>

#include "display_timing.h"
#include "input_text.h"
#include "mode_json.h"
#include "panel_json.h"
#include "platform_file.h"
#include "text_sink.h"

int main(int argc, char** argv) {
  PrepareProcess();
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  const std::string tool = arguments.size() == 3 ? arguments[1] : "";
  if (tool != "qvcustom" && tool != "qvpanel") {
    WriteStandard(StandardStream::kError, "Usage: qv_json_dump qvcustom|qvpanel FILE\n");
    return 2;
  }
  const std::string& name = arguments[2];
  InputFile file;
  std::string input;
  if (ReadInput(name, false, file, input) != 0) return 1;
  if (!HasMagic(input)) {
    WriteStandard(StandardStream::kError, name + " is not a binary file\n");
    return 2;
  }
  TextSink out(StandardStream::kOutput);
  const bool accepted = WriteBinaryDumpDocument(
      tool == "qvcustom" ? kModeDumpDocument : kPanelDumpDocument, name, input, out);
  return out.Flush() && accepted ? 0 : 1;
}
