// SPDX-License-Identifier: MIT
// The output primitives on Linux: descriptors, the *at calls relative to the
// output's folder, advisory locks, hard links, renameat2 and the extended
// attributes that carry ACLs.
#include "platform_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <ctime>

#include "platform_file_linux.h"

namespace {

// The folder part of `path` with its slash, or "" for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The number N of a name that stands for the run's own descriptor N:
// /dev/fd/N, /proc/self/fd/N or /proc/PID/fd/N with this process's PID;
// -1 for any other name.
int DescriptorNamed(std::string_view name) {
  std::string_view number;
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  const std::string_view prefixes[] = {"/dev/fd/", "/proc/self/fd/", own};
  for (const std::string_view prefix : prefixes) {
    if (name.starts_with(prefix)) number = name.substr(prefix.size());
  }
  int fd = -1;
  const char* end = number.data() + number.size();
  if (number.empty() || std::from_chars(number.data(), end, fd).ptr != end) return -1;
  return fd;
}

// As many links as the kernel follows in one path before it gives up with
// ELOOP.
constexpr int kMaxLinkHops = 40;

// Follows the symbolic links of `name` one at a time to the name that a
// rename must land on, `target`; stops early, with `stream` set, at a name
// of one of the run's own descriptors. A missing end is a new file.
int FollowLinks(const std::string& name, std::string& target, int& stream) {
  target = name;
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    if ((stream = DescriptorNamed(target)) >= 0) return 0;
    struct stat info;
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string link(PATH_MAX, '\0');
    const ssize_t size = readlink(target.c_str(), link.data(), link.size());
    if (size < 0) return errno;
    link.resize(static_cast<size_t>(size));
    target = link.starts_with('/') ? link : FolderOf(target) + link;
  }
  return ELOOP;
}

// Removes `name` in `folder` if it is still the file `identity`; returns
// the error of a removal that failed.
int RemoveIfSame(int folder, const char* name, const FileIdentity& identity) {
  struct stat info;
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (IsSameFile(IdentityOf(info), identity) &&
      unlinkat(folder, name, 0) != 0) {
    return errno;
  }
  return 0;
}

// How CreateUnique makes its name.
enum class Making { kFile, kLink, kRename };

// Creates a new file named PREFIX and kUniqueLength more characters in `folder`,
// with `mode` less the umask; or, by `making`, gives the file `from` there
// that name as a hard link or by a rename that replaces nothing; `name`
// receives the name. On failure returns the errno.
int CreateUnique(int folder, const char* prefix, Making making, const char* from,
                 std::string& name, int& fd, mode_t mode = 0600) {
  static unsigned counter = 0;
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t value = (seed + ++counter) * 6364136223846793005u + 1442695040888963407u;
    name = prefix;
    for (size_t i = 0; i < kUniqueLength; ++i, value /= 62) name += kDigits[value % 62];
    const int result =
        making == Making::kLink ? linkat(folder, from, folder, name.c_str(), 0)
        : making == Making::kRename
            ? renameat2(folder, from, folder, name.c_str(), RENAME_NOREPLACE)
            : (fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (result >= 0) return 0;
    if (errno != EEXIST) {
      name.clear();
      return errno;
    }
  }
  name.clear();
  return EEXIST;
}

// The names in `folder` but `own` that hold the file `info`.
std::vector<std::string> NamesIn(int folder, const struct stat& info, const std::string& own) {
  std::vector<std::string> names;
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = fd < 0 ? nullptr : fdopendir(fd);
  if (entries == nullptr) {
    if (fd >= 0) close(fd);
    return names;
  }
  while (const dirent* entry = readdir(entries)) {
    struct stat other;
    if (entry->d_ino == info.st_ino && own != entry->d_name &&
        fstatat(fd, entry->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 &&
        IsSameFile(IdentityOf(other), IdentityOf(info))) {
      names.push_back(entry->d_name);
    }
  }
  closedir(entries);
  return names;
}

// Flushes the entries of a folder, which makes a rename in it durable;
// some file systems cannot flush a folder, which loses nothing here.
void FlushFolderFd(int folder) {
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// The output primitives. Every name is taken relative to the output's
// folder, so that an output near the system's path limit works; a staged
// copy or a backup is named by its last part in that folder.

int OpenOutput(const std::string& path, HeldOutput& held, OutputKind& kind,
               FileIdentity& identity) {
  int stream = -1;
  if (const int error = FollowLinks(path, held.target, stream)) return error;
  const size_t slash = held.target.rfind('/');
  held.leaf = held.target.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string folder = FolderOf(held.target);
  struct stat info;
  if (stream >= 0) {
    // A descriptor that closes on exec was opened by this run itself (an
    // output, a folder, a staged copy): no inherited descriptor has that flag.
    const int descriptorFlags = fcntl(stream, F_GETFD);
    if (descriptorFlags < 0) return errno;
    if ((descriptorFlags & FD_CLOEXEC) != 0) return kAlreadyOpenError;
    held.handle = fcntl(stream, F_DUPFD_CLOEXEC, 3);
    if (held.handle < 0 || fstat(static_cast<int>(held.handle), &info) != 0) return errno;
    kind = OutputKind::kStream;
    identity = IdentityOf(info);
    return 0;
  }
  // The first open takes the name as given, so that the kernel's
  // protection of links in shared folders (fs.protected_symlinks) applies;
  // O_NONBLOCK keeps a pipe without a reader from hanging the run.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno != ENOENT) return errno;
  if (fd < 0) {
    // A name that holds no file: its folder is opened now, so that what it
    // refuses is reported at the header line.
    kind = OutputKind::kMissing;
    // What open(2) gives a name without a last part: "" or "missing/".
    if (held.leaf.empty()) return held.target.empty() ? ENOENT : EISDIR;
    held.folder = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (held.folder < 0 || fstat(static_cast<int>(held.folder), &info) != 0) return errno;
    identity = IdentityOf(info);
    return 0;
  }
  held.handle = fd;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    return errno;
  }
  identity = IdentityOf(info);
  kind = S_ISREG(info.st_mode) ? OutputKind::kRegular : OutputKind::kStream;
  if (kind == OutputKind::kStream) return 0;
  // Only a regular file is locked against other programs: two runs may
  // well write to the same device or stream at once.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? kOtherProgramError : errno;
  held.folder = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (held.folder < 0) return errno;
  // A rename lands on the name that the links lead to: it must hold the
  // file that the kernel opened.
  struct stat named;
  if (fstatat(static_cast<int>(held.folder), held.leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !IsSameFile(IdentityOf(named), identity)) {
    return kChangedError;
  }
  return 0;
}

void CloseOutput(HeldOutput& held) {
  if (held.folder >= 0) close(static_cast<int>(held.folder));
  if (held.handle >= 0) close(static_cast<int>(held.handle));
  held.folder = held.handle = -1;
}

bool IsSameLeaf(std::string_view one, std::string_view other) { return one == other; }

namespace {

FileState StateOf(const struct stat& info) {
  return FileState{IdentityOf(info), static_cast<uint64_t>(info.st_size),
                   static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                   info.st_uid};
}

}  // namespace

int HeldFileState(const HeldOutput& held, FileState& state) {
  struct stat info;
  if (fstat(static_cast<int>(held.handle), &info) != 0) return errno;
  state = StateOf(info);
  return 0;
}

int NameState(const HeldOutput& held, FileState& state) {
  struct stat info;
  state = FileState{};
  if (fstatat(static_cast<int>(held.folder), held.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  state = StateOf(info);
  return 0;
}

int HeldFileNames(const HeldOutput& held, uint64_t& links, std::vector<std::string>& beside) {
  struct stat info;
  if (fstat(static_cast<int>(held.handle), &info) != 0) return errno;
  links = info.st_nlink;
  if (links > 1) beside = NamesIn(static_cast<int>(held.folder), info, held.leaf);
  return 0;
}

int CreateBeside(const HeldOutput& held, const char* prefix, bool asNewFile, intptr_t& file,
                 std::string& name, FileIdentity& identity) {
  int fd = -1;
  const int folder = static_cast<int>(held.folder);
  if (const int error =
          CreateUnique(folder, prefix, Making::kFile, nullptr, name, fd, asNewFile ? 0666 : 0600)) {
    return error;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  file = fd;
  identity = IdentityOf(info);
  return 0;
}

bool IsStagingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int WriteAllAt(intptr_t file, std::string_view data, uint64_t& offset) {
  while (!data.empty()) {
    const ssize_t n = pwrite(static_cast<int>(file), data.data(), data.size(),
                             static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int Cut(intptr_t file, uint64_t length) {
  return ftruncate(static_cast<int>(file), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int Flush(intptr_t file) { return fsync(static_cast<int>(file)) != 0 ? errno : 0; }

int CloseFile(intptr_t file) { return close(static_cast<int>(file)) != 0 ? errno : 0; }

int ReadHeldBytes(const HeldOutput& held, const FileIdentity& identity, std::string& bytes) {
  // The lock is on the write descriptor; a second one reads the old bytes.
  const int reader =
      openat(static_cast<int>(held.folder), held.leaf.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return errno;
  struct stat same;
  int error = fstat(reader, &same) != 0 ? errno : 0;
  if (error == 0 && !IsSameFile(IdentityOf(same), identity)) error = EBUSY;
  if (error == 0) error = ReadToEnd(reader, bytes);
  close(reader);
  return error;
}

int LinkBackup(const HeldOutput& held, const char* prefix, std::string& backup) {
  int unused;
  return CreateUnique(static_cast<int>(held.folder), prefix, Making::kLink,
                      held.leaf.c_str(), backup, unused);
}

// The lock stays to the end of the run.
void LetGoBeforeReplace(HeldOutput&) {}

// The two names are exchanged in one step, and the file that comes out
// must be the expected one: a file that another program saved at the name
// just before goes back. Where the file system cannot exchange, a rename.
int ReplaceWithBackup(HeldOutput& held, const std::string& staged, const FileState& expected,
                      std::string&, bool&) {
  const int folder = static_cast<int>(held.folder);
  const char* name = held.leaf.c_str();
  if (renameat2(folder, staged.c_str(), folder, name, RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL) return errno;
    return renameat(folder, staged.c_str(), folder, name) == 0 ? 0 : errno;
  }
  struct stat out;
  if (fstatat(folder, staged.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 && StateOf(out) == expected) {
    // The old file keeps its backup name; should this name stay too, it
    // holds the old version, which is no loss.
    unlinkat(folder, staged.c_str(), 0);
    return 0;
  }
  return renameat2(folder, staged.c_str(), folder, name, RENAME_EXCHANGE) == 0 ? kChangedError
                                                                                : kStrandedError;
}

// A mount point (EBUSY), another file system (EXDEV), or a folder whose
// names may be added but not replaced or removed (EPERM: append-only).
bool IsRenameRefused(int error) { return error == EBUSY || error == EXDEV || error == EPERM; }

int PlaceNewFile(const HeldOutput& held, const std::string& staged, bool& stagedLeft) {
  // A hard link, which the caller takes the staged name from; where the
  // file system has no hard links, a rename that replaces nothing.
  const int folder = static_cast<int>(held.folder);
  stagedLeft = linkat(folder, staged.c_str(), folder, held.leaf.c_str(), 0) == 0;
  if (stagedLeft) return 0;
  if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  return renameat2(folder, staged.c_str(), folder, held.leaf.c_str(), RENAME_NOREPLACE) == 0
             ? 0
             : errno;
}

int RenameBeside(const HeldOutput& held, const std::string& from, const char* prefix,
                 std::string& to) {
  int unused;
  return CreateUnique(static_cast<int>(held.folder), prefix, Making::kRename, from.c_str(), to,
                      unused);
}

int PutBackBackup(const HeldOutput& held, const std::string& backup) {
  const int folder = static_cast<int>(held.folder);
  return renameat(folder, backup.c_str(), folder, held.leaf.c_str()) == 0 ? 0 : errno;
}

int RemoveOutputIfSame(const HeldOutput& held, const FileIdentity& identity) {
  return RemoveIfSame(static_cast<int>(held.folder), held.leaf.c_str(), identity);
}

int RemoveBeside(const HeldOutput& held, const std::string& name) {
  return unlinkat(static_cast<int>(held.folder), name.c_str(), 0) == 0 ? 0 : errno;
}

void FlushFolder(const HeldOutput& held) { FlushFolderFd(static_cast<int>(held.folder)); }

std::string PathBeside(const HeldOutput& held, const std::string& name) {
  return held.target.substr(0, held.target.size() - held.leaf.size()) + name;
}
