// SPDX-License-Identifier: MIT
#include "platform_file.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "test_hooks.h"

namespace {

// Text that is not valid UTF-8, such as a name in a text that Notepad saved
// as "ANSI", is read in the ANSI code page, as Windows programs read 8-bit
// text.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  UINT codePage = CP_UTF8;
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length == 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(CP_ACP, 0, utf8.data(), size, nullptr, 0);
  }
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(GetLastError()); }

// Writes all of `data` to the handle; on failure returns the error.
int WriteAll(HANDLE handle, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), chunk, &written, nullptr)) return LastError();
    if (written == 0) return ERROR_DISK_FULL;
    data.remove_prefix(written);
  }
  return 0;
}

// Reads from the handle until the end, appending to bytes; a pipe whose
// writer has gone has ended.
int ReadRest(HANDLE handle, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(handle, chunk, sizeof chunk, &read, nullptr)) {
      const DWORD error = GetLastError();
      return error == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(error);
    }
    if (read == 0) return 0;
    bytes.append(chunk, read);
  }
}

// The whole path of `path`: ReplaceFileW wants one.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

bool IsAbsolute(std::string_view name) {
  return name.starts_with('\\') || name.starts_with('/') || (name.size() > 1 && name[1] == ':');
}

// Makes `pieces` the whole content of the disk file behind `handle`:
// written over the old bytes first and cut to length last, so that putting
// the old bytes back never needs more room than they had.
int Overwrite(HANDLE handle, const std::vector<std::string_view>& pieces) {
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return LastError();
  for (std::string_view piece : pieces) {
    if (const int error = WriteAll(handle, piece)) return error;
  }
  if (!SetEndOfFile(handle) || !FlushFileBuffers(handle)) return LastError();
  return 0;
}

// A name beside `target` that no file has yet: PREFIX and six characters.
std::string UnusedName(const std::string& target, const char* prefix) {
  static unsigned counter = 0;
  const size_t slash = target.find_last_of("\\/");
  const std::string folder = target.substr(0, slash + 1);
  std::string name;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    unsigned value = (GetCurrentProcessId() * 7919u + GetTickCount() + ++counter) * 2654435761u;
    name = folder + prefix;
    for (int i = 0; i < 6; ++i, value /= 36) {
      name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    }
    if (GetFileAttributesW(Wide(name).c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  return name;
}

// The files that Ctrl-C, Ctrl-Break or closing the console removes, two
// entries per output (the first marks the pair as taken, "?"; the second
// is its staged copy), guarded by g_commitLock, which a commit holds from
// its first replacement to its end.
std::wstring g_removals[8];
CRITICAL_SECTION g_commitLock;
const bool g_lockReady = (InitializeCriticalSection(&g_commitLock), true);

void SetRemoval(int slot, const std::string& name) {
  if (slot < 0 || !g_lockReady) return;
  std::wstring wide = Wide(name);
  EnterCriticalSection(&g_commitLock);
  g_removals[slot].swap(wide);
  LeaveCriticalSection(&g_commitLock);
}

// Records `name` as the staged copy of the output whose pair of entries
// starts at `pair` (none when TakeSlot found no free pair).
void SetStaged(int pair, const std::string& name) {
  if (pair >= 0) SetRemoval(pair + 1, name);
}

int TakeSlot() {
  EnterCriticalSection(&g_commitLock);
  int slot = -1;
  for (int i = 0; i < 8 && slot < 0; i += 2) {
    if (g_removals[i].empty() && g_removals[i + 1].empty()) slot = i;
  }
  if (slot >= 0) g_removals[slot] = L"?";  // taken, nothing to remove yet
  LeaveCriticalSection(&g_commitLock);
  return slot;
}

// Set by a control event before it waits for the commit lock.
volatile LONG g_interrupted = 0;

// Removes what the run created and ends the process as Ctrl-C ends a
// console program; called with the commit lock held.
void EndInterruptedRun() {
  for (const std::wstring& name : g_removals) {
    if (!name.empty() && name != L"?") DeleteFileW(name.c_str());
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
}

// Runs on a thread of its own; waits for a commit to end, so that the
// outputs are both as before or both new, and ends the process. A closing
// console leaves it a few seconds.
BOOL WINAPI OnConsoleControl(DWORD) {
  InterlockedExchange(&g_interrupted, 1);
  EnterCriticalSection(&g_commitLock);
  EndInterruptedRun();
  return TRUE;
}

// Creates a new temporary file (.qvtmp-XXXXXX) in the folder of `target`,
// held without sharing but for deletion, which a control event may need
// while it is held; `temporary` names it once it exists. On failure
// returns the error: ERROR_ACCESS_DENIED when the folder takes no new file.
int CreateTemporary(const std::string& target, std::string& temporary, int slot, HANDLE& file) {
  file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    const std::string name = UnusedName(target, ".qvtmp-");
    const std::wstring wide = Wide(name);
    // A control event waits until the new file is recorded for removal.
    EnterCriticalSection(&g_commitLock);
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      temporary = name;
      SetStaged(slot, name);
    }
    LeaveCriticalSection(&g_commitLock);
    if (file == INVALID_HANDLE_VALUE && (error != ERROR_FILE_EXISTS || attempt == 100)) {
      return static_cast<int>(error);
    }
  }
  return 0;
}

// Writes `pieces` to the temporary file `file`, flushes it to disk and
// closes it.
int WriteTemporary(HANDLE file, const std::vector<std::string_view>& pieces) {
  int error = 0;
  for (std::string_view piece : pieces) {
    if ((error = WriteAll(file, piece)) != 0) break;
  }
  if (error == 0 && !FlushFileBuffers(file)) error = LastError();
  if (!CloseHandle(file) && error == 0) error = LastError();
  return error;
}

// The identity of the disk file behind `handle`; not known for a device
// or a pipe.
FileIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
    return FileIdentity{};
  }
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

// The new outputs of the run, by their folder and last part, one for each
// pair of removals.
struct NewName {
  FileIdentity folder;
  std::wstring leaf;
};
NewName g_newNames[4];

// True when another output of this run is the new file `leaf` in `folder`;
// names differ in case only are one name.
bool IsNewNameTaken(const FileIdentity& folder, const std::wstring& leaf) {
  for (const NewName& name : g_newNames) {
    if (name.folder.known && folder.known && name.folder.device == folder.device &&
        name.folder.file == folder.file &&
        CompareStringOrdinal(name.leaf.data(), static_cast<int>(name.leaf.size()), leaf.data(),
                             static_cast<int>(leaf.size()), TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string OutputPath(std::string_view folder, const std::string& name) {
  return IsAbsolute(name) || folder.empty() ? name : std::string(folder) + "\\" + name;
}

int ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  if (identity != nullptr) *identity = IdentityOf(file);
  bytes.clear();
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    bytes.reserve(static_cast<size_t>(size.QuadPart));
  }
  const int error = ReadRest(file, bytes);
  CloseHandle(file);
  return error;
}

int ReadStandardInput(std::string& bytes, FileIdentity* identity) {
  bytes.clear();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  if (identity != nullptr) *identity = IdentityOf(input);
  return ReadRest(input, bytes);
}

bool IsSameFile(const std::string& path, const FileIdentity& identity) {
  if (!identity.known) return false;
  // Opened for no access, so that neither sharing nor permissions stand in
  // the way; the folder flag lets a folder's name through to compare.
  const HANDLE file = CreateFileW(Wide(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FileIdentity other = IdentityOf(file);
  CloseHandle(file);
  return other.known && other.device == identity.device && other.file == identity.file;
}

int WriteStandard(StandardStream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  DWORD mode;
  if (!GetConsoleMode(handle, &mode)) return WriteAll(handle, lines);
  // A console window shows UTF-16, whatever its code page.
  std::wstring_view wide;
  const std::wstring converted = Wide(lines);
  for (wide = converted; !wide.empty();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size(), 1u << 14));
    if (!WriteConsoleW(handle, wide.data(), chunk, &written, nullptr)) return LastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    wide.remove_prefix(written);
  }
  return 0;
}

std::string ErrorText(int error) {
  if (error == kAlreadyOpenError) return "already open for writing";
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  if (text.empty()) return "system error " + std::to_string(error);
  return Narrow(text);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // The narrow arguments are in the ANSI code page; the wide ones hold every
  // character of the names typed.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool IsSystemHelpSwitch(std::string_view argument) { return argument == "/?"; }

std::string ManualPointer(std::string_view) {
  // The manual is installed, and unzipped, beside the programs.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  const size_t slash = path.find_last_of(L"\\/");
  const std::string folder = slash == std::wstring::npos ? "" : Narrow(path.substr(0, slash + 1));
  return "See the manual, " + folder +
         "manual\\index.html, for the options and the file format.\n";
}

LocalDate TodaysLocalDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalDate{now.wMonth, now.wDay, now.wYear};
}

void PrepareProcess() {}

void CatchTerminationSignals() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void StopCatchingBrokenPipe() {}

void HoldTerminationSignals(bool hold) {
  if (hold) {
    EnterCriticalSection(&g_commitLock);
    return;
  }
  // An event that came during the commit ends the run here, before the
  // main thread could end it with its own status.
  if (InterlockedCompareExchange(&g_interrupted, 0, 0) != 0) EndInterruptedRun();
  LeaveCriticalSection(&g_commitLock);
}

// How an output is replaced. An existing output is held open without
// sharing from its header line on, so that no other program, nor this run
// under another spelling of the name, can open it meanwhile. A complete new
// copy is staged beside it (.qvtmp-XXXXXX) and flushed to disk; just before
// the replacement the held handle is closed, then ReplaceFileW puts the
// copy in place of an existing output, keeping its attributes and ACLs and
// the old file as a backup beside it (.qvold-XXXXXX) until every output is
// replaced. Should another program take the file between the closing and
// the replacement, ReplaceFileW fails and every output already replaced is
// put back. A new output has no file before its replacement: its staged
// copy is created, and held, at its header line, and MoveFileExW, written
// through and replacing nothing, gives it the output's name; a file that
// another program put there meanwhile makes the replacement fail. Where a
// rename cannot serve, the output is written in place through the held
// handle, with its old bytes kept to put back: a device such as NUL or CON,
// a file with more than one hard link, and a file in a folder that takes no
// new file.

OutputFile::~OutputFile() {
  // A failed run leaves nothing new behind: a new output has no file of its
  // own before Replace, and PutBack removes the one that Replace made.
  Close();
  if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
  if (slot_ >= 0) {
    g_newNames[slot_ / 2] = NewName{};
    SetRemoval(slot_, "");
    SetRemoval(slot_ + 1, "");
  }
}

void OutputFile::Close() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
  handle_ = -1;
}

int OutputFile::Open(const std::string& path) {
  path_ = path;
  const std::wstring wide = Wide(path_);
  // Read access too, where the file allows it, so that an output written in
  // place can have its old bytes put back; a write-only file or a device
  // such as CON takes write access alone.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (error != 0 && error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND) {
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  }
  if (error == ERROR_FILE_NOT_FOUND) return OpenNew();
  if (error != 0) {
    return error == ERROR_SHARING_VIOLATION ? kAlreadyOpenError : static_cast<int>(error);
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  regular_ = GetFileType(file) == FILE_TYPE_DISK;
  // A read-only file is refused as Windows refuses it to any user; an
  // administrator may otherwise open it, as root may under Wine.
  BY_HANDLE_FILE_INFORMATION info;
  if (regular_ && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    Close();
    return ERROR_ACCESS_DENIED;
  }
  target_ = Narrow(FullPath(wide));
  slot_ = TakeSlot();
  return 0;
}

// A name that holds no file yet gets its file only when the run replaces
// its outputs, so that a run that is killed before leaves no new output,
// only a temporary one. The staged copy is created in the folder at once,
// so that what the folder refuses is reported at the header line. The same
// name twice in one run is found by its folder and last part, in any case.
int OutputFile::OpenNew() {
  const std::wstring full = FullPath(Wide(path_));
  target_ = Narrow(full);
  const size_t slash = full.find_last_of(L"\\/");
  const std::wstring leaf = full.substr(slash + 1);
  const HANDLE folder = CreateFileW(full.substr(0, slash + 1).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return LastError();
  const FileIdentity place = IdentityOf(folder);
  CloseHandle(folder);
  if (IsNewNameTaken(place, leaf)) return kAlreadyOpenError;
  slot_ = TakeSlot();
  HANDLE file;
  if (const int error = CreateTemporary(target_, temporary_, slot_, file)) return error;
  handle_ = reinterpret_cast<intptr_t>(file);
  regular_ = true;
  created_ = true;
  const FileIdentity staged = IdentityOf(file);
  stagedDevice_ = staged.device;
  stagedInode_ = staged.file;
  if (slot_ >= 0) g_newNames[slot_ / 2] = NewName{place, leaf};
  return 0;
}

int OutputFile::Stage(const std::vector<std::string_view>& pieces) {
  pieces_ = pieces;
  if (created_) {
    const HANDLE file = Handle(handle_);
    handle_ = -1;
    return WriteTemporary(file, pieces);
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool linked = regular_ && GetFileInformationByHandle(Handle(handle_), &info) &&
                      info.nNumberOfLinks > 1;
  if (regular_ && !linked) {
    // A folder that takes no new file is written in place; a failure to
    // write the copy is reported as it is.
    HANDLE file;
    const int error = CreateTemporary(target_, temporary_, slot_, file);
    if (error == 0) return WriteTemporary(file, pieces);
    if (error != ERROR_ACCESS_DENIED) return error;
  }
  return SwitchToInPlace();
}

int OutputFile::SwitchToInPlace() {
  inPlace_ = true;
  if (!regular_) return 0;
  oldBytes_.clear();
  if (!SetFilePointerEx(Handle(handle_), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return LastError();
  return ReadRest(Handle(handle_), oldBytes_);
}

int OutputFile::Replace() {
  if (inPlace_) {
    // Even a write that fails has changed the file: PutBack writes the old
    // bytes back.
    replaced_ = true;
    return WriteInPlace();
  }
  // A file held without sharing cannot be replaced: the handle goes first.
  Close();
  if (!created_) PauseForTest("handle-closed");
  const std::wstring target = Wide(target_);
  const std::wstring temporary = Wide(temporary_);
  if (!created_) backup_ = UnusedName(target_, ".qvold-");
  const BOOL done =
      created_ ? MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)
               : ReplaceFileW(target.c_str(), temporary.c_str(), Wide(backup_).c_str(),
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  if (!done) {
    const int error = LastError();
    // The old file has gone to the backup's name, and the copy could not
    // take its place: PutBack moves the old file back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      replaced_ = true;
    } else {
      backup_.clear();
    }
    return error;
  }
  SetStaged(slot_, "");
  temporary_.clear();
  replaced_ = true;
  return 0;
}

int OutputFile::WriteInPlace() {
  if (!regular_) {
    for (std::string_view piece : pieces_) {
      if (const int error = WriteAll(Handle(handle_), piece)) return error;
    }
    return 0;
  }
  return Overwrite(Handle(handle_), pieces_);
}

int OutputFile::PutBack() {
  if (!replaced_ || !regular_) return 0;
  if (created_) {
    // Only while the name still holds the file that Replace put there.
    if (IsSameFile(target_, FileIdentity{true, stagedDevice_, stagedInode_}) &&
        !DeleteFileW(Wide(target_).c_str())) {
      return LastError();
    }
  } else if (inPlace_) {
    if (const int error = Overwrite(Handle(handle_), {oldBytes_})) return error;
  } else {
    if (!MoveFileExW(Wide(backup_).c_str(), Wide(target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError();
    }
    backup_.clear();
  }
  replaced_ = false;
  return 0;
}

std::string OutputFile::BackupPath() const { return backup_; }

void OutputFile::DropBackup() {
  if (backup_.empty()) return;
  DeleteFileW(Wide(backup_).c_str());
  backup_.clear();
}
