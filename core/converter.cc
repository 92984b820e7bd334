// SPDX-License-Identifier: MIT
#include "converter.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "command_line.h"
#include "compile_run.h"
#include "console.h"
#include "display_timing.h"
#include "dump_document.h"
#include "input_text.h"
#include "json_run.h"
#include "messages.h"
#include "number_format.h"
#include "platform_file.h"
#include "settings_header.h"
#include "termination.h"
#include "timing_export.h"
#include "timing_source.h"

bool AcceptBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes,
                  std::string& errors) {
  const std::string fault = tool.findFault(bytes);
  if (fault.empty()) return true;
  Report(errors, MessageKind::kInvalidBinary, 0, InvalidBinaryMessage(inputName, fault));
  return false;
}

bool ReadTimingFile(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                    std::string& errors, TimingFile& file) {
  file.fromText = !HasMagic(input);
  if (!file.fromText) {
    if (!AcceptBinary(tool, inputName, input, errors)) return false;
    file.bytes = input;
  } else {
    CompiledText compiled;
    if (!CompileSettingsText(tool, inputName, {input}, nullptr, compiled, &file.lines)) {
      return false;
    }
    file.warnings = compiled.warnings;
    file.compiled = compiled.image.Bytes();
    file.bytes = file.compiled;
  }
  file.count = tool.countTimingSets(file.bytes);
  return true;
}

bool AcceptBinaryForDump(const ConverterTool& tool, std::string_view inputName,
                         std::string_view bytes, std::string& errors) {
  errors += "Binary Input File: ";
  errors += inputName;
  errors += '\n';
  const bool accepted = AcceptBinary(tool, inputName, bytes, errors);
  std::string written;
  if (accepted && !WriteOutputName(inputName, written)) {
    Report(errors, MessageKind::kUnwritableName, 0,
           "Warning: the name " + std::string(inputName) +
               " cannot be written so that this text compiles back to it\n");
  }
  return accepted;
}

namespace {

int DumpBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes,
               ValueStyle style) {
  std::string errors;
  const bool accepted = AcceptBinaryForDump(tool, inputName, bytes, errors);
  WriteStandard(StandardStream::kError, errors);
  if (!accepted) return 1;
  TextSink out(StandardStream::kOutput);
  tool.dump(inputName, bytes, out, style);
  if (!out.Flush()) {
    ReportLostStandardOutput(out.error());
    return 1;
  }
  return 0;
}

int PrintUsage(const ConverterTool& tool, bool asked) {
  g_console += tool.usage;
  if (!asked) return 2;
  g_console += HelpOptions(tool.name);
  g_console += kTimingSourceHelp;
  g_console += ManualPointer(tool.name);
  return 0;
}

// The most bytes a --timing source reads of its file: far more than any
// EDID or device tree source holds.
constexpr size_t kMostSourceBytes = size_t{4} << 20;

// Reads the file of a --timing source, at most kMostSourceBytes of it;
// false after adding why to `errors`.
bool ReadSourceFile(std::string_view source, const std::string& name, std::string& bytes,
                    std::string& errors) {
  InputFile file;
  int error = name == "-" ? OpenStandardInput(file) : OpenInput(name, file);
  bool tooLarge = false;
  if (error == 0) {
    char piece[65536];
    size_t count = 0;
    while ((error = ReadSome(file, piece, sizeof piece, count)) == 0 && count != 0) {
      if (bytes.size() + count > kMostSourceBytes) {
        tooLarge = true;
        break;
      }
      bytes.append(piece, count);
    }
    CloseInput(file);
  }
  if (error != 0) {
    errors += std::string(source) + ": cannot read " + name + " (" + ErrorText(error) + ")\n";
    return false;
  }
  if (tooLarge) {
    errors += std::string(source) + ": the file is larger than 4 MiB\n";
    return false;
  }
  return true;
}

// --timing: the text of the timings that the sources name, on standard
// output; every source that makes none is named on standard error, and
// then nothing is printed. A tool that takes one timing takes the first
// of a file's.
int PrintTimingText(const ConverterTool& tool, const std::vector<std::string>& sources) {
  std::vector<StandardTiming> timings;
  // The source of each timing, for a refusal.
  std::vector<size_t> sourceOf;
  std::string errors;
  bool made = true;
  const bool firstOnly = tool.mostTimings == 1;
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string file(SourceFile(sources[i]));
    std::string input;
    if (!file.empty() && !ReadSourceFile(sources[i], file, input, errors)) {
      made = false;
      continue;
    }
    made = MakeSourceTimings(sources[i], input, firstOnly, timings, errors) && made;
    sourceOf.resize(timings.size(), i);
  }
  std::string text;
  size_t refused = 0;
  std::string why;
  if (made && !tool.writeTimingText(timings, text, refused, why)) {
    errors += sources[sourceOf[refused]] + ": " + why + "\n";
    made = false;
  }
  if (!errors.empty()) WriteStandard(StandardStream::kError, errors);
  if (!made) return 1;
  TextSink out(StandardStream::kOutput);
  out.text() = std::move(text);
  if (!out.Flush()) {
    ReportLostStandardOutput(out.error());
    return 1;
  }
  return 0;
}

// --export: every timing set of the file, read as --check reads it, in
// another notation on standard output; the sets it cannot hold are named on
// standard error, and the others still written.
int ExportInput(const ConverterTool& tool, const std::string& format, const std::string& inputName,
                std::string_view input) {
  TimingFile file;
  std::string errors;
  const bool read = ReadTimingFile(tool, inputName, input, errors, file);
  // The compile's messages are no part of the notation's text.
  errors.insert(0, g_console);
  g_console.clear();
  std::string out;
  bool all = read;
  if (read) {
    std::vector<TimingSet> sets;
    for (size_t i = 0; i < file.count; ++i) sets.push_back(tool.loadTimingSet(file.bytes, i));
    all = ExportTimingSets(format, inputName, sets, out, errors);
  }
  if (!errors.empty()) WriteStandard(StandardStream::kError, errors);
  TextSink sink(StandardStream::kOutput);
  sink.text() = std::move(out);
  if (!sink.Flush()) {
    ReportLostStandardOutput(sink.error());
    return 1;
  }
  return all ? 0 : 1;
}

// --json: the document of the file on standard output, whatever becomes
// of the file, its messages logged from the open on; a text is read whole,
// as --check reads it.
int PrintJsonDocument(const ConverterTool& tool, const std::string& inputName, bool check) {
  MessageLog log;
  InputFile file;
  std::string input;
  const bool read = ReadInput(inputName, false, file, input) == 0;
  TextSink out(StandardStream::kOutput);
  std::string errors;
  const int status = WriteJsonDocument(
      tool, inputName, read ? std::optional<std::string_view>(input) : std::nullopt, check, log,
      out, errors);
  if (!errors.empty()) WriteStandard(StandardStream::kError, errors);
  if (!out.Flush()) {
    ReportLostStandardOutput(out.error());
    return 1;
  }
  return status;
}

int Convert(const std::vector<std::string>& arguments, const ConverterTool& tool) {
  const std::optional<CommandLine> line = ParseCommandLine(
      std::span<const std::string>(arguments).subspan(std::min<size_t>(arguments.size(), 1)),
      kCommandOptions);
  if (!line) return PrintUsage(tool, false);
  if (line->Has(OptionId::kHelp)) return PrintUsage(tool, true);
  if (line->Has(OptionId::kVersion)) {
    g_console += std::string(tool.name) + " (qvtools) " QV_VERSION "\n";
    return 0;
  }
  if (line->Has(OptionId::kTiming)) {
    std::vector<std::string> sources;
    for (const GivenOption& given : line->options) sources.push_back(given.value);
    if (sources.size() > tool.mostTimings) return PrintUsage(tool, false);
    return PrintTimingText(tool, sources);
  }
  const std::string& inputName = *line->file;
  if (line->Has(OptionId::kExport)) {
    const std::string& format = line->options.front().value;
    if (!IsExportFormat(format)) {
      WriteStandard(StandardStream::kError, "Unknown export format: " + format + " (" +
                                                std::string(kExportFormats) + ")\n");
      return 2;
    }
    InputFile file;
    std::string input;
    if (ReadInput(inputName, false, file, input) != 0) return 1;
    return ExportInput(tool, format, inputName, input);
  }
  const bool names = line->Has(OptionId::kNames);
  const bool check = line->Has(OptionId::kCheck);
  InputFile file;
  std::string input;
  if (line->Has(OptionId::kJson)) return PrintJsonDocument(tool, inputName, check);
  if (ReadInput(inputName, !check && !names, file, input) != 0) return 1;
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
    Report(g_console, MessageKind::kNamesOnText, 0,
           "The option --names applies to binary files only: " + inputName +
               " is a registry settings text\n");
    return 2;
  }
  CatchTerminationSignals();
  InputSource rest(file);
  return CompileAndCommit(tool, inputName, {input, &rest, TextBuffer::kDefaultCapacity},
                          {file.identity, ""}, true, nullptr);
}

}  // namespace

int CheckInput(const ConverterTool& tool, std::string_view inputName, std::string_view input,
               std::string& errors) {
  TimingFile file;
  if (!ReadTimingFile(tool, inputName, input, errors, file)) return 1;
  // The compile's own warnings are findings too.
  ReportCounts counts{file.warnings, 0};
  for (size_t i = 0; i < file.count; ++i) {
    AppendTimingReport(g_console, tool.loadTimingSet(file.bytes, i), file.LinesOf(i), counts);
  }
  const uint32_t findings = counts.findings;
  const uint32_t notes = counts.notes;
  g_console += "Timing sets: ";
  AppendDecimal(g_console, static_cast<int64_t>(file.count));
  g_console += ", findings: ";
  AppendDecimal(g_console, findings);
  if (notes != 0) {
    g_console += ", notes: ";
    AppendDecimal(g_console, notes);
  }
  g_console += '\n';
  return findings == 0 ? 0 : 1;
}

int RunConverter(int argc, char** argv, const ConverterTool& tool) {
  PrepareProcess();
  int status;
  try {
    status = Convert(CommandLineArguments(argc, argv), tool);
  } catch (const std::bad_alloc&) {
    Report(g_console, MessageKind::kOutOfMemory, 0, "Unable to allocate memory.  Exiting...\n");
    status = 1;
  }
  // Help, the version and the messages of a failed compile are what the
  // run is for as much as a dump: one that cannot be written fails it.
  if (!WriteMessages() && status == 0) status = 1;
  return status;
}
