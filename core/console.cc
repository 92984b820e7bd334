// SPDX-License-Identifier: MIT
#include "console.h"

std::string g_console;
