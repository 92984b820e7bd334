// SPDX-License-Identifier: MIT
#include "symbol_table.h"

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

int32_t FindSymbol(std::string_view text) {
  // Most values are numbers: a text that begins outside the first letters
  // of the table cannot be in it, which the sorted order tells at once.
  const auto first = [](std::string_view name) { return static_cast<unsigned char>(name[0]); };
  if (text.empty() || first(text) < first(SymbolTable[0].name) ||
      first(text) > first(SymbolTable[kSymbolCount - 1].name)) {
    return -1;
  }
  // std::string_view compares as unsigned bytes, the order of the table.
  int32_t low = 0;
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
