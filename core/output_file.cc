// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <iterator>

#include "termination.h"
#include "test_hooks.h"

// How an output is replaced, by what its name holds:
// - No file: the new content goes to a staged copy beside the name
//   (.qvtmp-XXXXXX), created at the header line so that what the folder
//   refuses is reported there, and the copy takes the name when the run
//   replaces its outputs, only where no file has appeared meanwhile.
// - A regular file: a complete new copy is staged beside it, with what the
//   old file has beyond its bytes, and flushed to disk; the old file gets a
//   second name (.qvold-XXXXXX) and the copy is renamed over it, so that a
//   power loss leaves the old file or the new one, never a part.
// - Where a rename cannot serve, the file is written in place, with its old
//   bytes kept in memory to put back: a file with more than one name (a
//   rename would split them), one whose owner or attributes a new file
//   cannot take, one in a folder that takes no new file or no second name,
//   and a name that the system cannot rename over.
// - A device, a pipe or one of the run's own descriptors is written as it
//   is, and keeps what it was given.
// The staged copy of every output is recorded for removal by a termination
// signal (termination.h) from its creation until it takes the output's name.

namespace {

// The outputs that the run holds, by their entry: the file held, or the
// folder and last part of a new one; so that the same file named twice, in
// any spelling, is refused.
struct OpenOutputRecord {
  bool used = false;
  FileIdentity identity;
  std::string leaf;  // a new output's name in that folder; empty for a file
};

OpenOutputRecord g_open[4];

bool IsSame(const FileIdentity& one, const FileIdentity& other) {
  return one.known && other.known && one.device == other.device && one.file == other.file;
}

bool IsOpenInThisRun(const FileIdentity& identity, const std::string& leaf) {
  for (const OpenOutputRecord& record : g_open) {
    if (record.used && record.leaf.empty() == leaf.empty() && IsSame(record.identity, identity) &&
        (leaf.empty() || IsSameLeaf(record.leaf, leaf))) {
      return true;
    }
  }
  return false;
}

// The error that the tests give the next rename, or 0.
int RenameFault() {
  static int count = 0;
  return FaultForTest("rename", ++count);
}

}  // namespace

OutputFile::~OutputFile() {
  // A failed run leaves nothing new behind: a new output has no file of its
  // own before Replace, and PutBack removes the one that Replace made.
  if (newFile_ >= 0) CloseFile(newFile_);
  if (!staged_.empty()) RemoveBeside(held_, staged_);
  if (entry_ >= 0) {
    if (entry_ < static_cast<int>(std::size(g_open))) g_open[entry_] = OpenOutputRecord{};
    FreeRemovalEntry(entry_);
  }
  CloseOutput(held_);
}

int OutputFile::Open(const std::string& path) {
  OutputKind kind = OutputKind::kMissing;
  FileIdentity identity;
  if (const int error = OpenOutput(path, held_, kind, identity)) return error;
  const std::string leaf = kind == OutputKind::kMissing ? held_.leaf : "";
  if (IsOpenInThisRun(identity, leaf)) return kAlreadyOpenError;
  entry_ = TakeRemovalEntry();
  if (entry_ >= 0 && entry_ < static_cast<int>(std::size(g_open))) {
    g_open[entry_] = OpenOutputRecord{true, identity, leaf};
  }
  switch (kind) {
    case OutputKind::kMissing:
      strategy_ = Strategy::kNew;
      return CreateStaged(true, newFile_);
    case OutputKind::kStream:
      strategy_ = Strategy::kStream;
      break;
    case OutputKind::kRegular:
      identity_ = identity;
      break;
  }
  return 0;
}

// Creates the staged copy and records it for removal as one step.
int OutputFile::CreateStaged(bool asNewFile, intptr_t& file) {
  HoldTerminationSignals(true);
  const int error = CreateStagedCopy(held_, asNewFile, file, staged_, stagedIdentity_);
  if (error == 0) RecordRemoval(entry_, held_.folder, staged_, stagedIdentity_);
  HoldTerminationSignals(false);
  return error;
}

int OutputFile::Stage(const std::vector<std::string_view>& pieces) {
  pieces_ = pieces;
  bool attributesKept = true;
  switch (strategy_) {
    case Strategy::kStream:
      return 0;
    case Strategy::kNew: {
      const intptr_t file = newFile_;
      newFile_ = -1;
      return WriteStaged(file, false, attributesKept);
    }
    default:
      break;
  }
  bool replaceable = false;
  if (const int error = CanReplaceHeldFile(held_, replaceable)) return error;
  if (!replaceable) return SwitchToInPlace();
  intptr_t file = -1;
  const int created = CreateStaged(false, file);
  if (IsStagingRefused(created)) return SwitchToInPlace();
  if (created != 0) return created;
  // A failure to write is reported as it is; one to give the copy the old
  // file's attributes is a reason to write in place instead.
  if (const int error = WriteStaged(file, true, attributesKept)) return error;
  if (!attributesKept) return SwitchToInPlace();
  strategy_ = Strategy::kRename;
  return 0;
}

// Writes the new content into the staged copy `file`, with the held file's
// attributes when `withAttributes`, flushes it to disk and closes it.
int OutputFile::WriteStaged(intptr_t file, bool withAttributes, bool& attributesKept) {
  int error = 0;
  for (std::string_view piece : pieces_) {
    if ((error = WriteAll(file, piece)) != 0) break;
  }
  attributesKept = error == 0 && (!withAttributes || CopyHeldAttributes(held_, file) == 0);
  if (error == 0 && attributesKept) error = Flush(file);
  if (const int closed = CloseFile(file); closed != 0 && error == 0) error = closed;
  return error;
}

int OutputFile::SwitchToInPlace() {
  if (!staged_.empty()) {
    ClearRemoval(entry_);
    RemoveBeside(held_, staged_);
    staged_.clear();
  }
  strategy_ = Strategy::kInPlace;
  oldBytes_.clear();
  return ReadHeldBytes(held_, identity_, oldBytes_);
}

// The staged copy is the output from here on.
void OutputFile::TookStagedCopy() {
  ClearRemoval(entry_);
  staged_.clear();
  identity_ = stagedIdentity_;
  replaced_ = true;
  FlushFolder(held_);
}

int OutputFile::Replace() {
  if (strategy_ == Strategy::kNew) {
    int error = RenameFault();
    if (error == 0) error = PlaceNewFile(held_, staged_);
    if (error == 0) TookStagedCopy();
    return error;
  }
  if (strategy_ == Strategy::kRename) {
    // The old file keeps a second name until every output is replaced.
    const int linked = LinkBackup(held_, backup_);
    bool oldAtBackupOnly = false;
    int error = linked;
    if (error == 0) {
      LetGoBeforeReplace(held_);
      PauseForTest("handle-closed");
      error = RenameFault();
    }
    if (error == 0) error = ReplaceWithBackup(held_, staged_, backup_, oldAtBackupOnly);
    if (error == 0) {
      TookStagedCopy();
      return 0;
    }
    if (oldAtBackupOnly) {
      // PutBack moves the old file back from its backup name.
      replaced_ = true;
      return error;
    }
    DropBackup();
    // A name that cannot be renamed over, or a folder that takes no second
    // name, is written in place.
    if (linked == 0 && !IsRenameRefused(error)) return error;
    if ((error = SwitchToInPlace()) != 0) return error;
  }
  // Even a write that fails has changed the output: PutBack writes the old
  // bytes back.
  replaced_ = true;
  if (strategy_ == Strategy::kStream) {
    for (std::string_view piece : pieces_) {
      if (const int error = WriteAll(held_.handle, piece)) return error;
    }
    return 0;
  }
  return Overwrite(pieces_, true);
}

// Makes `pieces` the whole content of the held file: written over the old
// bytes first and cut to length last, so that putting the old bytes back
// never needs more room than they had. The tests can make it fail before it
// writes, and stop it after its first piece.
int OutputFile::Overwrite(const std::vector<std::string_view>& pieces, bool pauseForTest) {
  static int count = 0;
  if (const int fault = FaultForTest("overwrite", ++count)) return fault;
  uint64_t offset = 0;
  for (std::string_view piece : pieces) {
    if (const int error = WriteAllAt(held_.handle, piece, offset)) return error;
    offset += piece.size();
    if (pauseForTest) PauseForTest("in-place");
    pauseForTest = false;
  }
  return CutAndFlush(held_.handle, offset);
}

int OutputFile::PutBack() {
  if (!replaced_ || strategy_ == Strategy::kStream) return 0;
  if (strategy_ == Strategy::kNew) {
    if (const int error = RemoveOutputIfSame(held_, identity_)) return error;
  } else if (strategy_ == Strategy::kInPlace) {
    if (const int error = Overwrite({oldBytes_}, false)) return error;
  } else {
    int error = RenameFault();
    if (error == 0) error = PutBackBackup(held_, backup_);
    if (error != 0) return error;
    backup_.clear();
    FlushFolder(held_);
  }
  replaced_ = false;
  return 0;
}

void OutputFile::DropBackup() {
  if (backup_.empty()) return;
  RemoveBeside(held_, backup_);
  backup_.clear();
}

std::string OutputFile::BackupPath() const {
  return backup_.empty() ? "" : PathBeside(held_, backup_);
}
