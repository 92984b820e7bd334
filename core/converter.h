// SPDX-License-Identifier: MIT
#ifndef QV_CORE_CONVERTER_H_
#define QV_CORE_CONVERTER_H_

#include <string>
#include <string_view>

#include "binary_image.h"
#include "inf_writer.h"
#include "platform_file.h"
#include "settings_header.h"
#include "symbol_table.h"
#include "text_sink.h"
#include "timing_check.h"
#include "token_reader.h"

/// What one tool adds to the run that both tools share: read the input,
/// dump it when it is binary, else read the header, compile, and write the
/// binary file and its INF.
struct ConverterTool {
  /// The program's name, as in "--version" and the manual pages.
  const char* name;
  /// Printed when the command line does not hold exactly one argument.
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
};

/// The text path of a run: decodes the bytes of the file `inputName`, reads
/// the header, opening both outputs in `place`, compiles the rest and
/// writes both files; messages go to g_console. Returns the exit status.
/// When `binary` is given it receives a copy of the binary file's bytes
/// once both files are written, and stays empty otherwise. An in-process
/// caller, such as a fuzz target, gives a folder for the outputs instead of
/// changing the process's working directory. With a `bufferSize` the text is
/// read through a buffer of that size, as a text from a file is, instead of
/// where it lies.
int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                const OutputPlace& place = {}, std::string* binary = nullptr,
                size_t bufferSize = 0);

/// The options of `program`, one line each, as --help lists them after the
/// usage text.
std::string HelpOptions(std::string_view program);

/// The --check run on the bytes of the file `inputName`: compiles a text in
/// memory, or checks that the dump would take a binary file, then reports
/// each timing set and the rules it breaks; messages and the report go to
/// g_console, the refusal of a binary file to `errors`. Writes no file.
/// Returns the exit status: 0 when the run printed no warning, else 1.
int CheckInput(const ConverterTool& tool, std::string_view inputName, std::string_view input,
               std::string& errors);

/// Runs a tool on its command line and returns the exit status: 0 when the
/// run did what was asked (warnings included, but for --check), 1 when it
/// failed or a check found something, 2 when the command line holds
/// neither one argument nor "--names" or "--check" and one argument, or
/// when --names is given a text.
int RunConverter(int argc, char** argv, const ConverterTool& tool);

#endif  // QV_CORE_CONVERTER_H_
