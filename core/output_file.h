// SPDX-License-Identifier: MIT
#ifndef QV_CORE_OUTPUT_FILE_H_
#define QV_CORE_OUTPUT_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform_output.h"

/// An output file, held from its header line to the end of the run. Opening
/// keeps the bytes of an existing file; a missing one appears only when
/// Replace puts its content in place, and only where no file has appeared
/// meanwhile.
/// Stage prepares the new content where nobody sees it and decides how the
/// output is replaced, Replace puts it in place while the old version stays
/// reachable, PutBack makes the old version the output again and DropBackup
/// lets it go; so that a run can change every output or none
/// (output_commit.h). A new output has no file before Replace, only its
/// staged copy, which goes again unless Replace used it; a new file that
/// PutBack takes away goes only while its name still holds it.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Opens the file at `path` for writing and locks a regular file, or
  /// readies a new file of that name; a path that leads to one of the run's
  /// own descriptors (/dev/stdout, /dev/fd/N) is written through it. On
  /// failure returns the error: kAlreadyOpenError when this run already
  /// holds the same file under any name, kOtherProgramError when another
  /// program holds it.
  int Open(const std::string& path);

  /// Prepares `pieces`, one after the other, as the file's whole new
  /// content, without changing the file; the pieces must outlive Replace.
  /// On failure returns the error.
  int Stage(const std::vector<std::string_view>& pieces);

  /// True when Replace writes into the file itself (in place, or a stream),
  /// and so may fail after it has changed it.
  bool WritesIntoTheFileItself() const { return strategy_ == Strategy::kInPlace || !CanPutBack(); }

  /// False for a stream or a device, whose old content cannot come back.
  bool CanPutBack() const { return strategy_ != Strategy::kStream; }

  /// Makes the staged content the file's content, durably, keeping the old
  /// version until DropBackup. On failure returns the error; an output that
  /// it changed in part (an in-place write cut short; on Windows, an old
  /// file moved to its backup name) waits for PutBack to be made the old
  /// one again.
  int Replace();

  /// Makes the old version the output again after Replace, whole or failed
  /// (a stream or a device keeps what it was given). On failure returns the
  /// error; the output then stays as Replace left it, and its old version
  /// stays where BackupPath says.
  int PutBack();

  /// Lets the old version go once every output is replaced.
  void DropBackup();

  /// The path of the old version while it stays beside the output under a
  /// backup name (.qvold-XXXXXX): from Replace to DropBackup, and after a
  /// Replace or PutBack that failed half-way; empty when there is none.
  std::string BackupPath() const;

 private:
  /// How the output is replaced, decided by its name at Open and Stage.
  enum class Strategy {
    kUndecided,  // an existing regular file before Stage
    kNew,        // no file yet: the staged copy takes the name
    kRename,     // the staged copy is renamed over the file, which stays as a backup
    kInPlace,    // the file is written over, its old bytes kept to put back
    kStream,     // a device, a pipe or a standard stream: written as it is
  };

  int CreateStaged(bool asNewFile, intptr_t& file);
  int WriteStaged(intptr_t file, bool withAttributes, bool& attributesKept);
  int SwitchToInPlace();
  int CheckUnchanged() const;
  int PlaceNew();
  int ReplaceByRename();
  int ReplaceInPlace();
  int WriteStream();
  int KeepOldBytesBeside();
  int WriteInPlace();
  int WriteOldBytesBack();
  void TookStagedCopy(bool stagedLeft);
  void RemoveBesideOrSay(const std::string& name) const;

  HeldOutput held_;
  Strategy strategy_ = Strategy::kUndecided;
  FileIdentity identity_;        // the file held; after Replace, the output's new file
  FileState atOpen_;             // the held file as the run opened it
  intptr_t newFile_ = -1;        // a new output's staged copy, open from Open to Stage
  std::string staged_;           // the staged copy while there is one
  FileIdentity stagedIdentity_;
  std::string backup_;           // the old version, from Replace to DropBackup
  int entry_ = -1;               // this output's entry among the run's open outputs
  bool replaced_ = false;
  std::vector<std::string_view> pieces_;  // what an in-place Replace writes
  std::string oldBytes_;                  // what an in-place Replace overwrites
  ClearedByWrite cleared_;                // what the kernel takes from it as it writes
  uint64_t reached_ = 0;         // how far an in-place write changed the bytes
  bool cut_ = false;             // whether it changed the length
};

#endif  // QV_CORE_OUTPUT_FILE_H_
