// SPDX-License-Identifier: MIT
// Reads arbitrary text as a modeline: the reader stays inside the text,
// says why when it refuses, and a modeline it reads that a modeline can
// hold is written and read back as the same record.
// Each record read converts to the words of a timing in scan order, or
// says why it cannot.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "modeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  Modeline modeline;
  std::string error;
  if (!ReadModeline(bytes.view(), modeline, error)) {
    Check(!error.empty(), "a refused modeline has no message");
    Check(modeline == Modeline{}, "a refused modeline changed the record");
    return 0;
  }
  StandardTiming timing;
  CheckNotationTiming(FromModeline(modeline, timing), timing);
  if (modeline.name.empty()) modeline.name = "unnamed";
  std::string line;
  std::string why;
  if (!WriteModeline(modeline, line, why)) {
    Check(!why.empty() && line.empty(), "a refused write gave no reason or wrote");
    return 0;
  }
  Modeline again;
  Check(ReadModeline(line, again, error), "a written modeline does not read");
  Check(again == modeline, "a written modeline reads as another");
  return 0;
}
