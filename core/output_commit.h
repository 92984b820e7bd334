// SPDX-License-Identifier: MIT
#ifndef QV_CORE_OUTPUT_COMMIT_H_
#define QV_CORE_OUTPUT_COMMIT_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output_file.h"

// The commit of a compile's outputs keeps one promise: afterwards the
// binary file and its INF are either both exactly as they were before the
// run, with nothing new beside them, or both fully new. A failure that the
// run reports goes with "both as before", unless a second failure keeps it
// from putting an output back, which it then reports by name (and the
// backup that holds the old version). A termination signal before the
// first replacement removes what the run created and ends it; from the
// first replacement to the end of the commit the signal is held, and it
// ends the run once the commit has reached one of the two states. Each
// replaced output keeps its old version reachable (a backup beside it)
// until both are replaced, so that a failure of the second can put the
// first back.
// The promise does not hold for a device or a stream (standard output, a
// pipe, /dev/stderr): what went to it cannot be taken back, so it is
// written last, and a failure to write it puts the files back but not what
// it received.

/// One output of a run: its file, its name as the text gave it, and its new
/// content.
struct PendingOutput {
  OutputFile& file;
  const std::string& name;
  std::vector<std::string_view> pieces;
};

/// Prepares every output's new content without changing any; false after
/// adding the message of the failure to g_console.
bool StageOutputs(std::span<PendingOutput> outputs);

/// Replaces every staged output, or none: after a failure every output
/// already replaced is put back. False after adding the message of the
/// failure to g_console.
bool CommitOutputs(std::span<PendingOutput> outputs);

#endif  // QV_CORE_OUTPUT_COMMIT_H_
