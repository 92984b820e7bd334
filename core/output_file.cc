// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <algorithm>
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
//   bytes kept in memory to put back, and on disk beside it (.qvold-XXXXXX)
//   where the folder takes a new file, so that a run killed during the write
//   leaves them to put back by hand: a file with more than one name (a
//   rename would split them), one whose owner or attributes a new file
//   cannot take, one in a folder that takes no new file or no second name,
//   and a name that the system cannot rename over.
// - Right before an existing output is replaced, its name must still hold
//   the file that Stage read (the same file, length and modification time):
//   a file that another program put there meanwhile stays.
// - A device, a pipe or one of the run's own descriptors is written as it
//   is, and keeps what it was given.
// The staged copy of every output is recorded for removal by a termination
// signal (termination.h) from its creation until it takes the output's name.

namespace {

// The names that the run gives the files beside an output: a staged copy
// or an unfinished backup, and a whole old version. Each is followed by
// kUniqueLength characters.
constexpr const char* kStagedPrefix = ".qvtmp-";
constexpr std::string_view kBackupPrefix = ".qvold-";

// True for the name of a backup that a killed run may have left.
bool IsBackupName(std::string_view name) {
  return name.size() == kBackupPrefix.size() + kUniqueLength && name.starts_with(kBackupPrefix);
}

// The outputs that the run holds, by their entry: the file held, or the
// folder and last part of a new one; so that the same file named twice, in
// any spelling, is refused.
struct OpenOutputRecord {
  bool used = false;
  FileIdentity identity;
  std::string leaf;  // a new output's name in that folder; empty for a file
};

OpenOutputRecord g_open[kRunOutputs];

bool IsOpenInThisRun(const FileIdentity& identity, const std::string& leaf) {
  for (const OpenOutputRecord& record : g_open) {
    if (record.used && record.leaf.empty() == leaf.empty() &&
        IsSameFile(record.identity, identity) && (leaf.empty() || IsSameLeaf(record.leaf, leaf))) {
      return true;
    }
  }
  return false;
}

// Makes the platform call `call`, unless the tests fail this call of
// `operation` first: every call of the output layer that can fail is a
// point at which the tests can fail it.
template <typename Call>
int Faulted(std::string_view operation, Call call) {
  const int fault = FaultForTest(operation);
  return fault != 0 ? fault : call();
}

}  // namespace

OutputFile::~OutputFile() {
  // A failed run leaves nothing new behind: a new output has no file of its
  // own before Replace, and PutBack removes the one that Replace made.
  if (newFile_ >= 0) CloseFile(newFile_);
  if (!staged_.empty()) RemoveBesideOrSay(staged_);
  if (entry_ >= 0) {
    if (entry_ < static_cast<int>(std::size(g_open))) g_open[entry_] = OpenOutputRecord{};
    FreeRemovalEntry(entry_);
  }
  CloseOutput(held_);
}

int OutputFile::Open(const std::string& path) {
  OutputKind kind = OutputKind::kMissing;
  FileIdentity identity;
  if (const int error =
          Faulted("open", [&] { return OpenOutput(path, held_, kind, identity); })) {
    // A file that the run holds itself under another name is the same
    // output named twice, not another program's.
    FileState named;
    if (error == kOtherProgramError && !identity.known) NameState(held_, named);
    const FileIdentity& held = identity.known ? identity : named.identity;
    return error == kOtherProgramError && IsOpenInThisRun(held, "") ? kAlreadyOpenError : error;
  }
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
      if (const int error = Faulted("state", [&] { return HeldFileState(held_, atOpen_); })) {
        return error;
      }
      // Another user's file is written in place, and only a run that can
      // set its modification time back can put it back after a failure.
      if (atOpen_.owner != RunUser() && !MaySetTimesOfAnyFile()) return kOtherOwnerError;
      break;
  }
  return 0;
}

// Creates the staged copy and records it for removal as one step.
int OutputFile::CreateStaged(bool asNewFile, intptr_t& file) {
  HoldTerminationSignals(true);
  const int error = Faulted("create", [&] {
    return CreateBeside(held_, kStagedPrefix, asNewFile, file, staged_, stagedIdentity_);
  });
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
  // An output that another program replaced, deleted or changed since the
  // run opened it is not the run's to write.
  if (const int error = CheckUnchanged()) return error;
  // A file with other names than the output's is written in place, so that
  // they stay one file; backups that a killed run left keep the version
  // they hold and do not count. A new file cannot be given another user's
  // ownership.
  uint64_t links = 0;
  std::vector<std::string> names;
  if (const int error = Faulted("names", [&] { return HeldFileNames(held_, links, names); })) {
    return error;
  }
  const uint64_t leftover =
      static_cast<uint64_t>(std::count_if(names.begin(), names.end(), IsBackupName));
  if (links != 1 + leftover || atOpen_.owner != RunUser()) return SwitchToInPlace();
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
    if ((error = Faulted("write", [&] { return WriteAll(file, piece); })) != 0) break;
  }
  attributesKept = error == 0 && (!withAttributes || Faulted("attributes", [&] {
                                    return CopyHeldAttributes(held_, file);
                                  }) == 0);
  if (error == 0 && attributesKept) error = Faulted("flush", [&] { return Flush(file); });
  if (const int closed = Faulted("close", [&] { return CloseFile(file); });
      closed != 0 && error == 0) {
    error = closed;
  }
  return error;
}

int OutputFile::SwitchToInPlace() {
  if (!staged_.empty()) {
    ClearRemoval(entry_);
    RemoveBesideOrSay(staged_);
    staged_.clear();
  }
  strategy_ = Strategy::kInPlace;
  oldBytes_.clear();
  int error = Faulted("cleared", [&] { return ReadClearedByWrite(held_, cleared_); });
  if (error == 0) {
    error = Faulted("read", [&] { return ReadHeldBytes(held_, identity_, oldBytes_); });
  }
  // The name that no longer holds the file is a change, not a failure.
  return error != 0 && CheckUnchanged() != 0 ? kChangedError : error;
}

// The staged copy is the output from here on; `stagedLeft` when it still
// has its own name too.
void OutputFile::TookStagedCopy(bool stagedLeft) {
  ClearRemoval(entry_);
  if (stagedLeft) RemoveBesideOrSay(staged_);
  staged_.clear();
  identity_ = stagedIdentity_;
  replaced_ = true;
  FlushFolder(held_);
}

// Refuses to replace an output whose name no longer holds the file as the
// run opened it.
int OutputFile::CheckUnchanged() const {
  FileState now;
  if (const int error = Faulted("state", [&] { return NameState(held_, now); })) return error;
  return now == atOpen_ ? 0 : kChangedError;
}

// The one place that chooses how an output is written.
int OutputFile::Replace() {
  switch (strategy_) {
    case Strategy::kNew:
      return PlaceNew();
    case Strategy::kRename:
      return ReplaceByRename();
    case Strategy::kInPlace:
      return ReplaceInPlace();
    case Strategy::kStream:
      return WriteStream();
    case Strategy::kUndecided:
      break;
  }
  return 0;
}

// A new output: the staged copy takes the name, where no file has it.
int OutputFile::PlaceNew() {
  bool stagedLeft = false;
  const int error =
      Faulted("rename", [&] { return PlaceNewFile(held_, staged_, stagedLeft); });
  if (error == 0) TookStagedCopy(stagedLeft);
  return error;
}

// An output that exists: the staged copy takes its name, and the old file
// keeps a backup name until every output is replaced. A name that cannot be
// renamed over, or a folder that takes no second name, is written in place.
int OutputFile::ReplaceByRename() {
  const int linked =
      Faulted("link", [&] { return LinkBackup(held_, kBackupPrefix.data(), backup_); });
  bool oldAtBackupOnly = false;
  int error = linked;
  if (error == 0) {
    LetGoBeforeReplace(held_);
    PauseForTest("handle-closed");
    error = CheckUnchanged();
  }
  if (error == 0) PauseForTest("checked");
  if (error == 0) {
    error = Faulted("rename", [&] {
      return ReplaceWithBackup(held_, staged_, atOpen_, backup_, oldAtBackupOnly);
    });
  }
  if (error == 0) {
    TookStagedCopy(false);
    return 0;
  }
  if (oldAtBackupOnly) {
    // PutBack moves the old file back from its backup name.
    replaced_ = true;
    return error;
  }
  if (error == kStrandedError) {
    // The staged name holds another program's save now: it stays, named.
    WriteStandard(StandardStream::kError, "The version that another program saved is kept as " +
                                              PathBeside(held_, staged_) + "\n");
    staged_.clear();
  }
  DropBackup();
  if (error == kChangedError || error == kStrandedError ||
      (linked == 0 && !IsRenameRefused(error))) {
    return error;
  }
  if ((error = SwitchToInPlace()) != 0) return error;
  return ReplaceInPlace();
}

// An output written over, its old bytes on disk beside it first.
int OutputFile::ReplaceInPlace() {
  if (const int error = KeepOldBytesBeside()) return error;
  // Checked once the backup is on disk, right before the first write.
  if (const int error = CheckUnchanged()) {
    DropBackup();
    return error;
  }
  // Even a write that fails has changed the output: PutBack writes the old
  // bytes back.
  replaced_ = true;
  return WriteInPlace();
}

// A device, a pipe or a stream, which keeps what it was given.
int OutputFile::WriteStream() {
  replaced_ = true;
  for (std::string_view piece : pieces_) {
    if (const int error = Faulted("write", [&] { return WriteAll(held_.handle, piece); })) {
      return error;
    }
  }
  return 0;
}

// Keeps the old bytes of an output written in place in a file beside it,
// flushed to disk, where the folder takes one. It is written as a staged
// copy (.qvtmp-) and named a backup (.qvold-) only once complete, so that a
// backup that a killed run leaves always holds the whole old version.
int OutputFile::KeepOldBytesBeside() {
  intptr_t file = -1;
  std::string name;
  FileIdentity identity;
  int error = Faulted("create", [&] {
    return CreateBeside(held_, kStagedPrefix, false, file, name, identity);
  });
  if (IsStagingRefused(error)) return 0;
  if (error == 0) {
    error = Faulted("backup", [&] { return WriteAll(file, oldBytes_); });
    if (error == 0) error = Faulted("flush", [&] { return Flush(file); });
    if (const int closed = Faulted("close", [&] { return CloseFile(file); });
        closed != 0 && error == 0) {
      error = closed;
    }
  }
  if (error == 0) PauseForTest("backup-flushed");
  if (error == 0) {
    error = Faulted("name-backup",
                    [&] { return RenameBeside(held_, name, kBackupPrefix.data(), backup_); });
  }
  if (error != 0) {
    if (!name.empty()) RemoveBesideOrSay(name);
    return error;
  }
  FlushFolder(held_);
  return 0;
}

// Makes the new bytes the whole content of the held file: written over the
// old bytes first and cut to length last, so that putting the old bytes
// back never needs more room than they had. The tests can make it fail
// before it writes or before it cuts, and stop it after its first piece.
int OutputFile::WriteInPlace() {
  if (const int fault = FaultForTest("overwrite")) return fault;
  uint64_t offset = 0;
  bool first = true;
  for (std::string_view piece : pieces_) {
    const int error =
        Faulted("write-at", [&] { return WriteAllAt(held_.handle, piece, offset); });
    reached_ = std::max(reached_, offset);
    if (error != 0) return error;
    if (first) PauseForTest("in-place");
    first = false;
  }
  cut_ = true;
  if (const int error = Faulted("cut", [&] { return Cut(held_.handle, offset); })) return error;
  return Faulted("flush", [&] { return Flush(held_.handle); });
}

// Writes back the old bytes that WriteInPlace changed, the old length, what
// the write cleared (set-user-ID, capabilities) and the modification time,
// so that the file is as it was in every way a build tool looks at. A cut
// has taken the old tail too: then every old byte goes back, not only as
// many as the new content had.
int OutputFile::WriteOldBytesBack() {
  if (const int fault = FaultForTest("overwrite")) return fault;
  uint64_t offset = 0;
  const uint64_t changedLength = cut_ ? oldBytes_.size() : reached_;
  const std::string_view changed = std::string_view(oldBytes_).substr(
      0, static_cast<size_t>(std::min<uint64_t>(changedLength, oldBytes_.size())));
  if (const int error =
          Faulted("write-at", [&] { return WriteAllAt(held_.handle, changed, offset); })) {
    return error;
  }
  if (cut_ || reached_ > oldBytes_.size()) {
    if (const int error = Faulted("cut", [&] { return Cut(held_.handle, oldBytes_.size()); })) {
      return error;
    }
  }
  if (const int error =
          Faulted("restore", [&] { return RestoreClearedByWrite(held_, cleared_); })) {
    return error;
  }
  if (const int error = Faulted("time", [&] { return SetModificationTime(held_, atOpen_); })) {
    return error;
  }
  return Faulted("flush", [&] { return Flush(held_.handle); });
}

int OutputFile::PutBack() {
  if (!replaced_ || strategy_ == Strategy::kStream) return 0;
  if (strategy_ == Strategy::kNew) {
    if (const int error =
            Faulted("remove-output", [&] { return RemoveOutputIfSame(held_, identity_); })) {
      return error;
    }
  } else if (strategy_ == Strategy::kInPlace) {
    if (const int error = WriteOldBytesBack()) return error;
    DropBackup();
  } else {
    if (const int error = Faulted("rename", [&] { return PutBackBackup(held_, backup_); })) {
      return error;
    }
    backup_.clear();
    FlushFolder(held_);
  }
  replaced_ = false;
  return 0;
}

void OutputFile::DropBackup() {
  if (backup_.empty()) return;
  RemoveBesideOrSay(backup_);
  backup_.clear();
}

// Removes a staged copy or a backup, and says so on standard error when it
// cannot: the run goes on as it would have, and the file stays for whoever
// reads the message to delete.
void OutputFile::RemoveBesideOrSay(const std::string& name) const {
  const int error = Faulted("remove", [&] { return RemoveBeside(held_, name); });
  if (error == 0) return;
  WriteStandard(StandardStream::kError, "Unable to remove temporary file " +
                                            PathBeside(held_, name) + " (" + ErrorText(error) +
                                            ")\n");
}

std::string OutputFile::BackupPath() const {
  return backup_.empty() ? "" : PathBeside(held_, backup_);
}
