// SPDX-License-Identifier: MIT
#include "platform_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "test_hooks.h"

// A descriptor that only names a folder, for the *at calls: it opens even
// where the folder may not be listed.
#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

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
// back never needs more room than they had. The tests can make it fail
// before it writes.
int Overwrite(int fd, const std::vector<std::string_view>& pieces, bool pauseForTest = false) {
  static int count = 0;
  if (const int fault = FaultForTest("overwrite", ++count)) return fault;
  off_t offset = 0;
  for (std::string_view piece : pieces) {
    if (const int error = WriteAllAt(fd, piece, offset)) return error;
    offset += static_cast<off_t>(piece.size());
    if (pauseForTest) PauseForTest("in-place");
    pauseForTest = false;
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

// Follows the symbolic links of `name` one at a time to the name that a
// rename must land on, `target`; stops early, with `stream` set, at a name
// of one of the run's own descriptors. A missing end is a new file.
int FollowLinks(const std::string& name, std::string& target, int& stream) {
  target = name;
  for (int hops = 0; hops < 40; ++hops) {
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

// The files that a termination signal removes: per open output, its staged
// copy, by its name in the output's folder and only while that name holds
// the same file. Written by the run and read by the signal handler, so each
// entry is filled before it is switched on.
struct Removal {
  volatile sig_atomic_t live;
  int folder;
  dev_t device;
  ino_t inode;
  char name[NAME_MAX + 1];
};

struct OutputSlot {
  bool used;
  dev_t device;      // the file that the output holds open, or the folder of a new one
  ino_t inode;
  std::string leaf;  // a new output's name in that folder; empty for a file
  Removal staged;
};

OutputSlot g_slots[4];

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Removes `name` in `folder` if it is still the file `device`/`inode`;
// returns the error of a removal that failed. Async-signal-safe.
int RemoveIfSame(int folder, const char* name, dev_t device, ino_t inode) {
  struct stat info;
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (info.st_dev == device && info.st_ino == inode && unlinkat(folder, name, 0) != 0) {
    return errno;
  }
  return 0;
}

// Takes a free entry for an output that holds `device`/`inode`; -1 when
// there is none.
int TakeSlot(dev_t device, ino_t inode) {
  for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
    if (g_slots[i].used) continue;
    g_slots[i].used = true;
    g_slots[i].device = device;
    g_slots[i].inode = inode;
    return i;
  }
  return -1;
}

void Arm(Removal& removal, int folder, const std::string& name, dev_t device, ino_t inode) {
  removal.live = 0;
  // The handler sees the entry switched off before it changes, and whole
  // before it is switched on.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (name.size() > NAME_MAX) return;
  removal.folder = folder;
  removal.device = device;
  removal.inode = inode;
  std::memcpy(removal.name, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  removal.live = 1;
}

void OnTerminationSignal(int signal) {
  for (const OutputSlot& slot : g_slots) {
    const Removal& staged = slot.staged;
    if (staged.live) RemoveIfSame(staged.folder, staged.name, staged.device, staged.inode);
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminationSignals) sigaddset(&set, signal);
  return set;
}

// Holds the termination signals for its lifetime, so that a file is
// created and recorded for removal as one step.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = TerminationSignals();
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Creates a new file named PREFIX and six more characters in `folder`,
// with `mode` less the umask, or a hard link of `linkTo` there when it is
// given; `name` receives the name. On failure returns the errno.
int CreateUnique(int folder, const char* prefix, const char* linkTo, std::string& name, int& fd,
                 mode_t mode = 0600) {
  static unsigned counter = 0;
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t value = (seed + ++counter) * 6364136223846793005u + 1442695040888963407u;
    name = prefix;
    for (int i = 0; i < 6; ++i, value /= 62) name += kDigits[value % 62];
    const int result = linkTo != nullptr
                           ? linkat(folder, linkTo, folder, name.c_str(), 0)
                           : (fd = openat(folder, name.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (result >= 0) return 0;
    if (errno != EEXIST) {
      name.clear();
      return errno;
    }
  }
  name.clear();
  return EEXIST;
}

// Gives the staged copy `to` what the old file `from` has beyond its bytes:
// its group, then its access ACL, then its mode (which the ACL sets too),
// and its user.* extended attributes; checks that the system kept the mode.
// EPERM when one of them cannot be set.
int CopyAttributes(int from, int to, const struct stat& old) {
  if (fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0) return EPERM;
  std::string value(65536, '\0');
  const char* const kAcl = "system.posix_acl_access";
  ssize_t size = fgetxattr(from, kAcl, value.data(), value.size());
  if (size >= 0 && fsetxattr(to, kAcl, value.data(), static_cast<size_t>(size), 0) != 0) {
    return EPERM;
  }
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) return EPERM;
  if (fchmod(to, old.st_mode & 07777) != 0) return EPERM;
  struct stat now;
  if (fstat(to, &now) != 0 || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777)) {
    return EPERM;
  }
  std::string names(65536, '\0');
  size = flistxattr(from, names.data(), names.size());
  if (size < 0) return errno == ENOTSUP ? 0 : EPERM;
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    if (!name.starts_with("user.")) continue;
    size = fgetxattr(from, name.c_str(), value.data(), value.size());
    if (size < 0 || fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0) {
      return EPERM;
    }
  }
  return 0;
}

// Flushes the entries of a folder, which makes a rename in it durable;
// some file systems cannot flush a folder, which loses nothing here.
void FlushFolder(int folder) {
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The error that the tests give the next rename, or 0.
int RenameFault() {
  static int count = 0;
  return FaultForTest("rename", ++count);
}

// rename(2) within one folder, which the tests can make fail.
int RenameInFolder(int folder, const std::string& from, const std::string& to) {
  if (const int fault = RenameFault()) return fault;
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

// Gives the file `from` the name `to` in one folder, unless a file has
// that name already (EEXIST): a new output never takes the place of a file
// that another program put there during the run. A hard link, then the
// old name goes; where the file system has no hard links, a rename that
// replaces nothing. The tests can make it fail as a rename.
int PlaceNewFile(int folder, const std::string& from, const std::string& to) {
  if (const int fault = RenameFault()) return fault;
  if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
    unlinkat(folder, from.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  return renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::string OutputPath(std::string_view folder, const std::string& name) {
  return name.starts_with('/') || folder.empty() ? name : std::string(folder) + "/" + name;
}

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

bool IsSameFile(const std::string& path, const FileIdentity& identity) {
  struct stat info;
  if (!identity.known || stat(path.c_str(), &info) != 0) return false;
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
  return LocalDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

void PrepareProcess() {
  // Reading from a write-only null device fails, and so does writing to a
  // read-only one: the streams stay as closed as they were.
  const int modes[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", modes[fd]);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
  signal(SIGXFSZ, SIG_IGN);
}

void CatchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  action.sa_mask = TerminationSignals();
  for (const int signal : kTerminationSignals) {
    // A signal that the caller has the run ignore (nohup) stays ignored.
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void StopCatchingBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

void HoldTerminationSignals(bool hold) {
  // The mask of before the hold comes back after it: a signal that whoever
  // started the run had blocked stays blocked.
  static std::optional<SignalsHeld> held;
  if (hold) {
    held.emplace();
  } else {
    held.reset();
  }
}

// How an output is replaced. A complete new copy is staged beside it under
// a name of its own (.qvtmp-XXXXXX), with the old file's group, mode, ACL
// and user attributes, and flushed to disk; the old file gets a second name
// (.qvold-XXXXXX, a hard link) so that it can be put back, and the copy is
// renamed over it; the folder is flushed after the rename, so that a power
// loss leaves the old file or the new one, never a part. Every name is taken
// relative to the output's folder, so that an output near the system's path
// limit works. Where a rename cannot serve, the output is written in place,
// with its old bytes kept in memory to put back: a device or a pipe; a file
// with more than one hard link (a rename would split them); a file owned by
// another user or whose attributes cannot be given to a new file; a file in
// a folder that takes no new file or no second name; and a name that cannot
// be renamed over (a mount point, EBUSY, or another file system, EXDEV).
// One of the run's own descriptors is written through as it is.

OutputFile::~OutputFile() {
  // A failed run leaves nothing new behind: a new output has no file of its
  // own before Replace, and PutBack removes the one that Replace made.
  if (!temporary_.empty()) unlinkat(static_cast<int>(folder_), temporary_.c_str(), 0);
  if (slot_ >= 0) {
    g_slots[slot_].staged.live = 0;
    g_slots[slot_].used = false;
    g_slots[slot_].leaf.clear();
  }
  if (folder_ >= 0) close(static_cast<int>(folder_));
  if (handle_ >= 0) Close();
}

void OutputFile::Close() {
  close(static_cast<int>(handle_));
  handle_ = -1;
}

int OutputFile::Open(const std::string& path) {
  path_ = path;
  int stream = -1;
  if (const int error = FollowLinks(path_, target_, stream)) return error;
  struct stat before;
  if (stream < 0 && lstat(target_.c_str(), &before) != 0) return OpenNew();
  // A descriptor that closes on exec was opened by this run itself (an
  // output, a folder, a staged copy): no inherited descriptor has that flag.
  if (stream >= 0) {
    const int descriptorFlags = fcntl(stream, F_GETFD);
    if (descriptorFlags < 0) return errno;
    if ((descriptorFlags & FD_CLOEXEC) != 0) return kAlreadyOpenError;
  }
  // O_NONBLOCK keeps a pipe without a reader from hanging the run.
  const int fd = stream >= 0 ? fcntl(stream, F_DUPFD_CLOEXEC, 3)
                             : open(target_.c_str(),
                                    O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  handle_ = fd;
  stream_ = stream >= 0;
  struct stat info;
  int error = 0;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || flags < 0 ||
      (!stream_ && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)) {
    error = errno;
  }
  regular_ = error == 0 && S_ISREG(info.st_mode) && !stream_;
  for (const OutputSlot& slot : g_slots) {
    if (error == 0 && slot.used && slot.leaf.empty() && slot.device == info.st_dev &&
        slot.inode == info.st_ino) {
      error = kAlreadyOpenError;
    }
  }
  // Only a regular file is locked against other programs: two runs may
  // well write to the same device or stream at once.
  if (error == 0 && regular_ && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? kAlreadyOpenError : errno;
  }
  const size_t slash = target_.rfind('/');
  if (error == 0 && regular_) {
    const std::string folder = FolderOf(target_);
    leaf_ = target_.substr(slash == std::string::npos ? 0 : slash + 1);
    folder_ = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) error = errno;
  }
  if (error != 0) return error;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  slot_ = TakeSlot(info.st_dev, info.st_ino);
  return 0;
}

// A name that holds no file yet gets its file only when the run replaces
// its outputs, so that a run that is killed before leaves no new output,
// only a temporary one. The staged copy is created in the folder at once,
// with the mode that a new file gets there, so that what the folder refuses
// is reported at the header line as an open reports it. The same name
// twice in one run is found by its folder and last part.
int OutputFile::OpenNew() {
  const size_t slash = target_.rfind('/');
  leaf_ = target_.substr(slash == std::string::npos ? 0 : slash + 1);
  // What open(2) gives a name without a last part: "" or "missing/".
  if (leaf_.empty()) return target_.empty() ? ENOENT : EISDIR;
  const std::string folder = FolderOf(target_);
  folder_ = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat place;
  if (folder_ < 0 || fstat(static_cast<int>(folder_), &place) != 0) return errno;
  for (const OutputSlot& slot : g_slots) {
    if (slot.used && slot.leaf == leaf_ && slot.device == place.st_dev &&
        slot.inode == place.st_ino) {
      return kAlreadyOpenError;
    }
  }
  int fd = -1;
  const int folderFd = static_cast<int>(folder_);
  // A signal waits until the staged copy is recorded for removal.
  const SignalsHeld held;
  if (const int error = CreateUnique(folderFd, ".qvtmp-", nullptr, temporary_, fd, 0666)) {
    return error;
  }
  handle_ = fd;
  regular_ = true;
  created_ = true;
  struct stat staged;
  if (fstat(fd, &staged) != 0) return errno;
  stagedDevice_ = staged.st_dev;
  stagedInode_ = staged.st_ino;
  slot_ = TakeSlot(place.st_dev, place.st_ino);
  if (slot_ >= 0) {
    g_slots[slot_].leaf = leaf_;
    Arm(g_slots[slot_].staged, folderFd, temporary_, staged.st_dev, staged.st_ino);
  }
  return 0;
}

int OutputFile::Stage(const std::vector<std::string_view>& pieces) {
  pieces_ = pieces;
  if (!regular_) {
    inPlace_ = true;
    return 0;
  }
  if (created_) return StageNew();
  struct stat info;
  if (fstat(static_cast<int>(handle_), &info) != 0) return errno;
  if (info.st_nlink > 1 || info.st_uid != geteuid()) return SwitchToInPlace();
  int fd = -1;
  struct stat staged {};
  int created = 0;
  int error = 0;
  {
    // A signal waits until the staged copy is recorded for removal; a copy
    // whose identity cannot be read goes again with the output.
    const SignalsHeld held;
    created = CreateUnique(static_cast<int>(folder_), ".qvtmp-", nullptr, temporary_, fd);
    if (created == 0 && fstat(fd, &staged) != 0) error = errno;
    if (created == 0 && error == 0 && slot_ >= 0) {
      Arm(g_slots[slot_].staged, static_cast<int>(folder_), temporary_, staged.st_dev,
          staged.st_ino);
    }
  }
  if (created == EACCES || created == EPERM || created == EROFS) return SwitchToInPlace();
  if (created != 0) return created;
  for (std::string_view piece : pieces) {
    if (error != 0) break;
    error = WriteAll(fd, piece);
  }
  // A failure to write is reported as it is; one to give the copy the old
  // file's attributes is a reason to write in place instead.
  const bool attributes = error == 0 && CopyAttributes(static_cast<int>(handle_), fd, info) == 0;
  if (error == 0 && attributes && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return error;
  if (!attributes) return SwitchToInPlace();
  stagedDevice_ = staged.st_dev;
  stagedInode_ = staged.st_ino;
  return 0;
}

// Writes the new content into the staged copy that OpenNew created.
int OutputFile::StageNew() {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  int error = 0;
  for (std::string_view piece : pieces_) {
    if ((error = WriteAll(fd, piece)) != 0) break;
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

int OutputFile::SwitchToInPlace() {
  if (!temporary_.empty()) {
    if (slot_ >= 0) g_slots[slot_].staged.live = 0;
    unlinkat(static_cast<int>(folder_), temporary_.c_str(), 0);
    temporary_.clear();
  }
  inPlace_ = true;
  oldBytes_.clear();
  // The lock is on the write descriptor; a second one reads the old bytes.
  const int reader = openat(static_cast<int>(folder_), leaf_.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return errno;
  struct stat same;
  int error = fstat(reader, &same) != 0 ? errno : 0;
  if (error == 0 && (same.st_dev != device_ || same.st_ino != inode_)) error = EBUSY;
  if (error == 0) error = ReadRest(reader, oldBytes_);
  close(reader);
  return error;
}

int OutputFile::Replace() {
  if (!inPlace_) {
    // The old file keeps a second name until every output is replaced.
    const int folder = static_cast<int>(folder_);
    int unused;
    const int linked =
        created_ ? 0 : CreateUnique(folder, ".qvold-", leaf_.c_str(), backup_, unused);
    int error = linked != 0 ? linked
                : created_  ? PlaceNewFile(folder, temporary_, leaf_)
                            : RenameInFolder(folder, temporary_, leaf_);
    if (error == 0) {
      if (slot_ >= 0) g_slots[slot_].staged.live = 0;
      temporary_.clear();
      device_ = stagedDevice_;
      inode_ = stagedInode_;
      replaced_ = true;
      FlushFolder(folder);
      return 0;
    }
    DropBackup();
    // A name that cannot be renamed over, or a folder that takes no second
    // name, is written in place; a new output has nothing to write into.
    if (created_ || (linked == 0 && error != EBUSY && error != EXDEV)) return error;
    if ((error = SwitchToInPlace()) != 0) return error;
  }
  // Even a write that fails has changed the file: PutBack writes the old
  // bytes back.
  replaced_ = true;
  return WriteInPlace();
}

int OutputFile::WriteInPlace() {
  if (!regular_) {
    for (std::string_view piece : pieces_) {
      if (const int error = WriteAll(static_cast<int>(handle_), piece)) return error;
    }
    return 0;
  }
  return Overwrite(static_cast<int>(handle_), pieces_, true);
}

int OutputFile::PutBack() {
  if (!replaced_ || !regular_) return 0;
  const int folder = static_cast<int>(folder_);
  if (created_) {
    if (const int error = RemoveIfSame(folder, leaf_.c_str(), device_, inode_)) return error;
  } else if (inPlace_) {
    if (const int error = Overwrite(static_cast<int>(handle_), {oldBytes_})) return error;
  } else {
    if (const int error = RenameInFolder(folder, backup_, leaf_)) return error;
    backup_.clear();
    FlushFolder(folder);
  }
  replaced_ = false;
  return 0;
}

void OutputFile::DropBackup() {
  if (backup_.empty()) return;
  unlinkat(static_cast<int>(folder_), backup_.c_str(), 0);
  backup_.clear();
}

std::string OutputFile::BackupPath() const {
  if (backup_.empty()) return "";
  return target_.substr(0, target_.size() - leaf_.size()) + backup_;
}
