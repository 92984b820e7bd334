// SPDX-License-Identifier: MIT
// What only Windows has: UTF-16 file names behind UTF-8 ones and ANSI ones,
// outputs held without sharing under names that differ in case, devices
// such as NUL, read-only files, "/?" and the HTML manual, the manifest, a
// text-mode console, and binary files whose 0x1A bytes are just bytes.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "display_timing.h"
#include "panel_file.h"
#include "platform_file.h"
#include "tool_runner.h"

namespace {

const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

TEST(WindowsFiles, TakesNamesWithAnyCharacterOnTheCommandLineAndInTheText) {
  const std::string input = "mod\xC3\xA8le \xE2\x82\xAC.txt";        // "modèle €.txt"
  const std::string binary = "sortie-\xCE\xB1\xF0\x9F\x98\x80.bin";  // Greek alpha, an emoji
  const std::string inf = "sortie-\xC3\xA9.inf";
  ScratchDir dir;
  dir.Write(input, NoModesText(binary, inf));
  const ToolRun run = RunTool(kQvcustom, {input}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce(binary, inf));
  const std::map<std::string, std::string> files = {
      {input, NoModesText(binary, inf)}, {binary, kNoModesBinary}, {inf, NoModesInf(inf, binary)}};
  EXPECT_EQ(dir.Files(), files);
  const ToolRun dump = RunTool(kQvcustom, {binary}, dir.path());
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "Binary Input File: " + binary + "\n");
  EXPECT_EQ(dump.out, "binary_file " + binary +
                          "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n"
                          "manual_display_mode_count 0\n\n");
  const ToolRun missing = RunTool(kQvpanel, {"\xC3\xA9.txt"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Unable to open input file: \xC3\xA9.txt (" +
                             Reason(Failure::kNoSuchFile) + ")\n");
  EXPECT_EQ(missing.err, "");
}

TEST(WindowsFiles, HoldsAnOutputUnderEverySpellingAndWritesDevicesInPlace) {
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
      {"NUL as the binary file", NoModesText("NUL", "out.inf"), NoModesAnnounce("NUL", "out.inf"), 0,
       {{"out.inf", NoModesInf("out.inf", "NUL")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directory(PathOf(dir.path() + "/sub"));
    dir.Write("in.txt", c.text);
    const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    std::map<std::string, std::string> files = c.files;
    files["in.txt"] = c.text;
    files["sub"] = "<not a file>";
    EXPECT_EQ(dir.Files(), files);
  }
}

TEST(WindowsFiles, WritesAHardLinkedOutputInPlace) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText("out.bin", "out.inf"));
  dir.Write("out.bin", "old");
  std::filesystem::create_hard_link(PathOf(dir.path() + "/out.bin"),
                                    PathOf(dir.path() + "/link.bin"));
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce("out.bin", "out.inf"));
  const std::map<std::string, std::string> files = {{"in.txt", NoModesText("out.bin", "out.inf")},
                                                    {"link.bin", kNoModesBinary},
                                                    {"out.bin", kNoModesBinary},
                                                    {"out.inf", NoModesInf("out.inf", "out.bin")}};
  EXPECT_EQ(dir.Files(), files);
}

TEST(WindowsFiles, RefusesAReadOnlyOutputAndKeepsIt) {
  ScratchDir dir;
  dir.Write("in.txt", NoModesText("out.bin", "out.inf"));
  dir.Write("out.bin", "old");
  const std::wstring binary = PathOf(dir.path() + "/out.bin").wstring();
  ASSERT_TRUE(SetFileAttributesW(binary.c_str(), FILE_ATTRIBUTE_READONLY));
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  SetFileAttributesW(binary.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Unable to open output file: out.bin (" + Reason(Failure::kFolder) + ")\n");
  const std::map<std::string, std::string> files = {{"in.txt", NoModesText("out.bin", "out.inf")},
                                                    {"out.bin", "old"}};
  EXPECT_EQ(dir.Files(), files);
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
    EXPECT_EQ(run.out, c.usage +
                           "   " + name + " -            reads the file from standard input\n" +
                           "   " + name + " --names file dumps a binary file with constants by name\n" +
                           "   " + name + " --help | /?  prints this help\n" +
                           "   " + name + " --version    prints the version\n" +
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
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce(binary, inf));
  EXPECT_EQ(run.err, "");
  // The files carry the names in UTF-8 here, and the INF the text's bytes.
  const std::map<std::string, std::string> files = {
      {"in.txt", NoModesText(binary, inf)},
      {"Gr\xC3\xB6\xC3\x9F" "e.bin", kNoModesBinary},
      {"Gr\xC3\xB6\xC3\x9F" "e.inf", NoModesInf(inf, binary)}};
  EXPECT_EQ(dir.Files(), files);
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
  const ToolRun run = RunTool(kQvcustom, {"in.txt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NoModesAnnounce(binary, inf));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read(binary), kNoModesBinary);
  EXPECT_EQ(dir.Read(inf), NoModesInf(inf, binary));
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
  for (size_t offset : {8, 12, 20, 140}) SetWord(binary, offset, 0x0A0D1A1A);
  for (size_t offset = 40; offset <= 112; offset += 4) SetWord(binary, offset, 0x0A0D1A1A);
  binary += std::string("\x1A\0\0\0\x0D\x0A\0\0", 8);
  EXPECT_EQ(dir.Read("in.bin"), binary);
  // Standard output goes to a file here, so its bytes are seen as written:
  // every line of the dump ends in CR LF.
  std::string expected = "binary_file in.bin\r\ninf_file custom.inf\r\n"
                         "disk_id = \"Reverse Engineered Registry File\"\r\n";
  for (const PanelKey& key : kPanelSwitchKeys) expected += std::string(key.name) + " 168630810\r\n";
  expected += "\r\n";
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) expected += std::string(key.name).append(23 - std::strlen(key.name), ' ') +
                                 "0xA0D1A1A\r\n";
  }
  expected += "\r\nextra_width            0x1A\r\nextra_height           0xA0D\r\n";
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

TEST(WindowsFileLayer, GivesSystemErrorTextsWithoutTheirLineBreak) {
  for (int error : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
    const std::string text = ErrorText(error);
    EXPECT_FALSE(text.empty()) << error;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  }
  EXPECT_EQ(ErrorText(kAlreadyOpenError), "already open for writing");
  EXPECT_TRUE(IsHelpSwitch("/?"));
  EXPECT_TRUE(IsHelpSwitch("--help"));
  EXPECT_FALSE(IsHelpSwitch("-?"));
}

}  // namespace
