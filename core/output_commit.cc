// SPDX-License-Identifier: MIT
#include "output_commit.h"

#include "console.h"
#include "messages.h"
#include "termination.h"
#include "test_hooks.h"

namespace {

bool ReportWriteFailure(const PendingOutput& output, int error) {
  Report(g_console, MessageKind::kOutputWriteFailed, 0,
         "Unable to write output file: " + output.name + " (" + ErrorText(error) + ")\n");
  return false;
}

// Holds the termination signals from the first replacement to the end of
// the commit, however it ends.
class SignalsHeldForCommit {
 public:
  SignalsHeldForCommit() { HoldTerminationSignals(true); }
  ~SignalsHeldForCommit() { HoldTerminationSignals(false); }
  SignalsHeldForCommit(const SignalsHeldForCommit&) = delete;
  SignalsHeldForCommit& operator=(const SignalsHeldForCommit&) = delete;
};

// Names the old version of `output` where a failure left it beside the
// output under its backup name.
void ReportKeptBackup(const PendingOutput& output) {
  const std::string backup = output.file.BackupPath();
  if (!backup.empty()) {
    Report(g_console, MessageKind::kOldVersionKept, 0,
           "The old version of " + output.name + " is kept as " + backup + "\n");
  }
}

// The order of the replacements: files first, which can be put back;
// streams and devices last, since what went to them cannot come back.
std::vector<PendingOutput*> ReplacementOrder(std::span<PendingOutput> outputs) {
  std::vector<PendingOutput*> order;
  for (const bool last : {false, true}) {
    for (PendingOutput& output : outputs) {
      if (output.file.CanPutBack() != last) order.push_back(&output);
    }
  }
  return order;
}

// Says, before anything is replaced, what a new file could not take from
// the old one.
void WarnOfLostAttributes(const PendingOutput& output) {
  const LostAttributes& lost = output.file.Lost();
  if (!lost.group.empty()) {
    Report(g_console, MessageKind::kLosesGroup, 0,
           "Warning: " + output.name + " loses its group " + lost.group + "\n");
  }
  if (lost.capabilities) {
    Report(g_console, MessageKind::kLosesCapabilities, 0,
           "Warning: " + output.name + " loses its file capabilities\n");
  }
}

}  // namespace

bool StageOutputs(std::span<PendingOutput> outputs) {
  for (PendingOutput& output : outputs) {
    if (const int error = output.file.Stage(output.pieces)) {
      return ReportWriteFailure(output, error);
    }
  }
  for (const PendingOutput& output : outputs) WarnOfLostAttributes(output);
  return true;
}

bool CommitOutputs(std::span<PendingOutput> outputs) {
  const std::vector<PendingOutput*> order = ReplacementOrder(outputs);
  PauseForTest("before-commit");
  const SignalsHeldForCommit held;
  // Puts back the first `count` outputs of the order, and says which of
  // them stay new: a second failure (the disk, or another program holding
  // the file) can keep the run from undoing the first.
  const auto putBack = [&order](size_t count) {
    for (size_t j = 0; j < count; ++j) {
      if (const int error = order[j]->file.PutBack()) {
        Report(g_console, MessageKind::kPutBackFailed, 0,
               "Unable to put back output file: " + order[j]->name + " (" + ErrorText(error) +
                   ")\n");
        ReportKeptBackup(*order[j]);
      }
    }
  };
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0) PauseForTest("between-replacements");
    if (const int error = order[i]->file.Replace()) {
      ReportWriteFailure(*order[i], error);
      // The failed output too: what it changed in part goes back.
      putBack(i + 1);
      return false;
    }
  }
  for (PendingOutput* output : order) output->file.DropBackup();
  return true;
}
