// SPDX-License-Identifier: MIT
#ifndef QV_CORE_SETTINGS_HEADER_H_
#define QV_CORE_SETTINGS_HEADER_H_

#include <string>
#include <string_view>

#include "output_file.h"
#include "token_reader.h"

/// Where the outputs of a run may go: neither may be the file `input` that
/// the text was read from, and relative names are taken in `folder` (the
/// current directory when it is empty).
struct OutputPlace {
  FileIdentity input;
  std::string folder;
};

/// The entries that open every registry settings file.
struct SettingsHeader {
  std::string binaryName;
  std::string infName;
  std::string_view diskId;
};

/// Reads binary_file, inf_file and disk_id with its quoted id, opening each
/// output in `place` as soon as its line is read, then the token that
/// begins with the closing quote. An output that is the input is refused
/// before it is opened. Prints progress and the first error; false when the
/// run must stop.
bool ReadSettingsHeader(TextBuffer& text, const OutputPlace& place, SettingsHeader& header,
                        OutputFile& binaryFile, OutputFile& infFile);

/// How `name` is written as an output name so that ReadSettingsHeader reads
/// it back: as it is when it is one token, else between double quotes.
/// Returns false, with `written` the name as it is, when neither form
/// carries it (it holds a double quote and a blank, say, or a line break).
bool WriteOutputName(std::string_view name, std::string& written);

/// Appends the three header lines of a dump of the binary file `binaryName`.
void AppendDumpHeader(std::string& out, std::string_view binaryName);

#endif  // QV_CORE_SETTINGS_HEADER_H_
