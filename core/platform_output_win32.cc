// SPDX-License-Identifier: MIT
// The output primitives on Windows: handles held without sharing,
// ReplaceFileW and MoveFileExW, whole paths.
#include "platform_output.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform_win32.h"

namespace {

// A name beside `target` that no file has yet: PREFIX and kUniqueLength
// characters.
std::string UnusedName(const std::string& target, const char* prefix) {
  static unsigned counter = 0;
  const size_t slash = target.find_last_of("\\/");
  const std::string folder = target.substr(0, slash + 1);
  std::string name;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    unsigned value = (GetCurrentProcessId() * 7919u + GetTickCount() + ++counter) * 2654435761u;
    name = folder + prefix;
    for (size_t i = 0; i < kUniqueLength; ++i, value /= 36) {
      name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    }
    if (GetFileAttributesW(Wide(name).c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  return name;
}

}  // namespace

// The output primitives. An existing output is held open without sharing
// from its header line on, so that no other program, nor this run under
// another spelling of the name, can open it meanwhile; it is let go just
// before ReplaceFileW puts the staged copy in its place, keeping its
// attributes and ACLs and the old file as a backup. Should another program
// take the file in between, ReplaceFileW fails. A new output's staged copy
// takes its name by MoveFileExW, written through and replacing nothing. A
// staged copy or a backup is named by its whole path.

int OpenOutput(const std::string& path, HeldOutput& held, OutputKind& kind,
               FileIdentity& identity) {
  const std::wstring wide = Wide(path);
  // Read access too, where the file allows it; a write-only file or a
  // device such as CON takes write access alone.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (error != 0 && error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND) {
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  }
  const std::wstring full = FullPath(wide);
  held.target = Narrow(full);
  if (error == ERROR_FILE_NOT_FOUND) {
    // The folder's identity, to find the same new name twice in one run.
    kind = OutputKind::kMissing;
    const size_t slash = full.find_last_of(L"\\/");
    held.leaf = Narrow(full.substr(slash + 1));
    const HANDLE folder = CreateFileW(full.substr(0, slash + 1).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return LastError();
    identity = IdentityOf(folder);
    CloseHandle(folder);
    return 0;
  }
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return kReadOnlyError;
    }
  }
  if (error != 0) {
    return error == ERROR_SHARING_VIOLATION ? kOtherProgramError : static_cast<int>(error);
  }
  held.handle = reinterpret_cast<intptr_t>(file);
  kind = GetFileType(file) == FILE_TYPE_DISK ? OutputKind::kRegular : OutputKind::kStream;
  identity = IdentityOf(file);
  // A read-only file is refused as Windows refuses it to any user; an
  // administrator may otherwise open it, as root may under Wine.
  BY_HANDLE_FILE_INFORMATION info;
  if (kind == OutputKind::kRegular && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    CloseOutput(held);
    return kReadOnlyError;
  }
  return 0;
}

void CloseOutput(HeldOutput& held) {
  if (held.handle != -1) CloseHandle(Handle(held.handle));
  held.handle = -1;
}

// Names that differ in case only are one name.
bool IsSameLeaf(std::string_view one, std::string_view other) {
  const std::wstring a = Wide(one);
  const std::wstring b = Wide(other);
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

namespace {

FileState StateOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(file, &info) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    return FileState{};
  }
  return FileState{IdentityOf(file), uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
                   static_cast<int64_t>(uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                        info.ftLastWriteTime.dwLowDateTime),
                   basic.ChangeTime.QuadPart};
}

// Opens `path` for no access, so that neither sharing nor permissions stand
// in the way of reading its state.
HANDLE OpenForState(const std::string& path) {
  return CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

int HeldFileState(const HeldOutput& held, FileState& state) {
  state = StateOf(Handle(held.handle));
  return state.identity.known ? 0 : LastError();
}

int NameState(const HeldOutput& held, FileState& state, const std::string& beside) {
  state = FileState{};
  const HANDLE file = OpenForState(beside.empty() ? held.target : beside);
  if (file == INVALID_HANDLE_VALUE) {
    const int error = LastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  state = StateOf(file);
  CloseHandle(file);
  return 0;
}

uint64_t RunUser() { return 0; }

// No folder lets only a file's owner replace it.
bool OnlyOwnerReplaces(const HeldOutput&, const FileState&) { return false; }

// A folder that is in use cannot be renamed; the name is taken whole at each
// step.
int CheckFolder(const HeldOutput&) { return 0; }

int HeldFileNames(const HeldOutput& held, uint64_t& links, std::vector<std::string>&) {
  BY_HANDLE_FILE_INFORMATION info;
  links = GetFileInformationByHandle(Handle(held.handle), &info) ? info.nNumberOfLinks : 1;
  return 0;
}

int CreateBeside(const HeldOutput& held, const char* prefix, bool, intptr_t& file,
                 std::string& name, FileIdentity& identity) {
  // Held without sharing but for deletion, which a control event may need
  // while it is held.
  for (unsigned attempt = 0;; ++attempt) {
    const std::string unused = UnusedName(held.target, prefix);
    const HANDLE created = CreateFileW(Wide(unused).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (created != INVALID_HANDLE_VALUE) {
      name = unused;
      file = reinterpret_cast<intptr_t>(created);
      identity = IdentityOf(created);
      return 0;
    }
    if (error != ERROR_FILE_EXISTS || attempt == 100) return static_cast<int>(error);
  }
}

bool IsStagingRefused(int error) { return error == ERROR_ACCESS_DENIED; }

// ReplaceFileW gives the new file the old one's attributes and ACLs.
int CopyHeldAttributes(const HeldOutput&, intptr_t, LostAttributes&) { return 0; }

int Flush(intptr_t file) { return FlushFileBuffers(Handle(file)) ? 0 : LastError(); }

// ReplaceFileW opens the replacement itself: the handle goes once the copy
// is written.
int LetGoOfStaged(intptr_t& file) {
  const int error = CloseHandle(Handle(file)) ? 0 : LastError();
  file = -1;
  return error;
}

int CloseFile(intptr_t file) { return CloseHandle(Handle(file)) ? 0 : LastError(); }

// The held file's bytes tell nothing here: it is shared with nobody until
// ReplaceFileW, which cannot check what it replaces. A file beside it is
// read by its path.
int ReadHeldBytes(const HeldOutput&, const FileIdentity& identity, std::string& bytes,
                  const std::string& beside) {
  if (beside.empty()) return 0;
  const HANDLE file = CreateFileW(Wide(beside).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  const int error = IsSameFile(IdentityOf(file), identity)
                        ? ReadToEnd(reinterpret_cast<intptr_t>(file), bytes)
                        : kChangedError;
  CloseHandle(file);
  return error;
}

// ReplaceFileW moves the old file to the backup's name itself.
int LinkBackup(const HeldOutput& held, const char* prefix, std::string& backup) {
  backup = UnusedName(held.target, prefix);
  return 0;
}

// A file held without sharing cannot be replaced: the handle goes first.
void LetGoBeforeReplace(HeldOutput& held) { CloseOutput(held); }

// ReplaceFileW cannot check what it replaces: the caller checks just before.
Replacement ReplaceWithBackup(HeldOutput& held, const std::string& staged, std::string& backup,
                              OpenedFileCheck, const void*) {
  Replacement done;
  if (ReplaceFileW(Wide(held.target).c_str(), Wide(staged).c_str(), Wide(backup).c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    done.outcome = ReplaceOutcome::kReplaced;
    return done;
  }
  done.error = LastError();
  // The old file has gone to the backup's name, and the copy could not
  // take its place.
  if (done.error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    done.outcome = ReplaceOutcome::kOldAtBackupOnly;
  } else {
    backup.clear();
  }
  return done;
}

int PlaceNewFile(const HeldOutput& held, const std::string& staged, bool& stagedLeft) {
  stagedLeft = false;
  if (MoveFileExW(Wide(staged).c_str(), Wide(held.target).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return LastError();
}

// MoveFileExW cannot check what it replaces.
int PutBackBackup(const HeldOutput& held, const std::string& backup, const FileIdentity&) {
  if (MoveFileExW(Wide(backup).c_str(), Wide(held.target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return LastError();
}

int RemoveOutputIfSame(const HeldOutput& held, const FileIdentity& identity) {
  if (IsSameFile(held.target, identity) && !DeleteFileW(Wide(held.target).c_str())) {
    return LastError();
  }
  return 0;
}

// A backup's name is chosen before ReplaceFileW creates the file: when the
// run fails before that, the name holds nothing to remove.
int RemoveBeside(const HeldOutput&, const std::string& name) {
  if (DeleteFileW(Wide(name).c_str())) return 0;
  const int error = LastError();
  return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

// The moves are written through.
void FlushFolder(const HeldOutput&) {}

std::string PathBeside(const HeldOutput&, const std::string& name) { return name; }
