// SPDX-License-Identifier: MIT
// Compiles every shipped example, so that none of them can rot, and checks
// that each compiled file survives a dump, with numbers and with names, and
// a compile again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

// Dumps the compiled file `binaryName` in `dir`, with `options` in front of
// its name, and compiles the dump again: the dump reads back whole, without
// a warning about its values or text, to the same bytes. Returns the dump.
std::string DumpAndCompileBack(const std::string& tool, std::vector<std::string> options,
                               const std::string& binaryName, const ScratchDir& dir) {
  const std::string binary = dir.Read(binaryName);
  options.push_back(binaryName);
  const ToolRun dump = RunTool(tool, options, dir.path());
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "Binary Input File: " + binaryName + "\n");
  dir.Write("dump.txt", dump.out);
  const ToolRun again = RunTool(tool, {"dump.txt"}, dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, DumpCompileAnnounce(binaryName));
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(dir.Read(binaryName), binary);
  return dump.out;
}

TEST(Examples, CompileAndSurviveADump) {
  struct Case {
    const char* file;
    std::string tool;
    const char* binary;
    size_t size;
    const char* out;
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, "mode_1024x768.bin", 12 + 212 + 12 * 3,
       "Binary File specified as mode_1024x768.bin\n.Inf File specified as mode_1024x768.inf\n"
       "Disk ID = \"QV 1024x768 Custom Mode Disk\"\n"},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, "modes_tv_scaled.bin", 12 + 2 * (212 + 3072) + 12 * 4,
       "Binary File specified as modes_tv_scaled.bin\n.Inf File specified as modes_tv_scaled.inf\n"
       "Disk ID = \"QV TV-out and Scaled Modes Disk\"\n"},
      {"panel_800x480.txt", QVPANEL_PATH, "panel_800x480.bin", 144 + 8 * 3,
       "Binary File specified as panel_800x480.bin\n.Inf File specified as panel_800x480.inf\n"
       "Disk ID = \"QV 800x480 Panel Disk\"\n"},
  };
  size_t examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    examples += entry.path().extension() == ".txt";
  }
  EXPECT_EQ(examples, std::size(cases)) << "an example in examples/ has no case here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    const ToolRun run = RunTool(c.tool, {kExamples + c.file}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Read(c.binary).size(), c.size);
    DumpAndCompileBack(c.tool, {}, c.binary, dir);
  }
}

// What --names dumps the examples to: their own names where they wrote names
// (flags in ascending order of value), every other value as the dump prints it.
TEST(Examples, DumpWithNamesAsWrittenAndCompileBackToTheSameBytes) {
  struct Case {
    const char* file;
    std::string tool;
    const char* binary;
    const char* dump;  // in tests/golden
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, "mode_1024x768.bin", "mode_1024x768.names.txt"},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, "modes_tv_scaled.bin", "modes_tv_scaled.names.txt"},
      {"panel_800x480.txt", QVPANEL_PATH, "panel_800x480.bin", "panel_800x480.names.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    ASSERT_EQ(RunTool(c.tool, {kExamples + c.file}, dir.path()).status, 0);
    EXPECT_EQ(DumpAndCompileBack(c.tool, {"--names"}, c.binary, dir), Golden(c.dump));
  }
}

// The Windows packages ship the examples with CR LF line ends, which every
// Notepad shows as lines: they must compile to the same files.
TEST(Examples, CompileWithCrLfLineEndsToTheSameFiles) {
  struct Case {
    const char* file;
    std::string tool;
    const char* binary;
    const char* inf;
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, "mode_1024x768.bin", "mode_1024x768.inf"},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, "modes_tv_scaled.bin", "modes_tv_scaled.inf"},
      {"panel_800x480.txt", QVPANEL_PATH, "panel_800x480.bin", "panel_800x480.inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Slurp(kExamples + c.file);
    ASSERT_EQ(text.find('\r'), std::string::npos);
    std::string crLf;
    for (char byte : text) {
      if (byte == '\n') crLf += '\r';
      crLf += byte;
    }
    ScratchDir lf;
    ScratchDir windows;
    windows.Write(c.file, crLf);
    const LocalDate start = TodaysLocalDate();
    const ToolRun expected = RunTool(c.tool, {kExamples + c.file}, lf.path());
    const ToolRun run = RunTool(c.tool, {c.file}, windows.path());
    const LocalDate end = TodaysLocalDate();
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, "");
    ExpectFiles(windows.Files(),
                {{c.file, crLf}, {c.binary, lf.Read(c.binary)}, {c.inf, lf.Read(c.inf)}}, start,
                end);
  }
}

}  // namespace
