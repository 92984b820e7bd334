// SPDX-License-Identifier: MIT
#ifndef QV_CORE_COMPILE_RUN_H_
#define QV_CORE_COMPILE_RUN_H_

#include <string>
#include <string_view>
#include <vector>

#include "binary_image.h"
#include "display_timing.h"
#include "platform_file.h"
#include "input_text.h"
#include "settings_header.h"

struct ConverterTool;

/// Where the outputs of a run may go: neither may be the file `input` that
/// the text was read from, and relative names are taken in `folder` (the
/// current directory when it is empty).
struct OutputPlace {
  FileIdentity input;
  std::string folder;
};

/// A registry settings text compiled.
struct CompiledText {
  SettingsHeader header;
  BinaryImage image;
  /// The warnings that the compile printed, which --check counts as findings.
  uint32_t warnings = 0;
};

/// Reads the header of the text of the file `inputName`, from its line 1,
/// handing each output name to `onOutputName` when given, and compiles the
/// rest, adding the lines of the timing values to `lines` and of every
/// setting after the header, in the order of the text, to `settingLines`
/// when given. A run that opens its outputs (a handler given) says the disk
/// id too, as it says their names. False after a message.
bool CompileSettingsText(const ConverterTool& tool, std::string_view inputName, TextInput input,
                         const OutputNameHandler& onOutputName, CompiledText& compiled,
                         TimingLines* lines, std::vector<int32_t>* settingLines = nullptr);

/// The text path of a run: compiles the text, opening each output in
/// `place` as the header names it, and replaces both outputs or neither.
/// `printFirst` prints the messages before the outputs change, as the tools
/// do; `binary`, when given, receives the binary file's bytes once both are
/// written. Returns the exit status.
int CompileAndCommit(const ConverterTool& tool, std::string_view inputName, TextInput input,
                     const OutputPlace& place, bool printFirst, std::string* binary);

/// Compiles `input`, the text of the file `inputName`, and writes both
/// outputs in `place`, as a run does; for callers in the process (tests, fuzz
/// targets). `binary` receives the binary file's bytes once both are written;
/// a `bufferSize` reads the text through a buffer of that size, as a file's.
int CompileText(const ConverterTool& tool, std::string_view inputName, std::string_view input,
                const OutputPlace& place = {}, std::string* binary = nullptr,
                size_t bufferSize = 0);

#endif  // QV_CORE_COMPILE_RUN_H_
