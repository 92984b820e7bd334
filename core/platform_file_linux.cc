// SPDX-License-Identifier: MIT
#include "platform_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform_file_linux.h"

// Appends chunk by chunk, so bytes read before a failure stay in `bytes` beside the returned
// error.
int ReadToEnd(intptr_t file, std::string& bytes) {
  const int fd = static_cast<int>(file);
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // A signal that interrupts the read before any data arrives is no failure: the read is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

int WriteAll(intptr_t file, std::string_view data) {
  const int fd = static_cast<int>(file);
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing and sets no error would loop forever, so it counts as a full
    // disk.
    if (n == 0) return ENOSPC;
    // A short write is normal: if 4 of 10 bytes are taken, the next round writes the other 6.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

std::string OutputPath(std::string_view folder, const std::string& name) {
  // With folder "out", "a.txt" becomes "out/a.txt", while "/tmp/a.txt" stays as it is.
  return name.starts_with('/') || folder.empty() ? name : std::string(folder) + "/" + name;
}

bool IsFolderSeparator(char c) { return c == '/'; }

bool AnsiToUtf8(std::string_view, std::string&) { return false; }

int OpenInput(const std::string& path, InputFile& input) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // A compile holds its outputs under an exclusive lock while it writes
  // them: a reader waits for the compile's end. CloseInput lets it go.
  while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
  // Any lock error but EINTR also ends the wait, and the file is then read without the lock.
  input = InputFile{fd, true, {}, 0};
  struct stat info;
  // A failed fstat does not fail the open: the identity stays unknown and the size 0.
  if (fstat(fd, &info) == 0) {
    input.identity = IdentityOf(info);
    if (S_ISREG(info.st_mode)) input.size = static_cast<uint64_t>(info.st_size);
  }
  return 0;
}

int OpenStandardInput(InputFile& input) {
  input = InputFile{STDIN_FILENO, false, {}, 0};
  struct stat info;
  // Unlike in OpenInput, only a regular file gets an identity here, so a pipe or terminal never
  // compares equal to an output.
  if (fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    input.identity = IdentityOf(info);
    input.size = static_cast<uint64_t>(info.st_size);
  }
  return 0;
}

int ReadSome(const InputFile& input, char* data, size_t size, size_t& count) {
  count = 0;
  for (;;) {
    const ssize_t n = read(static_cast<int>(input.handle), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // This may be less than `size` before the end; only 0 for a nonzero `size` means the end.
    count = static_cast<size_t>(n);
    return 0;
  }
}

void CloseInput(InputFile& input) {
  if (input.owned) close(static_cast<int>(input.handle));
  // The reset clears `owned`, so a second call closes nothing.
  input = InputFile{};
}

bool IsSameFile(const std::string& path, const FileIdentity& identity) {
  struct stat info;
  // stat follows links; a path that cannot be examined counts as a different file.
  if (!identity.known || stat(path.c_str(), &info) != 0) return false;
  return IsSameFile(IdentityOf(info), identity);
}

int WriteStandard(StandardStream stream, std::string_view text) {
  return WriteAll(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, text);
}

std::string ErrorText(int error) {
  // Own codes are negative and errno values positive, so asking here first never hides a system
  // text.
  if (const char* own = OwnErrorText(error)) return own;
  return std::strerror(error);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool IsSystemHelpSwitch(std::string_view) { return false; }

std::string ManualPointer(std::string_view program) {
  const std::string name(program);
  return "See the manual pages " + name + "(1) and " + name +
         "(5) for the options and the file format.\n";
}

LocalDate TodaysLocalDate() {
  const time_t now = std::time(nullptr);
  struct tm local;
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) return LocalDate{};
  // tm_mon counts from 0 and tm_year from 1900: 0 and 125 give month 1 of 2025.
  return LocalDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

void PrepareProcess() {
  // Reading from a write-only null device fails, and so does writing to a
  // read-only one: the streams stay as closed as they were.
  const int modes[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  // Going upwards matters: open takes the lowest free number, so with the lower ones filled it
  // normally lands on `fd` itself, and dup2 is needed only otherwise.
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", modes[fd]);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
  // By default this signal kills the process; ignored, it lets write fail with EFBIG, which
  // WriteAll returns.
  signal(SIGXFSZ, SIG_IGN);
}
