// SPDX-License-Identifier: MIT
#include "output_commit.h"

#include "console.h"
#include "test_hooks.h"

namespace {

bool ReportWriteFailure(const PendingOutput& output, int error) {
  g_console += "Unable to write output file: " + output.name + " (" + ErrorText(error) + ")\n";
  return false;
}

// The order of the replacements: outputs written in place first, since they
// are the ones that can still fail (and be put back); then the renames;
// streams and devices last, since what went to them cannot come back.
std::vector<PendingOutput*> ReplacementOrder(std::span<PendingOutput> outputs) {
  std::vector<PendingOutput*> order;
  for (const int rank : {0, 1, 2}) {
    for (PendingOutput& output : outputs) {
      const int own = !output.file.CanPutBack() ? 2 : output.file.WritesInPlace() ? 0 : 1;
      if (own == rank) order.push_back(&output);
    }
  }
  return order;
}

}  // namespace

bool StageOutputs(std::span<PendingOutput> outputs) {
  for (PendingOutput& output : outputs) {
    if (const int error = output.file.Stage(output.pieces)) {
      return ReportWriteFailure(output, error);
    }
  }
  return true;
}

bool CommitOutputs(std::span<PendingOutput> outputs) {
  const std::vector<PendingOutput*> order = ReplacementOrder(outputs);
  PauseForTest("before-commit");
  HoldTerminationSignals(true);
  bool replaced = true;
  for (size_t i = 0; i < order.size() && replaced; ++i) {
    if (i > 0) PauseForTest("between-replacements");
    if (const int error = order[i]->file.Replace()) {
      replaced = ReportWriteFailure(*order[i], error);
      for (size_t j = 0; j < i; ++j) order[j]->file.PutBack();
    }
  }
  if (replaced) {
    for (PendingOutput* output : order) output->file.DropBackup();
  }
  HoldTerminationSignals(false);
  return replaced;
}
