// SPDX-License-Identifier: MIT
#ifndef QV_CORE_SYMBOL_TABLE_H_
#define QV_CORE_SYMBOL_TABLE_H_

#include <cstdint>
#include <string_view>

/// One symbolic constant that a value may name.
struct SymbolEntry {
  const char* name;
  uint32_t value;
};

/// The number of rows of SymbolTable.
inline constexpr int32_t kSymbolCount = 71;

/// The symbolic constants, sorted by name as unsigned bytes compare.
extern const SymbolEntry SymbolTable[kSymbolCount];

/// The index of the row named exactly `text`, or -1 when there is none.
int32_t FindSymbol(std::string_view text);

#endif  // QV_CORE_SYMBOL_TABLE_H_
