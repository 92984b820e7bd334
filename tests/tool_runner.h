// SPDX-License-Identifier: MIT
#ifndef QV_TESTS_TOOL_RUNNER_H_
#define QV_TESTS_TOOL_RUNNER_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform_file.h"

/// The usage texts of the two tools.
extern const std::string kModeUsage;
extern const std::string kPanelUsage;

/// What a run of a tool left behind.
struct ToolRun {
  std::string out;
  std::string err;
  /// The exit status, or -1 when a signal ended the process.
  int status = -1;
  /// The signal that ended the process, or 0.
  int signal = 0;
};

/// What ScratchDir::Files gives for anything but a regular file; among the
/// files of a ToolCase before its run, a folder.
extern const std::string kNotAFile;

/// A fresh temporary directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  /// Writes `bytes` to the file `name` inside the directory.
  void Write(const std::string& name, const std::string& bytes) const;
  /// The bytes of `name`, or "<missing>" when there is no such file.
  std::string Read(const std::string& name) const;
  /// Every file in the directory with its bytes.
  std::map<std::string, std::string> Files() const;
  /// The files apart from the tools' temporaries (.qvtmp-XXXXXX), whose
  /// bytes go to `temporaries`.
  std::map<std::string, std::string> FilesBesideTemporaries(
      std::multiset<std::string>& temporaries) const;

 private:
  std::string path_;
};

/// Runs `program` with `args` in `dir` and gathers its output; standard
/// output goes to `stdoutPath` instead when one is given, and standard input
/// comes from `stdinPath`. On Windows every line the program prints must end
/// in CR LF, and `out` and `err` hold the text with LF alone.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir, const std::string& stdoutPath = "",
                const std::string& stdinPath = "/dev/null");

/// What --help adds after the usage text of the tool at `program`: on
/// Windows its other command lines and the HTML manual beside it.
std::string HelpAfterUsage(const std::string& program);

/// A failure that a test provokes on purpose.
enum class Failure {
  kNoSuchFile,    // a file name that names nothing
  kNoSuchFolder,  // a file name in a folder that does not exist
  kFolder,        // a folder where a file is expected, as the input
  kEmptyName,     // an output name with no character
};

/// The reason that the tools print for `failure`: the system's own text.
std::string Reason(Failure failure);

/// The bytes of the file at `path` (UTF-8), or nothing when it cannot be read.
std::string Slurp(const std::string& path);

/// The expected output kept in tests/golden/`name`; fails the test when
/// there is no such file.
std::string Golden(const std::string& name);

/// A file name in UTF-8 as a path, and back.
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

/// RunTool as an unprivileged user: through setpriv as nobody when this
/// process runs as root, else as it is. `dir` must be open to that user.
/// POSIX only.
ToolRun RunToolUnprivileged(const std::string& program, const std::vector<std::string>& args,
                            const std::string& dir);

/// How RunToolWith sets up a run beyond RunTool's. Every system takes the
/// hooks and the pause; the standard streams and the file-size limit are
/// POSIX only (the Windows runner leaves them as RunTool sets them).
struct RunSetup {
  /// The test hooks of the run (QV_TEST_HOOK), such as "pause:before-commit".
  std::string hooks;
  /// Called with the tool's process id when it stops at its pause point;
  /// the tool goes on when it returns.
  std::function<void(int pid)> atPause;
  /// Standard output: "" for a file that the run returns, "closed", "pipe"
  /// for a pipe whose reader has gone, or the path of a file or device.
  std::string out;
  /// Standard error appended to this file instead of captured, when given.
  std::string errAppend;
  /// The file-size limit of the run in bytes, or 0 for none.
  long fileSizeLimit = 0;
};

/// RunTool with what `setup` asks for.
ToolRun RunToolWith(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir, const RunSetup& setup);

/// UTF-16 code units as bytes.
std::string Units(std::initializer_list<uint16_t> units, bool bigEndian);

/// A text of ASCII characters as UTF-16, with its byte-order mark first
/// when `mark` is true.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark = true);

/// `text` with its first `from` replaced by `to`; fails the test when there
/// is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

/// `text` with every `from` replaced by `to`.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to);

/// A mode text without modes, with the disk id "x", that writes
/// `binaryName` and `infName`.
std::string NoModesText(const std::string& binaryName = "out.bin",
                        const std::string& infName = "out.inf");

/// What a text without modes compiles to.
extern const std::string kNoModesBinary;

/// The INF of a text without modes, written today; ExpectFiles takes it as
/// written on the day of the run it checks.
std::string NoModesInf(const std::string& infName = "out.inf",
                       const std::string& binaryName = "out.bin", const std::string& diskId = "x");

/// The lines that compiling a dump prints: its binary file `binaryName`,
/// the INF custom.inf and the disk id that a dump gives.
std::string DumpCompileAnnounce(const std::string& binaryName);

/// The lines that a successful compile of NoModesText prints; with
/// `infBinaryName`, the name that the INF gives a binary file with a
/// folder, the warning that says so.
std::string NoModesAnnounce(const std::string& binaryName = "out.bin",
                            const std::string& infName = "out.inf",
                            const std::string& infBinaryName = "");

/// `inf` with the date of its DriverVer line set to `date`; any other text
/// as it is.
std::string WithDriverDate(std::string inf, const LocalDate& date);

/// Expects `files` to be `expected`, with the driver date of each INF in
/// `expected` set to `start` or to `end`: the dates taken before and after
/// the runs that wrote them, which differ when the runs cross midnight.
void ExpectFiles(const std::map<std::string, std::string>& files,
                 std::map<std::string, std::string> expected, const LocalDate& start,
                 const LocalDate& end);

/// Runs `program` on in.txt holding `text` in a fresh directory and expects
/// exactly `out` on standard output, nothing on standard error, `status`, and
/// `outputs` beside in.txt as the only files.
void ExpectCompileRun(const std::string& program, const std::string& text,
                      const std::string& out, const std::map<std::string, std::string>& outputs,
                      int status);

/// One run of a tool in a fresh directory, and all it must leave.
struct ToolCase {
  const char* name;
  const std::string& tool;
  std::vector<std::string> args;
  std::map<std::string, std::string> before;  // files in the directory
  std::string input;                          // standard input
  std::string out;
  std::string err;
  int status;
  std::map<std::string, std::string> after;  // every file afterwards
};

/// Runs the case and checks its standard output and error, its exit status
/// and every file in its directory afterwards.
void ExpectToolCase(const ToolCase& c);

/// Overwrites the little-endian word at `position` of `binary`.
void SetWord(std::string& binary, size_t position, uint32_t value);

#endif  // QV_TESTS_TOOL_RUNNER_H_
