// SPDX-License-Identifier: MIT
#ifndef QV_CORE_INF_NAMES_H_
#define QV_CORE_INF_NAMES_H_

#include <string>
#include <string_view>

// What the INF can say of the outputs' names. Setup copies the binary file
// from beside the INF, so the INF names it without its folder; a name that
// setup reads as something else, or a Windows device, cannot be installed.

/// The last part of the output name `name`: what follows its last folder
/// separator, or its drive ("C:x.bin" is x.bin on drive C).
std::string_view NameWithoutFolder(std::string_view name);

/// Why no INF can hold `name`, in the words that follow it in "Unable to
/// open output file"; empty when an INF can. `copied` is true for the name
/// of the file that setup copies, which the INF gives without its folder,
/// and false for the INF's own name, which it gives whole in a comment.
std::string InfCannotCarry(std::string_view name, bool copied);

/// True when the last part of `name` names a Windows device (CON, PRN,
/// AUX, NUL, COM1 to COM9, LPT1 to LPT9 in any case), whatever follows its
/// first dot and with blanks or a colon after it: Windows sends what is
/// written to such a name to the device.
bool IsWindowsDeviceName(std::string_view name);

#endif  // QV_CORE_INF_NAMES_H_
