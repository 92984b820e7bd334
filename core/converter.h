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
  /// Compiles the text after the header into the binary file's bytes;
  /// false after printing why.
  bool (*compile)(TextBuffer& text, BinaryImage& binary);
  /// Says why the dump refuses a binary file (a part that lies beyond its
  /// end, bytes that its text would drop), or returns an empty text when
  /// the dump shows all of it.
  std::string (*findFault)(std::string_view bytes);
  /// Prints a checked binary file as registry text, the values of keys
  /// that take constants in the given style.
  void (*dump)(std::string_view inputName, std::string_view bytes, TextSink& out,
               ValueStyle style);
};

/// The text path of a run: decodes the bytes of the file `inputName`, reads
/// the header, opening both outputs in `place`, compiles the rest and
/// writes both files; messages go to g_console. Returns the exit status.
/// When `binary` is given it receives a copy of the binary file's bytes
/// once both files are written, and stays empty otherwise. An in-process
/// caller, such as a fuzz target, gives a folder for the outputs instead of
/// changing the process's working directory.
int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                const OutputPlace& place = {}, std::string* binary = nullptr);

/// Runs a tool on its command line and returns the exit status: 0 when the
/// run did what was asked (warnings included), 1 when it failed, 2 when the
/// command line holds neither one argument nor "--names" and one argument,
/// or when --names is given a text.
int RunConverter(int argc, char** argv, const ConverterTool& tool);

#endif  // QV_CORE_CONVERTER_H_
