// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TERMINATION_H_
#define QV_CORE_TERMINATION_H_

#include <cstdint>
#include <string>

#include "platform_file.h"

// What a termination signal (Ctrl-C, Ctrl-Break or a closing console on
// Windows) does during a compile: it removes the staged copies that the run
// recorded, then ends the run as that signal ends it. Once per system
// (termination_linux.cc, _win32.cc), so that the output layer records and
// holds without knowing how the system delivers the signal.

/// From here on a termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
/// SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF; Ctrl-C,
/// Ctrl-Break or a closing console on Windows) removes the files that this
/// run recorded and ends the run by that signal. One that the caller has
/// the run ignore stays ignored.
void CatchTerminationSignals();

/// A closed pipe is reported as a write failure from here on, once nothing
/// more goes to standard output before the outputs are replaced.
void StopCatchingBrokenPipe();

/// Holds the termination signals (true) or lets them through (false): a
/// signal that came meanwhile takes effect when the outermost hold ends.
/// Holds nest; the signal mask of before the first comes back after the
/// last.
void HoldTerminationSignals(bool hold);

/// How many outputs a run holds at most: the size of the run's table of
/// outputs and of this record.
inline constexpr int kRunOutputs = 4;

/// Takes one of the few entries of the record for an output; -1 when every
/// entry is taken, and the output's staged copy is then not removed by a
/// signal.
int TakeRemovalEntry();

/// Records `name` in the folder `folder` (a whole path on Windows, where
/// `folder` is unused) as the file that a signal removes for the output of
/// `entry`, while that name still holds the file `identity`. To be called
/// while the signals are held, so that a file is created and recorded as
/// one step.
void RecordRemoval(int entry, intptr_t folder, const std::string& name,
                   const FileIdentity& identity);

/// Records that the output of `entry` has nothing for a signal to remove.
void ClearRemoval(int entry);

/// Gives the entry back.
void FreeRemovalEntry(int entry);

#endif  // QV_CORE_TERMINATION_H_
