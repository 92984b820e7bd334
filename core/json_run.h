// SPDX-License-Identifier: MIT
#ifndef QV_CORE_JSON_RUN_H_
#define QV_CORE_JSON_RUN_H_

// The --json runs: one document on standard output for every run given a
// file, whatever becomes of the file. The dump document is described in
// dump_document.h; the qvtools-check/1 document holds, in this order:
//   format, tool, input, input_kind, messages   as the dump document's
//   sets         [{...}], an object per timing set (WriteTimingSetObject)
//   timing_sets, findings, notes   the counts of the report's last line
// and, for a file refused or a text that fails to compile, no more than
// its messages.

#include <optional>
#include <string>
#include <string_view>

#include "converter.h"
#include "messages.h"
#include "text_sink.h"

/// The first member of every check document.
inline constexpr std::string_view kCheckFormat = "qvtools-check/1";

/// Writes the document of the --json run on the file `inputName` into
/// `out`: the dump's, or with `check` the check's, of `input`, its bytes,
/// or of a file that could not be read when there are none. `log` holds
/// the messages of the run so far; what the same run without --json prints
/// on standard error is added to `errors`. Returns the exit status of that
/// run.
int WriteJsonDocument(const ConverterTool& tool, std::string_view inputName,
                      std::optional<std::string_view> input, bool check, MessageLog& log,
                      TextSink& out, std::string& errors);

#endif  // QV_CORE_JSON_RUN_H_
