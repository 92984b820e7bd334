// SPDX-License-Identifier: MIT
#ifndef QV_CORE_CONSOLE_H_
#define QV_CORE_CONSOLE_H_

#include <string>

#include "standard_stream.h"

/// Everything a run prints on standard output, gathered in order; the
/// program flow writes it out before the process ends.
extern std::string g_console;

/// Writes the messages gathered so far to standard output and lets them
/// go; false after saying on standard error that they could not be written.
bool WriteMessages();

/// Says on standard error that standard output failed with `error`: a run
/// whose output is lost has failed, and must say so where it shows.
void ReportLostStandardOutput(int error);

#endif  // QV_CORE_CONSOLE_H_
