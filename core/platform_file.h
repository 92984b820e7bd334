// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PLATFORM_FILE_H_
#define QV_CORE_PLATFORM_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "local_date.h"
#include "standard_stream.h"

// The file layer: the only code that knows the system's file, console and
// clock calls, once per system (platform_file_linux.cc, _win32.cc, and the
// output primitives of platform_output.h). Names are UTF-8; errors are the
// system's error codes.

/// The run's own error codes, beside the system's, which are never
/// negative; OwnErrorText gives their texts in the same order.
enum class OwnError : int {
  kAlreadyOpen = -1,    // this run holds the output under another name
  kChanged = -2,        // the name no longer holds the file as the run opened it
  kReadOnly = -3,       // Windows: the read-only attribute keeps the file from being written
  kOtherProgram = -4,   // another program (on Linux, another run, by its lock) holds it
  kStranded = -5,       // another program's save stays under the staged name
  kManyNames = -6,      // a regular file with more than one name
  kNoNewFile = -7,      // the output's folder takes no new file
  kOwnerReplaces = -8,  // another user's file in a folder where only the owner replaces it
  kNotOpen = -9,        // an output asked to stage or replace before it was opened
};

/// The error code of one of the run's own errors.
inline constexpr int Code(OwnError error) { return static_cast<int>(error); }

inline constexpr int kAlreadyOpenError = Code(OwnError::kAlreadyOpen);
inline constexpr int kChangedError = Code(OwnError::kChanged);
inline constexpr int kReadOnlyError = Code(OwnError::kReadOnly);
inline constexpr int kOtherProgramError = Code(OwnError::kOtherProgram);
inline constexpr int kStrandedError = Code(OwnError::kStranded);
inline constexpr int kManyNamesError = Code(OwnError::kManyNames);
inline constexpr int kNoNewFileError = Code(OwnError::kNoNewFile);
inline constexpr int kOwnerReplacesError = Code(OwnError::kOwnerReplaces);
inline constexpr int kNotOpenError = Code(OwnError::kNotOpen);

/// The text of one of the run's own errors but kReadOnlyError, which adds
/// to the system's text on Windows, and kManyNamesError, whose text gives
/// the number of names (ManyNamesText); nullptr for any other error.
inline const char* OwnErrorText(int error) {
  switch (static_cast<OwnError>(error)) {
    case OwnError::kAlreadyOpen:
      return "already open for writing";
    case OwnError::kChanged:
      return "it changed during the run";
    case OwnError::kReadOnly:
      return nullptr;
    case OwnError::kOtherProgram:
      return "another program has it open";
    case OwnError::kStranded:
      return "another program saved it during the run";
    case OwnError::kManyNames:
      return nullptr;
    case OwnError::kNoNewFile:
      return "its folder takes no new file, and a run writes a new file beside it and renames it "
             "over the old";
    case OwnError::kOwnerReplaces:
      return "another user owns it, and its folder lets only the owner replace it";
    case OwnError::kNotOpen:
      return "it was not opened";
  }
  return nullptr;
}

/// The text of kManyNamesError for a file with `names` names.
inline std::string ManyNamesText(uint64_t names) {
  return "it has " + std::to_string(names) +
         " names; a new file would take this one and leave the others with the old content: "
         "remove the other names or name another file";
}

/// What tells one file from another under any of its names: its device
/// (or volume) and its number there. Not `known` where there is no file to
/// compare, such as standard input from a pipe.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t file = 0;

  bool operator==(const FileIdentity&) const = default;
};

/// The one test whether two identities name the same file: both known, and
/// equal.
inline bool IsSameFile(const FileIdentity& one, const FileIdentity& other) {
  return one.known && one == other;
}

/// An input opened to be read piece by piece: a named file or standard
/// input.
struct InputFile {
  intptr_t handle = -1;
  bool owned = false;     // closed by CloseInput; standard input is not
  FileIdentity identity;  // of a file; not known for a pipe or a terminal
  uint64_t size = 0;      // of a regular file, as it was opened; else 0
};

/// Opens the file `path` for reading; on failure returns the error. A file
/// that a compile is writing is read once the compile has ended (on Windows
/// the open fails: the compile shares it with nobody).
int OpenInput(const std::string& path, InputFile& input);

/// Takes standard input as the input; on failure returns the error.
int OpenStandardInput(InputFile& input);

/// Reads at most `size` bytes of `input` into `data`, how many into `count`
/// (0 at the end); on failure returns the error.
int ReadSome(const InputFile& input, char* data, size_t size, size_t& count);

/// Lets go of an input, closing a file that OpenInput opened.
void CloseInput(InputFile& input);

/// Reads from the open file `file` until its end, appending to `bytes`; a
/// pipe whose writer has gone has ended. On failure returns the error.
int ReadToEnd(intptr_t file, std::string& bytes);

/// Writes all of `data` to `file` where its position is; on failure returns
/// the error.
int WriteAll(intptr_t file, std::string_view data);

/// True when the output path `path`, its links followed, is the file
/// `identity`.
bool IsSameFile(const std::string& path, const FileIdentity& identity);

/// Writes console text to standard output or standard error; on failure
/// returns the system's error code. On Windows each line feed goes out as
/// CR LF, as from any console program.
int WriteStandard(StandardStream stream, std::string_view text);

/// The system's text for one of its error codes, without a line end, or
/// for one of the run's own errors.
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

/// Reads the 8-bit `text` in the system's ANSI code page into `utf8`, on
/// Windows; false, with `utf8` as it was, where the system has no such code
/// page (Linux) or the text does not convert.
bool AnsiToUtf8(std::string_view text, std::string& utf8);

/// True when the system's paths take `c` as a folder separator: "/" on
/// Linux, "\\" and "/" on Windows.
bool IsFolderSeparator(char c);

/// Makes the run safe from its first line on: a standard descriptor (input,
/// output or error) that is closed gets a descriptor of the null device on
/// which reading or writing fails, so that no output file takes its number
/// and receives the messages; and a file-size limit makes a write fail
/// ("File too large") instead of ending the run.
void PrepareProcess();

#endif  // QV_CORE_PLATFORM_FILE_H_
