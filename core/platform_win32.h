// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PLATFORM_WIN32_H_
#define QV_CORE_PLATFORM_WIN32_H_

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform_file.h"

// What the Windows units of the file layer share (platform_file_win32.cc
// defines them): names between UTF-8 and the system's UTF-16, and handles.

/// The UTF-16 form of a name; text that is not valid UTF-8 is read in the
/// ANSI code page.
std::wstring Wide(std::string_view utf8);

/// The UTF-8 form of a UTF-16 name.
std::string Narrow(std::wstring_view wide);

/// The whole path of `path`: ReplaceFileW wants one.
std::wstring FullPath(const std::wstring& path);

/// The identity of the disk file behind `handle`; not known for a device or
/// a pipe.
FileIdentity IdentityOf(HANDLE handle);

inline HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

inline int LastError() { return static_cast<int>(GetLastError()); }

#endif  // QV_CORE_PLATFORM_WIN32_H_
