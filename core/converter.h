// SPDX-License-Identifier: MIT
#ifndef QV_CORE_CONVERTER_H_
#define QV_CORE_CONVERTER_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "binary_image.h"
#include "dump_document.h"
// The compile of a text, which tests and fuzz targets run in the process.
#include "compile_run.h"
#include "inf_writer.h"
#include "platform_file.h"
#include "standard_timing.h"
#include "symbol_table.h"
#include "text_sink.h"
#include "timing_check.h"
#include "token_reader.h"

/// What one tool brings to the run that both tools share.
struct ConverterTool {
  /// The program's name, as in "--version" and the manual pages.
  const char* name;
  /// Printed when the command line is no command, and first in --help.
  std::string_view usage;
  InfVariant infVariant;
  /// Compiles the text after the header into the binary file's bytes,
  /// adding the lines of each timing set's values to `lines` when given;
  /// false after printing why.
  bool (*compile)(TextBuffer& text, BinaryImage& binary, TimingLines* lines);
  /// Says why the dump refuses a binary file (a part that lies beyond its
  /// end, bytes that its text would drop), or returns an empty text when
  /// the dump shows all of it.
  std::string (*findFault)(std::string_view bytes);
  /// Prints a checked binary file as registry text, the values of keys
  /// that take constants in the given style.
  void (*dump)(std::string_view inputName, std::string_view bytes, TextSink& out,
               ValueStyle style);
  /// The number of timing sets of a checked binary file, and each of them,
  /// in file order.
  size_t (*countTimingSets)(std::string_view bytes);
  TimingSet (*loadTimingSet)(std::string_view bytes, size_t index);
  /// The most --timing sources one run takes.
  size_t mostTimings;
  /// Writes a complete registry settings text for the timings, or returns
  /// false with the index of the one it cannot hold in `refused` and the
  /// reason in `why`.
  bool (*writeTimingText)(std::span<const StandardTiming> timings, std::string& text,
                          size_t& refused, std::string& why);
  /// Writes the records of a checked binary file as members of its dump
  /// document, with the lines of a text's settings when `lines` is given;
  /// lines of the document's own members go to `documentLines`.
  void (*writeRecords)(std::string_view bytes, JsonWriter& json, SettingLines* lines,
                       ObjectLines& documentLines);
};

/// The --check run on `input`, the bytes of the file `inputName`: the
/// report goes to g_console, the refusal of a binary file to `errors`.
/// Returns 0 when the run printed no warning, else 1.
int CheckInput(const ConverterTool& tool, std::string_view inputName, std::string_view input,
               std::string& errors);

/// A file's timing sets as --check and --export read them: those of a
/// binary file that the dump takes, or of the binary file that a text
/// compiles to in memory, with the lines of their values.
struct TimingFile {
  TimingFile() = default;
  TimingFile(const TimingFile&) = delete;
  TimingFile& operator=(const TimingFile&) = delete;

  /// The line of each value of set `index` in the text, or null for a
  /// binary file.
  const TimingKeyLines* LinesOf(size_t index) const {
    return fromText ? &lines[index] : nullptr;
  }

  /// The bytes of the binary file: the input's, or those of `compiled`.
  std::string_view bytes;
  size_t count = 0;
  bool fromText = false;
  TimingLines lines;
  /// The compile's warnings, which --check counts as findings.
  uint32_t warnings = 0;
  std::string compiled;
};

/// Reads `input`, the bytes of the file `inputName`, which must outlive
/// `file`, into `file`; false after adding the refusal of a binary file to
/// `errors`, or after the messages of a text that fails to compile.
bool ReadTimingFile(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                    std::string& errors, TimingFile& file);

/// Adds to `errors` why the dump and the check refuse the binary file
/// `inputName`, if they do; false then.
bool AcceptBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes,
                  std::string& errors);

/// Adds to `errors` what the dump of the binary file `inputName` says
/// first on standard error: its name, then its refusal or the warning that
/// the name cannot be written back. False when it is refused.
bool AcceptBinaryForDump(const ConverterTool& tool, std::string_view inputName,
                         std::string_view bytes, std::string& errors);

/// Runs a tool on its command line and returns the exit status: 0 when the
/// run did what was asked (warnings included, but for --check), 1 when it
/// failed or a check found something, 2 when the command line is no command
/// (see ParseCommandLine), or when --names is given a text.
int RunConverter(int argc, char** argv, const ConverterTool& tool);

#endif  // QV_CORE_CONVERTER_H_
