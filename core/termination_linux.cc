// SPDX-License-Identifier: MIT
#include "termination.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform_file_linux.h"

namespace {

// The files that a termination signal removes: per output, its staged copy,
// by its name in the output's folder and only while that name holds the
// same file. Written by the run and read by the signal handler, so each
// entry is filled before it is switched on.
struct Removal {
  volatile sig_atomic_t live;
  int folder;
  FileIdentity identity;
  char name[NAME_MAX + 1];
};

struct Entry {
  bool taken;
  Removal removal;
};

Entry g_entries[kRunOutputs];

// The signals that ask a run to end, from a user, a timer or a limit; not
// those that mean a bug (SIGSEGV, SIGBUS, SIGABRT and the like).
constexpr int kTerminationSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

void OnTerminationSignal(int signal) {
  for (const Entry& entry : g_entries) {
    const Removal& removal = entry.removal;
    if (!removal.live) continue;
    struct stat info;
    if (fstatat(removal.folder, removal.name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        IsSameFile(IdentityOf(info), removal.identity)) {
      unlinkat(removal.folder, removal.name, 0);
    }
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminationSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void CatchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  action.sa_mask = TerminationSignals();
  for (const int signal : kTerminationSignals) {
    // A signal that the caller has the run ignore (nohup) stays ignored.
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void StopCatchingBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

void HoldTerminationSignals(bool hold) {
  // The mask of before the first hold comes back after the last: a signal
  // that whoever started the run had blocked stays blocked.
  static int depth = 0;
  static sigset_t before;
  if (hold) {
    const sigset_t set = TerminationSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &set, &previous);
    if (depth++ == 0) before = previous;
  } else if (depth > 0 && --depth == 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
}

int TakeRemovalEntry() {
  for (int i = 0; i < static_cast<int>(std::size(g_entries)); ++i) {
    if (g_entries[i].taken) continue;
    g_entries[i].taken = true;
    return i;
  }
  return -1;
}

void RecordRemoval(int entry, intptr_t folder, const std::string& name,
                   const FileIdentity& identity) {
  if (entry < 0) return;
  Removal& removal = g_entries[entry].removal;
  removal.live = 0;
  // The handler sees the entry switched off before it changes, and whole
  // before it is switched on.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (name.size() > NAME_MAX) return;
  removal.folder = static_cast<int>(folder);
  removal.identity = identity;
  std::memcpy(removal.name, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  removal.live = 1;
}

void ClearRemoval(int entry) {
  if (entry >= 0) g_entries[entry].removal.live = 0;
}

void FreeRemovalEntry(int entry) {
  if (entry < 0) return;
  g_entries[entry].removal.live = 0;
  g_entries[entry].taken = false;
}
