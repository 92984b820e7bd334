// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_DUMPER_H_
#define QV_QVPANEL_PANEL_DUMPER_H_

#include <string>
#include <string_view>

#include "panel_file.h"
#include "symbol_table.h"
#include "text_sink.h"
#include "timing_check.h"

/// Says why the dump refuses `bytes`: too short to hold the panel record, or
/// a word that no panel key fills is not 0; or returns "".
std::string FindPanelFileFault(std::string_view bytes);

/// Appends the lines of the panel's switches, each as a signed number,
/// and the blank line after them, as every panel text gives them.
void AppendPanelSwitchLines(std::string& text, const PanelCustomization& panel);

/// Prints a checked panel binary file as registry text that compiles again,
/// the flags in `style`.
void DumpPanelFile(std::string_view inputName, std::string_view bytes, TextSink& out,
                   ValueStyle style = ValueStyle::kNumbers);

/// The number of timing sets of a checked panel binary file: one.
size_t CountPanelTimingSets(std::string_view bytes);

/// The timing set of a checked panel binary file; its keys have no section
/// and it has no even field.
TimingSet LoadPanelTimingSet(std::string_view bytes, size_t index);

#endif  // QV_QVPANEL_PANEL_DUMPER_H_
