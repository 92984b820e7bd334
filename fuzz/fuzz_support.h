// SPDX-License-Identifier: MIT
#ifndef QV_FUZZ_FUZZ_SUPPORT_H_
#define QV_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "converter.h"
#include "notation_timing.h"

/// Stops the run with `what` on standard error when `condition` is false,
/// so that the fuzzer keeps the input as a finding.
void Check(bool condition, const char* what);

/// A copy of fuzz input in a heap block of exactly its size, so that
/// AddressSanitizer reports any read past the end.
class ExactBytes {
 public:
  explicit ExactBytes(std::string_view bytes);
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_;
};

/// Compiles a registry settings file in a scratch directory of this
/// process's own, checks what it leaves there, and checks that the dump of
/// the compiled file, with numbers and with names, compiles to the same
/// bytes. Returns -1 for an input that is not a text for this target (it
/// names a file outside the scratch directory, or it is a binary file).
int FuzzCompile(const ConverterTool& tool, std::string_view input);

/// Dumps a binary file (the magic is put in front when the input lacks it)
/// and checks that the dump is a function of the bytes alone and that,
/// when it compiles, the compiled file dumps to the same text; the dump with
/// names compiles exactly when the dump does, to the same bytes; and that
/// its first sets, written in each notation that holds them, read back.
int FuzzDump(const ConverterTool& tool, std::string_view input);

/// Checks the conversion of a record read from a notation: a refusal says
/// why; a timing made has its active size, a clock its word holds, and
/// totals short of 20 bits, and its words in scan order.
void CheckNotationTiming(const NotationResult& result, const StandardTiming& timing);

#endif  // QV_FUZZ_FUZZ_SUPPORT_H_
