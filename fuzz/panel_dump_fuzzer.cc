// SPDX-License-Identifier: MIT
// Dumps arbitrary panel binary files: the bounds checks keep every read
// inside the file, and the dump is a function of the bytes that compiles
// back to a file with the same dump.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "panel_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDump(kPanelTool, {reinterpret_cast<const char*>(data), size});
}
