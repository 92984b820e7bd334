// SPDX-License-Identifier: MIT
// The output primitives on Linux that read and give a file what it has
// beyond its bytes: owner, mode, times, capabilities, ACLs and extended
// attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform_output.h"

namespace {

constexpr const char* kCapability = "security.capability";

// The largest value, and list of names, of a file's extended attributes
// (XATTR_SIZE_MAX and XATTR_LIST_MAX).
constexpr size_t kAttributeSize = 65536;

// A file capability takes 24 bytes in its largest form; this holds any.
constexpr size_t kCapabilitySize = 256;

// The line of /proc/self/status that gives the effective capabilities, in
// hexadecimal, and the bit of CAP_FOWNER in them.
constexpr std::string_view kEffectiveCapabilities = "\nCapEff:\t";
constexpr int kFileOwnerBit = 3;

// Gives the staged copy `to` what the old file `from` has beyond its bytes:
// its group, then its access ACL or none, then its mode (which the ACL sets
// too), and its user.* extended attributes; checks that the system kept the
// mode.
// EPERM when one of them cannot be set.
int CopyAttributes(int from, int to, const struct stat& old) {
  if (fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0) return EPERM;
  std::string value(kAttributeSize, '\0');
  const char* const kAcl = "system.posix_acl_access";
  ssize_t size = fgetxattr(from, kAcl, value.data(), value.size());
  if (size >= 0 && fsetxattr(to, kAcl, value.data(), static_cast<size_t>(size), 0) != 0) {
    return EPERM;
  }
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) return EPERM;
  // An old file without an ACL gives the copy none: not the one that a
  // default ACL of the folder gave it.
  if (size < 0 && fremovexattr(to, kAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return EPERM;
  }
  if (fchmod(to, old.st_mode & 07777) != 0) return EPERM;
  struct stat now;
  if (fstat(to, &now) != 0 || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777)) {
    return EPERM;
  }
  std::string names(kAttributeSize, '\0');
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

}  // namespace

uint64_t RunUser() { return geteuid(); }

// The capability CAP_FOWNER (bit 3 of the effective set) lets a process set
// the times of any file.
bool MaySetTimesOfAnyFile() {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string status;
  const int error = ReadToEnd(fd, status);
  close(fd);
  const size_t at = status.find(kEffectiveCapabilities);
  if (error != 0 || at == std::string::npos) return false;
  uint64_t effective = 0;
  const char* begin = status.data() + at + kEffectiveCapabilities.size();
  std::from_chars(begin, status.data() + status.size(), effective, 16);
  return (effective >> kFileOwnerBit & 1) != 0;
}

int ReadClearedByWrite(const HeldOutput& held, ClearedByWrite& cleared) {
  const int fd = static_cast<int>(held.handle);
  struct stat info;
  if (fstat(fd, &info) != 0) return errno;
  cleared.mode = info.st_mode & 07777;
  cleared.capability.assign(kCapabilitySize, '\0');
  const ssize_t size =
      fgetxattr(fd, kCapability, cleared.capability.data(), cleared.capability.size());
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) return errno;
  cleared.capability.resize(size < 0 ? 0 : static_cast<size_t>(size));
  return 0;
}

int RestoreClearedByWrite(const HeldOutput& held, const ClearedByWrite& cleared) {
  const int fd = static_cast<int>(held.handle);
  if (fchmod(fd, static_cast<mode_t>(cleared.mode)) != 0) return errno;
  if (!cleared.capability.empty() &&
      fsetxattr(fd, kCapability, cleared.capability.data(), cleared.capability.size(), 0) != 0) {
    return errno;
  }
  return 0;
}

int SetModificationTime(const HeldOutput& held, const FileState& state) {
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(state.modified / 1000000000),
                                     static_cast<long>(state.modified % 1000000000)}};
  return futimens(static_cast<int>(held.handle), times) == 0 ? 0 : errno;
}

int CopyHeldAttributes(const HeldOutput& held, intptr_t file) {
  struct stat old;
  if (fstat(static_cast<int>(held.handle), &old) != 0) return EPERM;
  return CopyAttributes(static_cast<int>(held.handle), static_cast<int>(file), old);
}
