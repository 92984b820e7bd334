// SPDX-License-Identifier: MIT
// The output primitives on Linux that read and give a file what it has
// beyond its bytes: owner, group, mode, capabilities, ACLs and extended
// attributes.
#include <fcntl.h>
#include <grp.h>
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

// The line of /proc/self/status that gives the effective capabilities, in
// hexadecimal, and the bit of CAP_FOWNER in them.
constexpr std::string_view kEffectiveCapabilities = "\nCapEff:\t";
constexpr int kFileOwnerBit = 3;

// The capability CAP_FOWNER lets a process replace any file in a sticky
// folder.
bool MayReplaceAnyFile() {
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

// The name of the group `group`, or its number where it has none.
std::string GroupName(gid_t group) {
  std::string buffer(16384, '\0');
  struct group entry;
  struct group* found = nullptr;
  if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(group);
}

// Gives the new file `to` the owner and group of the old file `from` where
// the run may (root keeps another user's file theirs), else notes the group
// in `lost`.
void CopyOwner(int to, const struct stat& old, LostAttributes& lost) {
  if (fchown(to, old.st_uid, old.st_gid) == 0) return;
  if (fchown(to, static_cast<uid_t>(-1), old.st_gid) == 0) return;
  struct stat now;
  if (fstat(to, &now) != 0 || now.st_gid != old.st_gid) lost.group = GroupName(old.st_gid);
}

// Gives `to` the access ACL of `from`, or none where `from` has none (not
// the one that a default ACL of the folder gave it).
int CopyAcl(int from, int to, std::string& value) {
  const char* const kAcl = "system.posix_acl_access";
  const ssize_t size = fgetxattr(from, kAcl, value.data(), value.size());
  if (size >= 0) {
    return fsetxattr(to, kAcl, value.data(), static_cast<size_t>(size), 0) == 0 ? 0 : errno;
  }
  if (errno != ENODATA && errno != ENOTSUP) return errno;
  if (fremovexattr(to, kAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return errno;
  return 0;
}

// Gives `to` the user.* extended attributes and the file capabilities of
// `from`; capabilities that it cannot take are noted in `lost`.
int CopyExtendedAttributes(int from, int to, std::string& value, LostAttributes& lost) {
  std::string names(kAttributeSize, '\0');
  ssize_t size = flistxattr(from, names.data(), names.size());
  if (size < 0) return errno == ENOTSUP ? 0 : errno;
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    const bool capability = name == kCapability;
    if (!capability && !name.starts_with("user.")) continue;
    size = fgetxattr(from, name.c_str(), value.data(), value.size());
    if (size < 0) return errno;
    if (fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) == 0) continue;
    if (!capability) return errno;
    lost.capabilities = true;
  }
  return 0;
}

}  // namespace

uint64_t RunUser() { return geteuid(); }

bool OnlyOwnerReplaces(const HeldOutput& held, const FileState& state) {
  struct stat folder;
  if (fstat(static_cast<int>(held.folder), &folder) != 0) return false;
  return (folder.st_mode & S_ISVTX) != 0 && state.owner != geteuid() &&
         folder.st_uid != geteuid() && !MayReplaceAnyFile();
}

// The owner and group first, which a change of owner would take the mode
// bits from; then the ACL, then the mode (which the ACL sets too), less the
// set-user-ID and set-group-ID bits that the system does not let the run set.
int CopyHeldAttributes(const HeldOutput& held, intptr_t file, LostAttributes& lost) {
  const int from = static_cast<int>(held.handle);
  const int to = static_cast<int>(file);
  struct stat old;
  if (fstat(from, &old) != 0) return errno;
  lost = LostAttributes{};
  CopyOwner(to, old, lost);
  std::string value(kAttributeSize, '\0');
  if (const int error = CopyAcl(from, to, value)) return error;
  if (fchmod(to, old.st_mode & 07777) != 0) return errno;
  return CopyExtendedAttributes(from, to, value, lost);
}
