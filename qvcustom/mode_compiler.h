// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_COMPILER_H_
#define QV_QVCUSTOM_MODE_COMPILER_H_

#include "binary_image.h"
#include "display_timing.h"
#include "token_reader.h"

/// Reads the mode count line that follows the header, compiles the modes
/// and makes the whole binary file in `binary`; adds the lines of each
/// mode's timing values to `lines` when it is given. False after a message.
bool CompileModeFile(TextBuffer& text, BinaryImage& binary, TimingLines* lines);

#endif  // QV_QVCUSTOM_MODE_COMPILER_H_
