// SPDX-License-Identifier: MIT
#include "dump_header.h"

#include "settings_header.h"

// Writes the name into a string of its own first, then appends it between fixed header text.
void AppendDumpHeader(std::string& out, std::string_view binaryName) {
  std::string name;
  WriteOutputName(binaryName, name);
  out += "binary_file ";
  out += name;
  out += "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n";
}
