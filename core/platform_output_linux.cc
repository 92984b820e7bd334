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

// False where fs.protected_symlinks is 0; true where it is on, or cannot be
// read.
bool AreSharedLinksGuarded() {
  const int fd = open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  std::string value;
  const int error = ReadToEnd(fd, value);
  close(fd);
  return error != 0 || !value.starts_with('0');
}

// The kernel's rule for the link `link` in the folder of `name`, applied to
// the link that the run reads itself: in a sticky folder that every user
// may write, a link that belongs to neither the run's user nor the folder's
// owner is not followed (EACCES).
int CheckSharedLink(const std::string& name, const struct stat& link) {
  struct stat folder;
  const std::string path = FolderOf(name);
  if (stat(path.empty() ? "." : path.c_str(), &folder) != 0) return errno;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (shared && link.st_uid != geteuid() && link.st_uid != folder.st_uid &&
      AreSharedLinksGuarded()) {
    return EACCES;
  }
  return 0;
}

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
    if (const int error = CheckSharedLink(target, info)) return error;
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

// Gives the file `from` the name `to` where no file has it: a rename that
// replaces nothing, or a plain rename to a name that the run just found
// free where the file system cannot tell a rename to replace nothing.
int RenameOverNothing(int folder, const std::string& from, const std::string& to) {
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  struct stat info;
  if (fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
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
    int error = 0;
    if (making == Making::kRename) {
      error = RenameOverNothing(folder, from, name);
    } else if ((making == Making::kLink ? linkat(folder, from, folder, name.c_str(), 0)
                : (fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               mode))) < 0) {
      error = errno;
    }
    if (error == 0) return 0;
    if (error != EEXIST) {
      name.clear();
      return error;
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
    // A new file is created only where the name leads after the open: a
    // link removed since it was read does not send it to the old target.
    std::string after;
    if (const int error = FollowLinks(path, after, stream)) return error;
    return after == held.target && stream < 0 ? 0 : kChangedError;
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

int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileState StateOf(const struct stat& info) {
  return FileState{IdentityOf(info), static_cast<uint64_t>(info.st_size),
                   Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim), info.st_uid};
}

// Whether `name` in `folder` is the file `identity`: 0, kChangedError, or
// the error of the look.
int IsFileAt(int folder, const std::string& name, const FileIdentity& identity) {
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  return IsSameFile(IdentityOf(info), identity) ? 0 : kChangedError;
}

// True for the errors of a file system without hard links.
bool IsLinkUnsupported(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP;
}

// Gives the file `from` the name `to`, where no file has it, by a hard
// link (`from` keeps its name) or, without hard links, a rename that
// replaces nothing (`linked` false).
int NameWithoutReplacing(int folder, const std::string& from, const std::string& to,
                         bool& linked) {
  linked = linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0;
  if (linked) return 0;
  if (!IsLinkUnsupported(errno)) return errno;
  return RenameOverNothing(folder, from, to);
}

// Moves the file at `name` aside to a new name PREFIX and kUniqueLength
// more characters, `aside`, that replaces nothing.
int MoveAside(int folder, const std::string& name, const char* prefix, std::string& aside) {
  int unused;
  return CreateUnique(folder, prefix, Making::kRename, name.c_str(), aside, unused);
}

}  // namespace

int HeldFileState(const HeldOutput& held, FileState& state) {
  struct stat info;
  if (fstat(static_cast<int>(held.handle), &info) != 0) return errno;
  state = StateOf(info);
  return 0;
}

int NameState(const HeldOutput& held, FileState& state, const std::string& beside) {
  struct stat info;
  state = FileState{};
  const std::string& name = beside.empty() ? held.leaf : beside;
  if (fstatat(static_cast<int>(held.folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  state = StateOf(info);
  return 0;
}

int CheckFolder(const HeldOutput& held) {
  struct stat now;
  struct stat opened;
  const std::string folder = FolderOf(held.target);
  if (fstat(static_cast<int>(held.folder), &opened) != 0) return errno;
  if (stat(folder.empty() ? "." : folder.c_str(), &now) != 0) {
    return errno == ENOENT ? kChangedError : errno;
  }
  return IsSameFile(IdentityOf(now), IdentityOf(opened)) ? 0 : kChangedError;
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
  // Locked as an output is, so that once it has the output's name another
  // run is refused at its header line.
  struct stat info;
  if (fstat(fd, &info) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  file = fd;
  identity = IdentityOf(info);
  return 0;
}

bool IsStagingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int Flush(intptr_t file) { return fsync(static_cast<int>(file)) != 0 ? errno : 0; }

// The staged copy stays open, and locked, to the end of the run.
int LetGoOfStaged(intptr_t&) { return 0; }

int CloseFile(intptr_t file) { return close(static_cast<int>(file)) != 0 ? errno : 0; }

int ReadHeldBytes(const HeldOutput& held, const FileIdentity& identity, std::string& bytes,
                  const std::string& beside) {
  // The lock is on the write descriptor; a second one reads the bytes.
  const std::string& name = beside.empty() ? held.leaf : beside;
  const int reader = openat(static_cast<int>(held.folder), name.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return errno;
  struct stat same;
  int error = fstat(reader, &same) != 0 ? errno : 0;
  if (error == 0 && !IsSameFile(IdentityOf(same), identity)) error = kChangedError;
  if (error == 0) error = ReadToEnd(reader, bytes);
  close(reader);
  return error;
}

int LinkBackup(const HeldOutput& held, const char* prefix, std::string& backup) {
  int unused;
  const int error = CreateUnique(static_cast<int>(held.folder), prefix, Making::kLink,
                                 held.leaf.c_str(), backup, unused);
  // Without hard links (or for another user's file, under
  // fs.protected_hardlinks), the replacement moves the old file aside.
  return IsLinkUnsupported(error) ? 0 : error;
}

// The lock stays to the end of the run.
void LetGoBeforeReplace(HeldOutput&) {}

namespace {

// Where the file system cannot exchange two names: the old file is moved
// aside to its backup name first and checked there; the staged copy then
// takes the name by a hard link, which replaces nothing, so that a file that
// another program saves meanwhile is never lost. The name is briefly absent.
Replacement ReplaceByMovingAside(int folder, const std::string& name, const std::string& staged,
                                 std::string& backup, OpenedFileCheck check,
                                 const void* context) {
  Replacement done;
  if (!backup.empty() && unlinkat(folder, backup.c_str(), 0) != 0) {
    done.error = errno;
    return done;
  }
  backup.clear();
  if ((done.error = MoveAside(folder, name, kBackupPrefix, backup)) != 0) return done;
  if (const int error = check(context, backup)) {
    // Another program's file, or one that the run cannot tell: it stays
    // where it went, named.
    done.outcome = ReplaceOutcome::kStranded;
    done.error = error;
    done.stranded = backup;
    backup.clear();
    return done;
  }
  bool linked = false;
  if ((done.error = NameWithoutReplacing(folder, staged, name, linked)) != 0) {
    done.outcome = ReplaceOutcome::kOldAtBackupOnly;
    return done;
  }
  done.outcome = ReplaceOutcome::kReplaced;
  done.stagedLeft = linked;
  return done;
}

}  // namespace

// The two names are exchanged in one step, and the file that comes out
// must be the one the run opened: a file that another program saved at the
// name just before goes back.
Replacement ReplaceWithBackup(HeldOutput& held, const std::string& staged, std::string& backup,
                              OpenedFileCheck check, const void* context) {
  const int folder = static_cast<int>(held.folder);
  const std::string& name = held.leaf;
  Replacement done;
  if (backup.empty()) return ReplaceByMovingAside(folder, name, staged, backup, check, context);
  if (renameat2(folder, staged.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL) return ReplaceByMovingAside(folder, name, staged, backup, check, context);
    done.error = errno;
    return done;
  }
  const int checked = check(context, staged);
  if (checked == 0) {
    // The staged name holds the old file too now, which the caller removes.
    done.outcome = ReplaceOutcome::kReplaced;
    done.stagedLeft = true;
    return done;
  }
  if (renameat2(folder, staged.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
    done.outcome = checked == kChangedError ? ReplaceOutcome::kChanged : ReplaceOutcome::kFailed;
    done.error = checked;
    return done;
  }
  done.error = errno;
  if (checked == kChangedError) {
    done.outcome = ReplaceOutcome::kStranded;
    done.stranded = staged;
  } else {
    // The run cannot tell what came out; the old file is under the backup.
    done.outcome = ReplaceOutcome::kOldAtBackupOnly;
    done.error = checked;
  }
  return done;
}

int PlaceNewFile(const HeldOutput& held, const std::string& staged, bool& stagedLeft) {
  return NameWithoutReplacing(static_cast<int>(held.folder), staged, held.leaf, stagedLeft);
}

// The backup and the name are exchanged, and what comes out must be the
// run's new file, else they go back; a name that holds no file takes the
// backup by a rename that replaces nothing. Where the file system cannot
// exchange, the new file is moved aside and checked first.
int PutBackBackup(const HeldOutput& held, const std::string& backup,
                  const FileIdentity& replaced) {
  const int folder = static_cast<int>(held.folder);
  const std::string& name = held.leaf;
  if (renameat2(folder, backup.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
    if (const int error = IsFileAt(folder, backup, replaced)) {
      renameat2(folder, backup.c_str(), folder, name.c_str(), RENAME_EXCHANGE);
      return error;
    }
    return unlinkat(folder, backup.c_str(), 0) == 0 ? 0 : errno;
  }
  if (errno == ENOENT) {
    struct stat info;
    if (fstatat(folder, backup.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return RenameOverNothing(folder, backup, name);
  }
  if (errno != EINVAL) return errno;
  std::string aside;
  if (const int error = MoveAside(folder, name, kStagedPrefix, aside)) {
    return error == ENOENT ? RenameOverNothing(folder, backup, name) : error;
  }
  if (const int error = IsFileAt(folder, aside, replaced)) {
    // Another program's file: it goes back to the name.
    RenameOverNothing(folder, aside, name);
    return error;
  }
  if (const int error = RenameOverNothing(folder, backup, name)) return error;
  return unlinkat(folder, aside.c_str(), 0) == 0 ? 0 : errno;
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
