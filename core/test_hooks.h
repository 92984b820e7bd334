// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TEST_HOOKS_H_
#define QV_CORE_TEST_HOOKS_H_

#include <string_view>

// Points at which the tests stop a run or make a system call fail, so that
// signals and failures in the middle of a commit can be tried one by one.
// Only the test build has them (test_hooks.cc); every other build links
// test_hooks_none.cc, where they do nothing. A test names the one hook of
// a run in the environment variable QV_TEST_HOOK, separated by commas:
// "pause:POINT" stops the process at POINT, "fail:OPERATION:N:ERRNO" makes
// the Nth OPERATION fail with that error number.

/// Stops the process by SIGSTOP when the test asked for a pause at `point`.
void PauseForTest(std::string_view point);

/// The error that the `count`th call of `operation` fails with, or 0.
int FaultForTest(std::string_view operation, int count);

#endif  // QV_CORE_TEST_HOOKS_H_
