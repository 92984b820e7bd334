// SPDX-License-Identifier: MIT
// Runs the tools as Windows processes.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "command_line.h"
#include "converter.h"
#include "timing_source.h"
#include "tool_runner.h"

namespace {

std::wstring Wide(const std::string& utf8) { return PathOf(utf8).wstring(); }

// A path as Windows takes it everywhere: with backslashes.
std::wstring NativePath(const std::string& path) {
  std::wstring native = Wide(path);
  for (wchar_t& c : native) {
    if (c == L'/') c = L'\\';
  }
  return native;
}

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

HANDLE OpenForChild(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE file =
      CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                  write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a standard stream");
  return file;
}

// Console text as the tests compare it: every line must end in CR LF, and
// the CR of each goes.
std::string FromConsole(const std::string& text, const char* stream) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      ADD_FAILURE() << "a line of " << stream << " ends without CR";
    }
    lines += text[i];
  }
  return lines;
}

// Waits for the process to end; each time it stops at a pause point of
// its test hooks (see StopForTest), calls `atPause` and lets it go on.
void WaitForEnd(const PROCESS_INFORMATION& process, const RunSetup* setup) {
  const std::wstring id = std::to_wstring(process.dwProcessId);
  const HANDLE paused = CreateEventW(nullptr, FALSE, FALSE, (L"qv-paused-" + id).c_str());
  const HANDLE resume = CreateEventW(nullptr, FALSE, FALSE, (L"qv-resume-" + id).c_str());
  const HANDLE events[] = {process.hProcess, paused};
  while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    if (setup != nullptr && setup->atPause) setup->atPause(static_cast<int>(process.dwProcessId));
    SetEvent(resume);
  }
  CloseHandle(paused);
  CloseHandle(resume);
}

// RunTool, and RunToolWith with the test hooks of `setup` when it is given.
ToolRun Run(const std::string& program, const std::vector<std::string>& args,
            const std::string& dir, const std::string& stdoutPath, const std::string& stdinPath,
            const RunSetup* setup) {
  const std::string outPath = dir + ".out";
  const std::string errPath = dir + ".err";
  const HANDLE input = OpenForChild(stdinPath == "/dev/null" ? L"NUL" : NativePath(stdinPath), false);
  const HANDLE output = OpenForChild(NativePath(stdoutPath.empty() ? outPath : stdoutPath), true);
  const HANDLE error = OpenForChild(NativePath(errPath), true);
  std::wstring commandLine = Quoted(NativePath(program));
  for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // The child takes the hooks from the environment that it inherits.
  if (setup != nullptr) SetEnvironmentVariableW(L"QV_TEST_HOOK", Wide(setup->hooks).c_str());
  // Under Wine a start now and then fails for no reason of the program's
  // (three runs of the whole suite in some fifty, one start each): it is
  // tried again before the test gives up.
  BOOL started = FALSE;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    started = CreateProcessW(NativePath(program).c_str(), commandLine.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, NativePath(dir).c_str(), &startup, &process);
    startError = started ? 0 : GetLastError();
  }
  SetEnvironmentVariableW(L"QV_TEST_HOOK", nullptr);
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(error);
  if (!started) {
    throw std::runtime_error("cannot start " + program + " (error " +
                             std::to_string(startError) + ")");
  }
  WaitForEnd(process, setup);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  ToolRun run;
  // An exception that ended the process shows as an NTSTATUS error code.
  if (code >= 0xC0000000u) {
    run.signal = static_cast<int>(code & 0xFFFF);
  } else {
    run.status = static_cast<int>(code);
  }
  if (stdoutPath.empty()) run.out = FromConsole(Slurp(outPath), "standard output");
  run.err = FromConsole(Slurp(errPath), "standard error");
  std::filesystem::remove(PathOf(outPath));
  std::filesystem::remove(PathOf(errPath));
  return run;
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir, const std::string& stdoutPath,
                const std::string& stdinPath) {
  return Run(program, args, dir, stdoutPath, stdinPath, nullptr);
}

// Only the hooks and the action at a pause of `setup` are for Windows.
ToolRun RunToolWith(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir, const RunSetup& setup) {
  return Run(program, args, dir, "", "/dev/null", &setup);
}

std::string Reason(Failure failure) {
  DWORD code = ERROR_ACCESS_DENIED;  // a folder opened as a file
  if (failure == Failure::kNoSuchFile) code = ERROR_FILE_NOT_FOUND;
  if (failure == Failure::kNoSuchFolder || failure == Failure::kEmptyName) {
    code = ERROR_PATH_NOT_FOUND;
  }
  // The system's text in the user's language, without its line break.
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, 512, nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) --length;
  return Utf8(std::filesystem::path(std::wstring(text, length)));
}

std::string HelpAfterUsage(const std::string& program) {
  const std::string name = PathOf(program).stem().string();
  // The tests start the program by its path with backslashes, which is the
  // name Windows gives it.
  std::string folder = program.substr(0, program.find_last_of('/') + 1);
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  return HelpOptions(name) + std::string(kTimingSourceHelp) + "See the manual, " + folder +
         "manual\\index.html, for the options and the file format.\n";
}
