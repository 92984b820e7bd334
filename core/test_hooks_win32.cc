// SPDX-License-Identifier: MIT
#include "test_hooks.h"

#include <windows.h>

#include <string>

// Windows has no signal that stops a process and lets its parent see it:
// the process and the test meet at two events named after the process,
// which reset themselves when a wait takes them, so that a run may stop
// more than once.
void StopForTest() {
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  const HANDLE paused = CreateEventW(nullptr, FALSE, FALSE, (L"qv-paused-" + id).c_str());
  const HANDLE resume = CreateEventW(nullptr, FALSE, FALSE, (L"qv-resume-" + id).c_str());
  SetEvent(paused);
  WaitForSingleObject(resume, INFINITE);
  CloseHandle(paused);
  CloseHandle(resume);
}
