// SPDX-License-Identifier: MIT
#ifndef QV_CORE_SETTINGS_HEADER_H_
#define QV_CORE_SETTINGS_HEADER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "token_reader.h"

/// The entries that open every registry settings file.
struct SettingsHeader {
  std::string binaryName;
  std::string infName;
  std::string diskId;
  std::string afterDiskId;  // the word glued to the id's closing quote, unread
  // The line on which each value ends (the disk id's: where it opens),
  // once its line is taken; 0 before.
  int32_t binaryLine = 0;
  int32_t infLine = 0;
  int32_t diskIdLine = 0;
};

/// The outputs that a header names, in the order of their lines.
enum class HeaderOutput { kBinary, kInf };

/// An output that a header line names: which one, the line's key and the
/// name as the text gives it.
struct OutputName {
  HeaderOutput output;
  std::string_view key;
  std::string_view value;
};

/// Takes each output name as soon as its line is read, before the reader
/// reads on; false, after a message, stops the reading.
using OutputNameHandler = std::function<bool(const OutputName&)>;

/// Reads binary_file, inf_file and disk_id with its quoted id, then the
/// token that begins with the closing quote, keeping what follows the quote
/// in it (see WarnOfTextAfterDiskId); an id that holds a line break
/// or a Ctrl-Z, which no INF carries, is refused. Hands each output name to
/// `onOutputName`, when given, as soon as its line is read. Prints the
/// first error; false when the run must stop.
bool ReadSettingsHeader(TextBuffer& text, SettingsHeader& header,
                        const OutputNameHandler& onOutputName = nullptr);

/// Warns, with the line of the closing quote, of the word that `header`
/// found glued to it, which is not read; nothing when there is none.
void WarnOfTextAfterDiskId(const SettingsHeader& header);

/// How `name` is written as an output name so that ReadSettingsHeader reads
/// it back: as it is when it is one token, else between double quotes.
/// Returns false, with `written` the name as it is, when neither form
/// carries it (it holds a double quote and a blank, say, or a line break).
bool WriteOutputName(std::string_view name, std::string& written);

#endif  // QV_CORE_SETTINGS_HEADER_H_
