// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_DUMPER_H_
#define QV_QVCUSTOM_MODE_DUMPER_H_

#include <string>
#include <string_view>

#include "symbol_table.h"
#include "text_sink.h"
#include "timing_check.h"

/// Checks, in the order the dump prints them, that the mode count, every
/// record and every table a record points to lie inside `bytes`, and that
/// no bytes lie after the last of them. Says what is wrong ("the record of
/// mode 2 lies beyond the end of the file"), or returns "".
std::string FindModeFileFault(std::string_view bytes);

/// Prints a checked mode binary file as registry text that compiles again,
/// the values of keys that take constants in `style`.
void DumpModeFile(std::string_view inputName, std::string_view bytes, TextSink& out,
                  ValueStyle style = ValueStyle::kNumbers);

/// The number of modes of a checked mode binary file.
size_t CountModeTimingSets(std::string_view bytes);

/// The timing set of mode `index` of a checked mode binary file.
TimingSet LoadModeTimingSet(std::string_view bytes, size_t index);

#endif  // QV_QVCUSTOM_MODE_DUMPER_H_
