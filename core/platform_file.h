// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PLATFORM_FILE_H_
#define QV_CORE_PLATFORM_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "local_date.h"

// The file layer: the only code that knows the system's file, console and
// clock calls, once per system (platform_file_posix.cc, _win32.cc). Names
// are UTF-8; errors are the system's error codes.

/// The error of an output that this run, or another program, already holds
/// open for writing; ErrorText names it like a system error.
inline constexpr int kAlreadyOpenError = -1;

/// What tells one file from another under any of its names: its device
/// (or volume) and its number there. Not `known` where there is no file to
/// compare, such as standard input from a pipe.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t file = 0;
};

/// Reads the whole file `path` into `bytes`, and its identity into
/// `identity` when one is given; on failure returns the error (a
/// directory, for instance, gives the error of reading it).
int ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity = nullptr);

/// Reads all of standard input into `bytes`, and into `identity` the
/// identity of the regular file behind it, if any; on failure returns the
/// error.
int ReadStandardInput(std::string& bytes, FileIdentity* identity = nullptr);

/// True when the output path `path`, its links followed, is the file
/// `identity`.
bool IsSameFile(const std::string& path, const FileIdentity& identity);

/// Writes console text to standard output or standard error; on failure
/// returns the system's error code. On Windows each line feed goes out as
/// CR LF, as from any console program.
int WriteStandard(StandardStream stream, std::string_view text);

/// The system's text for one of its error codes, without a line end, or
/// for kAlreadyOpenError.
std::string ErrorText(int error);

/// The command line's arguments, the program's name first, in UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// True for the system's own way of asking a program for help: "/?" on
/// Windows, none elsewhere.
bool IsSystemHelpSwitch(std::string_view argument);

/// Where the manual of `program` is, as the last line of its help.
std::string ManualPointer(std::string_view program);

/// Today's date on the local calendar; all zero when the clock cannot be
/// read.
LocalDate TodaysLocalDate();

/// The path of the output name `name` taken in `folder`, or as it is when
/// `folder` is empty or the name is a whole path.
std::string OutputPath(std::string_view folder, const std::string& name);

/// Makes the run safe from its first line on: a standard descriptor (input,
/// output or error) that is closed gets a descriptor of the null device on
/// which reading or writing fails, so that no output file takes its number
/// and receives the messages; and a file-size limit makes a write fail
/// ("File too large") instead of ending the run.
void PrepareProcess();

/// From here on a termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
/// SIGPIPE; Ctrl-C, Ctrl-Break or a closing console on Windows) removes the
/// files that this run created and not yet made its outputs, then ends the
/// run by that signal.
void CatchTerminationSignals();

/// A closed pipe is reported as a write failure from here on, once nothing
/// more goes to standard output before the outputs are replaced.
void StopCatchingBrokenPipe();

/// Holds the termination signals (true) or lets them through (false): a
/// signal that came meanwhile takes effect when they are let through.
void HoldTerminationSignals(bool hold);

/// An output file, held from its header line to the end of the run. Opening
/// keeps the bytes of an existing file; a missing one appears only when
/// Replace puts its content in place, and only where no file has appeared
/// meanwhile.
/// Stage prepares the new content where nobody sees it, Replace puts it in
/// place while the old version stays reachable, PutBack makes the old
/// version the output again and DropBackup lets it go; so that a run can
/// change every output or none (output_commit.h). A new output has no file
/// before Replace, only its staged copy, which goes again unless Replace
/// used it; a new file that PutBack takes away goes only while its name
/// still holds it.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Opens the file at `path` for writing and locks a regular file, or
  /// readies a new file of that name; a path that leads to one of the run's
  /// own descriptors (/dev/stdout, /dev/fd/N) is written through it. On
  /// failure returns the error, or kAlreadyOpenError when this run or
  /// another program already holds the same file under any name.
  int Open(const std::string& path);

  /// Prepares `pieces`, one after the other, as the file's whole new
  /// content, without changing the file; the pieces must outlive Replace.
  /// On failure returns the error.
  int Stage(const std::vector<std::string_view>& pieces);

  /// True when Replace writes into the file itself, and so may still fail.
  bool WritesInPlace() const { return inPlace_; }

  /// False for a stream or a device, whose old content cannot come back.
  bool CanPutBack() const { return regular_; }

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
  int OpenNew();
  int StageNew();  // POSIX
  int WriteInPlace();
  int SwitchToInPlace();
  void Close();

  intptr_t handle_ = -1;   // the system's descriptor or handle; -1 when closed
  intptr_t folder_ = -1;   // the descriptor of the output's folder (POSIX)
  std::string path_;       // the name, taken in its folder
  std::string target_;     // where a rename must land: path_ with its links followed
  std::string leaf_;       // target_'s last part, in its folder
  std::string temporary_;  // the staged copy, while there is one (a name in the folder)
  std::string backup_;     // the old version, from Replace to DropBackup
  uint64_t device_ = 0;    // the identity of the file that handle_ holds
  uint64_t inode_ = 0;
  uint64_t stagedDevice_ = 0;  // the identity of the staged copy
  uint64_t stagedInode_ = 0;
  int slot_ = -1;          // this output's entry among the files a signal removes
  bool created_ = false;
  bool replaced_ = false;
  bool inPlace_ = false;
  bool regular_ = false;
  bool stream_ = false;    // one of the run's own descriptors
  std::vector<std::string_view> pieces_;  // what an in-place Replace writes
  std::string oldBytes_;                  // what an in-place Replace overwrites
};

#endif  // QV_CORE_PLATFORM_FILE_H_
