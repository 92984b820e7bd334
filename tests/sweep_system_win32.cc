// SPDX-License-Identifier: MIT
// The sweep's system calls on Windows: the file's bytes, attributes, time
// and links, and the standard error handle.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "sweep_system.h"
#include "tool_runner.h"

// ERROR_IO_DEVICE: not a refusal that sends a run another way (access
// denied, say).
const int kFault = ERROR_IO_DEVICE;
const char* const kErrorLineEnd = "\r\n";
// Not NUL, which no compile takes as an output, since Windows sends what is
// written to any file of a device's name to the device.
const char* const kNullDevice = "\\\\?\\GLOBALROOT\\Device\\Null";
const char* const kNullDeviceInInf = "Null";

std::ostream& operator<<(std::ostream& out, const FileFacts& facts) {
  return out << facts.bytes.size() << " bytes " << std::hash<std::string>()(facts.bytes)
             << ", attributes " << facts.mode << ", modified " << facts.modified << ", links "
             << facts.links;
}

FileFacts FactsOf(const std::string& path) {
  FileFacts facts;
  facts.bytes = Slurp(path);
  const std::filesystem::path file = PathOf(path);
  facts.mode = GetFileAttributesW(file.wstring().c_str());
  facts.modified = std::filesystem::last_write_time(file).time_since_epoch().count();
  facts.links = std::filesystem::hard_link_count(file);
  return facts;
}

std::string MakeSweepFolder() {
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0;; ++attempt) {
    const std::filesystem::path folder =
        parent / ("qvsweep." + std::to_string(GetCurrentProcessId()) + "." +
                  std::to_string(attempt));
    if (std::filesystem::create_directory(folder)) return folder.string();
  }
}

std::string ShownPath(const std::string& folder, const std::string& name) {
  return (PathOf(folder) / name).make_preferred().string();
}

bool MayGiveFilesAway() { return false; }

bool PrepareOldOutput(const std::string& path, bool, bool) {
  const std::filesystem::path file = PathOf(path);
  // A whole second, long past, that every file system keeps exactly.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(file));
  std::filesystem::last_write_time(file, now - std::chrono::hours(24 * 400));
  return false;
}

intptr_t SendStandardErrorTo(const std::string& path) {
  const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE err = CreateFileW(PathOf(path).wstring().c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, err);
  return reinterpret_cast<intptr_t>(saved);
}

void RestoreStandardError(intptr_t saved) {
  CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(saved));
}
