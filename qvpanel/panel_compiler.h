// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_COMPILER_H_
#define QV_QVPANEL_PANEL_COMPILER_H_

#include "binary_image.h"
#include "display_timing.h"
#include "token_reader.h"

/// Compiles the text after the header into the whole panel binary file, its
/// extra sizes in the image's records, and notes the simultaneous_CRT switch
/// for the INF; adds the lines of the timing values to `lines` when it is
/// given. False after printing the first error.
bool CompilePanelFile(TextBuffer& text, BinaryImage& binary, TimingLines* lines);

#endif  // QV_QVPANEL_PANEL_COMPILER_H_
