// SPDX-License-Identifier: MIT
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
#include <vector>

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

// Writes `data` at `offset` of the descriptor; on failure returns the errno.
int WriteAllAt(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t n = pwrite(fd, data.data(), data.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

// Makes `pieces` the whole content of the regular file fd: written over the
// old bytes first and cut to length last, so that putting the old bytes
// back never needs more room than they had.
int Overwrite(int fd, const std::vector<std::string_view>& pieces) {
  off_t offset = 0;
  for (std::string_view piece : pieces) {
    if (const int error = WriteAllAt(fd, piece, offset)) return error;
    offset += static_cast<off_t>(piece.size());
  }
  if (ftruncate(fd, offset) != 0 || fsync(fd) != 0) return errno;
  return 0;
}

// Writes all of `data` to the descriptor; on failure returns the errno.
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

// The folder part of `path` with its slash, or "" for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Writes `pieces` to a new temporary file in the folder of `target`, with
// the permissions `mode`, and flushes it to disk; `temporary` names it once
// it exists. EACCES or EPERM: the folder takes no new file.
int StageCopy(const std::string& target, unsigned mode,
              std::initializer_list<std::string_view> pieces, std::string& temporary) {
  const std::string folder = FolderOf(target);
  // The temporary name keeps the start of the output's name, short enough
  // that it fits wherever the output's own name does.
  std::string name = folder + "." + target.substr(folder.size(), 32) + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  temporary = name;
  int error = 0;
  for (std::string_view piece : pieces) {
    if ((error = WriteAll(fd, piece)) != 0) break;
  }
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // A failure here is no reason to write in place.
  return error == EACCES || error == EPERM ? EIO : error;
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::string g_outputFolder;

namespace {

// Where the output name `name` is taken: in g_outputFolder unless whole.
std::string OutputPath(const std::string& name) {
  return name.starts_with('/') || g_outputFolder.empty() ? name : g_outputFolder + "/" + name;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  bytes.clear();
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (known && identity != nullptr) *identity = IdentityOf(info);
  if (known && S_ISREG(info.st_mode)) {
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

int ReadStandardInput(std::string& bytes, FileIdentity* identity) {
  bytes.clear();
  struct stat info;
  if (identity != nullptr && fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    *identity = IdentityOf(info);
  }
  return ReadRest(STDIN_FILENO, bytes);
}

bool IsSameFile(const std::string& name, const FileIdentity& identity) {
  struct stat info;
  if (!identity.known || stat(OutputPath(name).c_str(), &info) != 0) return false;
  const FileIdentity other = IdentityOf(info);
  return other.device == identity.device && other.file == identity.file;
}

int WriteStandard(StandardStream stream, std::string_view text) {
  return WriteAll(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, text);
}

std::string ErrorText(int error) {
  if (error == kAlreadyOpenError) return "already open for writing";
  return std::strerror(error);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool IsHelpSwitch(std::string_view argument) { return argument == "--help"; }

std::string HelpText(std::string_view program) {
  const std::string name(program);
  return "See the manual pages " + name + "(1) and " + name +
         "(5) for the options and the file format.\n";
}

InfDate TodaysLocalDate() {
  const time_t now = std::time(nullptr);
  struct tm local;
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) return InfDate{};
  return InfDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

// How an output is replaced. A complete new copy is staged beside it,
// flushed to disk, and renamed over it; the folder is flushed after the
// rename, so that a power loss leaves the old file or the new one, never a
// part. Where a rename cannot serve, the output is written in place, with
// its old bytes kept in memory to put back if the write fails: a device or a
// pipe; a file with more than one hard link (a rename would split them); a
// file owned by another user (a rename would give it to the user who runs
// the tool, without its ACLs and extended attributes); and a file in a
// folder that takes no new file.

OutputFile::~OutputFile() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  if (handle_ < 0) return;
  // A file this run created and never wrote goes again, so that a failed
  // run leaves nothing new behind. It is still locked: nobody else has it.
  if (created_ && !replaced_) unlink(target_.c_str());
  Close();
}

void OutputFile::Close() {
  close(static_cast<int>(handle_));
  handle_ = -1;
}

int OutputFile::Open(const std::string& name) {
  path_ = OutputPath(name);
  struct stat before;
  const bool existed = stat(path_.c_str(), &before) == 0;
  // O_NONBLOCK keeps a pipe without a reader from hanging the run.
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return errno;
  int error = 0;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    error = errno;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? kAlreadyOpenError : errno;
  } else if (!ResolveTarget(path_, target_)) {
    error = errno;
  }
  if (error != 0) {
    close(fd);
    return error;
  }
  handle_ = fd;
  created_ = !existed;
  return 0;
}

int OutputFile::Stage(std::initializer_list<std::string_view> pieces) {
  struct stat info;
  if (fstat(static_cast<int>(handle_), &info) != 0) return errno;
  regular_ = S_ISREG(info.st_mode);
  if (regular_ && info.st_nlink <= 1 && info.st_uid == geteuid()) {
    const int error = StageCopy(target_, info.st_mode & 07777, pieces, temporary_);
    if (error != EACCES && error != EPERM) return error;
  }
  inPlace_ = true;
  pieces_.assign(pieces.begin(), pieces.end());
  if (!regular_) return 0;
  // The lock is on the write descriptor; a second one reads the old bytes.
  const int reader = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return errno;
  struct stat same;
  int error = fstat(reader, &same) != 0 ? errno : 0;
  if (error == 0 && (same.st_dev != info.st_dev || same.st_ino != info.st_ino)) error = EBUSY;
  if (error == 0) error = ReadRest(reader, oldBytes_);
  close(reader);
  return error;
}

int OutputFile::Replace() {
  if (inPlace_) {
    const int error = WriteInPlace();
    replaced_ = error == 0;
    return error;
  }
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  temporary_.clear();
  replaced_ = true;
  // The rename itself is made durable by flushing the folder's entries;
  // some file systems cannot flush a folder, which loses nothing here.
  const std::string folder = FolderOf(target_);
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

int OutputFile::WriteInPlace() {
  if (!regular_) {
    for (std::string_view piece : pieces_) {
      if (const int error = WriteAll(static_cast<int>(handle_), piece)) return error;
    }
    return 0;
  }
  const int error = Overwrite(static_cast<int>(handle_), pieces_);
  if (error != 0) Overwrite(static_cast<int>(handle_), {oldBytes_});
  return error;
}

void OutputFile::Restore() {
  if (inPlace_ && replaced_ && regular_) Overwrite(static_cast<int>(handle_), {oldBytes_});
}
