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

  /// Opens `path` for writing, or readies a new file of that name, and
  /// creates the new file beside it; the errors kAlreadyOpenError (this run
  /// holds the same file under any name) and kOtherProgramError tell who
  /// else holds it, and the run's other own errors what a rename cannot
  /// replace (Why gives the text).
  int Open(const std::string& path);

  /// The text of an error of Open.
  std::string Why(int error) const;

  /// Prepares `pieces` as the whole new content, where nobody sees it yet;
  /// what the new file could not take from the old one is in Lost.
  int Stage(const std::vector<std::string_view>& pieces);

  /// What the staged copy could not take from the file that it replaces.
  const LostAttributes& Lost() const { return lost_; }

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
  /// How the output is replaced, decided by what its name holds at Open.
  enum class Strategy {
    kUndecided,  // not open
    kNew,        // no file yet: the staged copy takes the name
    kRename,     // the staged copy is renamed over the file, which stays as a backup
    kStream,     // a device, a pipe or a standard stream: written as it is
  };

  int OpenRegular();
  int CreateStaged(bool asNewFile);
  int WriteStaged(bool withAttributes);
  int CheckUnchanged() const;
  int IsOpenedFile(const std::string& name) const;
  int PlaceNew();
  int ReplaceByRename();
  int WriteStream();
  void TookStagedCopy(bool stagedLeft);
  void RemoveBesideOrSay(const std::string& name) const;

  HeldOutput held_;
  Strategy strategy_ = Strategy::kUndecided;
  FileIdentity identity_;        // the file held; after Replace, the output's new file
  FileState atOpen_;             // the held file as the run opened it
  uint64_t hashAtOpen_ = 0;      // of its bytes
  uint64_t names_ = 0;           // its names, for kManyNamesError
  intptr_t stagedFile_ = -1;    // the staged copy, open and locked to the end of the run
  std::string staged_;           // the staged copy's name while it has one
  FileIdentity stagedIdentity_;
  std::string backup_;           // the old version, from Replace to DropBackup
  int entry_ = -1;               // this output's entry among the run's open outputs
  bool replaced_ = false;
  std::vector<std::string_view> pieces_;  // what a stream receives
  LostAttributes lost_;
};

#endif  // QV_CORE_OUTPUT_FILE_H_
