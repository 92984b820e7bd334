#ifndef QV_QVPANEL_PANEL_COMPILER_H_
#define QV_QVPANEL_PANEL_COMPILER_H_

#include <string>

#include "binary_image.h"
#include "panel_file.h"
#include "token_reader.h"

/// Reads the 23 key lines into `panel`, sets g_simultaneousCrt, warns when
/// hactive differs from panel_width, then reads extra sizes until one is
/// incomplete. False after printing the first error.
bool CompilePanelText(TextBuffer& text, PanelCustomization& panel);

/// Reads one extra size and appends it to g_extraSizes; false, silently,
/// at anything that is not a complete entry (or, with a message, when the
/// list cannot grow).
bool ReadExtraSize(TextBuffer& text);

/// Compiles the text after the header into the whole panel binary file.
bool CompilePanelFile(TextBuffer& text, BinaryImage& binary);

#endif  // QV_QVPANEL_PANEL_COMPILER_H_
