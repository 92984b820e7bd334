// SPDX-License-Identifier: MIT
#include "mode_file.h"

#include <initializer_list>

namespace {

// Builds the coefficient key names that the compiler matches and the dumper prints; k = 2, i = 1
// gives "hcoeff_2_1".
CoefficientKeys MakeCoefficientKeys() {
  CoefficientKeys keys;
  for (uint32_t k = 0; k < kHcoeffEntries; ++k) {
    for (int i = 0; i < 5; ++i) {
      keys.h[k][i] = "hcoeff_" + std::to_string(k) + "_" + std::to_string(i);
    }
  }
  for (uint32_t k = 0; k < kVcoeffEntries; ++k) {
    for (int i = 0; i < 3; ++i) {
      keys.v[k][i] = "vcoeff_" + std::to_string(k) + "_" + std::to_string(i);
    }
  }
  return keys;
}

}  // namespace

const CoefficientKeys& GetCoefficientKeys() {
  // Being static, the table is built once and outlives the call, so callers may keep the
  // reference.
  static const CoefficientKeys keys = MakeCoefficientKeys();
  return keys;
}

bool DrivesCrt(uint32_t outputPath) {
  for (const char* name : {"DF_DISPLAY_CRT", "DF_DISPLAY_CRT_FP", "DF_DISPLAY_CRT_DRGB"}) {
    if (outputPath == SymbolTable[FindSymbol(name)].value) return true;
  }
  return false;
}
