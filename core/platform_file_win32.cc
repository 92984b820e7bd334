// SPDX-License-Identifier: MIT
#include "platform_file.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "platform_win32.h"

namespace {

// Wraps the Win32 calls for files, console and process behind UTF-8 strings and integer errors,
// where 0 means success. Names go through Wide on their way into the system and through Narrow on
// their way back. An input is filled by OpenInput or OpenStandardInput, read piece by piece with
// ReadSome and ended by CloseInput, which closes the handle only if the input owns it. Errors come
// back as system numbers, which ErrorText turns into a message.
bool IsAbsolute(std::string_view name) {
  return name.starts_with('\\') || name.starts_with('/') || (name.size() > 1 && name[1] == ':');
}

}  // namespace

// Text that is not valid UTF-8, such as a name in a text that Notepad saved
// as "ANSI", is read in the ANSI code page, as Windows programs read 8-bit
// text.
std::wstring Wide(std::string_view utf8) {
  // The conversion returns 0 for an empty text too, which would look like invalid UTF-8 below.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  UINT codePage = CP_UTF8;
  // The strict flag makes one malformed sequence fail the whole text, which is then read again
  // entirely in the ANSI code page. A lone byte E9 fails here and becomes é where that page is
  // 1252.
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

// The first call counts the terminating null and the second does not, so the resize drops it: for
// C:\a they give 5 and 4. A path that the system cannot size comes back unchanged.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

FileIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  // Pipes and consoles have no file index, so their identity stays unknown and IsSameFile matches
  // no path to them.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
    return FileIdentity{};
  }
  // The high half is widened before the shift, which would otherwise overflow 32 bits: high 1 and
  // low 5 give 4294967301.
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

int WriteAll(intptr_t file, std::string_view data) {
  const HANDLE handle = Handle(file);
  while (!data.empty()) {
    // WriteFile counts in 32 bits, so longer data goes out in pieces of at most 1 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), chunk, &written, nullptr)) return LastError();
    // A write that succeeds with no bytes would otherwise repeat forever.
    if (written == 0) return ERROR_DISK_FULL;
    data.remove_prefix(written);
  }
  return 0;
}

// Appends to what `bytes` already holds; after an error, the parts read before it remain there.
int ReadToEnd(intptr_t file, std::string& bytes) {
  const HANDLE handle = Handle(file);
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

std::string OutputPath(std::string_view folder, const std::string& name) {
  // A name with a drive, even C:a.txt, ignores the folder; out and a.txt give out\a.txt.
  return IsAbsolute(name) || folder.empty() ? name : std::string(folder) + "\\" + name;
}

bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }

// Unlike Wide, this never tries UTF-8 first. On failure `utf8` keeps its old value.
bool AnsiToUtf8(std::string_view text, std::string& utf8) {
  if (text.empty()) {
    utf8.clear();
    return true;
  }
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (length == 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  utf8 = Narrow(wide);
  return true;
}

int OpenInput(const std::string& path, InputFile& input) {
  // Sharing only reads makes the open fail while another program has the file open for writing,
  // and keeps new writers out until it is closed.
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  input = InputFile{reinterpret_cast<intptr_t>(file), true, IdentityOf(file), 0};
  LARGE_INTEGER size;
  // The size stays 0 for an empty file, a pipe or a failed query, so 0 does not prove that there
  // is nothing to read.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    input.size = static_cast<uint64_t>(size.QuadPart);
  }
  return 0;
}

int OpenStandardInput(InputFile& input) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  // The handle belongs to the process, so it is marked as not owned and CloseInput leaves it open.
  input = InputFile{reinterpret_cast<intptr_t>(handle), false, IdentityOf(handle), 0};
  return 0;
}

// May give fewer bytes than asked for, so a caller repeats it; success with `count` 0 for a
// nonzero `size` is the end.
int ReadSome(const InputFile& input, char* data, size_t size, size_t& count) {
  count = 0;
  DWORD read = 0;
  const DWORD most = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
  if (!ReadFile(Handle(input.handle), data, most, &read, nullptr)) {
    // A pipe whose writer has gone has ended.
    const DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(error);
  }
  count = read;
  return 0;
}

void CloseInput(InputFile& input) {
  if (input.owned) CloseHandle(Handle(input.handle));
  input = InputFile{};
}

bool IsSameFile(const std::string& path, const FileIdentity& identity) {
  if (!identity.known) return false;
  // Opened for no access, so that neither sharing nor permissions stand in
  // the way; the folder flag lets a folder's name through to compare.
  const HANDLE file = CreateFileW(Wide(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A path that cannot be opened, such as a missing file, counts as a different file.
  if (file == INVALID_HANDLE_VALUE) return false;
  const FileIdentity other = IdentityOf(file);
  CloseHandle(file);
  return IsSameFile(other, identity);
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
  // The mode query fails for a file or pipe, which then gets the UTF-8 bytes unconverted.
  if (!GetConsoleMode(handle, &mode)) return WriteAll(reinterpret_cast<intptr_t>(handle), lines);
  // A console window shows UTF-16, whatever its code page.
  std::wstring_view wide;
  // Converted whole, so that no UTF-8 sequence is cut between pieces; `wide` only views this
  // string, which must outlive the loop.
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
  if (const char* own = OwnErrorText(error)) return own;
  if (error == kReadOnlyError) return ErrorText(ERROR_ACCESS_DENIED) + " The file is read-only.";
  wchar_t* buffer = nullptr;
  // Inserts are ignored because a system message may hold marks like %1, for which no arguments
  // are passed. The system allocates the buffer, hence the LocalFree.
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
  // The array and its strings are one block, so a single call frees them all, after they are
  // copied.
  LocalFree(wide);
  return arguments;
}

bool IsSystemHelpSwitch(std::string_view argument) { return argument == "/?"; }

std::string ManualPointer(std::string_view) {
  // The manual is installed, and unzipped, beside the programs.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length;
  // A result equal to the buffer size means that the path was cut short, so the buffer doubles,
  // from 260 to 520 and on, until it fits.
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  const size_t slash = path.find_last_of(L"\\/");
  // Keeps the trailing separator: C:\Apps\x.exe gives C:\Apps\. Without a path, the message names
  // the manual relatively.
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
