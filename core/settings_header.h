// SPDX-License-Identifier: MIT
#ifndef QV_CORE_SETTINGS_HEADER_H_
#define QV_CORE_SETTINGS_HEADER_H_

#include <string>
#include <string_view>

#include "platform_file.h"
#include "token_reader.h"

/// The entries that open every registry settings file.
struct SettingsHeader {
  std::string binaryName;
  std::string infName;
  std::string_view diskId;
};

/// Reads binary_file, inf_file and disk_id with its quoted id, opening each
/// output as soon as its line is read, then the token that begins with the
/// closing quote. Prints progress and the first error; false when the run
/// must stop.
bool ReadSettingsHeader(TextBuffer& text, SettingsHeader& header, OutputFile& binaryFile,
                        OutputFile& infFile);

#endif  // QV_CORE_SETTINGS_HEADER_H_
