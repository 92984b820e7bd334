// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as an EDID, binary or in one of its text forms:
// the reader stays inside the bytes, says why when it refuses, numbers the
// detailed timings in order, and every one it reads that a descriptor can
// hold is written and read back as the same record.
// Each record read converts to the words of a timing in scan order, or
// says why it cannot.

#include <cstddef>
#include <cstdint>
#include <string>

#include "edid.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  EdidContents contents;
  std::string error;
  if (!ReadEdid(bytes.view(), contents, error)) {
    Check(!error.empty(), "a refused EDID has no message");
    Check(contents == EdidContents{}, "a refused EDID changed the contents");
    return 0;
  }
  DescribeListedTimings(contents);
  int64_t number = 0;
  for (const EdidDetailedTiming& timing : contents.detailed) {
    Check(timing.number == ++number, "the detailed timings are not numbered in order");
    StandardTiming converted;
    CheckNotationTiming(FromEdid(timing, converted), converted);
    std::string descriptor;
    std::string why;
    if (!EncodeDetailedTiming(timing, descriptor, why)) {
      Check(!why.empty(), "a refused descriptor has no reason");
      continue;
    }
    EdidDetailedTiming again;
    Check(DecodeDetailedTiming(descriptor, again), "a written descriptor does not read");
    again.block = timing.block;
    again.offset = timing.offset;
    again.number = timing.number;
    Check(again == timing, "a written descriptor reads as another");
  }
  return 0;
}
