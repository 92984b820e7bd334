// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_COMPILER_H_
#define QV_QVCUSTOM_MODE_COMPILER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "binary_image.h"
#include "mode_file.h"
#include "token_reader.h"

/// Compiles `count` (at least 1) modes from `text` into `modes` and appends
/// their tables to `tables`, the bytes that follow the records. Prints the
/// first error, and warnings as they come; false after an error.
bool CompileModeText(TextBuffer& text, int32_t count, std::vector<ManualMode>& modes,
                     std::string& tables);

/// Reads the mode count line that follows the header, compiles the modes
/// and makes the whole binary file in `binary`. False after a message.
bool CompileModeFile(TextBuffer& text, BinaryImage& binary);

#endif  // QV_QVCUSTOM_MODE_COMPILER_H_
