#ifndef QV_CORE_PLATFORM_FILE_H_
#define QV_CORE_PLATFORM_FILE_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "inf_writer.h"

/// The error of an output that this run, or another program, already holds
/// open for writing; ErrorText names it like a system error.
inline constexpr int kAlreadyOpenError = -1;

/// Reads the whole file `path` into `bytes`; on failure returns the errno
/// (a directory, for instance, gives the error of reading it).
int ReadWholeFile(const std::string& path, std::string& bytes);

/// Reads all of standard input into `bytes`; on failure returns the errno.
int ReadStandardInput(std::string& bytes);

/// Writes all of `data` to the descriptor; on failure returns the errno.
int WriteAll(int fd, std::string_view data);

/// The system's text for an errno value, or for kAlreadyOpenError.
std::string ErrorText(int error);

/// Seconds since 1 January 1970 UTC, from the system clock.
int64_t CurrentTime();

/// The local calendar date of a clock reading; all zero when it cannot be
/// converted.
InfDate LocalDateOf(int64_t seconds);

/// An output file, held exclusively from its header line to the end of the
/// run. Opening creates a missing file (empty) but keeps the bytes of an
/// existing one; only Commit changes them, as a whole or not at all. A file
/// that Open created is removed again unless Commit wrote it.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Opens or creates `name` for writing and locks it; on failure returns
  /// the errno, or kAlreadyOpenError when this run or another program
  /// already holds the same file under any name.
  int Open(const std::string& name);

  /// Makes `pieces`, one after the other, the file's whole content. A regular
  /// file is replaced by a complete new copy; a device or pipe is written in
  /// place. On failure returns the errno and a regular file keeps its bytes.
  int Commit(std::initializer_list<std::string_view> pieces);

 private:
  int CommitInPlace(std::initializer_list<std::string_view> pieces);
  int CommitByRename(std::initializer_list<std::string_view> pieces, unsigned mode);

  int fd_ = -1;
  std::string name_;
  bool created_ = false;
  bool committed_ = false;
};

#endif  // QV_CORE_PLATFORM_FILE_H_
