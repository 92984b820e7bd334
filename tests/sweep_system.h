// SPDX-License-Identifier: MIT
#ifndef QV_TESTS_SWEEP_SYSTEM_H_
#define QV_TESTS_SWEEP_SYSTEM_H_

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

// What the fault-point sweep needs of the system, once per system
// (sweep_system_linux.cc, _win32.cc): the facts of a file, old outputs set
// up with them, and standard error sent to a file.

/// Everything about a file that the promise covers; what the system does
/// not have stays 0 or empty.
struct FileFacts {
  std::string bytes;
  uint32_t mode = 0;
  uint64_t owner = 0;
  uint64_t group = 0;
  int64_t modified = 0;  // in the system's own unit
  uint64_t links = 0;
  std::map<std::string, std::string> attributes;

  bool operator==(const FileFacts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FileFacts& facts);

/// The facts of the file at `path`.
FileFacts FactsOf(const std::string& path);

/// A new folder for one sweep, where files cost the least to flush; the
/// caller removes it.
std::string MakeSweepFolder();

/// The error that every fault point gives: a plain failure, which no branch
/// takes for a reason to write another way.
extern const int kFault;

/// How a line ends on standard error: Windows writes CR LF.
extern const char* const kErrorLineEnd;

/// The name of the null device, as an output's name, and its last part,
/// which the INF names.
extern const char* const kNullDevice;
extern const char* const kNullDeviceInInf;

/// The path of the file `name` in `folder` as the run's messages show it.
std::string ShownPath(const std::string& folder, const std::string& name);

/// True when the sweep may give old outputs to another user.
bool MayGiveFilesAway();

/// Gives the old output `path` a mode, a moment long past as its
/// modification time, and with `setUserId` the set-user-ID bit and a user
/// extended attribute, with `otherOwner` another user; false when the
/// system took no extended attribute.
bool PrepareOldOutput(const std::string& path, bool setUserId, bool otherOwner);

/// Sends standard error to the file `path` until RestoreStandardError is
/// given what this returns.
intptr_t SendStandardErrorTo(const std::string& path);
void RestoreStandardError(intptr_t saved);

#endif  // QV_TESTS_SWEEP_SYSTEM_H_
