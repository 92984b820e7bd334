// SPDX-License-Identifier: MIT
#include "symbol_table.h"

#include <algorithm>
#include <array>
#include <span>

#include "number_format.h"

// Holds the named constants and translates both ways: FindSymbol goes from a name to its row,
// while ConstantNames and AppendConstantNames go from a value to the names that write it within
// one group. A group picks its rows by name prefix, and its kind decides whether one constant must
// equal the value or several are combined. Both directions rely on the rows being sorted by
// unsigned bytes, so a new row has to go in its sorted place. The underscore sorts after capitals
// and digits, which is why VG_MODEFLAG_INTERLACED stands before VG_MODEFLAG_INT_ADDRESS. The table
// is constant, so calls need no particular order.
const SymbolEntry SymbolTable[kSymbolCount] = {
    {"DF_DISPLAY_CRT", 0x00000001},
    {"DF_DISPLAY_CRT_DRGB", 0x00000006},
    {"DF_DISPLAY_CRT_FP", 0x00000003},
    {"DF_DISPLAY_DRGB", 0x00000005},
    {"DF_DISPLAY_FP", 0x00000002},
    {"DF_DISPLAY_VOP", 0x00000004},
    {"DF_OUTPUT_ARGB", 0x00000002},
    {"DF_OUTPUT_HDTV", 0x00000004},
    {"DF_OUTPUT_RGB", 0x00000001},
    {"DF_OUTPUT_SDTV", 0x00000003},
    {"VG_FLICKER_FILTER_1_16", 0x10000000},
    {"VG_FLICKER_FILTER_1_4", 0x40000000},
    {"VG_FLICKER_FILTER_1_8", 0x20000000},
    {"VG_FLICKER_FILTER_5_16", 0x50000000},
    {"VG_FLICKER_FILTER_NONE", 0x00000000},
    {"VG_MODEFLAG_AVG_BAND", 0x00004000},
    {"VG_MODEFLAG_CENTERED", 0x00000010},
    {"VG_MODEFLAG_CRT_AND_FP", 0x00002000},
    {"VG_MODEFLAG_CUSTOM_PANEL", 0x00001000},
    {"VG_MODEFLAG_EXCLUDEPLL", 0x00000200},
    {"VG_MODEFLAG_HALFCLOCK", 0x00000080},
    {"VG_MODEFLAG_HIGH_BAND", 0x00008000},
    {"VG_MODEFLAG_INTERLACED", 0x00000004},
    {"VG_MODEFLAG_INT_ADDRESS", 0x00000000},
    {"VG_MODEFLAG_INT_FLICKER", 0x00040000},
    {"VG_MODEFLAG_INT_LINEDOUBLE", 0x00020000},
    {"VG_MODEFLAG_INVERT_SHFCLK", 0x00100000},
    {"VG_MODEFLAG_LEGACY_BAND", 0x0000C000},
    {"VG_MODEFLAG_LINEARPITCH", 0x00000020},
    {"VG_MODEFLAG_LOW_BAND", 0x00000000},
    {"VG_MODEFLAG_MANUAL_FREQUENCY", 0x00200000},
    {"VG_MODEFLAG_NEG_HSYNC", 0x00000001},
    {"VG_MODEFLAG_NEG_VSYNC", 0x00000002},
    {"VG_MODEFLAG_NOPANELTIMINGS", 0x00000400},
    {"VG_MODEFLAG_PANELOUT", 0x00000008},
    {"VG_MODEFLAG_PLL_BYPASS", 0x00400000},
    {"VG_MODEFLAG_QVGA", 0x00000100},
    {"VG_MODEFLAG_TVOUT", 0x00000040},
    {"VG_MODEFLAG_VIP_TO_DOT_CLOCK", 0x00800000},
    {"VG_MODEFLAG_XVGA_TFT", 0x00000800},
    {"VOP_422MODE_ALTERNATING", 0x00000020},
    {"VOP_422MODE_COSITED", 0x00000000},
    {"VOP_422MODE_INTERSPERSED", 0x00000010},
    {"VOP_601_INVERT_DISPE", 0x00080000},
    {"VOP_601_INVERT_HSYNC", 0x00020000},
    {"VOP_601_INVERT_VSYNC", 0x00040000},
    {"VOP_601_RGB_8_8_8", 0x00000002},
    {"VOP_601_YUV_16BIT", 0x00000001},
    {"VOP_601_YUV_4_4_4", 0x00000003},
    {"VOP_601_YUV_8BIT", 0x00000000},
    {"VOP_FLAG_EXTENDEDSAV", 0x00000002},
    {"VOP_FLAG_SINGLECHIPCOMPAT", 0x00000001},
    {"VOP_FLAG_SWAP_UV", 0x00000020},
    {"VOP_FLAG_SWAP_VBI", 0x00000040},
    {"VOP_FLAG_TASK", 0x00000010},
    {"VOP_FLAG_VBI", 0x00000008},
    {"VOP_MB_SYNCSEL_DISABLED", 0x00000000},
    {"VOP_MB_SYNCSEL_STATREG17", 0x00000060},
    {"VOP_MB_SYNCSEL_STATREG17_INV", 0x00000080},
    {"VOP_MB_SYNCSEL_VG", 0x00000020},
    {"VOP_MB_SYNCSEL_VG_INV", 0x00000040},
    {"VOP_MODE_601", 0x00000005},
    {"VOP_MODE_CCIR656", 0x00000002},
    {"VOP_MODE_DISABLED", 0x00000000},
    {"VOP_MODE_VIP11", 0x00000001},
    {"VOP_MODE_VIP20_16BIT", 0x00000004},
    {"VOP_MODE_VIP20_8BIT", 0x00000003},
    {"VOP_VSYNC_EARLIER_BY2", 0x00004000},
    {"VOP_VSYNC_EARLIER_BY4", 0x00000000},
    {"VOP_VSYNC_LATER_BY_X", 0x0000C000},
    {"VOP_VSYNC_NOSHIFT", 0x00008000},
};

// Returns the row's index, or -1 when the text is not exactly a name in the table; letter case
// counts.
int32_t FindSymbol(std::string_view text) {
  // Most values are numbers: a text that begins outside the first letters
  // of the table cannot be in it, which the sorted order tells at once.
  const auto first = [](std::string_view name) { return static_cast<unsigned char>(name[0]); };
  // The empty test comes first because the others read the first byte. "0x10" is turned away here,
  // as '0' lies below the 'D' of the first row.
  if (text.empty() || first(text) < first(SymbolTable[0].name) ||
      first(text) > first(SymbolTable[kSymbolCount - 1].name)) {
    return -1;
  }
  // std::string_view compares as unsigned bytes, the order of the table.
  int32_t low = 0;
  // The upper bound is inclusive and signed: for a text such as "DA", which sorts before row 0, it
  // drops to -1 and ends the loop.
  int32_t high = kSymbolCount - 1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    const int order = text.compare(SymbolTable[mid].name);
    if (order == 0) return mid;
    if (order < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return -1;
}

namespace {

// The rows whose names begin with `prefix`: neighbours in the sorted table.
std::span<const SymbolEntry> RowsBeginningWith(std::string_view prefix) {
  const SymbolEntry* const end = SymbolTable + kSymbolCount;
  // The comparison is true for rows that sort before the prefix, so the search lands on the first
  // name that is not less than it. If any names begin with the prefix, they start here.
  const SymbolEntry* const first = std::lower_bound(
      SymbolTable, end, prefix,
      [](const SymbolEntry& row, std::string_view text) { return text.compare(row.name) > 0; });
  const SymbolEntry* const last = std::find_if(first, end, [prefix](const SymbolEntry& row) {
    return !std::string_view(row.name).starts_with(prefix);
  });
  // Empty when no name has the prefix. "VOP_MODE_" gives the six rows from VOP_MODE_601 to
  // VOP_MODE_VIP20_8BIT.
  return {first, last};
}

size_t OneOf(const ConstantGroup& group, uint32_t value, ConstantNameList& names) {
  // The first equal row in table order wins. Unlike in Flags, 0 can have a name here: under
  // "VOP_MODE_" it is VOP_MODE_DISABLED.
  for (const SymbolEntry& row : RowsBeginningWith(group.prefix)) {
    if (InGroup(group, row) && row.value == value) {
      names[0] = row.name;
      return 1;
    }
  }
  return 0;
}

// The bits of the field that `bits` lie in: constants that share bits are
// values of one field (the band of the timing flags: 0x4000, 0x8000 and
// 0xC000), every other constant is a field of its own.
uint32_t FieldOf(std::span<const SymbolEntry> rows, const ConstantGroup& group, uint32_t bits) {
  // Repeats until a pass adds no bits, because a row may come to overlap only through a later one.
  // Under "VG_MODEFLAG_", 0x4000 misses VG_MODEFLAG_HIGH_BAND at first, then grows to 0xC000
  // through VG_MODEFLAG_LEGACY_BAND; the second pass changes nothing. Bits are only ever added, so
  // the loop ends.
  for (uint32_t last = 0; last != bits;) {
    last = bits;
    for (const SymbolEntry& row : rows) {
      if (InGroup(group, row) && (row.value & bits) != 0) bits |= row.value;
    }
  }
  return bits;
}

// Each field of the value is written as the constant equal to its bits.
size_t Flags(const ConstantGroup& group, uint32_t value, ConstantNameList& names) {
  // A zero has no bits to name, so constants worth 0, such as VG_MODEFLAG_LOW_BAND, are not
  // written by this path.
  if (value == 0) return 0;
  const std::span<const SymbolEntry> rows = RowsBeginningWith(group.prefix);
  // Members hold disjoint bits, so there are at most 32.
  std::array<const SymbolEntry*, 32> members;
  size_t count = 0;
  uint32_t covered = 0;
  for (const SymbolEntry& row : rows) {
    if (!InGroup(group, row) || (row.value & value) == 0) continue;
    // The whole field must equal the row, not just contain it. For 0xC000 the rows 0x4000 and
    // 0x8000 fail, since their field holds 0xC000, and only VG_MODEFLAG_LEGACY_BAND is taken.
    if ((value & FieldOf(rows, group, row.value)) == row.value) {
      members[count++] = &row;
      covered |= row.value;
    }
  }
  // One bit without a name refuses the whole value, so no bit is dropped silently: 0x80000001
  // under "VG_MODEFLAG_" gives 0, though its low bit has a name.
  if (covered != value) return 0;
  // Table order is by name; this puts the lowest bits first. The value 5 lists
  // VG_MODEFLAG_NEG_HSYNC before VG_MODEFLAG_INTERLACED.
  std::sort(members.begin(), members.begin() + count,
            [](const SymbolEntry* a, const SymbolEntry* b) { return a->value < b->value; });
  for (size_t i = 0; i < count; ++i) names[i] = members[i]->name;
  return count;
}

}  // namespace

// Returns how many entries of `names` were filled; 0 means that the group cannot write the value.
size_t ConstantNames(const ConstantGroup& group, uint32_t value, ConstantNameList& names) {
  return group.kind == GroupKind::kOneOf ? OneOf(group, value, names)
                                         : Flags(group, value, names);
}

bool InGroup(const ConstantGroup& group, const SymbolEntry& symbol) {
  const std::string_view name = symbol.name;
  // The exception is a prefix too. It is tested for being empty because every name starts with the
  // empty text, which would shut out all rows.
  return name.starts_with(group.prefix) &&
         (group.except.empty() || !name.starts_with(group.except));
}

bool AppendConstantNames(std::string& out, const ConstantGroup& group, uint32_t value) {
  ConstantNameList names;
  const size_t count = ConstantNames(group, value, names);
  // Nothing has been appended yet, so the caller can still write the value as a number.
  if (count == 0) return false;
  if (count == 1) {
    out += names[0];
    return true;
  }
  // Several names are joined in parentheses, each set off by blanks: "( VG_MODEFLAG_NEG_HSYNC |
  // VG_MODEFLAG_INTERLACED )" for 5.
  out += '(';
  for (size_t i = 0; i < count; ++i) {
    out += i == 0 ? " " : " | ";
    out += names[i];
  }
  out += " )";
  return true;
}

void AppendDumpValue(std::string& out, uint32_t value, const ConstantGroup* constants,
                     ValueStyle style) {
  // The null test must stand before the call, which takes the group by reference. Hexadecimal
  // serves the other styles, a missing group and values that the names cannot write.
  if (style == ValueStyle::kNames && constants != nullptr &&
      AppendConstantNames(out, *constants, value)) {
    return;
  }
  out += "0x";
  AppendHex(out, value);
}
