// SPDX-License-Identifier: MIT
#include "converter.h"

#include <new>
#include <vector>

#include "console.h"
#include "display_timing.h"
#include "number_format.h"
#include "output_commit.h"
#include "platform_file.h"
#include "settings_header.h"
#include "termination.h"
#include "text_encoding.h"

namespace {

// Adds to `errors` why the dump refuses the binary file `inputName`, if it
// does; false then.
bool AcceptBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes,
                  std::string& errors) {
  const std::string fault = tool.findFault(bytes);
  if (fault.empty()) return true;
  errors += "Invalid binary file: ";
  errors += inputName;
  errors += " - " + fault + "\n";
  return false;
}

int DumpBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes,
               ValueStyle style) {
  std::string errors = "Binary Input File: ";
  errors += inputName;
  errors += '\n';
  const bool accepted = AcceptBinary(tool, inputName, bytes, errors);
  std::string written;
  if (accepted && !WriteOutputName(inputName, written)) {
    errors += "Warning: the name ";
    errors += inputName;
    errors += " cannot be written so that this text compiles back to it\n";
  }
  WriteStandard(StandardStream::kError, errors);
  if (!accepted) return 1;
  TextSink out(StandardStream::kOutput);
  tool.dump(inputName, bytes, out, style);
  if (!out.Flush()) {
    WriteStandard(StandardStream::kError,
                  "Unable to write standard output (" + ErrorText(out.error()) + ")\n");
    return 1;
  }
  return 0;
}

// Writes the messages gathered so far to standard output; false after
// saying on standard error that they could not be written.
bool WriteMessages() {
  const int error = WriteStandard(StandardStream::kOutput, g_console);
  g_console.clear();
  if (error == 0) return true;
  WriteStandard(StandardStream::kError,
                "Unable to write standard output (" + ErrorText(error) + ")\n");
  return false;
}

// Writes the messages before any output changes, so that a run whose
// messages are lost changes nothing.
bool PrintMessagesFirst() {
  if (!WriteMessages()) return false;
  StopCatchingBrokenPipe();
  return true;
}

// The rest of an input file, read piece by piece; keeps the first error.
class InputSource : public TextSource {
 public:
  explicit InputSource(InputFile& file) : file_(file) {}
  size_t Read(char* data, size_t size) override {
    size_t count = 0;
    if (error_ == 0) error_ = ReadSome(file_, data, size, count);
    return count;
  }
  /// Lets go of the file; returns the error of a failed read, or 0.
  int Finish() {
    CloseInput(file_);
    return error_;
  }

 private:
  InputFile& file_;
  int error_ = 0;
};

// Reads the first bytes of `file` into `head`: enough to tell a binary file
// by its magic, or all of a shorter input.
int ReadHead(const InputFile& file, std::string& head) {
  head.resize(size_t{1} << 16);
  size_t used = 0;
  while (used < kMagic.size()) {
    size_t count = 0;
    if (const int error = ReadSome(file, head.data() + used, head.size() - used, count)) {
      return error;
    }
    if (count == 0) break;
    used += count;
  }
  head.resize(used);
  return 0;
}

// Says on standard error, so that it shows when standard output goes to
// the file that a dump was meant to make, that the input cannot be read.
void ReportInputError(std::string_view inputName, int error) {
  WriteStandard(StandardStream::kError, "Unable to open input file: " + std::string(inputName) +
                                            " (" + ErrorText(error) + ")\n");
}

// Where the text of a run comes from: its first bytes, and the file that
// holds the rest when they are not all of it.
struct TextInput {
  std::string_view head;
  InputSource* rest = nullptr;
  /// The size of the buffer that the text is read through; 0 reads a text
  /// that is all in `head` where it lies.
  size_t bufferSize = 0;
};

// The first bytes of an input, then the rest from its source.
class ChainedSource : public TextSource {
 public:
  ChainedSource(std::string_view head, TextSource* rest) : head_(head), rest_(rest) {}
  size_t Read(char* data, size_t size) override {
    if (head_.empty()) return rest_ != nullptr ? rest_->Read(data, size) : 0;
    StringSource head(head_);
    const size_t count = head.Read(data, size);
    head_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view head_;
  TextSource* rest_;
};

// A registry settings text compiled in memory.
struct CompiledText {
  std::string whole;      // the text, when it had to be read whole and converted from UTF-16
  SettingsHeader header;
  BinaryImage image;
};

// Reads the header of the text of the file `inputName` (opening the outputs
// when they are given) and compiles the rest, adding the lines of the
// timing values to `lines` when it is given. A text in UTF-16 is read whole
// and converted first. False after a message.
bool CompileInMemory(const ConverterTool& tool, std::string_view inputName, TextInput input,
                     const HeaderOutputs* outputs, CompiledText& compiled, TimingLines* lines) {
  std::string utf16;
  if (IsUtf16Text(input.head) && input.rest != nullptr) {
    utf16 = input.head;
    ChainedSource rest(std::string_view(), input.rest);
    char piece[65536];
    while (const size_t count = rest.Read(piece, sizeof piece)) utf16.append(piece, count);
    input = {utf16};
  }
  std::string_view decoded;
  if (!DecodeText(input.head, compiled.whole, decoded)) {
    g_console += "Invalid file: ";
    g_console += inputName;
    g_console += " is not valid UTF-16 text\n";
    return false;
  }
  const auto compile = [&](TextBuffer& text) {
    return ReadSettingsHeader(text, compiled.header, outputs) &&
           tool.compile(text, compiled.image, lines);
  };
  if (!compiled.whole.empty() || (input.bufferSize == 0 && input.rest == nullptr)) {
    // The text ends at the first zero byte.
    TextBuffer text{decoded.substr(0, decoded.find('\0'))};
    return compile(text);
  }
  ChainedSource source(decoded, input.rest);
  TextBuffer text(source, input.bufferSize != 0 ? input.bufferSize : TextBuffer::kDefaultCapacity);
  return compile(text);
}

// The text path of a run; `printFirst` prints the messages before the
// outputs change, as the tools do.
int CompileAndCommit(const ConverterTool& tool, std::string_view inputName, TextInput input,
                     const OutputPlace& place, bool printFirst, std::string* binary) {
  if (binary != nullptr) binary->clear();
  OutputFile binaryFile;
  OutputFile infFile;
  const HeaderOutputs files{place, binaryFile, infFile};
  CompiledText compiled;
  const bool textCompiled = CompileInMemory(tool, inputName, input, &files, compiled, nullptr);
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
  std::string inf;
  WriteDriverInf(tool.infVariant, inf, header.infName, header.diskId, header.binaryName,
                 static_cast<int64_t>(image.size()), TodaysLocalDate());
  PendingOutput outputs[] = {{binaryFile, header.binaryName, image.Pieces()},
                             {infFile, header.infName, {inf}}};
  if (!StageOutputs(outputs)) return 1;
  if (printFirst && !PrintMessagesFirst()) return 1;
  if (!CommitOutputs(outputs)) return 1;
  if (binary != nullptr) *binary = image.Bytes();
  return 0;
}

bool IsHelpSwitch(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "-?" ||
         IsSystemHelpSwitch(argument);
}

int PrintUsage(const ConverterTool& tool, bool asked) {
  g_console += tool.usage;
  if (!asked) return 2;
  g_console += HelpOptions(tool.name);
  g_console += ManualPointer(tool.name);
  return 0;
}

int Convert(const std::vector<std::string>& arguments, const ConverterTool& tool) {
  // The word after --names or --check is the file name, whatever it looks
  // like; either option alone is no command.
  const bool names = arguments.size() == 3 && arguments[1] == "--names";
  const bool check = arguments.size() == 3 && arguments[1] == "--check";
  if (arguments.size() != 2 && !names && !check) return PrintUsage(tool, false);
  const std::string& inputName = arguments.back();
  const bool option = names || check;
  if (!option && IsHelpSwitch(inputName)) return PrintUsage(tool, true);
  if (!option && inputName == "--version") {
    g_console += std::string(tool.name) + " (qvtools) " QV_VERSION "\n";
    return 0;
  }
  if (!option && (inputName == "--names" || inputName == "--check")) {
    return PrintUsage(tool, false);
  }
  InputFile file;
  int error = inputName == "-" ? OpenStandardInput(file) : OpenInput(inputName, file);
  std::string input;
  if (error == 0) error = ReadHead(file, input);
  // A text to compile is read as the compile goes on; anything else whole.
  const bool streamed = error == 0 && !check && !names && !HasMagic(input);
  if (error == 0 && !streamed) {
    if (file.size > input.size()) input.reserve(static_cast<size_t>(file.size));
    error = ReadToEnd(file.handle, input);
  }
  if (!streamed) CloseInput(file);
  if (error != 0) {
    CloseInput(file);
    ReportInputError(inputName, error);
    return 1;
  }
  if (check) {
    std::string errors;
    const int status = CheckInput(tool, inputName, input, errors);
    if (!errors.empty()) WriteStandard(StandardStream::kError, errors);
    // The report is what the run is for: one that cannot be written fails it.
    return WriteMessages() ? status : 1;
  }
  const ValueStyle style = names ? ValueStyle::kNames : ValueStyle::kNumbers;
  if (HasMagic(input)) return DumpBinary(tool, inputName, input, style);
  if (names) {
    g_console += "The option --names applies to binary files only: " + inputName +
                 " is a registry settings text\n";
    return 2;
  }
  CatchTerminationSignals();
  InputSource rest(file);
  return CompileAndCommit(tool, inputName, {input, &rest, TextBuffer::kDefaultCapacity},
                          {file.identity, ""}, true, nullptr);
}

}  // namespace

std::string HelpOptions(std::string_view program) {
  const std::string name(program);
  return "   " + name + " -              reads the file from standard input\n" +
         "   " + name + " --names file   dumps a binary file with constants by name\n" +
         "   " + name + " --check file   says whether the file's timings can work\n" +
         "   " + name + " --help | -h    prints this help\n" +
         "   " + name + " --version      prints the version\n";
}

int CheckInput(const ConverterTool& tool, std::string_view inputName, std::string_view input,
               std::string& errors) {
  CompiledText compiled;
  TimingLines lines;
  const bool binary = HasMagic(input);
  if (binary ? !AcceptBinary(tool, inputName, input, errors)
             : !CompileInMemory(tool, inputName, {input}, nullptr, compiled, &lines)) {
    return 1;
  }
  const std::string compiledBytes = binary ? std::string() : compiled.image.Bytes();
  const std::string_view bytes = binary ? input : std::string_view(compiledBytes);
  const size_t count = tool.countTimingSets(bytes);
  for (size_t i = 0; i < count; ++i) {
    AppendTimingReport(g_console, tool.loadTimingSet(bytes, i), binary ? nullptr : &lines[i]);
  }
  const uint32_t findings = CountWarningLines(g_console);
  const uint32_t notes = CountNoteLines(g_console);
  g_console += "Timing sets: ";
  AppendDecimal(g_console, static_cast<int64_t>(count));
  g_console += ", findings: ";
  AppendDecimal(g_console, findings);
  if (notes != 0) {
    g_console += ", notes: ";
    AppendDecimal(g_console, notes);
  }
  g_console += '\n';
  return findings == 0 ? 0 : 1;
}

int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                const OutputPlace& place, std::string* binary, size_t bufferSize) {
  return CompileAndCommit(tool, inputName, {input, nullptr, bufferSize}, place, false, binary);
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
  // Help, the version and the messages of a failed compile are what the
  // run is for as much as a dump: one that cannot be written fails it.
  if (const int error = WriteStandard(StandardStream::kOutput, g_console)) {
    WriteStandard(StandardStream::kError,
                  "Unable to write standard output (" + ErrorText(error) + ")\n");
    if (status == 0) status = 1;
  }
  return status;
}
