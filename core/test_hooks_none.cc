// SPDX-License-Identifier: MIT
#include "test_hooks.h"

// Lets a program run with no pauses and no injected faults.
void PauseForTest(std::string_view) {}

int FaultForTest(std::string_view) { return 0; }
