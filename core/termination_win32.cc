// SPDX-License-Identifier: MIT
#include "termination.h"

#include <windows.h>

#include <string>

#include "platform_win32.h"

namespace {

// The files that Ctrl-C, Ctrl-Break or closing the console removes, one
// per output (its staged copy, by its whole path), guarded by g_commitLock,
// which a commit holds from its first replacement to its end.
struct Entry {
  bool taken = false;
  std::wstring removal;
};
Entry g_entries[kRunOutputs];
CRITICAL_SECTION g_commitLock;
const bool g_lockReady = (InitializeCriticalSection(&g_commitLock), true);
int g_depth = 0;  // the holds of the main thread, under g_commitLock

// Set by a control event before it waits for the commit lock.
volatile LONG g_interrupted = 0;

// Removes what the run recorded and ends the process as Ctrl-C ends a
// console program; called with the commit lock held.
void EndInterruptedRun() {
  for (const Entry& entry : g_entries) {
    if (!entry.removal.empty()) DeleteFileW(entry.removal.c_str());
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

void SetRemoval(int entry, std::wstring name) {
  if (entry < 0 || !g_lockReady) return;
  EnterCriticalSection(&g_commitLock);
  g_entries[entry].removal.swap(name);
  LeaveCriticalSection(&g_commitLock);
}

}  // namespace

void CatchTerminationSignals() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void StopCatchingBrokenPipe() {}

void HoldTerminationSignals(bool hold) {
  if (hold) {
    EnterCriticalSection(&g_commitLock);
    ++g_depth;
    return;
  }
  // An event that came during the hold ends the run here, before the main
  // thread could end it with its own status.
  if (--g_depth == 0 && InterlockedCompareExchange(&g_interrupted, 0, 0) != 0) {
    EndInterruptedRun();
  }
  LeaveCriticalSection(&g_commitLock);
}

int TakeRemovalEntry() {
  EnterCriticalSection(&g_commitLock);
  int found = -1;
  for (int i = 0; i < 4 && found < 0; ++i) {
    if (!g_entries[i].taken) found = i;
  }
  if (found >= 0) g_entries[found].taken = true;
  LeaveCriticalSection(&g_commitLock);
  return found;
}

void RecordRemoval(int entry, intptr_t, const std::string& name, const FileIdentity&) {
  SetRemoval(entry, Wide(name));
}

void ClearRemoval(int entry) { SetRemoval(entry, L""); }

void FreeRemovalEntry(int entry) {
  if (entry < 0) return;
  SetRemoval(entry, L"");
  EnterCriticalSection(&g_commitLock);
  g_entries[entry].taken = false;
  LeaveCriticalSection(&g_commitLock);
}
