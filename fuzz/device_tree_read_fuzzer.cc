// SPDX-License-Identifier: MIT
// Reads arbitrary text as a device tree source: the reader stays inside
// the text and ends, names the line of a fault, and the timing nodes it
// reads that a device tree can hold are written and read back as the same
// records, the first of them native.
// Each record read converts to the words of a timing in scan order, or
// says why it cannot.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device_tree_timing.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  std::vector<DeviceTreeTiming> timings;
  std::string error;
  if (!ReadDeviceTreeTimings(bytes.view(), timings, error)) {
    Check(!error.empty(), "a refused text has no message");
    Check(timings.empty(), "a refused text gave timings");
    return 0;
  }
  Check(!timings.empty(), "a text was read without a timing");
  for (const DeviceTreeTiming& node : timings) {
    StandardTiming timing;
    CheckNotationTiming(FromDeviceTree(node, timing), timing);
  }
  std::string text;
  std::string why;
  if (!WriteDisplayTimings(timings, text, why)) {
    Check(!why.empty() && text.empty(), "a refused write gave no reason or wrote");
    return 0;
  }
  std::vector<DeviceTreeTiming> again;
  Check(ReadDeviceTreeTimings(text, again, error), "a written node does not read");
  Check(again.size() == timings.size(), "a written node reads as another number of timings");
  for (size_t i = 0; i < timings.size() && i < again.size(); ++i) {
    DeviceTreeTiming expected = timings[i];
    // What the writer does not keep: lines, ranges; it names the first native.
    expected.line = again[i].line;
    expected.ranged = 0;
    expected.native = i == 0;
    Check(again[i] == expected, "a written timing node reads as another");
  }
  return 0;
}
