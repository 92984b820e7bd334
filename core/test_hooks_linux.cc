// SPDX-License-Identifier: MIT
#include "test_hooks.h"

#include <signal.h>

// The test that started the process sees it stop, and sends SIGCONT.
void StopForTest() { raise(SIGSTOP); }
