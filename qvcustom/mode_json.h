// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_JSON_H_
#define QV_QVCUSTOM_MODE_JSON_H_

#include <string_view>

#include "dump_document.h"
#include "json_writer.h"

/// Writes the records of a checked mode binary file as the members of its
/// dump document: manual_display_mode_count as the text gives it, then
/// "modes", one object a mode with the keys of its text in their order, and
/// its sections as members named by their last part: manual_timings,
/// vop_settings (holding vop601), custom_hcoeff and custom_vcoeff (one
/// array of coefficients an entry), premode_smbus and postmode_smbus (one
/// object an entry). A section is there when the text dump prints it.
/// A text's lines go in a "lines" member of each object, but that of the
/// count, which goes in `documentLines`.
void WriteModeRecords(std::string_view bytes, JsonWriter& json, SettingLines* lines,
                      ObjectLines& documentLines);

#endif  // QV_QVCUSTOM_MODE_JSON_H_
