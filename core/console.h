// SPDX-License-Identifier: MIT
#ifndef QV_CORE_CONSOLE_H_
#define QV_CORE_CONSOLE_H_

#include <string>

/// The console streams.
enum class StandardStream { kOutput, kError };

/// Everything a run prints on standard output, gathered in order; the
/// program flow writes it out before the process ends.
extern std::string g_console;

#endif  // QV_CORE_CONSOLE_H_
