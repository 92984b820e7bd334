// SPDX-License-Identifier: MIT
// The sweep's system calls on Linux: stat, modes, owners, extended
// attributes, descriptors.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "sweep_system.h"
#include "tool_runner.h"

namespace {

// The user and group that own "another user's" outputs.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// A moment long past, to the nanosecond: an old output's modification time.
constexpr timespec kOldTime = {978307200, 123456789};

// Reads with the l-calls, so a symbolic link answers for itself. 65536 bytes is Linux's limit for
// both the name list and one value, so a single call is enough; no names, or an error, gives an
// empty map.
std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(65536, '\0');
  const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
  if (size <= 0) return attributes;
  names.resize(static_cast<size_t>(size));
  // The names lie end to end, a NUL after each: "user.a\0user.b\0" is read at 0 and 7, and 14
  // equals the size and ends the loop.
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(65536, '\0');
    const ssize_t length = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    // An attribute that can't be read still appears, with an empty value.
    value.resize(length < 0 ? 0 : static_cast<size_t>(length));
    attributes[name] = value;
  }
  return attributes;
}

}  // namespace

const int kFault = EIO;
const char* const kErrorLineEnd = "\n";
const char* const kNullDevice = "/dev/null";
const char* const kNullDeviceInInf = "null";

// std::oct stays set on the stream, so std::dec must follow the mode or the later numbers print in
// octal.
std::ostream& operator<<(std::ostream& out, const FileFacts& facts) {
  out << facts.bytes.size() << " bytes " << std::hash<std::string>()(facts.bytes) << ", mode "
      << std::oct << facts.mode << std::dec << ", owner " << facts.owner << ":" << facts.group
      << ", modified " << facts.modified << ", links " << facts.links;
  for (const auto& [name, value] : facts.attributes) out << ", " << name << "=" << value;
  return out;
}

FileFacts FactsOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return {Slurp(path),
          info.st_mode & 07777,
          info.st_uid,
          info.st_gid,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          info.st_nlink,
          AttributesOf(path)};
}

// In the shared-memory folder where the system has one: every run flushes
// its files, which on a disk costs many times the rest of the sweep.
std::string MakeSweepFolder() {
  // The error code keeps a failed look at the folder from throwing; the answer is then false.
  std::error_code error;
  const std::filesystem::path memory = "/dev/shm";
  const std::filesystem::path parent = std::filesystem::is_directory(memory, error)
                                           ? memory
                                           : std::filesystem::temp_directory_path();
  std::string pattern = (parent / "qvsweep.XXXXXX").string();
  // mkdtemp writes the unique name over the six X's, so pattern is the real path from here on.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp creates the folder with mode 0700; this lets other users in to read.
  std::filesystem::permissions(pattern, std::filesystem::perms(0755));
  return pattern;
}

std::string ShownPath(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

bool MayGiveFilesAway() { return geteuid() == 0; }

// Returns whether the attribute was stored, as a file system may refuse user attributes; that is
// no test failure.
bool PrepareOldOutput(const std::string& path, bool setUserId, bool otherOwner) {
  bool attributeTaken = false;
  EXPECT_EQ(chmod(path.c_str(), setUserId ? 04750 : 0640), 0);
  if (setUserId) attributeTaken = setxattr(path.c_str(), "user.origin", "kept", 4, 0) == 0;
  if (otherOwner) {
    EXPECT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0);
    // chown takes the set-user-ID bit.
    if (setUserId) {
      EXPECT_EQ(chmod(path.c_str(), 04750), 0);
    }
  }
  const timespec times[2] = {kOldTime, kOldTime};
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  return attributeTaken;
}

intptr_t SendStandardErrorTo(const std::string& path) {
  // dup2 does not copy the close-on-exec flag, so programs started later still inherit descriptor
  // 2.
  const int err = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int saved = dup(STDERR_FILENO);
  dup2(err, STDERR_FILENO);
  close(err);
  return saved;
}

// Closes the saved descriptor, so each saved value may be restored once.
void RestoreStandardError(intptr_t saved) {
  dup2(static_cast<int>(saved), STDERR_FILENO);
  close(static_cast<int>(saved));
}
