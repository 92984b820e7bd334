// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_JSON_H_
#define QV_QVPANEL_PANEL_JSON_H_

#include <string_view>

#include "dump_document.h"
#include "json_writer.h"
#include "panel_dumper.h"

/// Writes the records of a checked panel binary file as the members of its
/// dump document: "panel", with the keys of the text in their order, and
/// "extra_sizes", one object an extra size.
void WritePanelRecords(std::string_view bytes, JsonWriter& json);

/// The dump document of qvpanel's binary files.
inline constexpr DumpDocumentTool kPanelDumpDocument = {"qvpanel", FindPanelFileFault,
                                                        WritePanelRecords};

#endif  // QV_QVPANEL_PANEL_JSON_H_
