// SPDX-License-Identifier: MIT
// Fails every call of the output layer that can fail, one at a time, for
// every way of writing the outputs and every state the old outputs may be
// in, and checks what a run promises: exit 0 means both outputs new; any
// other end means both as they were (bytes, length, mode, owner, time, link
// count, attributes) with nothing left beside them, but a file that the run
// names as one it could not remove. A run with no fault counts the fault
// points; then each is failed in turn, as a database's I/O-error test does.
// The compile runs in this process (CompileText) with the test hooks, so
// that a point costs no process.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "console.h"
#include "converter.h"
#include "mode_text.h"
#include "mode_tool.h"
#include "platform_file.h"
#include "sweep_system.h"
#include "test_hooks.h"
#include "tool_runner.h"

namespace {

// Every entry of `folder` with its facts.
std::map<std::string, FileFacts> FolderFacts(const std::string& folder) {
  std::map<std::string, FileFacts> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = FactsOf(entry.path().string());
  }
  return files;
}

// A folder of its own, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() : path_(MakeSweepFolder()) {}
  ~TempFolder() { std::filesystem::remove_all(PathOf(path_)); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What one compile did.
struct Outcome {
  int status = -1;
  int points = 0;       // the fault points that it passed
  std::string console;  // its standard output
  std::string err;      // its standard error
};

// Compiles `text` with `hooks`, its outputs in `folder`, in this process;
// standard error goes to `errPath` meanwhile.
Outcome CompileHere(const std::string& text, const std::string& folder, const std::string& hooks,
                    const std::string& errPath) {
  SetTestHooks(hooks);
  g_console.clear();
  const intptr_t saved = SendStandardErrorTo(errPath);
  Outcome outcome;
  outcome.status = CompileText(kModeTool, "in.txt", text, OutputPlace{{}, folder});
  outcome.points = FaultPointsPassed();
  RestoreStandardError(saved);
  outcome.console = g_console;
  g_console.clear();
  outcome.err = Slurp(errPath);
  return outcome;
}

// The old outputs before a run, the same state for both.
enum class OldState {
  kAbsent,
  kEmpty,
  kShorter,    // than the new content
  kEqual,      // in length, with other bytes
  kLonger,
  kOverAMiB,   // longer than one block of 1 MiB
  kSetUserId,  // longer, set-user-ID, with a user extended attribute
};

const char* const kStateNames[] = {"absent", "empty",  "shorter",
                                   "equal",  "longer", "> 1 MiB", "set-user-ID"};

// How the run comes to write the outputs.
enum class Way {
  kOwnFolder,   // new, or renamed over the old ones
  kOtherOwner,  // renamed over another user's files, which keep their owner
  kStream,      // the binary file goes to the null device
};

const char* const kWayNames[] = {"own folder", "another user's files", "binary file to a stream"};

// `length` bytes that differ from any new content and from each other
// along the file, so that bytes put back at the wrong place show.
std::string OldBytes(size_t length) {
  std::string bytes;
  bytes.reserve(length + 23);
  while (bytes.size() < length) bytes += "abcdefghijklmnopqrstuvw";
  bytes.resize(length);
  return bytes;
}

// One output of the sweep: its name in the folder and its new content.
struct SweptOutput {
  std::string name;
  std::string fresh;
};

// The sweep of one way and one old state: the folder of the outputs, set
// up anew for each run.
class Sweep {
 public:
  Sweep(Way way, OldState state, const std::string& text, std::vector<SweptOutput> outputs)
      : way_(way), state_(state), text_(text), outputs_(std::move(outputs)) {}

  /// Why the system cannot set this case up; empty when it can.
  std::string Unsupported() {
    if (way_ == Way::kOtherOwner && !MayGiveFilesAway()) {
      return "only root can give the old outputs to another user";
    }
    SetUp();
    if (state_ == OldState::kSetUserId && !attributeTaken_) {
      return "the file system takes no user extended attribute";
    }
    return "";
  }

  /// Runs the compile with `hooks` in a folder set up anew.
  Outcome Run(const std::string& hooks) {
    SetUp();
    before_ = FolderFacts(folder_);
    return CompileHere(text_, folder_, hooks, root_.path() + "/err");
  }

  /// Checks the promise on the folder after a run that ended with `outcome`.
  void ExpectPromiseKept(const Outcome& outcome) const {
    std::map<std::string, FileFacts> after = FolderFacts(folder_);
    // A file that the run could not remove stays, and the run names it.
    // It may be a second name of a new output, which the run linked to
    // its name.
    std::string unremoved;
    std::string unremovedBytes;
    for (auto it = after.begin(); it != after.end();) {
      const std::string line = "Unable to remove temporary file " +
                               ShownPath(folder_, it->first) + " (" + ErrorText(kFault) + ")" +
                               kErrorLineEnd;
      if (!before_.contains(it->first) && outcome.err == line) {
        unremoved = line;
        unremovedBytes = it->second.bytes;
        it = after.erase(it);
      } else {
        ++it;
      }
    }
    EXPECT_EQ(outcome.err, unremoved);
    if (outcome.status == 0) {
      EXPECT_EQ(outcome.console, Announce());
      EXPECT_EQ(WithFixedDates(after), NewFacts(after, unremovedBytes));
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_TRUE(FailureMessages().contains(outcome.console)) << outcome.console;
      EXPECT_EQ(after, before_);
    }
  }

 private:
  std::string Announce() const {
    std::string lines = "Binary File specified as " + BinaryName() +
                        "\n.Inf File specified as out.inf\nDisk ID = \"Test Disk\"\n";
    if (way_ == Way::kStream && std::string(kNullDeviceInInf) != kNullDevice) {
      lines += "Warning: the INF names the binary file as " + std::string(kNullDeviceInInf) +
               ", without its folder\n";
    }
    return lines;
  }

  std::string BinaryName() const { return way_ == Way::kStream ? kNullDevice : "out.bin"; }

  // What a failed run may print: the announcement up to the output that
  // failed, and why.
  std::set<std::string> FailureMessages() const {
    const std::string error = " (" + ErrorText(kFault) + ")\n";
    const std::string binary = "Binary File specified as " + BinaryName() + "\n";
    return {"Unable to open output file: " + BinaryName() + error,
            binary + "Unable to open output file: out.inf" + error,
            Announce() + "Unable to write output file: " + BinaryName() + error,
            Announce() + "Unable to write output file: out.inf" + error};
  }

  // The facts that the folder must have after a run that succeeded: each
  // output holds the new content with the old file's mode, owner, group and
  // attributes, a new output has one name (two where the run could not
  // remove its staged name, which holds its bytes), and everything else
  // stays.
  std::map<std::string, FileFacts> NewFacts(const std::map<std::string, FileFacts>& after,
                                            const std::string& unremoved) const {
    std::map<std::string, FileFacts> expected = before_;
    for (const SweptOutput& output : outputs_) {
      const auto now = after.find(output.name);
      if (now == after.end()) continue;
      FileFacts& facts = expected[output.name];
      if (!before_.contains(output.name)) {
        facts = now->second;
        facts.links = !unremoved.empty() && unremoved == output.fresh && now->second.links == 2
                          ? 2
                          : 1;
      }
      facts.bytes = output.fresh;
      facts.modified = now->second.modified;
    }
    return WithFixedDates(expected);
  }

  static std::map<std::string, FileFacts> WithFixedDates(std::map<std::string, FileFacts> files) {
    for (auto& [name, facts] : files) {
      // So that a sweep that crosses midnight compares the same bytes.
      if (name.ends_with("out.inf")) facts.bytes = WithDriverDate(facts.bytes, {1, 1, 2000});
    }
    return files;
  }

  void SetUp() {
    std::filesystem::remove_all(PathOf(folder_));
    std::filesystem::create_directory(PathOf(folder_));
    for (const SweptOutput& output : outputs_) {
      if (state_ == OldState::kAbsent) break;
      const size_t fresh = output.fresh.size();
      const size_t length = state_ == OldState::kEmpty     ? 0
                            : state_ == OldState::kShorter ? fresh / 2
                            : state_ == OldState::kEqual   ? fresh
                            : state_ == OldState::kOverAMiB ? (size_t{1} << 20) + 100
                                                           : fresh + 100;
      const std::string path = folder_ + "/" + output.name;
      std::ofstream(PathOf(path), std::ios::binary) << OldBytes(length);
      attributeTaken_ =
          PrepareOldOutput(path, state_ == OldState::kSetUserId, way_ == Way::kOtherOwner);
    }
  }

  Way way_;
  OldState state_;
  std::string text_;
  std::vector<SweptOutput> outputs_;
  TempFolder root_;
  std::string folder_ = root_.path() + "/out";
  std::map<std::string, FileFacts> before_;
  bool attributeTaken_ = false;
};

// A text of two modes with coefficients, whose binary file is written in
// several pieces.
std::string SweepText(Way way) {
  std::string text = ModeHeader(2);
  for (int j = 0; j < 2; ++j) text += ModeText(j, {0, 0, true});
  if (way == Way::kStream) text.replace(text.find("out.bin"), 7, kNullDevice);
  return text;
}

// Walks every fault point of each way of `ways` from each old state of
// `states`; skips the cases that the system cannot set up, saying why.
void SweepEveryPoint(std::initializer_list<Way> ways, std::initializer_list<OldState> states) {
  std::string skipped;
  for (const Way way : ways) {
    // The new content of the outputs, from a run in an empty folder.
    TempFolder fresh;
    const Outcome reference = CompileHere(SweepText(way), fresh.path(), "", fresh.path() + "/err");
    ASSERT_EQ(reference.status, 0) << reference.console;
    const std::string binary = Slurp(fresh.path() + "/out.bin");
    const std::string inf = Slurp(fresh.path() + "/out.inf");
    for (const OldState state : states) {
      const std::string name = std::string(kWayNames[static_cast<int>(way)]) + ", old outputs " +
                               kStateNames[static_cast<int>(state)];
      SCOPED_TRACE(name);
      std::vector<SweptOutput> outputs = {{"out.inf", inf}};
      if (way != Way::kStream) outputs.insert(outputs.begin(), {"out.bin", binary});
      Sweep sweep(way, state, SweepText(way), outputs);
      if (const std::string why = sweep.Unsupported(); !why.empty()) {
        skipped += "\n  " + name + ": " + why;
        continue;
      }
      const Outcome clean = sweep.Run("");
      ASSERT_EQ(clean.status, 0) << clean.console << clean.err;
      sweep.ExpectPromiseKept(clean);
      ASSERT_GT(clean.points, 0);
      for (int k = 1; k <= clean.points; ++k) {
        SCOPED_TRACE("fault point " + std::to_string(k) + " of " + std::to_string(clean.points));
        sweep.ExpectPromiseKept(
            sweep.Run("fail:step:" + std::to_string(k) + ":" + std::to_string(kFault)));
        // One broken point is enough to read; the rest would repeat it.
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "cases the system cannot set up:" << skipped;
}

constexpr std::initializer_list<OldState> kPlainStates = {
    OldState::kEmpty, OldState::kShorter, OldState::kEqual, OldState::kLonger,
    OldState::kOverAMiB};

// New outputs, and outputs renamed over. What a rename cannot replace is
// refused at its header line (OutputFiles tests).
TEST(OutputSweep, KeepsThePromiseInTheOutputsOwnFolder) {
  SweepEveryPoint({Way::kOwnFolder}, {OldState::kAbsent});
  SweepEveryPoint({Way::kOwnFolder}, kPlainStates);
}

TEST(OutputSweep, KeepsThePromiseForAnotherUsersFiles) {
  if (!MayGiveFilesAway()) GTEST_SKIP() << "only root can give the old outputs to another user";
  SweepEveryPoint({Way::kOtherOwner}, kPlainStates);
}

// The binary file to the null device, written last; the promise holds for
// the INF.
TEST(OutputSweep, KeepsThePromiseForTheFileBesideAStream) {
  SweepEveryPoint({Way::kStream}, {OldState::kAbsent});
  SweepEveryPoint({Way::kStream}, kPlainStates);
}

TEST(OutputSweep, KeepsSetUserIdAndExtendedAttributes) {
  SweepEveryPoint({Way::kOwnFolder, Way::kOtherOwner, Way::kStream}, {OldState::kSetUserId});
}

}  // namespace
