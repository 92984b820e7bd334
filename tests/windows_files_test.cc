// SPDX-License-Identifier: MIT
// What only Windows has: UTF-16 file names behind UTF-8 ones and ANSI ones,
// outputs held without sharing under names that differ in case, devices
// such as NUL, read-only files, "/?" and the HTML manual, the manifest, a
// text-mode console, binary files whose 0x1A bytes are just bytes, and
// Ctrl-C and other programs in the middle of a commit.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "converter.h"
#include "display_timing.h"
#include "inf_writer.h"
#include "panel_file.h"
#include "platform_file.h"
#include "timing_source.h"
#include "tool_runner.h"

namespace {

const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;
// qvcustom with the test points that stop a run (QV_TEST_HOOK).
const std::string kHooked = QVCUSTOM_HOOKED_PATH;

// What another program does while the tool waits at a pause point: given
// the tool's process id and folder, and the handles that it keeps open
// until the run has ended.
using PauseAction = std::function<void(DWORD pid, const std::string& dir, std::vector<HANDLE>&)>;

// Ctrl-C to every process of this console, the tool and this test, which
// lets it pass.
void SendCtrlC(DWORD pid, const std::string&, std::vector<HANDLE>&) {
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  // The tool ends in its handler and never goes on.
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  CloseHandle(process);
}

// What no program can catch.
void Kill(DWORD pid, const std::string&, std::vector<HANDLE>&) {
  const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  TerminateProcess(process, 9);
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
}

void WriteInf(DWORD, const std::string& dir, std::vector<HANDLE>&) {
  std::ofstream(PathOf(dir + "/out.inf"), std::ios::binary) << "someone else's";
}

// Opens out.inf without sharing, as soon as the tool has let go of it.
void TakeInf(DWORD, const std::string& dir, std::vector<HANDLE>& held) {
  const HANDLE file = CreateFileW(PathOf(dir + "/out.inf").wstring().c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) held.push_back(file);
}

TEST(WindowsFiles, TakesNamesWithAnyCharacterOnTheCommandLineAndInTheText) {
  const std::string input = "mod\xC3\xA8le \xE2\x82\xAC.txt";        // "modèle €.txt"
  const std::string binary = "sortie-\xCE\xB1\xF0\x9F\x98\x80.bin";  // Greek alpha, an emoji
  const std::string inf = "sortie-\xC3\xA9.inf";
  ScratchDir dir;
  dir.Write(input, NoModesText(binary, inf));
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kQvcustom, {input}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce(binary, inf));
  const std::map<std::string, std::string> files = {
      {input, NoModesText(binary, inf)}, {binary, kNoModesBinary}, {inf, NoModesInf(inf, binary)}};
  ExpectFiles(dir.Files(), files, start, TodaysLocalDate());
  const ToolRun dump = RunTool(kQvcustom, {binary}, dir.path());
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "Binary Input File: " + binary + "\n");
  EXPECT_EQ(dump.out, "binary_file " + binary +
                          "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n"
                          "manual_display_mode_count 0\n\n");
  const ToolRun missing = RunTool(kQvpanel, {"\xC3\xA9.txt"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Unable to open input file: \xC3\xA9.txt (" +
                             Reason(Failure::kNoSuchFile) + ")\n");
}

TEST(WindowsFiles, HoldsAnOutputUnderEverySpellingAndRefusesDevices) {
  struct Case {
    const char* name;
    std::string text;
    std::string out;
    int status;
    std::map<std::string, std::string> files;  // besides in.txt
  } const cases[] = {
      {"another case and a backslash", NoModesText("out.bin", ".\\OUT.BIN"),
       "Binary File specified as out.bin\n"
       "Unable to open output file: .\\OUT.BIN (already open for writing)\n",
       1, {}},
      {"forward and backward slashes", NoModesText("sub/out.bin", "sub\\Out.Bin"),
       "Binary File specified as sub/out.bin\n"
       "Unable to open output file: sub\\Out.Bin (already open for writing)\n",
       1, {{"sub", "<not a file>"}}},
      // Names ignore case: the text is refused as an output of its own.
      {"the input in another case", NoModesText("out.bin", "IN.TXT"),
       "Binary File specified as out.bin\nUnable to open output file: IN.TXT (it is the input file)\n",
       1, {}},
      // Windows would send the bytes to the device, whatever the folder.
      {"NUL as the binary file", NoModesText("NUL", "out.inf"),
       "Unable to open output file: NUL (a device name on Windows)\n", 1, {}},
      {"a device in a folder", NoModesText("out.bin", "sub\\con.inf"),
       "Binary File specified as out.bin\n"
       "Unable to open output file: sub\\con.inf (a device name on Windows)\n",
       1, {}},
      // A folder, with either separator or a drive, stays out of the INF.
      {"a folder", NoModesText("sub\\out.bin", "out.inf"),
       NoModesAnnounce("sub\\out.bin", "out.inf", "out.bin"), 0,
       {{"out.inf", NoModesInf("out.inf", "out.bin")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directory(PathOf(dir.path() + "/sub"));
    dir.Write("in.txt", c.text);
    const LocalDate start = TodaysLocalDate();
    const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    std::map<std::string, std::string> files = c.files;
    files["in.txt"] = c.text;
    files["sub"] = "<not a file>";
    ExpectFiles(dir.Files(), files, start, TodaysLocalDate());
  }
}

// A new file renamed over a hard-linked output would leave the other name
// with the old bytes: the output is refused at its header line, and both
// names keep them.
TEST(WindowsFiles, RefusesAHardLinkedOutput) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText("out.bin", "out.inf"));
  dir.Write("out.bin", "old");
  std::filesystem::create_hard_link(PathOf(dir.path() + "/out.bin"),
                                    PathOf(dir.path() + "/link.bin"));
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "Unable to open output file: out.bin (it has 2 names; a new file would take this one "
            "and leave the others with the old content: remove the other names or name another "
            "file)\n");
  EXPECT_EQ(run.err, "");
  const std::map<std::string, std::string> files = {{"in.txt", NoModesText("out.bin", "out.inf")},
                                                    {"link.bin", "old"},
                                                    {"out.bin", "old"}};
  EXPECT_EQ(dir.Files(), files);
}

// A dump of an output that a compile holds fails with the system's sharing
// message, instead of reading a file that the compile may be writing.
TEST(WindowsFiles, RefusesToDumpAnOutputThatACompileHolds) {
  ScratchDir dir;
  ScratchDir reader;
  dir.Write("in.txt", NoModesText());
  dir.Write("out.bin", kNoModesBinary);
  const std::string binary = dir.path() + "\\out.bin";
  ToolRun during;
  RunSetup setup;
  setup.hooks = "pause:before-commit";
  setup.atPause = [&](int) { during = RunTool(kQvcustom, {binary}, reader.path()); };
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunToolWith(kHooked, {"in.txt"}, dir.path(), setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce());
  EXPECT_EQ(during.status, 1);
  EXPECT_EQ(during.out, "");
  EXPECT_EQ(during.err, "Unable to open input file: " + binary + " (" +
                            ErrorText(ERROR_SHARING_VIOLATION) + ")\n");
  ExpectFiles(dir.Files(),
              {{"in.txt", NoModesText()}, {"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}},
              start, TodaysLocalDate());
}

TEST(WindowsFiles, RefusesAReadOnlyOutputAndKeepsIt) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText("out.bin", "out.inf"));
  dir.Write("out.bin", "old");
  const std::wstring binary = PathOf(dir.path() + "/out.bin").wstring();
  ASSERT_TRUE(SetFileAttributesW(binary.c_str(), FILE_ATTRIBUTE_READONLY));
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  SetFileAttributesW(binary.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unable to open output file: out.bin (" + ErrorText(ERROR_ACCESS_DENIED) +
                         " The file is read-only.)\n");
  const std::map<std::string, std::string> files = {{"in.txt", NoModesText("out.bin", "out.inf")},
                                                    {"out.bin", "old"}};
  ExpectFiles(dir.Files(), files, start, TodaysLocalDate());
}

TEST(WindowsFiles, AnswersTheWindowsHelpSwitchWithTheHtmlManual) {
  // The programs' folder as Windows names it.
  std::string folder = QV_BINARY_DIR;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  struct Case {
    const std::string& program;
    const std::string& usage;
  } const cases[] = {{kQvcustom, kModeUsage}, {kQvpanel, kPanelUsage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string name = PathOf(c.program).stem().string();
    ScratchDir dir;
    const ToolRun run = RunTool(c.program, {"/?"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.usage + HelpOptions(name) + std::string(kTimingSourceHelp) +
                           "See the manual, " + folder +
                           "\\manual\\index.html, for the options and the file format.\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(WindowsFiles, EmbedTheManifestInBothPrograms) {
  const std::string manifest = Slurp(QV_SOURCE_DIR "/cmake/qvtools.manifest");
  ASSERT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos);
  for (const std::string& program : {kQvcustom, kQvpanel}) {
    SCOPED_TRACE(program);
    const HMODULE module =
        LoadLibraryExW(PathOf(program).wstring().c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    const HRSRC resource = FindResourceA(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    ASSERT_NE(resource, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    EXPECT_EQ(std::string(bytes, SizeofResource(module, resource)), manifest);
    FreeLibrary(module);
  }
}

TEST(WindowsFiles, ReadsNamesThatAreNotUtf8InTheAnsiCodePage) {
  // "Größe" as Notepad saves it in "ANSI" on a Western European system.
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  const std::string binary = "Gr\xF6\xDF" "e.bin";
  const std::string inf = "Gr\xF6\xDF" "e.inf";
  ScratchDir dir;
  dir.Write("in.txt", NoModesText(binary, inf));
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce(binary, inf));
  EXPECT_EQ(run.err, "");
  // The files carry the names in UTF-8 here, and the INF is the one of the
  // same text saved as UTF-8: UTF-16, with the names as they read.
  const std::string utf8Binary = "Gr\xC3\xB6\xC3\x9F" "e.bin";
  const std::string utf8Inf = "Gr\xC3\xB6\xC3\x9F" "e.inf";
  const std::map<std::string, std::string> files = {
      {"in.txt", NoModesText(binary, inf)},
      {utf8Binary, kNoModesBinary},
      {utf8Inf, NoModesInf(utf8Inf, utf8Binary)}};
  ExpectFiles(dir.Files(), files, start, TodaysLocalDate());
}

// A disk id from a text that Notepad saved as "ANSI" goes into the INF as
// that text saved as UTF-8 gives it; and once one of the names is not
// UTF-8, every one is read in the ANSI code page, even bytes that happen to
// make UTF-8, as Notepad wrote them all in one code page.
TEST(WindowsFiles, GivesAnAnsiTextTheInfOfTheSameTextInUtf8) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  struct Case {
    std::string binaryName;  // as the text holds them
    std::string diskId;
    std::string utf8BinaryName;  // as they read in code page 1252
    std::string utf8DiskId;
  } const cases[] = {
      {"out.bin", "Caf\xE9 Disk", "out.bin", "Caf\xC3\xA9 Disk"},
      // "é" in UTF-8 is "Ã©" in code page 1252.
      {"\xE9.bin", "Caf\xC3\xA9", "\xC3\xA9.bin", "Caf\xC3\x83\xC2\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8DiskId);
    const std::string text = "binary_file " + c.binaryName + " inf_file out.inf disk_id \"" +
                             c.diskId + "\" manual_display_mode_count 0\n";
    ScratchDir dir;
    dir.Write("in.txt", text);
    const LocalDate start = TodaysLocalDate();
    const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Binary File specified as " + c.binaryName +
                           "\n.Inf File specified as out.inf\nDisk ID = \"" + c.diskId + "\"\n");
    EXPECT_EQ(run.err, "");
    std::string inf;
    WriteDriverInf(InfVariant::kMode, inf, "out.inf", c.utf8DiskId, c.utf8BinaryName,
                   static_cast<int64_t>(kNoModesBinary.size()), TodaysLocalDate());
    ASSERT_TRUE(inf.starts_with("\xFF\xFE"));
    // The binary file's name as Windows takes a name that is not UTF-8.
    const std::string binaryFile = c.binaryName == "out.bin" ? "out.bin" : "\xC3\xA9.bin";
    ExpectFiles(dir.Files(), {{"in.txt", text}, {binaryFile, kNoModesBinary}, {"out.inf", inf}},
                start, TodaysLocalDate());
  }
}

TEST(WindowsFiles, WritesOutputsWhosePathsAreLongerThan260Characters) {
  // Six folders of 50 characters each below the scratch directory.
  std::string folder;
  for (char c = 'a'; c < 'g'; ++c) folder += std::string(50, c) + "\\";
  ScratchDir dir;
  std::error_code error;
  std::filesystem::create_directories(PathOf(dir.path() + "/" + folder), error);
  if (error) GTEST_SKIP() << "this system takes no path this long: " << error.message();
  const std::string binary = folder + "out.bin";
  const std::string inf = folder + "out.inf";
  dir.Write("in.txt", NoModesText(binary, inf));
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce(binary, inf, "out.bin"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read(binary), kNoModesBinary);
  ExpectFiles({{inf, dir.Read(inf)}}, {{inf, NoModesInf(inf, "out.bin")}}, start,
              TodaysLocalDate());
}

TEST(WindowsFiles, PrintsConsoleLinesWithCrLfAndKeepsBinaryBytesAsTheyAre) {
  // Every value holds 0x1A, the byte that ends a file read in text mode,
  // and the bytes of CR LF.
  std::string text = "binary_file in.bin inf_file in.inf disk_id \"x\"\n";
  for (const PanelKey& key : kPanelSwitchKeys) text += std::string(key.name) + " 0x0A0D1A1A\n";
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) text += std::string(key.name) + " 0x0A0D1A1A\n";
  }
  text += "extra_width 0x1A\nextra_height 0xA0D\n";
  ScratchDir dir;
  dir.Write("in.txt", text);
  ASSERT_EQ(RunTool(kQvpanel, {"in.txt"}, dir.path()).status, 0);
  // The words that the keys fill: the two switches, flags, panel_width to
  // vtotal, frequency; then the extra size.
  std::string binary = "QVXP_BIN" + std::string(136, '\0');
  for (const size_t offset : {size_t{8}, size_t{12}, size_t{20}, size_t{140}}) {
    SetWord(binary, offset, 0x0A0D1A1A);
  }
  for (size_t offset = 40; offset <= 112; offset += 4) SetWord(binary, offset, 0x0A0D1A1A);
  binary += std::string("\x1A\0\0\0\x0D\x0A\0\0", 8);
  EXPECT_EQ(dir.Read("in.bin"), binary);
  // Standard output goes to a file here, so its bytes are seen as written:
  // every line of the dump ends in CR LF.
  std::string expected;
  for (const char c : Golden("panel_ctrl_z.dump.txt")) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  const ToolRun dump = RunTool(kQvpanel, {"in.bin"}, dir.path(), dir.path() + "/dump.txt");
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "Binary Input File: in.bin\n");
  EXPECT_EQ(dir.Read("dump.txt"), expected);
  // The dump, CR LF and all, compiles back to the same bytes.
  std::filesystem::remove(PathOf(dir.path() + "/in.bin"));
  const ToolRun again = RunTool(kQvpanel, {"dump.txt"}, dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(dir.Read("in.bin"), binary);
}

// Afterwards out.bin and out.inf are both as they were, with nothing new
// beside them, or both new; only what no program can catch leaves the
// staged copies.
TEST(WindowsFiles, LeavesBothOutputsAsTheyWereOrBothNew) {
  const std::string announce = NoModesAnnounce();
  const std::map<std::string, std::string> oldFiles = {{"out.bin", "old binary"},
                                                       {"out.inf", "old inf"}};
  const std::string exists =
      "Unable to write output file: out.inf (" + ErrorText(ERROR_ALREADY_EXISTS) + ")\n";
  const std::string shared =
      "Unable to write output file: out.inf (" + ErrorText(ERROR_SHARING_VIOLATION) + ")\n";
  constexpr int kCtrlC = STATUS_CONTROL_C_EXIT & 0xFFFF;
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;  // besides in.txt
    const char* pause;
    PauseAction action;
    int status;
    int signal;
    std::string out;
    std::map<std::string, std::string> after;  // besides in.txt
    std::multiset<std::string> temporaries = {};  // the bytes of those left
  } const cases[] = {
      {"Ctrl-C before the commit", oldFiles, "before-commit", SendCtrlC, -1, kCtrlC,
       announce, oldFiles},
      {"Ctrl-C before the commit, new outputs", {}, "before-commit", SendCtrlC, -1,
       kCtrlC, announce, {}},
      {"killed before the commit, new outputs", {}, "before-commit", Kill, 9, 0, announce, {},
       {kNoModesBinary, NoModesInf()}},
      // A new output never replaces a file that another program put at its
      // name: the binary file, already in place, goes again.
      {"a file appears at a new output's name", {}, "before-commit", WriteInf, 1, 0,
       announce + exists, {{"out.inf", "someone else's"}}},
      // Between the closing of the held INF and its replacement another
      // program opens it: the binary file, already replaced, goes back.
      {"another program takes the INF", oldFiles, "handle-closed", TakeInf, 1, 0,
       announce + shared, oldFiles},
  };
  // Wine sends Ctrl-C only on a console of its own making, and only to all
  // of its processes: this test takes a new console, which the tool shares,
  // and keeps its own streams. (Wine 8 refuses Ctrl-C on the console that a
  // program started without a terminal gets, Ctrl-Break on any console,
  // and either to a process group.)
  const HANDLE streams[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                            GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  const BOOL allocated = AllocConsole();
  SetStdHandle(STD_INPUT_HANDLE, streams[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, streams[1]);
  SetStdHandle(STD_ERROR_HANDLE, streams[2]);
  ASSERT_TRUE(allocated) << GetLastError();
  const PHANDLER_ROUTINE passOn = [](DWORD) -> BOOL { return TRUE; };
  SetConsoleCtrlHandler(passOn, TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    for (const auto& [name, bytes] : c.before) dir.Write(name, bytes);
    std::vector<HANDLE> held;
    RunSetup setup;
    setup.hooks = std::string("pause:") + c.pause;
    setup.atPause = [&](int pid) { c.action(static_cast<DWORD>(pid), dir.path(), held); };
    const ToolRun run = RunToolWith(kHooked, {"in.txt"}, dir.path(), setup);
    for (const HANDLE file : held) CloseHandle(file);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> after = c.after;
    after["in.txt"] = NoModesText();
    std::multiset<std::string> temporaries;
    EXPECT_EQ(dir.FilesBesideTemporaries(temporaries), after);
    EXPECT_EQ(temporaries, c.temporaries);
  }
  SetConsoleCtrlHandler(passOn, FALSE);
}

TEST(WindowsFileLayer, GivesSystemErrorTextsWithoutTheirLineBreak) {
  for (int error : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
    const std::string text = ErrorText(error);
    EXPECT_FALSE(text.empty()) << error;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  }
  EXPECT_EQ(ErrorText(kAlreadyOpenError), "already open for writing");
  EXPECT_TRUE(IsSystemHelpSwitch("/?"));
  EXPECT_FALSE(IsSystemHelpSwitch("--help"));
}

// An output that a viewer or an editor holds open, with any sharing mode,
// is refused as that program's, and keeps its bytes.
TEST(WindowsFiles, SaysWhenAnotherProgramHoldsAnOutput) {
  const DWORD anySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (const DWORD sharing : {DWORD{0}, anySharing}) {
    SCOPED_TRACE(sharing);
    ScratchDir dir;
    dir.Write("in.txt", NoModesText());
    dir.Write("out.bin", "old binary");
    const HANDLE held = CreateFileW(PathOf(dir.path() + "/out.bin").c_str(), GENERIC_READ, sharing,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
    CloseHandle(held);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Unable to open output file: out.bin (another program has it open)\n");
    EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"in.txt", NoModesText()},
                                                                {"out.bin", "old binary"}}));
  }
}

}  // namespace
