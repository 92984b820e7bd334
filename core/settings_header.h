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
  std::string diskId;
};

/// The outputs of a run that writes them, opened as the header names them.
struct HeaderOutputs {
  const OutputPlace& place;
  OutputFile& binaryFile;
  OutputFile& infFile;
};

/// Reads binary_file, inf_file and disk_id with its quoted id, then the
/// token that begins with the closing quote; an id that holds a line break
/// or a Ctrl-Z, which no INF carries, is refused. With `outputs` it opens each
/// output as soon as its line is read, refusing an output that is the input
/// before it is opened, and prints the lines that name the outputs and the
/// disk id; without, it only reads the names (a check writes nothing).
/// Prints the first error; false when the run must stop.
bool ReadSettingsHeader(TextBuffer& text, SettingsHeader& header, const HeaderOutputs* outputs);

/// How `name` is written as an output name so that ReadSettingsHeader reads
/// it back: as it is when it is one token, else between double quotes.
/// Returns false, with `written` the name as it is, when neither form
/// carries it (it holds a double quote and a blank, say, or a line break).
bool WriteOutputName(std::string_view name, std::string& written);

#endif  // QV_CORE_SETTINGS_HEADER_H_
