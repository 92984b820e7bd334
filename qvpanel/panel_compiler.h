// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_COMPILER_H_
#define QV_QVPANEL_PANEL_COMPILER_H_

#include <string>

#include "binary_image.h"
#include "panel_file.h"
#include "token_reader.h"

/// Reads the 23 key lines into `panel`, sets g_simultaneousCrt, warns when
/// hactive differs from panel_width, then reads extra sizes until one is
/// incomplete, warning when text other than blanks is left unread. False
/// after printing the first error.
bool CompilePanelText(TextBuffer& text, PanelCustomization& panel);

/// How reading one extra size ended.
enum class ExtraSizeRead {
  kAppended,    // a complete entry was appended to g_extraSizes
  kEndOfInput,  // nothing but blanks was left
  kListEnds,    // the text goes on with something that is not a complete entry
  kNoMemory,    // the list could not grow; the message is printed
};

/// Reads one extra size and appends it to g_extraSizes.
ExtraSizeRead ReadExtraSize(TextBuffer& text);

/// Compiles the text after the header into the whole panel binary file.
bool CompilePanelFile(TextBuffer& text, BinaryImage& binary);

#endif  // QV_QVPANEL_PANEL_COMPILER_H_
