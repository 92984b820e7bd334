// SPDX-License-Identifier: MIT
// Where a rename cannot serve, an output is written in place: in a folder
// that takes no new file, with several hard links, or owned by another
// user. Each case keeps what a new file renamed over it would lose.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "inf_writer.h"
#include "platform_file.h"
#include "tool_runner.h"

namespace {

const std::string kTool = QVCUSTOM_PATH;
constexpr uid_t kNobody = 65534;

// A text without modes that writes sub/out.bin and sub/out.inf.
const std::string kText = "binary_file sub/out.bin\ninf_file sub/out.inf\ndisk_id \"x\"\n"
                          "manual_display_mode_count 0\n";
const std::string kAnnounce = "Binary File specified as sub/out.bin\n"
                              ".Inf File specified as sub/out.inf\nDisk ID = \"x\"\n";
const std::string kBinary = std::string("QVXP_BIN") + std::string(4, '\0');

std::string Inf() {
  std::string inf;
  WriteDriverInf(InfVariant::kMode, inf, "sub/out.inf", "x", "sub/out.bin", 12,
                 TodaysLocalDate());
  return inf;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

// dir/in.txt holding kText, and dir/sub with both outputs holding "old".
void MakeOutputs(const ScratchDir& dir) {
  dir.Write("in.txt", kText);
  std::filesystem::create_directory(dir.path() + "/sub");
  dir.Write("sub/out.bin", "old");
  dir.Write("sub/out.inf", "old");
}

// Checks a run that started on the day `start`.
void ExpectWritten(const ToolRun& run, const ScratchDir& dir, const LocalDate& start) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kAnnounce);
  EXPECT_EQ(run.err, "");
  const std::map<std::string, std::string> files = {{"out.bin", kBinary}, {"out.inf", Inf()}};
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/sub")) {
    found[entry.path().filename().string()] = dir.Read("sub/" + entry.path().filename().string());
  }
  ExpectFiles(found, files, start, TodaysLocalDate());
}

TEST(OutputFiles, WritesInPlaceInAFolderThatTakesNoNewFile) {
  if (geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "runs as root without setpriv to drop the privilege";
  }
  ScratchDir dir;
  MakeOutputs(dir);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  if (geteuid() == 0) {
    // The outputs belong to the user who runs the tool; their folder does not.
    ASSERT_EQ(chown((dir.path() + "/sub/out.bin").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((dir.path() + "/sub/out.inf").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod((dir.path() + "/sub").c_str(), 0755), 0);
  } else {
    ASSERT_EQ(chmod((dir.path() + "/sub").c_str(), 0555), 0);
  }
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunToolUnprivileged(kTool, {"in.txt"}, dir.path());
  ASSERT_EQ(chmod((dir.path() + "/sub").c_str(), 0755), 0);
  ExpectWritten(run, dir, start);
}

TEST(OutputFiles, KeepsHardLinksTogether) {
  ScratchDir dir;
  MakeOutputs(dir);
  const std::string link = dir.path() + "/link.bin";
  std::filesystem::create_hard_link(dir.path() + "/sub/out.bin", link);
  const LocalDate start = TodaysLocalDate();
  ExpectWritten(RunTool(kTool, {"in.txt"}, dir.path()), dir, start);
  EXPECT_EQ(dir.Read("link.bin"), kBinary);
  EXPECT_EQ(StatOf(link).st_ino, StatOf(dir.path() + "/sub/out.bin").st_ino);
}

TEST(OutputFiles, KeepsTheOwnerAndModeOfAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchDir dir;
  MakeOutputs(dir);
  const std::string binary = dir.path() + "/sub/out.bin";
  ASSERT_EQ(chown(binary.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(binary.c_str(), 0640), 0);
  const LocalDate start = TodaysLocalDate();
  ExpectWritten(RunTool(kTool, {"in.txt"}, dir.path()), dir, start);
  const struct stat info = StatOf(binary);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(OutputFiles, ReplacesAFileOfItsOwnWholeKeepingItsMode) {
  ScratchDir dir;
  MakeOutputs(dir);
  const std::string binary = dir.path() + "/sub/out.bin";
  ASSERT_EQ(chmod(binary.c_str(), 0604), 0);
  const ino_t before = StatOf(binary).st_ino;
  const LocalDate start = TodaysLocalDate();
  ExpectWritten(RunTool(kTool, {"in.txt"}, dir.path()), dir, start);
  EXPECT_NE(StatOf(binary).st_ino, before) << "not replaced by a new file";
  EXPECT_EQ(StatOf(binary).st_mode & 07777, 0604u);
}

// An output of another user that the run may write, but whose modification
// time it could not set back after a failure, is refused before anything
// changes; root, who may set it, writes it in place (above).
TEST(OutputFiles, RefusesAnotherUsersOutputThatItCouldNotPutBack) {
  if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs root and setpriv to run as one user on another's file";
  }
  ScratchDir dir;
  MakeOutputs(dir);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod((dir.path() + "/sub").c_str(), 0777), 0);
  for (const char* name : {"sub/out.bin", "sub/out.inf"}) {
    const std::string path = dir.path() + "/" + name;
    ASSERT_EQ(chown(path.c_str(), kNobody + 1000, kNobody + 1000), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  }
  const ToolRun run = RunToolUnprivileged(kTool, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "Unable to open output file: sub/out.bin (another user owns it: a failed run could "
            "not put it back as it was)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"in.txt", kText},
                                                              {"sub", kNotAFile}}));
  EXPECT_EQ(dir.Read("sub/out.bin"), "old");
  EXPECT_EQ(dir.Read("sub/out.inf"), "old");
}

// The kernel's protection of links in sticky world-writable folders
// (fs.protected_symlinks), switched on for as long as the object lives when
// it was off and this process may switch it.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks() {
    before_ = Read();
    if (before_ == "0") std::ofstream(kPath) << "1";
  }
  ~ProtectedSymlinks() {
    if (before_ == "0") std::ofstream(kPath) << "0";
  }
  ProtectedSymlinks(const ProtectedSymlinks&) = delete;
  ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;

  bool on() const { return Read() == "1"; }

 private:
  static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
  static std::string Read() {
    std::string value;
    std::ifstream(kPath) >> value;
    return value;
  }
  std::string before_;
};

// Another user's link planted at an output's name in a shared folder, to a
// file of the user who runs the tool or to a name where none is yet: the
// kernel refuses to follow it, and so does the run.
TEST(OutputFiles, RefusesAnotherUsersLinkInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  if (!ProtectedSymlinks().on()) {
    GTEST_SKIP() << "fs.protected_symlinks is off and cannot be switched on";
  }
  struct Case {
    const char* name;
    const char* linked;  // the output that the planted link stands for
    const char* target;
    std::string out;
    std::string seen;  // what the link shows afterwards
  } const cases[] = {
      {"to an existing file", "out.bin", "victim",
       "Unable to open output file: out.bin (Permission denied)\n", "precious"},
      {"to a name that holds no file", "out.inf", "planted",
       "Binary File specified as out.bin\n"
       "Unable to open output file: out.inf (Permission denied)\n",
       kNotAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    dir.Write("in.txt", NoModesText());
    dir.Write("victim", "precious");
    const std::string link = dir.path() + "/" + c.linked;
    std::filesystem::create_symlink(c.target, link);
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
    ToolRun run;
    {
      // Only for the run: the test reads the link afterwards.
      const ProtectedSymlinks protection;
      run = RunTool(kTool, {"in.txt"}, dir.path());
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"in.txt", NoModesText()},
                                                                {c.linked, c.seen},
                                                                {"victim", "precious"}}));
  }
}

}  // namespace
