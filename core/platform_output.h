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
/// against: the file, its length and its modification time.
struct FileState {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's own unit and epoch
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
/// `state`; one not `known` when the name holds no file.
int NameState(const HeldOutput& held, FileState& state);

/// The user whom the run's new files belong to, as FileState::owner says.
uint64_t RunUser();

/// True when the run may set the times of a file that another user owns.
bool MaySetTimesOfAnyFile();

/// What a write into a file makes the system take from it: on Linux the
/// set-user-ID and set-group-ID bits and the file capabilities.
struct ClearedByWrite {
  uint32_t mode = 0;
  std::string capability;  // the security.capability attribute; empty for none
};

/// Reads what a write would take from the held file into `cleared`.
int ReadClearedByWrite(const HeldOutput& held, ClearedByWrite& cleared);

/// Gives the held file back what a write took from it.
int RestoreClearedByWrite(const HeldOutput& held, const ClearedByWrite& cleared);

/// Gives the held file the modification time of `state` again.
int SetModificationTime(const HeldOutput& held, const FileState& state);

/// Gives the number of names of the held file in `links`, and, when it has
/// more than one, those of them in the output's folder but its own in
/// `beside` (none where the system cannot list them).
int HeldFileNames(const HeldOutput& held, uint64_t& links, std::vector<std::string>& beside);

/// Creates a new file beside the output, named `prefix` and kUniqueLength
/// more characters, open for writing, with the mode that a new file gets there
/// when `asNewFile`, and its owner's alone otherwise. `name` receives its
/// name as soon as it exists (even when this fails after), `identity` its
/// identity.
int CreateBeside(const HeldOutput& held, const char* prefix, bool asNewFile, intptr_t& file,
                 std::string& name, FileIdentity& identity);

/// True when `error`, from CreateBeside, means that the folder takes no
/// new file: the output is then written in place.
bool IsStagingRefused(int error);

/// Gives the staged copy `file` what the held file has beyond its bytes
/// (group, mode, ACL, extended attributes, where the system moves them
/// with a rename); EPERM when one of them cannot be given.
int CopyHeldAttributes(const HeldOutput& held, intptr_t file);

/// Writes all of `data` at `offset` of the disk file `file`; `offset`
/// moves past each byte written, also when a write fails.
int WriteAllAt(intptr_t file, std::string_view data, uint64_t& offset);

/// Cuts the disk file `file` at `length`.
int Cut(intptr_t file, uint64_t length);

/// Flushes `file` to disk.
int Flush(intptr_t file);

/// Closes `file`; returns the error of a close that failed.
int CloseFile(intptr_t file);

/// Reads the bytes of the held file, by its name when the system needs a
/// second descriptor to read them: EBUSY when the name no longer holds the
/// file `identity`.
int ReadHeldBytes(const HeldOutput& held, const FileIdentity& identity, std::string& bytes);

/// Gives the held file a second name beside it, `prefix` and kUniqueLength
/// more characters, that keeps it after a replacement, or, where the replacement
/// itself moves the old file there, chooses that name; `backup` receives it.
int LinkBackup(const HeldOutput& held, const char* prefix, std::string& backup);

/// Lets the held file go where the system renames over no file held open
/// (Windows); elsewhere it stays held, and locked, to the end of the run.
void LetGoBeforeReplace(HeldOutput& held);

/// Replaces the output by the staged copy `staged`, the old file staying
/// under `backup`, only while the output's name holds the file `expected`:
/// else kChangedError, nothing changed, where the system can tell it in the
/// same step, or kStrandedError where the other file, found after the step,
/// could not be given its name back and stays under `staged`. `backup` is
/// emptied where the failure left nothing under that name, and
/// `oldAtBackupOnly` tells a failure that left the old file under `backup`
/// alone.
int ReplaceWithBackup(HeldOutput& held, const std::string& staged, const FileState& expected,
                      std::string& backup, bool& oldAtBackupOnly);

/// True when `error`, from ReplaceWithBackup, means that the name cannot be
/// replaced by a rename (and is written in place instead, as when LinkBackup
/// fails).
bool IsRenameRefused(int error);

/// Gives the staged copy the output's name, unless a file has that name
/// already (EEXIST on Linux): a new output never takes the place of a file
/// that another program put there during the run. `stagedLeft` tells that
/// the staged copy keeps its own name too, for the caller to remove.
int PlaceNewFile(const HeldOutput& held, const std::string& staged, bool& stagedLeft);

/// Gives the file `from` beside the output a new name, `prefix` and
/// kUniqueLength more characters, that no file has; `to` receives it.
int RenameBeside(const HeldOutput& held, const std::string& from, const char* prefix,
                 std::string& to);

/// Moves the backup `backup` back to the output's name.
int PutBackBackup(const HeldOutput& held, const std::string& backup);

/// Removes the output's name while it holds the file `identity`.
int RemoveOutputIfSame(const HeldOutput& held, const FileIdentity& identity);

/// Removes the file `name` beside the output.
int RemoveBeside(const HeldOutput& held, const std::string& name);

/// Makes the renames in the output's folder durable.
void FlushFolder(const HeldOutput& held);

/// The path of the file `name` beside the output, as messages show it.
std::string PathBeside(const HeldOutput& held, const std::string& name);

#endif  // QV_CORE_PLATFORM_OUTPUT_H_
