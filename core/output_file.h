// SPDX-License-Identifier: MIT
#ifndef QV_CORE_OUTPUT_FILE_H_
#define QV_CORE_OUTPUT_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform_output.h"

/// An output file, held from its header line to the end of the run, in
/// steps that let a run change every output or none (output_commit.h).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Opens `path` for writing, or readies a new file of that name; the
  /// errors kAlreadyOpenError (this run holds the same file under any name)
  /// and kOtherProgramError tell who else holds it.
  int Open(const std::string& path);

  /// Prepares `pieces`, which must outlive Replace, as the whole new
  /// content, where nobody sees it yet.
  int Stage(const std::vector<std::string_view>& pieces);

  /// True when Replace may fail after it has changed the file itself.
  bool WritesIntoTheFileItself() const { return strategy_ == Strategy::kInPlace || !CanPutBack(); }

  /// False for a stream or a device, whose old content cannot come back.
  bool CanPutBack() const { return strategy_ != Strategy::kStream; }

  /// Makes the staged content the file's, durably, keeping the old version
  /// until DropBackup; what a failure changed in part waits for PutBack.
  int Replace();

  /// Makes the old version the output again after Replace, whole or failed;
  /// when this fails, the old version stays where BackupPath says.
  int PutBack();

  /// Lets the old version go once every output is replaced.
  void DropBackup();

  /// Where the old version stays beside the output under a backup name;
  /// empty when it does not.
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
