// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_JSON_H_
#define QV_QVPANEL_PANEL_JSON_H_

#include <string_view>

#include "dump_document.h"
#include "json_writer.h"

/// Writes the records of a checked panel binary file as the members of its
/// dump document: "panel", with the keys of the text in their order, and
/// "extra_sizes", one object an extra size; each with the lines of a text
/// in its "lines" member (`documentLines` takes none).
void WritePanelRecords(std::string_view bytes, JsonWriter& json, SettingLines* lines,
                       ObjectLines& documentLines);

#endif  // QV_QVPANEL_PANEL_JSON_H_
