// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PLATFORM_FILE_LINUX_H_
#define QV_CORE_PLATFORM_FILE_LINUX_H_

#include <sys/stat.h>

#include <cstdint>

#include "platform_file.h"

// What the Linux units of the file layer share.

/// The identity of the file that `info` describes. Safe in a signal
/// handler, as IsSameFile is: the termination handler compares with both.
inline FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

#endif  // QV_CORE_PLATFORM_FILE_LINUX_H_
