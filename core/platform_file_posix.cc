#include "platform_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Reads from fd until the end of the file, appending to bytes; returns the
// errno of a failed read.
int ReadRest(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

// Where a rename must land so that it replaces the file `name` refers to:
// the end of its chain of symbolic links.
bool ResolveTarget(const std::string& name, std::string& target) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) return false;
  if (!S_ISLNK(info.st_mode)) {
    target = name;
    return true;
  }
  char* resolved = realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return false;
  target = resolved;
  free(resolved);
  return true;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  bytes.clear();
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // One buffer of the right size: a regular file is read without copies.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t used = 0;
    while (used < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + used, bytes.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      used += static_cast<size_t>(n);
    }
    bytes.resize(used);
  }
  const int error = ReadRest(fd, bytes);
  close(fd);
  return error;
}

int ReadStandardInput(std::string& bytes) {
  bytes.clear();
  return ReadRest(STDIN_FILENO, bytes);
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

std::string ErrorText(int error) {
  if (error == kAlreadyOpenError) return "already open for writing";
  return std::strerror(error);
}

int64_t CurrentTime() { return static_cast<int64_t>(std::time(nullptr)); }

InfDate LocalDateOf(int64_t seconds) {
  const time_t reading = static_cast<time_t>(seconds);
  struct tm local;
  if (reading != seconds || localtime_r(&reading, &local) == nullptr) return InfDate{};
  return InfDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  // A file this run created and never wrote goes again, so that a failed
  // run leaves nothing new behind. It is still locked: nobody else has it.
  std::string target;
  if (created_ && !committed_ && ResolveTarget(name_, target)) unlink(target.c_str());
  close(fd_);
}

int OutputFile::Open(const std::string& name) {
  struct stat before;
  const bool existed = stat(name.c_str(), &before) == 0;
  // O_NONBLOCK keeps a pipe without a reader from hanging the run.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return errno;
  int error = 0;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    error = errno;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? kAlreadyOpenError : errno;
  }
  if (error != 0) {
    close(fd);
    return error;
  }
  fd_ = fd;
  name_ = name;
  created_ = !existed;
  return 0;
}

int OutputFile::Commit(std::initializer_list<std::string_view> pieces) {
  struct stat info;
  if (fstat(fd_, &info) != 0) return errno;
  const int error = S_ISREG(info.st_mode) ? CommitByRename(pieces, info.st_mode & 07777)
                                          : CommitInPlace(pieces);
  committed_ = error == 0;
  return error;
}

int OutputFile::CommitInPlace(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (const int error = WriteAll(fd_, piece)) return error;
  }
  return 0;
}

int OutputFile::CommitByRename(std::initializer_list<std::string_view> pieces, unsigned mode) {
  std::string target;
  if (!ResolveTarget(name_, target)) return errno;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary name keeps the start of the output's name, short enough
  // that it fits wherever the output's own name does.
  std::string temporary = folder + "." + base.substr(0, 32) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return errno;
  int error = 0;
  for (std::string_view piece : pieces) {
    if ((error = WriteAll(fd, piece)) != 0) break;
  }
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error;
}
