// SPDX-License-Identifier: MIT
// Reads arbitrary text as an hdmi_timings line: the reader stays inside the
// text, says why when it refuses, and a line it reads that the writer
// takes is written and read back as the same record.
// Each record read converts to the words of a timing in scan order, or
// says why it cannot.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "hdmi_timings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  HdmiTimings timings;
  std::string error;
  if (!ReadHdmiTimings(bytes.view(), timings, error)) {
    Check(!error.empty(), "a refused line has no message");
    Check(timings == HdmiTimings{}, "a refused line changed the record");
    return 0;
  }
  StandardTiming timing;
  CheckNotationTiming(FromHdmiTimings(timings, timing), timing);
  std::string line;
  std::string why;
  if (!WriteHdmiTimings(timings, line, why)) {
    Check(!why.empty() && line.empty(), "a refused write gave no reason or wrote");
    return 0;
  }
  HdmiTimings again;
  Check(ReadHdmiTimings(line, again, error), "a written line does not read");
  Check(again == timings, "a written line reads as another");
  return 0;
}
