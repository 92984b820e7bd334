// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PLATFORM_FILE_H_
#define QV_CORE_PLATFORM_FILE_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "inf_date.h"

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

/// True when the output name `name`, its links followed, is the file
/// `identity`.
bool IsSameFile(const std::string& name, const FileIdentity& identity);

/// The console streams.
enum class StandardStream { kOutput, kError };

/// Writes console text to standard output or standard error; on failure
/// returns the system's error code. On Windows each line feed goes out as
/// CR LF, as from any console program.
int WriteStandard(StandardStream stream, std::string_view text);

/// The system's text for one of its error codes, without a line end, or
/// for kAlreadyOpenError.
std::string ErrorText(int error);

/// The command line's arguments, the program's name first, in UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// True for an argument that asks for help: "--help", and on Windows "/?".
bool IsHelpSwitch(std::string_view argument);

/// What --help prints after the usage text of `program`: where its manual
/// is, and on Windows the other ways to run it.
std::string HelpText(std::string_view program);

/// Today's date on the local calendar; all zero when the clock cannot be
/// read.
InfDate TodaysLocalDate();

/// The folder in which relative output names are taken; empty for the
/// current directory. An in-process caller, such as a fuzz target, sets it
/// instead of changing the process's working directory.
extern std::string g_outputFolder;

/// An output file, held exclusively from its header line to the end of the
/// run. Opening creates a missing file (empty) but keeps the bytes of an
/// existing one. Stage prepares the new content where nobody sees it and
/// Replace puts it in place, so that a run can prepare every output before
/// it changes any. A file that Open created is removed again unless Replace
/// wrote it.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Opens or creates `name` for writing and locks it; on failure returns
  /// the error, or kAlreadyOpenError when this run or another program
  /// already holds the same file under any name.
  int Open(const std::string& name);

  /// Prepares `pieces`, one after the other, as the file's whole new
  /// content, without changing the file; the pieces must outlive Replace.
  /// On failure returns the error.
  int Stage(std::initializer_list<std::string_view> pieces);

  /// True when Replace writes into the file itself, and so may still fail.
  bool WritesInPlace() const { return inPlace_; }

  /// Makes the staged content the file's content, durably. On failure
  /// returns the error, and the file keeps its old bytes as far as the disk
  /// allows.
  int Replace();

  /// Puts back the old bytes of a file that Replace wrote in place.
  void Restore();

 private:
  int WriteInPlace();
  void Close();

  intptr_t handle_ = -1;   // the system's descriptor or handle; -1 when closed
  std::string path_;       // the name, taken in g_outputFolder
  std::string target_;     // where a rename must land: path_ with its links followed
  std::string temporary_;  // the staged copy, while there is one
  bool created_ = false;
  bool replaced_ = false;
  bool inPlace_ = false;
  bool regular_ = false;
  std::vector<std::string_view> pieces_;  // what an in-place Replace writes
  std::string oldBytes_;                  // what an in-place Replace overwrites
};

#endif  // QV_CORE_PLATFORM_FILE_H_
