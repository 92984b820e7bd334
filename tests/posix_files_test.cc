// SPDX-License-Identifier: MIT
// What only POSIX systems have: a full device, named pipes, symbolic links,
// names of 255 bytes, and permissions that a user lacks.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform_file.h"
#include "tool_runner.h"

namespace {

const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

TEST(PosixFiles, ReportsAFullDeviceAsAnOutputOrAsStandardOutput) {
  const std::string tail = " disk_id \"x\" manual_display_mode_count 0";
  const std::string full = "Unable to write output file: /dev/full (No space left on device)\n";
  struct Case {
    std::string text;
    std::string out;
  } const cases[] = {
      {"binary_file /dev/full inf_file out.inf" + tail,
       "Binary File specified as /dev/full\n.Inf File specified as out.inf\nDisk ID = \"x\"\n" +
           full},
      // The INF written in place goes first, so the binary file is never made.
      {"binary_file out.bin inf_file /dev/full" + tail,
       "Binary File specified as out.bin\n.Inf File specified as /dev/full\nDisk ID = \"x\"\n" +
           full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectCompileRun(kQvcustom, c.text, c.out, {}, 1);
  }
  const std::pair<std::string, std::string> dumps[] = {
      {kQvcustom, kNoModesBinary}, {kQvpanel, "QVXP_BIN" + std::string(136, '\0')}};
  for (const auto& [tool, binary] : dumps) {
    SCOPED_TRACE(tool);
    ScratchDir dir;
    dir.Write("in.bin", binary);
    const ToolRun run = RunTool(tool, {"in.bin"}, dir.path(), "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Binary Input File: in.bin\nUnable to write standard output (No space left on device)\n");
  }
}

TEST(PosixFiles, WritesThroughLinksAndDoesNotWaitForAPipeWithoutReader) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "/pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink("real.bin", dir.path() + "/link.bin");
  const std::string tail = " inf_file out.inf disk_id \"x\" manual_display_mode_count 0";
  dir.Write("pipe.txt", "binary_file pipe" + tail);
  dir.Write("link.txt", "binary_file link.bin" + tail);
  const ToolRun pipe = RunTool(kQvcustom, {"pipe.txt"}, dir.path());
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.out, "Unable to open output file: pipe (No such device or address)\n");
  const ToolRun link = RunTool(kQvcustom, {"link.txt"}, dir.path());
  EXPECT_EQ(link.status, 0);
  EXPECT_EQ(dir.Read("real.bin"), kNoModesBinary);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/link.bin"));
  EXPECT_EQ(dir.Read("out.inf"), NoModesInf("out.inf", "link.bin"));
}

TEST(PosixFiles, WritesOutputsWhoseNamesAreAsLongAsTheSystemAllows) {
  const std::string binaryName(255, 'b');
  const std::string infName = std::string(251, 'i') + ".inf";
  ExpectCompileRun(kQvcustom,
                   "binary_file " + binaryName + " inf_file " + infName +
                       " disk_id \"x\" manual_display_mode_count 0",
                   "Binary File specified as " + binaryName + "\n.Inf File specified as " +
                       infName + "\nDisk ID = \"x\"\n",
                   {{binaryName, kNoModesBinary}, {infName, NoModesInf(infName, binaryName)}}, 0);
}

TEST(PosixFiles, SaysWhyAnInputCannotBeRead) {
  if (geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "runs as root without setpriv to drop the privilege";
  }
  ScratchDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  dir.Write("in.txt", "binary_file out.bin");
  ASSERT_EQ(chmod((dir.path() + "/in.txt").c_str(), 0), 0);
  const ToolRun run = RunToolUnprivileged(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unable to open input file: in.txt (Permission denied)\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
