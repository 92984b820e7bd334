// SPDX-License-Identifier: MIT
#ifndef QV_CORE_SYMBOL_TABLE_H_
#define QV_CORE_SYMBOL_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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

/// How a value is written with the constants of its group.
enum class GroupKind {
  /// The one constant whose value equals the value.
  kOneOf,
  /// The constants whose bits make up the value, as an OR-list.
  kFlags,
};

/// The constants that a key's value is written with: the rows of
/// SymbolTable whose names begin with `prefix` but not with `except`.
struct ConstantGroup {
  std::string_view prefix;
  GroupKind kind;
  std::string_view except = {};
};

/// The groups that the key tables give their keys, one per kind of value.
inline constexpr ConstantGroup kDisplayPaths = {"DF_DISPLAY_", GroupKind::kOneOf};
inline constexpr ConstantGroup kOutputSpaces = {"DF_OUTPUT_", GroupKind::kOneOf};
inline constexpr ConstantGroup kFlickerFilters = {"VG_FLICKER_FILTER_", GroupKind::kOneOf};
inline constexpr ConstantGroup kModeFlags = {"VG_MODEFLAG_", GroupKind::kFlags};
inline constexpr ConstantGroup kVopFlags = {"VOP_FLAG_", GroupKind::kFlags};
inline constexpr ConstantGroup kVopModes = {"VOP_MODE_", GroupKind::kOneOf};
inline constexpr ConstantGroup kVop422Modes = {"VOP_422MODE_", GroupKind::kOneOf};
inline constexpr ConstantGroup kVopSyncSelects = {"VOP_MB_SYNCSEL_", GroupKind::kOneOf};
inline constexpr ConstantGroup kVop601Flags = {"VOP_601_INVERT_", GroupKind::kFlags};
inline constexpr ConstantGroup kVopVsyncShifts = {"VOP_VSYNC_", GroupKind::kOneOf};
/// The VOP 601 output modes share their prefix with the VOP 601 flags.
inline constexpr ConstantGroup kVop601OutputModes = {"VOP_601_", GroupKind::kOneOf,
                                                     "VOP_601_INVERT_"};

/// True when the row `symbol` belongs to `group`.
bool InGroup(const ConstantGroup& group, const SymbolEntry& symbol);

/// How a dump writes the values of the keys that take constants.
enum class ValueStyle {
  /// Every value as a number.
  kNumbers,
  /// By name where the key's own constants can write the value.
  kNames,
};

/// The names of the constants that write a value: at most one a bit.
using ConstantNameList = std::array<std::string_view, 32>;

/// The names that write `value` with the constants of `group` into
/// `names`, in the order --names prints them, and their count: one for a
/// group of values, one a field for flags; 0 when they cannot write it.
/// Flags of 0 are left to the number.
size_t ConstantNames(const ConstantGroup& group, uint32_t value, ConstantNameList& names);

/// Appends `value` written with the constants of `group` (a name, or
/// "( A | B )" for flags) and returns true; returns false, appending
/// nothing, when they cannot write it. Flags of 0 are left to the number.
bool AppendConstantNames(std::string& out, const ConstantGroup& group, uint32_t value);

/// Appends a key's value as the dumps write it: with `constants` when
/// `style` asks for names and they can write it, else as "0x" and
/// upper-case hexadecimal digits.
void AppendDumpValue(std::string& out, uint32_t value, const ConstantGroup* constants,
                     ValueStyle style);

#endif  // QV_CORE_SYMBOL_TABLE_H_
