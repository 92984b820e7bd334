// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TEST_HOOKS_H_
#define QV_CORE_TEST_HOOKS_H_

#include <string_view>

// Points at which the tests stop a run or make a system call fail, so that
// signals and failures in the middle of a commit can be tried one by one.
// Two libraries define them: qvhooks_test (test_hooks.cc and the system's
// test_hooks_linux.cc or _win32.cc), which only qvcustom_hooked, a copy of
// qvcustom that the tests build for themselves, and the test program of the
// fault-point sweep link; and qvhooks_none (test_hooks_none.cc), where they
// do nothing, which every other program links.
// A test names the hooks of a run in the environment variable QV_TEST_HOOK,
// separated by commas: "pause:POINT" stops the process at POINT,
// "fail:OPERATION:N:ERROR" makes the Nth OPERATION fail with that error
// number, and "fail:step:N:ERROR" the Nth fault point of any operation.

/// Stops the process when the test asked for a pause at `point`.
void PauseForTest(std::string_view point);

/// Counts a call of `operation` and returns the error that the test gives
/// it, or 0.
int FaultForTest(std::string_view operation);

/// Takes `hooks` in place of QV_TEST_HOOK and starts the counts again, for a
/// test that runs a compile in its own process (qvhooks_test only).
void SetTestHooks(std::string_view hooks);

/// The fault points passed since the hooks were set (qvhooks_test only).
int FaultPointsPassed();

/// Stops the process until the test lets it go on: by SIGSTOP on Linux; on
/// Windows by setting the event "qv-paused-PID" and waiting for
/// "qv-resume-PID".
void StopForTest();

#endif  // QV_CORE_TEST_HOOKS_H_
