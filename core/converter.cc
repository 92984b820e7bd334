// SPDX-License-Identifier: MIT
#include "converter.h"

#include <new>
#include <vector>

#include "console.h"
#include "display_timing.h"
#include "output_commit.h"
#include "platform_file.h"
#include "settings_header.h"
#include "text_encoding.h"

namespace {

int DumpBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes) {
  std::string errors = "Binary Input File: ";
  errors += inputName;
  errors += '\n';
  const std::string missing = tool.findMissingPart(bytes);
  if (!missing.empty()) {
    errors += "Invalid binary file: ";
    errors += inputName;
    errors += " - " + missing + " lies beyond the end of the file\n";
  }
  WriteStandard(StandardStream::kError, errors);
  if (!missing.empty()) return 1;
  TextSink out(StandardStream::kOutput);
  tool.dump(inputName, bytes, out);
  if (!out.Flush()) {
    WriteStandard(StandardStream::kError,
                  "Unable to write standard output (" + ErrorText(out.error()) + ")\n");
    return 1;
  }
  return 0;
}

// Writes the messages gathered so far to standard output before any output
// changes, so that a run whose messages are lost changes nothing.
bool PrintMessagesFirst() {
  const int error = WriteStandard(StandardStream::kOutput, g_console);
  g_console.clear();
  if (error != 0) {
    WriteStandard(StandardStream::kError,
                  "Unable to write standard output (" + ErrorText(error) + ")\n");
    return false;
  }
  StopCatchingBrokenPipe();
  return true;
}

// The text path of a run; `printFirst` prints the messages before the
// outputs change, as the tools do.
int CompileAndCommit(const ConverterTool& tool, std::string_view inputName,
                     std::string_view input, bool printFirst, std::string* binary) {
  if (binary != nullptr) binary->clear();
  std::string converted;
  std::string_view decoded;
  if (!DecodeText(input, converted, decoded)) {
    g_console += "Invalid file: ";
    g_console += inputName;
    g_console += " is not valid UTF-16 text\n";
    return 1;
  }
  // The text ends at the first zero byte.
  TextBuffer text{decoded.substr(0, decoded.find('\0'))};
  SettingsHeader header;
  OutputFile binaryFile;
  OutputFile infFile;
  if (!ReadSettingsHeader(text, header, binaryFile, infFile)) return 1;
  BinaryImage image;
  if (!tool.compile(text, image)) return 1;
  std::string inf;
  WriteDriverInf(tool.infVariant, inf, header.infName, header.diskId, header.binaryName,
                 static_cast<int64_t>(image.size()), TodaysLocalDate());
  PendingOutput outputs[] = {{binaryFile, header.binaryName, {image.head, image.tail}},
                             {infFile, header.infName, {inf}}};
  if (!StageOutputs(outputs)) return 1;
  if (printFirst && !PrintMessagesFirst()) return 1;
  if (!CommitOutputs(outputs)) return 1;
  if (binary != nullptr) *binary = image.Bytes();
  return 0;
}

int PrintUsage(const ConverterTool& tool, bool asked) {
  g_console += tool.usage;
  if (!asked) return 2;
  g_console += "See the manual pages ";
  g_console += tool.name;
  g_console += "(1) and ";
  g_console += tool.name;
  g_console += "(5) for the options and the file format.\n";
  return 0;
}

int Convert(const std::vector<std::string>& arguments, const ConverterTool& tool) {
  if (arguments.size() != 2) return PrintUsage(tool, false);
  const std::string& inputName = arguments[1];
  if (IsHelpSwitch(inputName)) return PrintUsage(tool, true);
  if (inputName == "--version") {
    g_console += std::string(tool.name) + " (qvtools) " QV_VERSION "\n";
    return 0;
  }
  std::string input;
  const int error = inputName == "-" ? ReadStandardInput(input) : ReadWholeFile(inputName, input);
  if (error != 0) {
    g_console += "Unable to open input file: " + inputName + " (" + ErrorText(error) + ")\n";
    return 1;
  }
  if (HasMagic(input)) return DumpBinary(tool, inputName, input);
  CatchTerminationSignals();
  return CompileAndCommit(tool, inputName, input, true, nullptr);
}

}  // namespace

int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                std::string* binary) {
  return CompileAndCommit(tool, inputName, input, false, binary);
}

int RunConverter(int argc, char** argv, const ConverterTool& tool) {
  PrepareProcess();
  int status;
  try {
    status = Convert(CommandLineArguments(argc, argv), tool);
  } catch (const std::bad_alloc&) {
    g_console += "Unable to allocate memory.  Exiting...\n";
    status = 1;
  }
  WriteStandard(StandardStream::kOutput, g_console);
  return status;
}
