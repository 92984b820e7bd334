// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_COMPILER_H_
#define QV_QVPANEL_PANEL_COMPILER_H_

#include "binary_image.h"
#include "token_reader.h"

/// Compiles the text after the header into the whole panel binary file and
/// sets g_simultaneousCrt for the INF. False after printing the first error.
bool CompilePanelFile(TextBuffer& text, BinaryImage& binary);

#endif  // QV_QVPANEL_PANEL_COMPILER_H_
