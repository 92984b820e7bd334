// SPDX-License-Identifier: MIT
// What only POSIX systems have: a full device, named pipes, symbolic links,
// names of 255 bytes or with quotes and line breaks, and permissions that a
// user lacks.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "platform_file.h"
#include "tool_runner.h"

namespace {

// Runs the built tools against files that behave in ways peculiar to POSIX systems and checks
// messages, status and what is left in the directory. The texts ask for no display modes, so a
// successful compile gives kNoModesBinary and the INF from NoModesInf, and the names and kinds of
// the files are what varies. Where a case needs just a text and its outputs, ExpectCompileRun does
// the work; the others set up a ScratchDir with pipes, links or permissions first and call RunTool
// themselves.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

// Opening /dev/full succeeds and writing to it fails, so the names are announced before the error
// appears. This covers the device as the binary file, as the INF and as standard output.
TEST(PosixFiles, ReportsAFullDeviceAsAnOutputOrAsStandardOutput) {
  const std::string tail = " disk_id \"x\" manual_display_mode_count 0";
  const std::string full = "Unable to write output file: /dev/full (No space left on device)\n";
  struct Case {
    std::string text;
    std::string out;
  } const cases[] = {
      {"binary_file /dev/full inf_file out.inf" + tail,
       "Binary File specified as /dev/full\n.Inf File specified as out.inf\nDisk ID = \"x\"\n"
       "Warning: the INF names the binary file as full, without its folder\n" + full},
      // The INF written in place goes first, so the binary file is never made.
      {"binary_file out.bin inf_file /dev/full" + tail,
       "Binary File specified as out.bin\n.Inf File specified as /dev/full\nDisk ID = \"x\"\n" +
           full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No output may remain, so the failure on one file also has to keep the other from being left
    // behind.
    ExpectCompileRun(kQvcustom, c.text, c.out, {}, 1);
  }
  // Both inputs are valid binaries, the panel one being a bare 144-byte record of zeros, so the
  // lost output is the one reason for status 1.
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
  // A check whose report is lost fails, whatever the report said; so do
  // help and the version, and a failed compile says why on standard error.
  const std::string lost = "Unable to write standard output (No space left on device)\n";
  // A call without arguments keeps its status 2 even when the usage text cannot be written; the
  // other runs give 1.
  const std::pair<std::vector<std::string>, int> runs[] = {
      {{"--check", "in.txt"}, 1}, {{"--version"}, 1}, {{"--help"}, 1}, {{"bad.txt"}, 1},
      {{}, 2}};
  for (const auto& [args, status] : runs) {
    SCOPED_TRACE(args.empty() ? "usage" : args[0]);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    dir.Write("bad.txt", "binary_fil out.bin");
    const ToolRun run = RunTool(kQvcustom, args, dir.path(), "/dev/full");
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.err, lost);
    EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{
                               {"in.txt", NoModesText()}, {"bad.txt", "binary_fil out.bin"}}));
  }
}

TEST(PosixFiles, WritesThroughLinksAndDoesNotWaitForAPipeWithoutReader) {
  ScratchDir dir;
  // Nobody reads this pipe. An ordinary open for writing would wait for a reader without end,
  // while a non-blocking one fails at once with the error expected below.
  ASSERT_EQ(mkfifo((dir.path() + "/pipe").c_str(), 0644), 0);
  // The target does not exist yet and is named relative to the link's own folder, so the compile
  // has to create real.bin through the link.
  std::filesystem::create_symlink("real.bin", dir.path() + "/link.bin");
  const std::string tail = " inf_file out.inf disk_id \"x\" manual_display_mode_count 0";
  dir.Write("pipe.txt", "binary_file pipe" + tail);
  dir.Write("link.txt", "binary_file link.bin" + tail);
  const ToolRun pipe = RunTool(kQvcustom, {"pipe.txt"}, dir.path());
  EXPECT_EQ(pipe.status, 1);
  // No name is announced before this message: the output is opened first, unlike the full device,
  // which fails later at the write.
  EXPECT_EQ(pipe.out, "Unable to open output file: pipe (No such device or address)\n");
  const LocalDate start = TodaysLocalDate();
  const ToolRun link = RunTool(kQvcustom, {"link.txt"}, dir.path());
  EXPECT_EQ(link.status, 0);
  EXPECT_EQ(dir.Read("real.bin"), kNoModesBinary);
  // Writing a new file and renaming it over the name would leave real.bin missing and turn the
  // link into a plain file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/link.bin"));
  // The directory also holds the pipe and the two texts, so just the INF is compared. It must name
  // link.bin, as the text does, and not the file behind the link.
  ExpectFiles({{"out.inf", dir.Read("out.inf")}}, {{"out.inf", NoModesInf("out.inf", "link.bin")}},
              start, TodaysLocalDate());
}

// Both names have 255 bytes, the INF's being 251 letters and the 4 of its ending. A working file
// named by adding a suffix to either would exceed the limit and could not be created.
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

TEST(PosixFiles, RefusesAnOutputThatIsTheNamedPipeItReads) {
  ScratchDir dir;
  const std::string pipe = dir.path() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // Opening a pipe for writing waits until someone opens it for reading, so this has to happen
  // beside the run of the tool and not before it.
  std::thread writer([&pipe] {
    const int fd = open(pipe.c_str(), O_WRONLY);
    const std::string text = "binary_file pipe inf_file out.inf disk_id \"x\"";
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closing the last writing end is what lets the reader see the end of the input.
    close(fd);
  });
  const ToolRun run = RunTool(kQvcustom, {"pipe"}, dir.path());
  // A thread that is destroyed while still joinable ends the whole program, so the join comes
  // before any check.
  writer.join();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unable to open output file: pipe (it is the input file)\n");
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"pipe", "<not a file>"}}));
}

// A closed pair of quotes is removed and keeps the tab and the bar inside the name. An opening
// quote without a partner before the line break stays as a letter.
TEST(PosixFiles, TakesOutputNamesWithQuotesTabsAndBars) {
  const std::string tail = "\ndisk_id \"x\" manual_display_mode_count 0";
  struct Case {
    std::string text;
    std::string binaryName;
  } const cases[] = {
      // A quote left open on its line is part of the name.
      {"binary_file \"half.bin\ninf_file out.inf" + tail, "\"half.bin"},
      {"binary_file \"a\tb|c.bin\" inf_file out.inf" + tail, "a\tb|c.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectCompileRun(kQvcustom, c.text, NoModesAnnounce(c.binaryName),
                     {{c.binaryName, kNoModesBinary}, {"out.inf", NoModesInf("out.inf", c.binaryName)}},
                     0);
  }
}

// A backslash is a letter of a name on Linux, but a folder to setup: no
// INF can name such a binary file. In a folder that the INF leaves out, and
// in the INF's own name, it does no harm.
TEST(PosixFiles, RefusesABinaryFileWhoseNameHoldsABackslash) {
  // Doubled only for C++: the name is a\b.bin with a single backslash. It is refused before any
  // name is announced.
  const std::string refused = NoModesText("a\\b.bin");
  ExpectCompileRun(kQvcustom, refused,
                   "Unable to open output file: a\\b.bin (it holds a backslash, which an INF "
                   "reads as a folder)\n",
                   {}, 1);
  const std::string taken = NoModesText("out.bin", "a\\b.inf");
  ExpectCompileRun(kQvcustom, taken, NoModesAnnounce("out.bin", "a\\b.inf"),
                   {{"out.bin", kNoModesBinary}, {"a\\b.inf", NoModesInf("a\\b.inf")}}, 0);
}

// The dump picks the spelling that reads back as the same name: bare for a lone opening quote, in
// quotes for a tab or a bar. A name with both a space and an inner quote, one that starts with a
// closed pair, or one with a line break has no such spelling. The dump then still succeeds, but
// warns on standard error.
TEST(PosixFiles, DumpsEveryNameSoThatItCompilesBackOrWarns) {
  const std::string dumpTail =
      "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n"
      "manual_display_mode_count 0\n\n";
  struct Case {
    std::string name;
    std::string written;  // as the dump writes it
    // False for a name that cannot be carried back; such a dump must warn and is not compiled.
    bool carried;
  } const cases[] = {
      {"\"abc.bin", "\"abc.bin", true},
      {"tv\t|1.bin", "\"tv\t|1.bin\"", true},
      {"a\"b c.bin", "a\"b c.bin", false},
      {"\"ab\".bin", "\"ab\".bin", false},
      {"a\nb.bin", "a\nb.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.name, kNoModesBinary);
    const ToolRun dump = RunTool(kQvcustom, {c.name}, dir.path());
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "binary_file " + c.written + dumpTail);
    const std::string warning =
        "Warning: the name " + c.name + " cannot be written so that this text compiles back to it\n";
    EXPECT_EQ(dump.err, "Binary Input File: " + c.name + "\n" + (c.carried ? "" : warning));
    if (!c.carried) continue;
    dir.Write("dump.txt", dump.out);
    // With the original gone, the file found afterwards can only come from the second compile.
    std::filesystem::remove(dir.path() + "/" + c.name);
    const LocalDate start = TodaysLocalDate();
    const ToolRun again = RunTool(kQvcustom, {"dump.txt"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, DumpCompileAnnounce(c.name));
    EXPECT_EQ(again.err, "");
    ExpectFiles(dir.Files(),
                {{"dump.txt", dump.out},
                 {c.name, kNoModesBinary},
                 {"custom.inf",
                  NoModesInf("custom.inf", c.name, "Reverse Engineered Registry File")}},
                start, TodaysLocalDate());
  }
}

TEST(PosixFiles, SaysWhyAnInputCannotBeRead) {
  // Root may read a file whatever its mode, so the refusal can be provoked only from a user
  // without that privilege.
  if (geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "runs as root without setpriv to drop the privilege";
  }
  ScratchDir dir;
  // The tool may run as another user than the owner of the folder, who must still be able to enter
  // it; otherwise the folder and not the file would refuse.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  dir.Write("in.txt", "binary_file out.bin");
  ASSERT_EQ(chmod((dir.path() + "/in.txt").c_str(), 0), 0);
  const ToolRun run = RunToolUnprivileged(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Unable to open input file: in.txt (Permission denied)\n");
}

}  // namespace
