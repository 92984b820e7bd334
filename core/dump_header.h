// SPDX-License-Identifier: MIT
#ifndef QV_CORE_DUMP_HEADER_H_
#define QV_CORE_DUMP_HEADER_H_

#include <string>
#include <string_view>

/// Appends the three header lines of a dump of the binary file `binaryName`,
/// its name written so that the header reader reads it back.
void AppendDumpHeader(std::string& out, std::string_view binaryName);

#endif  // QV_CORE_DUMP_HEADER_H_
