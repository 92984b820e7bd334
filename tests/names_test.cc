// SPDX-License-Identifier: MIT
// Dumps with --names: how a value is written with its key's constants, that
// the words read back as the same value, and the command lines that take
// the option.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console.h"
#include "le32.h"
#include "symbol_table.h"
#include "tool_runner.h"
#include "value_parser.h"

namespace {

// The value that a registry text reads from `words`, and whether the text
// drew a warning.
uint32_t ReadBack(const std::string& words, bool& warned) {
  g_console.clear();
  TextBuffer buffer{words};
  std::string_view token;
  uint32_t value = 0xDEADBEEF;
  EXPECT_TRUE(buffer.ReadToken(token, false));
  EXPECT_TRUE(ReadFieldValue(buffer, token, value));
  EXPECT_EQ(buffer.Rest(), "") << "words left after the value";
  warned = !g_console.empty();
  g_console.clear();
  return value;
}

TEST(ConstantNames, WriteEnumerationsAndFlagsThatReadBackAsTheSameValue) {
  struct Case {
    const ConstantGroup& group;
    uint32_t value;
    const char* text;
  } const cases[] = {
      // One of them: the constant equal to the value, 0 included.
      {kDisplayPaths, 0x3, "DF_DISPLAY_CRT_FP"},
      {kDisplayPaths, 0x0, "0x0"},  // no DF_DISPLAY_ constant is 0
      {kDisplayPaths, 0x7, "0x7"},
      {kOutputSpaces, 0x4, "DF_OUTPUT_HDTV"},
      {kFlickerFilters, 0x0, "VG_FLICKER_FILTER_NONE"},
      {kFlickerFilters, 0x50000000, "VG_FLICKER_FILTER_5_16"},
      {kFlickerFilters, 0x30000000, "0x30000000"},  // two filters are not OR-ed
      {kVopModes, 0x0, "VOP_MODE_DISABLED"},
      {kVopModes, 0x5, "VOP_MODE_601"},
      {kVopModes, 0x6, "0x6"},
      {kVop422Modes, 0x20, "VOP_422MODE_ALTERNATING"},
      {kVop422Modes, 0x30, "0x30"},
      {kVopSyncSelects, 0x60, "VOP_MB_SYNCSEL_STATREG17"},
      {kVopSyncSelects, 0x80, "VOP_MB_SYNCSEL_STATREG17_INV"},
      {kVopVsyncShifts, 0x0, "VOP_VSYNC_EARLIER_BY4"},
      {kVopVsyncShifts, 0xC000, "VOP_VSYNC_LATER_BY_X"},
      {kVop601OutputModes, 0x0, "VOP_601_YUV_8BIT"},
      {kVop601OutputModes, 0x3, "VOP_601_YUV_4_4_4"},
      {kVop601OutputModes, 0x20000, "0x20000"},  // VOP_601_INVERT_HSYNC is a flag
      // Flags: 0 is the number, one member its name, more an OR-list in
      // ascending order of value.
      {kModeFlags, 0x0, "0x0"},
      {kModeFlags, 0x1, "VG_MODEFLAG_NEG_HSYNC"},
      {kModeFlags, 0x1008, "( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )"},
      {kModeFlags, 0x40046,
       "( VG_MODEFLAG_NEG_VSYNC | VG_MODEFLAG_INTERLACED | VG_MODEFLAG_TVOUT | "
       "VG_MODEFLAG_INT_FLICKER )"},
      // The band is one two-bit member.
      {kModeFlags, 0x4000, "VG_MODEFLAG_AVG_BAND"},
      {kModeFlags, 0x8000, "VG_MODEFLAG_HIGH_BAND"},
      {kModeFlags, 0xC000, "VG_MODEFLAG_LEGACY_BAND"},
      {kModeFlags, 0x2C001,
       "( VG_MODEFLAG_NEG_HSYNC | VG_MODEFLAG_LEGACY_BAND | VG_MODEFLAG_INT_LINEDOUBLE )"},
      {kModeFlags, 0xA000, "( VG_MODEFLAG_CRT_AND_FP | VG_MODEFLAG_HIGH_BAND )"},
      // A bit without a name leaves the whole value a number.
      {kModeFlags, 0x1000000, "0x1000000"},
      {kModeFlags, 0x1000003, "0x1000003"},
      {kModeFlags, 0xFFFFFFFF, "0xFFFFFFFF"},
      {kVopFlags, 0x7B,
       "( VOP_FLAG_SINGLECHIPCOMPAT | VOP_FLAG_EXTENDEDSAV | VOP_FLAG_VBI | VOP_FLAG_TASK | "
       "VOP_FLAG_SWAP_UV | VOP_FLAG_SWAP_VBI )"},
      {kVopFlags, 0x4, "0x4"},
      {kVop601Flags, 0xE0000,
       "( VOP_601_INVERT_HSYNC | VOP_601_INVERT_VSYNC | VOP_601_INVERT_DISPE )"},
      {kVop601Flags, 0x80000, "VOP_601_INVERT_DISPE"},
      {kVop601Flags, 0x20001, "0x20001"},  // VOP_601_YUV_16BIT is no flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "x ";
    AppendDumpValue(out, c.value, &c.group, ValueStyle::kNames);
    EXPECT_EQ(out, std::string("x ") + c.text);
    bool warned = true;
    EXPECT_EQ(ReadBack(c.text, warned), c.value);
    EXPECT_FALSE(warned);
  }
}

TEST(ConstantNames, NumbersWithoutAGroupOrWithoutNames) {
  std::string out;
  AppendDumpValue(out, 0x5, nullptr, ValueStyle::kNames);
  out += ' ';
  AppendDumpValue(out, 0x5, &kVopModes, ValueStyle::kNumbers);
  EXPECT_EQ(out, "0x5 0x5");
}

// A value of a group must name one constant: two constants of a group with
// one value would leave the dump to choose.
TEST(ConstantNames, EveryGroupHoldsConstantsOfDistinctValues) {
  const ConstantGroup* const groups[] = {
      &kDisplayPaths, &kOutputSpaces, &kFlickerFilters,  &kModeFlags,
      &kVopFlags,     &kVopModes,     &kVop422Modes,     &kVopSyncSelects,
      &kVop601Flags,  &kVopVsyncShifts, &kVop601OutputModes,
  };
  for (const ConstantGroup* group : groups) {
    SCOPED_TRACE(std::string(group->prefix));
    std::map<uint32_t, std::string> names;
    for (const SymbolEntry& symbol : SymbolTable) {
      if (!InGroup(*group, symbol)) continue;
      // The flags' zero-valued constants (VG_MODEFLAG_LOW_BAND) are never written.
      if (group->kind == GroupKind::kFlags && symbol.value == 0) continue;
      EXPECT_TRUE(names.emplace(symbol.value, symbol.name).second)
          << symbol.name << " has the value of " << names[symbol.value];
    }
    EXPECT_GE(names.size(), 3u);
  }
  EXPECT_FALSE(InGroup(kVop601OutputModes, SymbolTable[FindSymbol("VOP_601_INVERT_DISPE")]));
  EXPECT_TRUE(InGroup(kVop601OutputModes, SymbolTable[FindSymbol("VOP_601_RGB_8_8_8")]));
}

TEST(ConstantNames, TakesTheOptionBeforeTheOneFileName) {
  const std::string qvcustom = QVCUSTOM_PATH;
  const std::string qvpanel = QVPANEL_PATH;
  // One mode, all zero but its timing flags, VOP mode and configure_vop.
  std::vector<uint32_t> words(53, 0);
  words[1] = 0xC003;
  words[33] = 0x4;
  words[40] = 0x1;
  std::string mode = "QVXP_BIN";
  AppendLe32(mode, 1);
  for (uint32_t word : words) AppendLe32(mode, word);
  const std::string modeDump = Golden("vop_mode.names.txt");
  const auto header = [](const std::string& name) {
    return "binary_file " + name +
           "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n";
  };
  const std::string text = "binary_file out.bin\n";
  const auto refusal = [](const std::string& name) {
    return "The option --names applies to binary files only: " + name +
           " is a registry settings text\n";
  };
  struct Case {
    const char* name;
    const std::string& tool;
    std::vector<std::string> args;
    std::string input;  // in.bin (or --help) and standard input
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {"a binary file", qvcustom, {"--names", "in.bin"}, mode, header("in.bin") + modeDump,
       "Binary Input File: in.bin\n", 0},
      {"standard input", qvcustom, {"--names", "-"}, mode, header("-") + modeDump,
       "Binary Input File: -\n", 0},
      {"a file named --help", qvcustom, {"--names", "--help"}, mode, header("--help") + modeDump,
       "Binary Input File: --help\n", 0},
      {"a text", qvcustom, {"--names", "in.bin"}, text, refusal("in.bin"), "", 2},
      {"a text on standard input", qvpanel, {"--names", "-"}, text, refusal("-"), "", 2},
      {"a panel text", qvpanel, {"--names", "in.bin"}, text, refusal("in.bin"), "", 2},
      {"a file cut short", qvpanel, {"--names", "in.bin"}, "QVXP_BIN", "",
       "Binary Input File: in.bin\nInvalid binary file: in.bin - the panel record lies beyond "
       "the end of the file\n",
       1},
      {"no file", qvcustom, {"--names", "none.bin"}, mode,
       "", "Unable to open input file: none.bin (" + Reason(Failure::kNoSuchFile) + ")\n", 1},
      {"the option alone", qvcustom, {"--names"}, mode, kModeUsage, "", 2},
      {"the option twice", qvpanel, {"--names", "--names", "in.bin"}, mode, kPanelUsage, "", 2},
      {"the option after the file", qvcustom, {"in.bin", "--names"}, mode, kModeUsage, "", 2},
      {"two files", qvcustom, {"--names", "in.bin", "in.bin"}, mode, kModeUsage, "", 2},
  };
  for (const Case& c : cases) {
    const std::string file = c.args.back() == "--help" ? "--help" : "in.bin";
    ExpectToolCase({c.name, c.tool, c.args, {{file, c.input}}, c.input, c.out, c.err, c.status,
                    {{file, c.input}}});
  }
}

}  // namespace
