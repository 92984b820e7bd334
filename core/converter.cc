// SPDX-License-Identifier: MIT
#include "converter.h"

#include <new>
#include <vector>

#include "console.h"
#include "display_timing.h"
#include "output_commit.h"
#include "platform_file.h"
#include "settings_header.h"
#include "termination.h"
#include "text_encoding.h"

namespace {

int DumpBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes,
               ValueStyle style) {
  std::string errors = "Binary Input File: ";
  errors += inputName;
  errors += '\n';
  const std::string fault = tool.findFault(bytes);
  std::string written;
  if (!fault.empty()) {
    errors += "Invalid binary file: ";
    errors += inputName;
    errors += " - " + fault + "\n";
  } else if (!WriteOutputName(inputName, written)) {
    errors += "Warning: the name ";
    errors += inputName;
    errors += " cannot be written so that this text compiles back to it\n";
  }
  WriteStandard(StandardStream::kError, errors);
  if (!fault.empty()) return 1;
  TextSink out(StandardStream::kOutput);
  tool.dump(inputName, bytes, out, style);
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
                     std::string_view input, const OutputPlace& place, bool printFirst,
                     std::string* binary) {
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
  if (!ReadSettingsHeader(text, place, header, binaryFile, infFile)) return 1;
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
  g_console += HelpText(tool.name);
  return 0;
}

int Convert(const std::vector<std::string>& arguments, const ConverterTool& tool) {
  // The word after --names is the file name, whatever it looks like.
  const bool names = arguments.size() == 3 && arguments[1] == "--names";
  if (arguments.size() != 2 && !names) return PrintUsage(tool, false);
  const std::string& inputName = arguments.back();
  if (!names && IsHelpSwitch(inputName)) return PrintUsage(tool, true);
  if (!names && inputName == "--version") {
    g_console += std::string(tool.name) + " (qvtools) " QV_VERSION "\n";
    return 0;
  }
  if (!names && inputName == "--names") return PrintUsage(tool, false);
  std::string input;
  FileIdentity identity;
  const int error = inputName == "-" ? ReadStandardInput(input, &identity)
                                     : ReadWholeFile(inputName, input, &identity);
  if (error != 0) {
    g_console += "Unable to open input file: " + inputName + " (" + ErrorText(error) + ")\n";
    return 1;
  }
  const ValueStyle style = names ? ValueStyle::kNames : ValueStyle::kNumbers;
  if (HasMagic(input)) return DumpBinary(tool, inputName, input, style);
  if (names) {
    g_console += "The option --names applies to binary files only: " + inputName +
                 " is a registry settings text\n";
    return 2;
  }
  CatchTerminationSignals();
  return CompileAndCommit(tool, inputName, input, {identity, ""}, true, nullptr);
}

}  // namespace

int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                const OutputPlace& place, std::string* binary) {
  return CompileAndCommit(tool, inputName, input, place, false, binary);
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
