// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <new>

#include "messages.h"
#include "termination.h"
#include "test_hooks.h"

// How an output is replaced, by what its name holds:
// - No file: the new content goes to a staged copy beside the name
//   (.qvtmp-XXXXXX), created at the header line so that what the folder
//   refuses is reported there, and the copy takes the name when the run
//   replaces its outputs, only where no file has appeared meanwhile.
// - A regular file: a complete new copy is staged beside it, created at the
//   header line too, with what the old file has beyond its bytes, and
//   flushed to disk; the old file gets a second name (.qvold-XXXXXX) and
//   the copy takes its name in one exchange, so that a power loss leaves
//   the old file or the new one, never a part. What a rename cannot replace
//   (a file with other names, one in a folder that takes no new file,
//   another user's file in a folder that lets only its owner replace it) is
//   refused at the header line.
// - Right before an existing output is replaced, its name must still hold
//   the file that the run opened (the same file, length, times and bytes):
//   a file that another program put there meanwhile stays.
// - A device, a pipe or one of the run's own descriptors is written as it
//   is, and keeps what it was given.
// The staged copy of every output is recorded for removal by a termination
// signal (termination.h) from its creation until it takes the output's name.

namespace {

// True for the name of a backup that a killed run may have left.
bool IsBackupName(std::string_view name) {
  const std::string_view prefix = kBackupPrefix;
  return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix);
}

// The 64-bit FNV-1a hash of `bytes`: a same-length edit that keeps the
// file's times shows in it.
uint64_t HashOf(std::string_view bytes) {
  uint64_t hash = 14695981039346656037u;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211u;
  }
  return hash;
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
  if (stagedFile_ >= 0) CloseFile(stagedFile_);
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
      return CreateStaged(true);
    case OutputKind::kStream:
      strategy_ = Strategy::kStream;
      return 0;
    case OutputKind::kRegular:
      identity_ = identity;
      return OpenRegular();
  }
  return 0;
}

// Refuses what a new file renamed over the old cannot replace, then stages
// the new file beside it.
int OutputFile::OpenRegular() {
  if (const int error = Faulted("state", [&] { return HeldFileState(held_, atOpen_); })) {
    return error;
  }
  // Backups that a killed run left keep the version they hold and do not
  // count among the names.
  uint64_t links = 0;
  std::vector<std::string> beside;
  if (const int error = Faulted("names", [&] { return HeldFileNames(held_, links, beside); })) {
    return error;
  }
  names_ = links - std::min<uint64_t>(
                       links, static_cast<uint64_t>(std::count_if(
                                  beside.begin(), beside.end(), IsBackupName)));
  if (names_ > 1) return kManyNamesError;
  if (OnlyOwnerReplaces(held_, atOpen_)) return kOwnerReplacesError;
  std::string bytes;
  if (const int error =
          Faulted("read", [&] { return ReadHeldBytes(held_, identity_, bytes); })) {
    return error;
  }
  hashAtOpen_ = HashOf(bytes);
  const int created = CreateStaged(false);
  if (IsStagingRefused(created)) return kNoNewFileError;
  if (created == 0) strategy_ = Strategy::kRename;
  return created;
}

std::string OutputFile::Why(int error) const {
  return error == kManyNamesError ? ManyNamesText(names_) : ErrorText(error);
}

// Creates the staged copy and records it for removal as one step.
int OutputFile::CreateStaged(bool asNewFile) {
  HoldTerminationSignals(true);
  const int error = Faulted("create", [&] {
    return CreateBeside(held_, kStagedPrefix, asNewFile, stagedFile_, staged_, stagedIdentity_);
  });
  if (error == 0) RecordRemoval(entry_, held_.folder, staged_, stagedIdentity_);
  HoldTerminationSignals(false);
  return error;
}

int OutputFile::Stage(const std::vector<std::string_view>& pieces) {
  pieces_ = pieces;
  switch (strategy_) {
    case Strategy::kStream:
      return 0;
    case Strategy::kNew:
      return WriteStaged(false);
    case Strategy::kRename:
      // An output that another program replaced, deleted or changed since
      // the run opened it is not the run's to write.
      if (const int error = CheckUnchanged()) return error;
      return WriteStaged(true);
    case Strategy::kUndecided:
      break;
  }
  return kNotOpenError;
}

// Writes the new content into the staged copy, with the held file's
// attributes when `withAttributes`, and flushes it to disk.
int OutputFile::WriteStaged(bool withAttributes) {
  for (std::string_view piece : pieces_) {
    if (const int error = Faulted("write", [&] { return WriteAll(stagedFile_, piece); })) {
      return error;
    }
  }
  if (withAttributes) {
    if (const int error = Faulted("attributes", [&] {
          return CopyHeldAttributes(held_, stagedFile_, lost_);
        })) {
      return error;
    }
  }
  if (const int error = Faulted("flush", [&] { return Flush(stagedFile_); })) return error;
  return Faulted("close", [&] { return LetGoOfStaged(stagedFile_); });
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
// run opened it, or whose folder is no longer the one its name leads to.
int OutputFile::CheckUnchanged() const {
  FileState now;
  if (const int error = Faulted("state", [&] { return NameState(held_, now); })) return error;
  if (now != atOpen_) return kChangedError;
  return Faulted("folder", [&] { return CheckFolder(held_); });
}

// 0 when the file `name` beside the output is the one the run opened, by
// its identity, length, modification time and bytes (an exchange changes
// its change time).
int OutputFile::IsOpenedFile(const std::string& name) const {
  FileState state;
  if (const int error = Faulted("state", [&] { return NameState(held_, state, name); })) {
    return error;
  }
  state.changed = atOpen_.changed;
  if (state != atOpen_) return kChangedError;
  // Out of memory here, after an exchange, is a failure to check like any
  // other, which puts the names back.
  std::string bytes;
  try {
    if (const int error = Faulted(
            "read", [&] { return ReadHeldBytes(held_, atOpen_.identity, bytes, name); })) {
      return error;
    }
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return HashOf(bytes) == hashAtOpen_ ? 0 : kChangedError;
}

// The one place that chooses how an output is written.
int OutputFile::Replace() {
  switch (strategy_) {
    case Strategy::kNew:
      return PlaceNew();
    case Strategy::kRename:
      return ReplaceByRename();
    case Strategy::kStream:
      return WriteStream();
    case Strategy::kUndecided:
      break;
  }
  return kNotOpenError;
}

// A new output: the staged copy takes the name, where no file has it.
int OutputFile::PlaceNew() {
  if (const int error = Faulted("folder", [&] { return CheckFolder(held_); })) return error;
  bool stagedLeft = false;
  const int error =
      Faulted("rename", [&] { return PlaceNewFile(held_, staged_, stagedLeft); });
  if (error == 0) TookStagedCopy(stagedLeft);
  return error;
}

// An output that exists: the staged copy takes its name, and the old file
// keeps a backup name until every output is replaced.
int OutputFile::ReplaceByRename() {
  // Checked before the backup name, which changes the file's change time.
  if (const int error = CheckUnchanged()) return error;
  if (const int error =
          Faulted("link", [&] { return LinkBackup(held_, kBackupPrefix, backup_); })) {
    return error;
  }
  // The link is the run's own change: the state checked from here on is
  // the file's after it.
  FileState linked;
  int error = Faulted("state", [&] { return HeldFileState(held_, linked); });
  if (error == 0) {
    atOpen_.changed = linked.changed;
    if (linked != atOpen_) error = kChangedError;
  }
  if (error == 0) {
    LetGoBeforeReplace(held_);
    PauseForTest("handle-closed");
    error = CheckUnchanged();
  }
  if (error != 0) {
    DropBackup();
    return error;
  }
  PauseForTest("checked");
  const auto check = [](const void* self, const std::string& name) {
    return static_cast<const OutputFile*>(self)->IsOpenedFile(name);
  };
  Replacement done;
  if (const int fault = FaultForTest("rename")) {
    done.error = fault;
  } else {
    done = ReplaceWithBackup(held_, staged_, backup_, check, this);
  }
  switch (done.outcome) {
    case ReplaceOutcome::kReplaced:
      TookStagedCopy(done.stagedLeft);
      return 0;
    case ReplaceOutcome::kOldAtBackupOnly:
      // PutBack moves the old file back from its backup name.
      replaced_ = true;
      return done.error;
    case ReplaceOutcome::kStranded: {
      // The other program's save stays, named. After an exchange the name
      // holds the run's new version; after a move aside it holds none.
      WriteStandard(StandardStream::kError,
                    Logged(MessageKind::kOtherVersionKept,
                           "The version that another program saved is kept as " +
                               PathBeside(held_, done.stranded) + "\n"));
      const bool exchanged = done.stranded == staged_;
      if (exchanged) staged_.clear();
      DropBackup();
      return exchanged ? kStrandedError : kChangedError;
    }
    case ReplaceOutcome::kChanged:
      DropBackup();
      return kChangedError;
    case ReplaceOutcome::kFailed:
      break;
  }
  DropBackup();
  return done.error;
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

int OutputFile::PutBack() {
  if (!replaced_ || strategy_ == Strategy::kStream) return 0;
  if (strategy_ == Strategy::kNew) {
    if (const int error =
            Faulted("remove-output", [&] { return RemoveOutputIfSame(held_, identity_); })) {
      return error;
    }
  } else {
    if (const int error = Faulted("rename", [&] {
          return PutBackBackup(held_, backup_, stagedIdentity_);
        })) {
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
  WriteStandard(StandardStream::kError,
                Logged(MessageKind::kTemporaryNotRemoved, "Unable to remove temporary file " +
                                                              PathBeside(held_, name) + " (" +
                                                              ErrorText(error) + ")\n"));
}

std::string OutputFile::BackupPath() const {
  return backup_.empty() ? "" : PathBeside(held_, backup_);
}
