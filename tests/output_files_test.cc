// SPDX-License-Identifier: MIT
// An output is replaced by a new file renamed over it; what a rename cannot
// replace (a file with several hard links, one in a folder that takes no
// new file, another user's file in a sticky folder) is refused at its
// header line, and another user's file that the run may write becomes the
// run's, with the old file's mode.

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
const std::string kAnnounce =
    "Binary File specified as sub/out.bin\n.Inf File specified as sub/out.inf\nDisk ID = \"x\"\n"
    "Warning: the INF names the binary file as out.bin, without its folder\n";
const std::string kBinary = std::string("QVXP_BIN") + std::string(4, '\0');

std::string Inf() {
  std::string inf;
  WriteDriverInf(InfVariant::kMode, inf, "sub/out.inf", "x", "out.bin", 12,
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

// Runs the tool in `dir` without privileges, where this process has them,
// on outputs whose folder `sub` has the mode `folderMode`.
ToolRun RunInFolder(const ScratchDir& dir, mode_t folderMode) {
  EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(chmod((dir.path() + "/sub").c_str(), folderMode), 0);
  const ToolRun run = RunToolUnprivileged(kTool, {"in.txt"}, dir.path());
  EXPECT_EQ(chmod((dir.path() + "/sub").c_str(), 0755), 0);
  return run;
}

TEST(OutputFiles, RefusesWhatARenameCannotReplaceAtTheHeaderLine) {
  if (geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "runs as root without setpriv to drop the privilege";
  }
  const std::string refused = "Unable to open output file: sub/out.bin (";
  struct Case {
    const char* name;
    mode_t folderMode;
    bool linked;     // sub/out.bin has a second name, link.bin
    bool ownByRoot;  // the outputs belong to root, open for everyone to write
    std::string out;
  } const cases[] = {
      {"a second name", 0777, true, false,
       refused + "it has 2 names; a new file would take this one and leave the others with "
                 "the old content: remove the other names or name another file)\n"},
      {"a folder that takes no new file", 0555, false, false,
       refused + "its folder takes no new file, and a run writes a new file beside it and "
                 "renames it over the old)\n"},
      {"another user's file in a sticky folder", 01777, false, true,
       refused + "another user owns it, and its folder lets only the owner replace it)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ownByRoot && geteuid() != 0) continue;
    ScratchDir dir;
    MakeOutputs(dir);
    for (const char* name : {"/sub/out.bin", "/sub/out.inf"}) {
      const std::string path = dir.path() + name;
      // A run without privileges runs as nobody: the outputs are its own.
      if (geteuid() == 0 && !c.ownByRoot) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
      }
      ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    }
    if (c.linked) {
      std::filesystem::create_hard_link(dir.path() + "/sub/out.bin", dir.path() + "/link.bin");
    }
    const ToolRun run = RunInFolder(dir, c.folderMode);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> files = {{"in.txt", kText}, {"sub", kNotAFile}};
    if (c.linked) files["link.bin"] = "old";
    EXPECT_EQ(dir.Files(), files);
    std::map<std::string, std::string> inSub;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/sub")) {
      inSub[entry.path().filename().string()] = dir.Read("sub/" + entry.path().filename().string());
    }
    EXPECT_EQ(inSub, (std::map<std::string, std::string>{{"out.bin", "old"}, {"out.inf", "old"}}));
  }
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

// Another user's output that the run may write, in a folder that it may
// write too, is replaced by a new file of the run's own with the old mode;
// the group that the run may not give it is named before anything changes.
TEST(OutputFiles, ReplacesAnotherUsersFileWithOneOfItsOwn) {
  if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs root and setpriv to run as one user on another's file";
  }
  ScratchDir dir;
  MakeOutputs(dir);
  for (const char* name : {"/sub/out.bin", "/sub/out.inf"}) {
    const std::string path = dir.path() + name;
    ASSERT_EQ(chown(path.c_str(), kNobody + 1000, kNobody + 1000), 0);
    ASSERT_EQ(chmod(path.c_str(), 0646), 0);
  }
  const LocalDate start = TodaysLocalDate();
  ToolRun run = RunInFolder(dir, 0777);
  const std::string group = std::to_string(kNobody + 1000);
  EXPECT_EQ(run.out, kAnnounce + "Warning: sub/out.bin loses its group " + group +
                         "\nWarning: sub/out.inf loses its group " + group + "\n");
  run.out = kAnnounce;
  ExpectWritten(run, dir, start);
  for (const char* name : {"/sub/out.bin", "/sub/out.inf"}) {
    const struct stat info = StatOf(dir.path() + name);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, 0646u);
  }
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
