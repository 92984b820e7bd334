// SPDX-License-Identifier: MIT
#include "compile_run.h"

#include "console.h"
#include "converter.h"
#include "inf_names.h"
#include "messages.h"
#include "output_commit.h"
#include "platform_file.h"
#include "termination.h"
#include "test_hooks.h"
#include "text_encoding.h"
#include "utf8.h"

namespace {

// Writes the messages before any output changes, so that a run whose
// messages are lost changes nothing.
bool PrintMessagesFirst() {
  if (!WriteMessages()) return false;
  StopCatchingBrokenPipe();
  return true;
}

// Opens the output that a header line names in `place`, and says so.
bool OpenOutput(const OutputPlace& place, const OutputName& name, OutputFile& file) {
  const std::string value(name.value);
  // A dump of standard input names its binary file "-", which would become
  // a file of that name.
  if (value == "-") {
    Report(g_console, MessageKind::kOutputUnopenable, 0,
           "Unable to open output file: - (it names standard input: write a file name)\n");
    return false;
  }
  // Windows sends what is written to a device name to the device, and an
  // INF cannot install such a file; a name that the INF cannot hold would
  // install nothing.
  const bool binary = name.output == HeaderOutput::kBinary;
  const std::string refusal =
      IsWindowsDeviceName(value) ? "a device name on Windows" : InfCannotCarry(value, binary);
  if (!refusal.empty()) {
    Report(g_console, MessageKind::kOutputUnopenable, 0,
           "Unable to open output file: " + value + " (" + refusal + ")\n");
    return false;
  }
  PauseForTest("open-" + std::string(name.key));
  const std::string path = OutputPath(place.folder, value);
  // Checked before the open, which would create, lock or block on the file.
  if (IsSameFile(path, place.input)) {
    Report(g_console, MessageKind::kOutputUnopenable, 0,
           "Unable to open output file: " + value + " (it is the input file)\n");
    return false;
  }
  if (const int error = file.Open(path)) {
    Report(g_console, MessageKind::kOutputUnopenable, 0,
           "Unable to open output file: " + value + " (" + file.Why(error) + ")\n");
    return false;
  }
  g_console += binary ? "Binary File specified as " : ".Inf File specified as ";
  g_console += value + "\n";
  return true;
}

// The names and the disk id as the INF gives them. Setup copies the binary
// file from beside the INF, so it goes without its folder. A text whose
// names are not all UTF-8, such as one that Notepad saved as "ANSI", is
// read in the ANSI code page where the system has one, so that the INF is
// the one of the same text saved as UTF-8.
SettingsHeader InfNames(const SettingsHeader& header) {
  SettingsHeader names = header;
  names.binaryName = NameWithoutFolder(header.binaryName);
  if (IsUtf8(names.binaryName) && IsUtf8(names.infName) && IsUtf8(names.diskId)) {
    return names;
  }
  SettingsHeader read = names;
  if (AnsiToUtf8(names.binaryName, read.binaryName) && AnsiToUtf8(names.infName, read.infName) &&
      AnsiToUtf8(names.diskId, read.diskId)) {
    return read;
  }
  return names;
}

}  // namespace

bool CompileSettingsText(const ConverterTool& tool, std::string_view inputName, TextInput input,
                         const OutputNameHandler& onOutputName, CompiledText& compiled,
                         TimingLines* lines, std::vector<int32_t>* settingLines) {
  g_lineNumber = 1;
  g_warningCount = 0;
  InputText text;
  if (!text.Open(inputName, input) ||
      !ReadSettingsHeader(text.Buffer(), compiled.header, onOutputName)) {
    return false;
  }
  const SettingsHeader& header = compiled.header;
  if (onOutputName) g_console += "Disk ID = \"" + header.diskId + "\"\n";
  WarnOfTextAfterDiskId(header);
  if (onOutputName) {
    const std::string_view alone = NameWithoutFolder(header.binaryName);
    if (alone != header.binaryName) {
      Report(g_console, MessageKind::kNameWithFolder, 0,
             "Warning: the INF names the binary file as " + std::string(alone) +
                 ", without its folder\n");
    }
  }
  text.Buffer().KeepSettingLines(settingLines);
  const bool compiledText = tool.compile(text.Buffer(), compiled.image, lines);
  compiled.warnings = g_warningCount;
  return compiledText;
}

int CompileAndCommit(const ConverterTool& tool, std::string_view inputName, TextInput input,
                     const OutputPlace& place, bool printFirst, std::string* binary) {
  if (binary != nullptr) binary->clear();
  OutputFile binaryFile;
  OutputFile infFile;
  const auto open = [&](const OutputName& name) {
    return OpenOutput(place, name, name.output == HeaderOutput::kBinary ? binaryFile : infFile);
  };
  CompiledText compiled;
  const bool textCompiled = CompileSettingsText(tool, inputName, input, open, compiled, nullptr);
  // The input is let go before anything is printed or replaced.
  if (input.rest != nullptr) {
    if (const int error = input.rest->Finish()) {
      ReportInputError(inputName, error);
      return 1;
    }
  }
  if (!textCompiled) return 1;
  const SettingsHeader& header = compiled.header;
  const BinaryImage& image = compiled.image;
  const SettingsHeader names = InfNames(header);
  std::string inf;
  WriteDriverInf(tool.infVariant, inf, names.infName, names.diskId, names.binaryName,
                 static_cast<int64_t>(image.size()), TodaysLocalDate(), image.simultaneousCrt);
  PendingOutput outputs[] = {{binaryFile, header.binaryName, image.Pieces()},
                             {infFile, header.infName, {inf}}};
  if (!StageOutputs(outputs)) return 1;
  if (printFirst && !PrintMessagesFirst()) return 1;
  if (!CommitOutputs(outputs)) return 1;
  if (binary != nullptr) *binary = image.Bytes();
  return 0;
}

int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                const OutputPlace& place, std::string* binary, size_t bufferSize) {
  return CompileAndCommit(tool, inputName, {input, nullptr, bufferSize}, place, false, binary);
}

