// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PLATFORM_OUTPUT_H_
#define QV_CORE_PLATFORM_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform_file.h"

// The output primitives: the system calls that output_file.cc puts together
// into a commit, each on its own, once per system (platform_output_linux.cc,
// _win32.cc); they decide nothing. A name that a primitive gives back (a
// staged copy, a backup) is for the primitives alone: on Linux it is taken
// in the output's folder, on Windows it is a whole path.

/// How many characters follow the prefix in the name of a file that the
/// primitives create beside an output, which makes it unique.
inline constexpr size_t kUniqueLength = 6;

/// The prefixes of the names beside an output: a staged copy, and a whole
/// old version.
inline constexpr const char* kStagedPrefix = ".qvtmp-";
inline constexpr const char* kBackupPrefix = ".qvold-";

/// What an output name held when it was opened.
enum class OutputKind {
  kMissing,  // no file yet: only its folder is ready
  kRegular,  // a regular file, held open for writing and locked
  kStream,   // a device, a pipe or one of the run's own descriptors
};

/// What the system holds of one output.
struct HeldOutput {
  intptr_t handle = -1;  // the descriptor or handle of the file held; -1 when closed
  intptr_t folder = -1;  // the descriptor of the output's folder (Linux); -1 when closed
  std::string target;    // where a rename must land: the name with its links followed
  std::string leaf;      // target's last part
};

/// What tells whether a name still holds the file that a run staged
/// against: the file, its length, its modification and change times.
struct FileState {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's own unit and epoch
  int64_t changed = 0;   // the change time (of the file's entry), in the same unit
  uint64_t owner = 0;    // the user who owns it; 0 where the system has no such number

  bool operator==(const FileState&) const = default;
};

/// Opens the output `path` as OutputKind says and fills `held`; `identity`
/// receives the identity of the file held, or of a missing file's folder
/// (not known where the system tells no file apart this way). On failure
/// returns the error, or kOtherProgramError when another program, or this
/// run under another name, holds the file.
int OpenOutput(const std::string& path, HeldOutput& held, OutputKind& kind,
               FileIdentity& identity);

/// Closes what `held` holds.
void CloseOutput(HeldOutput& held);

/// True when two last parts of names in one folder name one file.
bool IsSameLeaf(std::string_view one, std::string_view other);

/// Reads the state of the held file into `state`.
int HeldFileState(const HeldOutput& held, FileState& state);

/// Reads the state of the file that the output's name holds now into
/// `state`, or with `beside` the file of that name beside the output; one
/// not `known` when the name holds no file.
int NameState(const HeldOutput& held, FileState& state, const std::string& beside = "");

/// The user whom the run's new files belong to, as FileState::owner says.
uint64_t RunUser();

/// True when the folder of the held file lets only the file's owner (or
/// the folder's, or a privileged run) replace or remove it, and the run is
/// none of them: a sticky folder.
bool OnlyOwnerReplaces(const HeldOutput& held, const FileState& state);

/// 0 while the output's folder is still the folder that its name leads
/// to; kChangedError for a folder moved or swapped for another during the
/// run.
int CheckFolder(const HeldOutput& held);

/// Gives the number of names of the held file in `links`, and, when it has
/// more than one, those of them in the output's folder but its own in
/// `beside` (none where the system cannot list them).
int HeldFileNames(const HeldOutput& held, uint64_t& links, std::vector<std::string>& beside);

/// Creates a new file beside the output, named `prefix` and kUniqueLength
/// more characters, open for writing and locked as a held output is, with
/// the mode that a new file gets there when `asNewFile`, and its owner's
/// alone otherwise. `name` receives its name as soon as it exists (even when
/// this fails after), `identity` its identity.
int CreateBeside(const HeldOutput& held, const char* prefix, bool asNewFile, intptr_t& file,
                 std::string& name, FileIdentity& identity);

/// True when `error`, from CreateBeside, means that the folder takes no
/// new file.
bool IsStagingRefused(int error);

/// What a new file could not take from the old one that it replaces.
struct LostAttributes {
  std::string group;          // the old file's group, by name; empty when kept
  bool capabilities = false;  // the old file's file capabilities
};

/// Gives the staged copy `file` what the held file has beyond its bytes
/// (owner and group where allowed, mode, ACL, extended attributes, where the
/// system moves them with a rename), and says in `lost` what it could not.
int CopyHeldAttributes(const HeldOutput& held, intptr_t file, LostAttributes& lost);

/// Flushes `file` to disk.
int Flush(intptr_t file);

/// Lets go of a staged copy once it is written, where the system renames
/// no file held open (Windows: it is closed); elsewhere it stays open, and
/// locked, to the end of the run, so that another run is refused at its
/// header line instead of racing this one. Returns the error of a close.
int LetGoOfStaged(intptr_t& file);

/// Closes `file`; returns the error of a close that failed.
int CloseFile(intptr_t file);

/// Reads the bytes of the held file, or with `beside` of that file beside
/// the output: kChangedError when the name does not hold the file
/// `identity`.
int ReadHeldBytes(const HeldOutput& held, const FileIdentity& identity, std::string& bytes,
                  const std::string& beside = "");

/// Gives the held file a second name beside it, `prefix` and kUniqueLength
/// more characters, that keeps it after a replacement, or, where the replacement
/// itself moves the old file there, chooses that name; `backup` receives it.
/// Where the file system has no hard links, `backup` stays empty.
int LinkBackup(const HeldOutput& held, const char* prefix, std::string& backup);

/// Lets the held file go where the system renames over no file held open
/// (Windows); elsewhere it stays held, and locked, to the end of the run.
void LetGoBeforeReplace(HeldOutput& held);

/// How ReplaceWithBackup ended.
enum class ReplaceOutcome {
  kReplaced,         // the staged copy has the name; the old file is under the backup
  kChanged,          // the name held another file: nothing changed
  kStranded,         // another program's file, found after the step, stays under `stranded`
  kOldAtBackupOnly,  // the old file is under the backup alone; `error` says why
  kFailed,           // nothing changed; `error` says why
};

struct Replacement {
  ReplaceOutcome outcome = ReplaceOutcome::kFailed;
  int error = 0;
  std::string stranded;  // kStranded: the name beside the output that holds the other file
  bool stagedLeft = false;  // kReplaced: the staged name is left too, for the caller to remove
};

/// Tells whether the file `name` beside the output is the file that the run
/// opened: 0, kChangedError, or the error that kept it from telling.
using OpenedFileCheck = int (*)(const void* context, const std::string& name);

/// Replaces the output by the staged copy `staged`, the old file staying
/// under `backup` (chosen here, with a move of the old file aside, where
/// `backup` is empty or the system cannot exchange two names), only while
/// the output's name holds the file that `check` accepts.
Replacement ReplaceWithBackup(HeldOutput& held, const std::string& staged, std::string& backup,
                              OpenedFileCheck check, const void* context);

/// Gives the staged copy the output's name, unless a file has that name
/// already (EEXIST on Linux): a new output never takes the place of a file
/// that another program put there during the run. `stagedLeft` tells that
/// the staged copy keeps its own name too, for the caller to remove.
int PlaceNewFile(const HeldOutput& held, const std::string& staged, bool& stagedLeft);

/// Moves the backup `backup` back to the output's name, while that name
/// holds the run's new file `replaced` or no file: else kChangedError, and
/// the backup stays.
int PutBackBackup(const HeldOutput& held, const std::string& backup,
                  const FileIdentity& replaced);

/// Removes the output's name while it holds the file `identity`.
int RemoveOutputIfSame(const HeldOutput& held, const FileIdentity& identity);

/// Removes the file `name` beside the output.
int RemoveBeside(const HeldOutput& held, const std::string& name);

/// Makes the renames in the output's folder durable.
void FlushFolder(const HeldOutput& held);

/// The path of the file `name` beside the output, as messages show it.
std::string PathBeside(const HeldOutput& held, const std::string& name);

#endif  // QV_CORE_PLATFORM_OUTPUT_H_
