// SPDX-License-Identifier: MIT
// Compiles arbitrary text with the panel tool: no crash, no read out of
// bounds, nothing left half-written, and a compiled file survives its dump.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "panel_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzCompile(kPanelTool, {reinterpret_cast<const char*>(data), size});
}
