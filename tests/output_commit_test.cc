// SPDX-License-Identifier: MIT
// A run that is interrupted or fails half-way changes nothing: afterwards
// out.bin and out.inf are both as they were, with nothing new beside them,
// or both new. The test build stops the tool at chosen points of its commit
// (QV_TEST_HOOK) and makes chosen renames fail; each case then checks the
// exit, the messages and every file of the folder.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "mode_text.h"
#include "tool_runner.h"

namespace {

// The copy of qvcustom with the pause and fault points.
const std::string kTool = QVCUSTOM_HOOKED_PATH;
const std::string kOldBinary = "old binary";
const std::string kOldInf = "old inf";

std::string Fail(int count, int error) {
  return "fail:rename:" + std::to_string(count) + ":" + std::to_string(error);
}

// A run with test hooks that does `atPause` when the tool stops.
RunSetup Hooked(std::string hooks, std::function<void(int)> atPause = nullptr) {
  RunSetup setup;
  setup.hooks = std::move(hooks);
  setup.atPause = std::move(atPause);
  return setup;
}

// A run under a file-size limit of `bytes`.
RunSetup Limited(long bytes) {
  RunSetup setup;
  setup.fileSizeLimit = bytes;
  return setup;
}

// A run whose standard output is `out` (see RunSetup).
RunSetup Output(std::string out) {
  RunSetup setup;
  setup.out = std::move(out);
  return setup;
}

// A run that the signal reaches at the pause `point`.
RunSetup Interrupted(const char* point, int signal) {
  return Hooked(std::string("pause:") + point, [signal](int pid) { kill(pid, signal); });
}

// A run during which another program writes `bytes` to `name` in the
// tool's folder while the tool waits before its commit.
RunSetup Appearing(std::string name, std::string bytes) {
  return Hooked("pause:before-commit", [name, bytes](int pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/cwd/" + name) << bytes;
  });
}

// Expects `run` to have compiled NoModesText in `dir`, which it began on
// `start`, to new outputs with nothing else beside them.
void ExpectNewOutputs(const ToolRun& run, const ScratchDir& dir, const LocalDate& start) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.out, NoModesAnnounce());
  EXPECT_EQ(run.err, "");
  ExpectFiles(dir.Files(),
              {{"in.txt", NoModesText()}, {"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}},
              start, TodaysLocalDate());
}

// A mode text whose binary file is larger than its INF.
std::string LargeText() {
  std::string text = ModeHeader(2);
  for (int j = 0; j < 2; ++j) text += ModeText(j, {0, 0, true});
  return text;
}

// The name of the one backup (.qvold-XXXXXX) among `files`, or "" when
// there is none.
std::string BackupIn(const std::map<std::string, std::string>& files) {
  std::string backup;
  for (const auto& [name, bytes] : files) {
    if (name.starts_with(".qvold-")) {
      EXPECT_EQ(backup, "") << "more than one backup";
      backup = name;
    }
  }
  return backup;
}

TEST(OutputCommit, LeavesBothOutputsAsTheyWereOrBothNew) {
  const std::string announce = NoModesAnnounce();
  const std::string ioError =
      "Unable to write output file: out.inf (" + std::string(strerror(EIO)) + ")\n";
  const std::string taken = "Unable to write output file: out.inf (File exists)\n";
  const std::map<std::string, std::string> oldFiles = {{"out.bin", kOldBinary},
                                                       {"out.inf", kOldInf}};
  const std::map<std::string, std::string> newFiles = {{"out.bin", kNoModesBinary},
                                                       {"out.inf", NoModesInf()}};
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;  // besides in.txt
    RunSetup setup;
    int status;
    int signal;
    std::string out;
    std::string err;
    std::map<std::string, std::string> after;  // besides in.txt
    std::multiset<std::string> temporaries = {};  // the bytes of those left
  } const cases[] = {
      {"signal before the commit", oldFiles, Interrupted("before-commit", SIGTERM), -1, SIGTERM,
       announce, "", oldFiles},
      // The outputs that the run created go again.
      {"signal before the commit, new outputs", {}, Interrupted("before-commit", SIGINT), -1,
       SIGINT, announce, "", {}},
      // What no program can catch leaves only the staged copies beside
      // the outputs as they were.
      {"killed before the commit", oldFiles, Interrupted("before-commit", SIGKILL), -1, SIGKILL,
       announce, "", oldFiles, {kNoModesBinary, NoModesInf()}},
      {"killed before the commit, new outputs", {}, Interrupted("before-commit", SIGKILL), -1,
       SIGKILL, announce, "", {}, {kNoModesBinary, NoModesInf()}},
      // The signal waits for the second replacement.
      {"signal between the replacements", oldFiles,
       Interrupted("between-replacements", SIGINT), -1, SIGINT, announce, "", newFiles},
      {"signal between the replacements, new outputs", {},
       Interrupted("between-replacements", SIGHUP), -1, SIGHUP, announce, "", newFiles},
      // The first rename puts the binary file in place, the second fails:
      // the backup of the binary file goes back.
      {"second replacement fails", oldFiles, Hooked(Fail(2, EIO)), 1, 0, announce + ioError, "",
       oldFiles},
      {"second replacement fails, new outputs", {}, Hooked(Fail(2, EIO)), 1, 0,
       announce + ioError, "", {}},
      // A new output never replaces a file that another program put at
      // its name: the binary file, already in place, goes again.
      {"a file appears at a new output's name", {}, Appearing("out.inf", "someone else's"), 1, 0,
       announce + taken, "", {{"out.inf", "someone else's"}}},
      {"a file appears at a new output's name, old binary file", {{"out.bin", kOldBinary}},
       Appearing("out.inf", "someone else's"), 1, 0, announce + taken, "",
       {{"out.bin", kOldBinary}, {"out.inf", "someone else's"}}},
      // A name that no rename can replace (a bind mount, say) fails with
      // the system's error; the binary file already replaced goes back.
      {"first rename busy", oldFiles, Hooked(Fail(1, EBUSY)), 1, 0,
       announce + "Unable to write output file: out.bin (" + strerror(EBUSY) + ")\n", "",
       oldFiles},
      {"second rename refused", oldFiles, Hooked(Fail(2, EPERM)), 1, 0,
       announce + "Unable to write output file: out.inf (" + strerror(EPERM) + ")\n", "",
       oldFiles},
      {"standard output full", oldFiles, Output("/dev/full"), 1, 0, "",
       "Unable to write standard output (No space left on device)\n", oldFiles},
      {"standard output closed", oldFiles, Output("closed"), 1, 0, "",
       "Unable to write standard output (Bad file descriptor)\n", oldFiles},
      {"standard output a pipe without reader", oldFiles, Output("pipe"), -1, SIGPIPE, "", "",
       oldFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    for (const auto& [name, bytes] : c.before) dir.Write(name, bytes);
    const LocalDate start = TodaysLocalDate();
    const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), c.setup);
    const LocalDate end = TodaysLocalDate();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    std::map<std::string, std::string> after = c.after;
    after["in.txt"] = NoModesText();
    std::multiset<std::string> temporaries;
    ExpectFiles(dir.FilesBesideTemporaries(temporaries), after, start, end);
    EXPECT_EQ(temporaries, c.temporaries);
  }
}

// A mode text whose binary file is larger than its INF, with `old`
// outputs beside it.
struct LargeRun {
  std::string text = LargeText();
  ScratchDir dir;
  explicit LargeRun(bool old) {
    dir.Write("in.txt", text);
    if (old) {
      dir.Write("out.bin", kOldBinary);
      dir.Write("out.inf", kOldInf);
    }
  }
};

// The binary file and the INF that LargeText compiles to.
struct LargeOutputs {
  std::string binary;
  std::string inf;
  LargeOutputs() {
    ScratchDir roomy;
    roomy.Write("in.txt", LargeText());
    EXPECT_EQ(RunTool(kTool, {"in.txt"}, roomy.path()).status, 0);
    binary = roomy.Read("out.bin");
    inf = roomy.Read("out.inf");
  }
};

const std::string kLargeAnnounce =
    "Binary File specified as out.bin\n.Inf File specified as out.inf\nDisk ID = \"Test Disk\"\n";

// A file-size limit fails the write like a full disk: the staged copy of
// the binary file passes the limit, new or replacing an old one, and the
// old bytes of both outputs stay. (Every test under a file-size limit has
// the name prefix FileSizeLimit.)
TEST(OutputCommit, FileSizeLimitFailsTheWriteAndKeepsTheOldOutputs) {
  for (const bool old : {true, false}) {
    SCOPED_TRACE(old ? "old outputs" : "new outputs");
    LargeRun large(old);
    const ToolRun run = RunToolWith(kTool, {"in.txt"}, large.dir.path(), Limited(8));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out,
              kLargeAnnounce + "Unable to write output file: out.bin (File too large)\n");
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> files = {{"in.txt", large.text}};
    if (old) files.insert({{"out.bin", kOldBinary}, {"out.inf", kOldInf}});
    EXPECT_EQ(large.dir.Files(), files);
  }
}

TEST(OutputCommit, RemovesOnlyTheFileItCreated) {
  // The new binary file is in place when another program moves its own
  // file to that name; the INF then fails, and the file at the binary
  // file's name, no longer the run's, stays.
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  dir.Write("mine.txt", "someone else's");
  const RunSetup setup = Hooked("pause:between-replacements," + Fail(2, EIO), [&dir](int) {
    std::filesystem::rename(dir.path() + "/mine.txt", dir.path() + "/out.bin");
  });
  const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.out, NoModesAnnounce() + "Unable to write output file: out.inf (" +
                         strerror(EIO) + ")\n");
  EXPECT_EQ(run.err, "");
  const std::map<std::string, std::string> files = {{"in.txt", NoModesText()},
                                                    {"out.bin", "someone else's"}};
  EXPECT_EQ(dir.Files(), files);
}

// A signal that whoever started the run had blocked stays blocked after the
// commit, which holds the termination signals only while it runs.
TEST(OutputCommit, LeavesASignalBlockedThatTheCallerBlocked) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  sigset_t terminate;
  sigset_t before;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &terminate, &before), 0);
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(),
                                  Interrupted("between-replacements", SIGTERM));
  sigprocmask(SIG_SETMASK, &before, nullptr);
  ExpectNewOutputs(run, dir, start);
}

// A second failure, while the run puts the first output back, leaves that
// output new: the run says so, and where the old version is.
TEST(OutputCommit, SaysWhichOutputItCouldNotPutBack) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  dir.Write("out.bin", kOldBinary);
  dir.Write("out.inf", kOldInf);
  const ToolRun run =
      RunToolWith(kTool, {"in.txt"}, dir.path(), Hooked(Fail(2, EIO) + "," + Fail(3, EIO)));
  const std::map<std::string, std::string> files = dir.Files();
  std::string backup;
  for (const auto& [name, bytes] : files) {
    if (name.starts_with(".qvold-")) backup = name;
  }
  ASSERT_EQ(backup.size(), 13u) << "no backup of out.bin";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.signal, 0);
  const std::string ioError = " (" + std::string(strerror(EIO)) + ")\n";
  EXPECT_EQ(run.out, NoModesAnnounce() + "Unable to write output file: out.inf" + ioError +
                         "Unable to put back output file: out.bin" + ioError +
                         "The old version of out.bin is kept as " + backup + "\n");
  EXPECT_EQ(run.err, "");
  const std::map<std::string, std::string> expected = {{"in.txt", NoModesText()},
                                                       {"out.bin", kNoModesBinary},
                                                       {"out.inf", kOldInf},
                                                       {backup, kOldBinary}};
  EXPECT_EQ(files, expected);
}

TEST(OutputCommit, GivesANewOutputTheModeOfANewFile) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  const mode_t mask = umask(027);
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kTool, {"in.txt"}, dir.path());
  umask(mask);
  ExpectNewOutputs(run, dir, start);
  for (const char* name : {"out.bin", "out.inf"}) {
    SCOPED_TRACE(name);
    struct stat info;
    ASSERT_EQ(stat((dir.path() + "/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
}

// A new output's folder is tried at its header line, as an open tries it,
// though the file itself appears only at the end.
TEST(OutputCommit, ReportsAFolderThatTakesNoNewFileAtTheHeaderLine) {
  if (geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "runs as root without setpriv to drop the privilege";
  }
  ScratchDir dir;
  const std::string text = NoModesText("sub/out.bin", "out.inf");
  dir.Write("in.txt", text);
  std::filesystem::create_directory(dir.path() + "/sub");
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // As root the tool runs as nobody, to whom root's folder is closed.
  ASSERT_EQ(chmod((dir.path() + "/sub").c_str(), geteuid() == 0 ? 0755 : 0555), 0);
  const ToolRun run = RunToolUnprivileged(kTool, {"in.txt"}, dir.path());
  ASSERT_EQ(chmod((dir.path() + "/sub").c_str(), 0755), 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unable to open output file: sub/out.bin (Permission denied)\n");
  EXPECT_EQ(run.err, "");
  const std::map<std::string, std::string> files = {{"in.txt", text}, {"sub", "<not a file>"}};
  EXPECT_EQ(dir.Files(), files);
}

TEST(OutputCommit, WritesStandardStreamsThroughTheRunsOwnDescriptors) {
  // Standard error appended to a log: the binary file follows the log's
  // earlier lines, and the log stays a log.
  ScratchDir dir;
  dir.Write("in.txt", NoModesText("/dev/stderr"));
  dir.Write("build.log", "earlier line\n");
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(),
                                  [&dir] {
                                    RunSetup setup;
                                    setup.errAppend = dir.path() + "/build.log";
                                    return setup;
                                  }());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce("/dev/stderr", "out.inf", "stderr"));
  const std::map<std::string, std::string> files = {
      {"in.txt", NoModesText("/dev/stderr")},
      {"build.log", "earlier line\n" + kNoModesBinary},
      {"out.inf", NoModesInf("out.inf", "stderr")}};
  ExpectFiles(dir.Files(), files, start, TodaysLocalDate());
  // Standard output: the binary file after the messages. Both outputs on
  // one stream are one file named twice.
  const std::string both = NoModesText("/dev/fd/1", "/dev/stdout");
  ExpectCompileRun(kTool, NoModesText("/dev/fd/1"),
                   NoModesAnnounce("/dev/fd/1", "out.inf", "1") + kNoModesBinary,
                   {{"out.inf", NoModesInf("out.inf", "1")}}, 0);
  ExpectCompileRun(kTool, both,
                   "Binary File specified as /dev/fd/1\n"
                   "Unable to open output file: /dev/stdout (already open for writing)\n",
                   {}, 1);
}

// Every descriptor that the run holds when it comes to open the INF (the
// input, the binary file's) is refused as the INF; one that it does not
// hold cannot be opened. The descriptors are found in /proc of a run paused
// there, whatever their numbers.
TEST(OutputCommit, RefusesTheRunsOwnDescriptorsAsAnOutput) {
  std::map<int, std::string> held;  // descriptor: what it leads to
  {
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    RunToolWith(kTool, {"in.txt"}, dir.path(), Hooked("pause:open-inf_file", [&](int pid) {
                  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
                  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
                    const int fd = std::stoi(entry.path().filename().string());
                    if (fd > 2) held[fd] = std::filesystem::read_symlink(entry.path()).string();
                  }
                }));
    ASSERT_FALSE(held.empty());
    ASSERT_EQ(std::count_if(held.begin(), held.end(),
                            [&](const auto& fd) { return fd.second == dir.path() + "/in.txt"; }),
              1)
        << "the input is not held open";
  }
  const int notHeld = held.rbegin()->first + 1;
  held[notHeld] = "";
  for (const auto& [fd, target] : held) {
    const std::string name = "/dev/fd/" + std::to_string(fd);
    SCOPED_TRACE(name + " " + target);
    ScratchDir dir;
    const std::string text = NoModesText("out.bin", name);
    dir.Write("in.txt", text);
    const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), RunSetup{});
    const std::string reason = fd == notHeld                       ? strerror(EBADF)
                               : target.ends_with("/in.txt")       ? "it is the input file"
                                                                   : "already open for writing";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, "Binary File specified as out.bin\nUnable to open output file: " + name +
                           " (" + reason + ")\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"in.txt", text}}));
  }
}

TEST(OutputCommit, LetsTwoRunsWriteToTheNullDeviceAtOnce) {
  ScratchDir first;
  ScratchDir second;
  first.Write("in.txt", NoModesText("/dev/null"));
  second.Write("in.txt", NoModesText("/dev/null"));
  ToolRun inner;  // the run made while the first one waits
  const LocalDate start = TodaysLocalDate();
  const ToolRun outer = RunToolWith(kTool, {"in.txt"}, first.path(),
                                    Hooked("pause:before-commit", [&](int) {
                                      inner = RunTool(kTool, {"in.txt"}, second.path());
                                    }));
  const LocalDate end = TodaysLocalDate();
  for (const ToolRun* run : {&outer, static_cast<const ToolRun*>(&inner)}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->out, NoModesAnnounce("/dev/null", "out.inf", "null"));
    EXPECT_EQ(run->err, "");
  }
  for (const ScratchDir* dir : {&first, &second}) {
    ExpectFiles(dir->Files(),
                {{"in.txt", NoModesText("/dev/null")},
                 {"out.inf", NoModesInf("out.inf", "null")}},
                start, end);
  }
}

TEST(OutputCommit, KeepsTheGroupModeAndAttributesOfAnOwnFile) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  dir.Write("out.bin", kOldBinary);
  const std::string binary = dir.path() + "/out.bin";
  // A group of the user's own other than its primary one, where there is one.
  gid_t groups[64];
  const int count = getgroups(64, groups);
  gid_t group = getegid();
  for (int i = 0; i < count; ++i) {
    if (groups[i] != getegid()) group = groups[i];
  }
  if (geteuid() == 0) group = 65534;
  ASSERT_EQ(chown(binary.c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(chmod(binary.c_str(), 0640), 0);
  const bool attributes = setxattr(binary.c_str(), "user.origin", "kept", 4, 0) == 0;
  struct stat before;
  ASSERT_EQ(stat(binary.c_str(), &before), 0);
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kTool, {"in.txt"}, dir.path());
  ExpectNewOutputs(run, dir, start);
  struct stat after;
  ASSERT_EQ(stat(binary.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "not replaced by a new file";
  // A new file would take the primary group: only another group shows
  // that the group was kept.
  const bool otherGroup = group != getegid();
  if (otherGroup) {
    EXPECT_EQ(after.st_gid, group);
  }
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  if (attributes) {
    char value[16] = {};
    EXPECT_EQ(getxattr(binary.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
  if (!otherGroup) GTEST_SKIP() << "the user has no group but its primary one";
  if (!attributes) GTEST_SKIP() << "the file system takes no user attributes";
}

// The modification time of `path`, to the nanosecond.
timespec ModifiedAt(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mtim;
}

// A run during which another program writes `bytes` into `name` in the
// tool's folder at the pause `point` and sets its modification time back,
// as `touch -r` does.
RunSetup EditedKeepingTime(std::string name, std::string bytes, const std::string& point) {
  return Hooked("pause:" + point, [name, bytes](int pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/cwd/" + name;
    const timespec times[2] = {{0, UTIME_OMIT}, ModifiedAt(path)};
    std::ofstream(path) << bytes;
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  });
}

// A run during which another program puts `bytes` at `name` in the tool's
// folder, the way an editor saves: a new file renamed over the old one, or
// with `inPlace` the old file written over.
RunSetup Replacing(std::string name, std::string bytes, bool inPlace = false,
                   const std::string& point = "before-commit") {
  return Hooked("pause:" + point, [name, bytes, inPlace](int pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/cwd/";
    if (inPlace) {
      std::ofstream(folder + name) << bytes;
      return;
    }
    std::ofstream(folder + "saved.tmp") << bytes;
    std::filesystem::rename(folder + "saved.tmp", folder + name);
  });
}

// Runs the tool on the text of NoModesText in `dir`, which must fail with
// `out` on standard output alone and leave the files `after` beside in.txt.
void ExpectFailedRun(const ScratchDir& dir, const RunSetup& setup, const std::string& out,
                     std::map<std::string, std::string> after) {
  const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, "");
  after["in.txt"] = NoModesText();
  EXPECT_EQ(dir.Files(), after);
}

// An output that another program replaces while the run stages is refused,
// and that program's file stays; an output already replaced goes back.
TEST(OutputCommit, RefusesAnOutputThatChangedDuringTheRun) {
  const std::string announce = NoModesAnnounce();
  const std::string changed = " (it changed during the run)\n";
  struct Case {
    const char* name;
    RunSetup setup;
    bool linked;  // out.bin has a second name, link.bin, and is written in place
    std::string out;
    std::map<std::string, std::string> after;  // besides in.txt
  } const cases[] = {
      {"the binary file saved by rename", Replacing("out.bin", "someone else's"), false,
       announce + "Unable to write output file: out.bin" + changed,
       {{"out.bin", "someone else's"}, {"out.inf", kOldInf}}},
      {"the INF saved by rename", Replacing("out.inf", "someone else's"), false,
       announce + "Unable to write output file: out.inf" + changed,
       {{"out.bin", kOldBinary}, {"out.inf", "someone else's"}}},
      {"the binary file edited in place", Replacing("out.bin", "edited", true), false,
       announce + "Unable to write output file: out.bin" + changed,
       {{"out.bin", "edited"}, {"out.inf", kOldInf}}},
      // Compared with the file as the run opened it, not as it was staged.
      {"the binary file edited in place while the text is read",
       Replacing("out.bin", "edited", true, "open-inf_file"), false,
       announce + "Unable to write output file: out.bin" + changed,
       {{"out.bin", "edited"}, {"out.inf", kOldInf}}},
      // The same length and modification time: the bytes tell, after the
      // exchange too.
      {"the binary file edited to the same length, its time kept",
       EditedKeepingTime("out.bin", "new binary", "open-inf_file"), false,
       announce + "Unable to write output file: out.bin" + changed,
       {{"out.bin", "new binary"}, {"out.inf", kOldInf}}},
      {"the INF edited to the same length after the check, its time kept",
       EditedKeepingTime("out.inf", "new inf", "checked"), false,
       announce + "Unable to write output file: out.inf" + changed,
       {{"out.bin", kOldBinary}, {"out.inf", "new inf"}}},
      // Saved after the last check, right before the rename: the names are
      // exchanged, the other program's file comes out and goes back.
      {"the INF saved by rename after the check",
       Replacing("out.inf", "someone else's", false, "checked"), false,
       announce + "Unable to write output file: out.inf" + changed,
       {{"out.bin", kOldBinary}, {"out.inf", "someone else's"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    dir.Write("out.bin", kOldBinary);
    dir.Write("out.inf", kOldInf);
    if (c.linked) {
      std::filesystem::create_hard_link(dir.path() + "/out.bin", dir.path() + "/link.bin");
    }
    ExpectFailedRun(dir, c.setup, c.out, c.after);
  }
}

// An output that another program holds (on Linux another run of the tools,
// by its lock) is refused as that program's, not as the run's own mistake.
TEST(OutputCommit, SaysWhenAnotherProgramHoldsAnOutput) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  dir.Write("out.bin", kOldBinary);
  const int held = open((dir.path() + "/out.bin").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const ToolRun run = RunTool(kTool, {"in.txt"}, dir.path());
  close(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unable to open output file: out.bin (another program has it open)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"in.txt", NoModesText()},
                                                              {"out.bin", kOldBinary}}));
}

// A failed run puts back only over its own new file: the new file is
// locked like the old one, so that another run that comes meanwhile is
// refused at its header line (it takes the lock that
// SaysWhenAnotherProgramHoldsAnOutput shows); a file that another program
// saved over the new one stays, and so does the backup, named.
TEST(OutputCommit, PutsBackOnlyOverItsOwnNewFile) {
  const std::string failed =
      NoModesAnnounce() + "Unable to write output file: out.inf (" + strerror(EIO) + ")\n";
  const std::string hooks = "pause:between-replacements,fail:rename:2:5";
  int lockError = 0;  // what a second run's lock of the new binary file met
  std::string runFolder;  // the folder of the case's run
  struct Case {
    const char* name;
    std::function<void(int)> meanwhile;
    std::string out;  // "BACKUP" stands for the backup's name
    std::map<std::string, std::string> after;  // besides in.txt and the backup
    std::string backup;
  } const cases[] = {
      {"a second run", [&](int) {
         const int fd = open((runFolder + "/out.bin").c_str(), O_WRONLY | O_CLOEXEC);
         lockError = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
         close(fd);
       }, failed, {{"out.bin", kOldBinary}, {"out.inf", kOldInf}}, ""},
      {"another program's save", [](int pid) {
         const std::string folder = "/proc/" + std::to_string(pid) + "/cwd/";
         std::ofstream(folder + "saved.tmp") << "someone else's";
         std::filesystem::rename(folder + "saved.tmp", folder + "out.bin");
       },
       failed + "Unable to put back output file: out.bin (it changed during the run)\n"
                "The old version of out.bin is kept as BACKUP\n",
       {{"out.bin", "someone else's"}, {"out.inf", kOldInf}}, kOldBinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    dir.Write("out.bin", kOldBinary);
    dir.Write("out.inf", kOldInf);
    runFolder = dir.path();
    const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), Hooked(hooks, c.meanwhile));
    std::map<std::string, std::string> files = dir.Files();
    const std::string backup = BackupIn(files);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, c.backup.empty() ? c.out : Replaced(c.out, "BACKUP", backup));
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> after = c.after;
    after["in.txt"] = NoModesText();
    if (!c.backup.empty()) after[backup] = c.backup;
    EXPECT_EQ(files, after);
  }
  EXPECT_EQ(lockError, EWOULDBLOCK);
}

// An output whose folder is moved away during the run, and another put at
// its name, is refused: the name no longer leads where the run opened it.
TEST(OutputCommit, RefusesAnOutputWhoseFolderWasSwapped) {
  ScratchDir dir;
  const std::string text = Replaced(Replaced(NoModesText(), "out.bin", "sub/out.bin"), "out.inf",
                                    "sub/out.inf");
  dir.Write("in.txt", text);
  std::filesystem::create_directory(dir.path() + "/sub");
  dir.Write("sub/out.bin", kOldBinary);
  dir.Write("sub/out.inf", kOldInf);
  const ToolRun run =
      RunToolWith(kTool, {"in.txt"}, dir.path(), Hooked("pause:before-commit", [](int pid) {
                    const std::string folder = "/proc/" + std::to_string(pid) + "/cwd/";
                    std::filesystem::rename(folder + "sub", folder + "moved");
                    std::filesystem::create_directory(folder + "sub");
                  }));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.out, "Binary File specified as sub/out.bin\n.Inf File specified as sub/out.inf\n"
                     "Disk ID = \"x\"\n"
                     "Warning: the INF names the binary file as out.bin, without its folder\n"
                     "Unable to write output file: sub/out.bin (it changed during the run)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{
                             {"in.txt", text}, {"sub", kNotAFile}, {"moved", kNotAFile}}));
  EXPECT_EQ(dir.Read("moved/out.bin"), kOldBinary);
  EXPECT_EQ(dir.Read("moved/out.inf"), kOldInf);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/sub"));
}

// A staged copy or a backup that cannot be removed is named on standard
// error; the exit status stays what the outputs make it.
TEST(OutputCommit, ReportsEveryTemporaryFileItCannotRemove) {
  const std::string ioError = " (" + std::string(strerror(EIO)) + ")\n";
  const std::map<std::string, std::string> oldFiles = {{"out.bin", kOldBinary},
                                                       {"out.inf", kOldInf}};
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;  // besides in.txt
    std::string hooks;
    int status;
    std::string out;
    std::string err;  // "BACKUP" stands for the name of the backup left
    std::map<std::string, std::string> after;  // besides in.txt and the backup
    std::string backup;                        // the bytes of the backup left
    std::multiset<std::string> temporaries;    // the bytes of the staged copies left
  } const cases[] = {
      // The staged name, which holds the old binary file too after the
      // exchange, stays beside the new outputs.
      {"a staged name after the exchange", oldFiles, "fail:remove:1:5", 0, NoModesAnnounce(),
       "Unable to remove temporary file TEMPORARY" + ioError,
       {{"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}}, "", {kOldBinary}},
      // The backup of the binary file stays beside the new outputs.
      {"a backup after the commit", oldFiles, "fail:remove:3:5", 0, NoModesAnnounce(),
       "Unable to remove temporary file BACKUP" + ioError,
       {{"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}}, kOldBinary, {}},
      // The INF fails; its staged copy stays, the new binary file goes.
      {"a staged copy after a failure", {}, "fail:rename:2:5,fail:remove:2:5", 1,
       NoModesAnnounce() + "Unable to write output file: out.inf" + ioError,
       "Unable to remove temporary file TEMPORARY" + ioError, {}, "", {NoModesInf()}},
      // A folder that refuses a rename (append-only) fails the run with the
      // system's error, and leaves nothing beside the old outputs.
      {"a rename refused", oldFiles, "fail:rename:1:1", 1,
       NoModesAnnounce() + "Unable to write output file: out.bin (" + strerror(EPERM) + ")\n",
       "", oldFiles, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    for (const auto& [name, bytes] : c.before) dir.Write(name, bytes);
    const LocalDate start = TodaysLocalDate();
    const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), Hooked(c.hooks));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, c.out);
    std::multiset<std::string> temporaries;
    std::map<std::string, std::string> files = dir.FilesBesideTemporaries(temporaries);
    const std::string backup = BackupIn(files);
    std::string temporary;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".qvtmp-")) temporary = name;
    }
    std::string err = c.err;
    if (err.find("BACKUP") != std::string::npos) err = Replaced(err, "BACKUP", backup);
    if (err.find("TEMPORARY") != std::string::npos) err = Replaced(err, "TEMPORARY", temporary);
    EXPECT_EQ(run.err, err);
    std::map<std::string, std::string> after = c.after;
    after["in.txt"] = NoModesText();
    if (!c.backup.empty()) after[backup] = c.backup;
    ExpectFiles(files, after, start, TodaysLocalDate());
    EXPECT_EQ(temporaries, c.temporaries);
  }
}

// One entry of an ACL as the system keeps it in an extended attribute.
void AppendAclEntry(std::string& acl, uint16_t tag, uint16_t permissions, uint32_t id) {
  for (const uint32_t word : {uint32_t{tag} | uint32_t{permissions} << 16, id}) {
    for (int shift = 0; shift < 32; shift += 8) acl += static_cast<char>(word >> shift & 0xFF);
  }
}

// A replaced output that had no ACL gets none from its folder's default
// ACL, which would let another user in.
TEST(OutputCommit, GivesAReplacedOutputNoACLThatTheOldOneLacked) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  dir.Write("out.bin", kOldBinary);
  const std::string binary = dir.path() + "/out.bin";
  ASSERT_EQ(chmod(binary.c_str(), 0640), 0);
  // The folder's default ACL: its owner, nobody (read and write), the
  // group, the mask and the others.
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  std::string acl = {2, 0, 0, 0};  // version 2
  AppendAclEntry(acl, 0x01, 6, kNoId);
  AppendAclEntry(acl, 0x02, 6, 65534);
  AppendAclEntry(acl, 0x04, 4, kNoId);
  AppendAclEntry(acl, 0x10, 6, kNoId);
  AppendAclEntry(acl, 0x20, 0, kNoId);
  if (setxattr(dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the file system takes no ACL: " << strerror(errno);
  }
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kTool, {"in.txt"}, dir.path());
  ExpectNewOutputs(run, dir, start);
  char value[256];
  EXPECT_EQ(getxattr(binary.c_str(), "system.posix_acl_access", value, sizeof value), -1);
  EXPECT_EQ(errno, ENODATA);
  struct stat info;
  ASSERT_EQ(stat(binary.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The signals of timers, limits and users end a run as SIGTERM does: before
// the commit with the old outputs and nothing beside them, during it once
// both outputs are new.
TEST(OutputCommit, EndsOnTheSignalsOfTimersLimitsAndUsersLikeOnSIGTERM) {
  const std::map<std::string, std::string> oldFiles = {{"out.bin", kOldBinary},
                                                       {"out.inf", kOldInf}};
  const std::map<std::string, std::string> newFiles = {{"out.bin", kNoModesBinary},
                                                       {"out.inf", NoModesInf()}};
  for (const int signal : {SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF}) {
    for (const char* point : {"before-commit", "between-replacements"}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " at " + point);
      ScratchDir dir;
      dir.Write("in.txt", NoModesText());
      for (const auto& [name, bytes] : oldFiles) dir.Write(name, bytes);
      const LocalDate start = TodaysLocalDate();
      const ToolRun run = RunToolWith(kTool, {"in.txt"}, dir.path(), Interrupted(point, signal));
      EXPECT_EQ(run.status, -1);
      EXPECT_EQ(run.signal, signal);
      EXPECT_EQ(run.out, NoModesAnnounce());
      EXPECT_EQ(run.err, "");
      std::map<std::string, std::string> after =
          std::string(point) == "before-commit" ? oldFiles : newFiles;
      after["in.txt"] = NoModesText();
      ExpectFiles(dir.Files(), after, start, TodaysLocalDate());
    }
  }
}

// A backup that a killed run left (a second name of the old binary file)
// neither makes later runs write the output in place nor loses its bytes.
TEST(OutputCommit, KeepsABackupThatAKilledRunLeft) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText());
  dir.Write("out.bin", kOldBinary);
  dir.Write("out.inf", kOldInf);
  std::filesystem::create_hard_link(dir.path() + "/out.bin", dir.path() + "/.qvold-Ab12Cd");
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kTool, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.out, NoModesAnnounce());
  EXPECT_EQ(run.err, "");
  ExpectFiles(dir.Files(),
              {{"in.txt", NoModesText()},
               {"out.bin", kNoModesBinary},
               {"out.inf", NoModesInf()},
               {".qvold-Ab12Cd", kOldBinary}},
              start, TodaysLocalDate());
}

// True once a process waits for a lock on the file `inode` (a line of
// /proc/locks marked "->"); false when none does within 30 seconds.
bool WaitForBlockedLock(ino_t inode) {
  const std::string file = ":" + std::to_string(inode) + " ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find(" -> FLOCK ") != std::string::npos && line.find(file) != std::string::npos) {
        return true;
      }
    }
    std::this_thread::yield();
  }
  return false;
}

// A dump of a binary file that a compile has replaced waits for the
// compile to end (the new file is locked as the old one was), and shows the
// whole new file.
TEST(OutputCommit, DumpsAnOutputOnlyOnceItsCompileHasEnded) {
  const LargeOutputs fresh;
  LargeRun large(true);
  ScratchDir reader;
  const std::string binary = large.dir.path() + "/out.bin";
  struct stat info;
  ASSERT_EQ(stat(binary.c_str(), &info), 0);
  ToolRun during;
  std::thread dump;
  bool waited = false;
  const ToolRun run = RunToolWith(kTool, {"in.txt"}, large.dir.path(),
                                  Hooked("pause:between-replacements", [&](int) {
                                    // The new binary file has the name, the INF is
                                    // still old: the dump comes to read it now.
                                    struct stat replaced;
                                    EXPECT_EQ(stat(binary.c_str(), &replaced), 0);
                                    EXPECT_NE(replaced.st_ino, info.st_ino);
                                    dump = std::thread(
                                        [&] { during = RunTool(kTool, {binary}, reader.path()); });
                                    waited = WaitForBlockedLock(replaced.st_ino);
                                  }));
  dump.join();
  EXPECT_TRUE(waited) << "the dump never waited for the compile's lock";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kLargeAnnounce);
  const ToolRun after = RunTool(kTool, {binary}, reader.path());
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(during.status, after.status);
  EXPECT_EQ(during.signal, 0);
  EXPECT_EQ(during.out, after.out);
  EXPECT_EQ(during.err, after.err);
  EXPECT_EQ(during.err, "Binary Input File: " + binary + "\n");
}

}  // namespace
