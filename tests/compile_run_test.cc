// SPDX-License-Identifier: MIT
// Compiles and checks in one process, one run after another, as tests and
// fuzz targets do: each run must give what a fresh process gives, with
// nothing left over from the run before.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "compile_run.h"
#include "console.h"
#include "converter.h"
#include "inf_writer.h"
#include "mode_tool.h"
#include "panel_tool.h"
#include "platform_file.h"
#include "tool_runner.h"

namespace {

std::string Example(const std::string& name) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A compile in this process and what it printed.
struct Compiled {
  int status;
  std::string out;
  std::string binary;
};

Compiled CompileHere(const ConverterTool& tool, const std::string& text, const ScratchDir& dir) {
  g_console.clear();
  Compiled run;
  run.status = CompileText(tool, "in.txt", text, {{}, dir.path()}, &run.binary);
  run.out = std::move(g_console);
  g_console.clear();
  return run;
}

TEST(CompileRun, CountsLinesAndWarningsFromTheStartOfEachText) {
  const std::string text = Replaced(NoModesText(), "count 0", "count none");
  const std::string warning =
      "Warning: line 4 - value none is not a number or a known constant; read as 0x0\n";
  ScratchDir dir;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const Compiled compiled = CompileHere(kModeTool, text, dir);
    EXPECT_EQ(compiled.status, 0);
    EXPECT_EQ(compiled.out, NoModesAnnounce() + warning);
    EXPECT_EQ(compiled.binary, kNoModesBinary);
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    g_console.clear();
    std::string errors;
    EXPECT_EQ(CheckInput(kModeTool, "in.txt", text, errors), 1);
    EXPECT_EQ(g_console, warning + "Timing sets: 0, findings: 1\n");
    EXPECT_EQ(errors, "");
  }
  g_console.clear();
}

// The second panel has other switches and no extra sizes: its binary file
// and INF hold nothing of the first's.
TEST(CompileRun, GivesEachPanelItsOwnExtraSizesAndSwitch) {
  const std::string example = Example("panel_800x480.txt");
  const std::string first = Replaced(example, "simultaneous_CRT 0", "simultaneous_CRT 1");
  const std::string second = example.substr(0, example.find("extra_width"));
  ScratchDir dir;
  const Compiled withSizes = CompileHere(kPanelTool, first, dir);
  ASSERT_EQ(withSizes.status, 0);
  ASSERT_EQ(withSizes.binary.size(), 144u + 3 * 8);
  const LocalDate start = TodaysLocalDate();
  const Compiled without = CompileHere(kPanelTool, second, dir);
  const LocalDate end = TodaysLocalDate();
  EXPECT_EQ(without.status, 0);
  std::string expected = withSizes.binary.substr(0, 144);
  SetWord(expected, 12, 0);  // simultaneous_CRT
  EXPECT_EQ(without.binary, expected);
  std::string inf;
  WriteDriverInf(InfVariant::kPanel, inf, "panel_800x480.inf", "QV 800x480 Panel Disk",
                 "panel_800x480.bin", 144, start, 0);
  ExpectFiles(dir.Files(), {{"panel_800x480.bin", expected}, {"panel_800x480.inf", inf}}, start,
              end);
}

}  // namespace
