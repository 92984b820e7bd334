// SPDX-License-Identifier: MIT
// Slips that anyone makes once and that must never cost a file: each tool
// given the other's binary file, an output named like the input, names with
// blanks, and a disk id over several lines, which no INF can carry.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "le32.h"
#include "mode_text.h"
#include "tool_runner.h"

namespace {

// Runs the two built tools on inputs that hold common mistakes and compares exit status, standard
// output, standard error and the files left behind. Small builders make the binary files and the
// expected messages, and tables of cases combine them and go one by one to ExpectToolCase. Two
// tests call RunTool in a ScratchDir themselves, one because it needs a hard link in place and one
// because its second run compiles what the first one printed. An expected file map names the whole
// content of the directory, so an output left over after a refusal fails a case just as a damaged
// input does.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

// A panel file as qvpanel writes it, with `extras` extra sizes.
std::string PanelFile(uint32_t showCrtModes, int extras) {
  // The fixed part is 144 bytes: 8 of signature, 4 for show_crt_modes and 132 of zeros. The sizes
  // follow at 8 bytes each, so PanelFile(0, 2) is 160 bytes long. The zeros have to be appended
  // before SetWord is called, since it writes at offsets inside them.
  std::string bytes = "QVXP_BIN";
  AppendLe32(bytes, showCrtModes);
  bytes.append(132, '\0');
  // Kept equal to hactive below, because qvpanel warns about a panel width that differs from it.
  SetWord(bytes, 40, 800);  // panel_width
  SetWord(bytes, 68, 800);  // hactive
  // Each extra size is a width and a height, appended after the fixed part, and no count of them
  // is stored in the bytes built here.
  for (int i = 0; i < extras; ++i) {
    AppendLe32(bytes, 640);
    AppendLe32(bytes, 480);
  }
  return bytes;
}

std::string Refusal(const std::string& name, const std::string& why) {
  // The first line announces the input before its content has been judged, so it stands in front
  // of a refusal too. Both lines belong to standard error; the cases that use this expect an empty
  // standard output.
  return "Binary Input File: " + name + "\nInvalid binary file: " + name + " - " + why + "\n";
}

std::string DumpOfNoModes(const std::string& binaryLine) {
  // The caller passes the name as the dump should spell it, with quotes where they are needed. The
  // INF name and the disk id are fixed words, because a file of no modes is just a signature and a
  // count and carries neither.
  return "binary_file " + binaryLine +
         "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n"
         "manual_display_mode_count 0\n\n";
}

TEST(Slips, EachToolRefusesTheOthersBinaryFile) {
  // A default shape gives a mode without tables, whose record takes 212 bytes after the 12 bytes
  // of signature and count.
  const ModeShape plain;
  const ModeShape coefficients{0, 0, true};
  const std::string mode = ModeBinary(&plain, 1);
  const std::string modeAndWord = ModeBinary(&coefficients, 1) + std::string(4, '\0');
  // Read as a mode file, the word after the signature is the mode count. It is 0 here, so
  // everything after byte 12 is left over: 160 - 12 = 148 bytes, the number in the expected
  // message.
  const std::string panel = PanelFile(0, 2);
  // With show_crt_modes 1 the same word reads as one mode, whose record would end at 12 + 212 =
  // 224, beyond the 144 bytes of this file.
  const std::string panelShowingModes = PanelFile(1, 0);
  std::string reserved = PanelFile(1, 0);
  SetWord(reserved, 116, 1);  // vactive_even
  std::string twoReserved = reserved;
  // Set after the word at 116 but lying before it in the file: the refusal names offset 24, so the
  // report goes by position and stops at the first word that is not 0.
  SetWord(twoReserved, 24, 0x300);  // src_width
  const std::string noModes = ModeBinary(&plain, 0);
  // Only the signature and the count of 1 are left. That is too short for a panel record and lacks
  // the mode it announces, so the refusal has no hint at the other tool.
  const std::string oneModeCut = ModeBinary(&plain, 1).substr(0, 12);
  // This and the next string bring the closing parenthesis of the hint; the opening one stands in
  // each case, after the reason.
  const std::string modeFile = "a mode file? qvcustom reads those)";
  const std::string panelFile = "a panel file? qvpanel reads those)";
  // A case lists its name, tool, arguments, files before the run, standard input, expected
  // standard output, expected standard error, exit status and files after the run. The last map
  // repeats the input, which proves that a refusal leaves it as it was.
  const ToolCase cases[] = {
      {"a mode file given to qvpanel", kQvpanel, {"x.bin"}, {{"x.bin", mode}}, "", "",
       Refusal("x.bin", "the word at offset 16 is not 0 (" + modeFile), 1, {{"x.bin", mode}}},
      // show_crt_modes 0 is read as a count of no modes.
      {"a panel file given to qvcustom", kQvcustom, {"x.bin"}, {{"x.bin", panel}}, "", "",
       Refusal("x.bin", "its last 148 bytes belong to no mode (" + panelFile), 1,
       {{"x.bin", panel}}},
      {"a panel file that shows CRT modes given to qvcustom", kQvcustom, {"x.bin"},
       {{"x.bin", panelShowingModes}}, "", "",
       Refusal("x.bin", "the record of mode 0 lies beyond the end of the file (" + panelFile), 1,
       {{"x.bin", panelShowingModes}}},
      {"a mode file with a word after its last table", kQvcustom, {"x.bin"},
       {{"x.bin", modeAndWord}}, "", "",
       Refusal("x.bin", "its last 4 bytes belong to no mode (" + panelFile), 1,
       {{"x.bin", modeAndWord}}},
      {"a panel file with a reserved word set", kQvpanel, {"x.bin"}, {{"x.bin", reserved}}, "",
       "", Refusal("x.bin", "the word at offset 116 is not 0 (" + modeFile), 1,
       {{"x.bin", reserved}}},
      {"a panel file with two reserved words set", kQvpanel, {"-"}, {}, twoReserved, "",
       Refusal("-", "the word at offset 24 is not 0 (" + modeFile), 1, {}},
      // The mode file of no modes, 12 bytes, is shorter than a panel record.
      {"a mode file of no modes given to qvpanel", kQvpanel, {"x.bin"}, {{"x.bin", noModes}},
       "", "",
       Refusal("x.bin", "the panel record lies beyond the end of the file (" + modeFile), 1,
       {{"x.bin", noModes}}},
      {"a short file that neither tool reads", kQvpanel, {"x.bin"}, {{"x.bin", oneModeCut}},
       "", "", Refusal("x.bin", "the panel record lies beyond the end of the file"), 1,
       {{"x.bin", oneModeCut}}},
      // A word that no panel key fills keeps qvpanel from reading it whole.
      {"a panel file that qvpanel refuses too", kQvcustom, {"x.bin"}, {{"x.bin", reserved}},
       "", "", Refusal("x.bin", "the record of mode 0 lies beyond the end of the file"), 1,
       {{"x.bin", reserved}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(Slips, RefusesAnOutputThatIsTheInput) {
  // The rest of a text that would compile, so the output name is the only reason for a refusal.
  const std::string tail = " disk_id \"x\" manual_display_mode_count 0";
  const std::string binary = "binary_file in.txt inf_file out.inf" + tail;
  // The same file by another spelling, which a plain comparison of the two names would miss.
  const std::string dotted = "binary_file ./in.txt inf_file out.inf" + tail;
  const std::string inf = "binary_file out.bin inf_file in.txt" + tail;
  // This text ends after the disk id, which is enough: output names are acted on as soon as they
  // are read, so the refusal comes before a panel key is missed.
  const std::string panelInf = "binary_file out.bin inf_file ./in.txt disk_id \"x\"";
  const std::string refused = " (it is the input file)\n";
  // The expected file maps hold the input alone. In the INF cases out.bin has already been
  // announced when the second name is refused, so a tool that left it behind would fail here.
  const ToolCase cases[] = {
      {"binary file", kQvcustom, {"in.txt"}, {{"in.txt", binary}}, "",
       "Unable to open output file: in.txt" + refused, "", 1, {{"in.txt", binary}}},
      {"binary file spelled otherwise", kQvcustom, {"in.txt"}, {{"in.txt", dotted}}, "",
       "Unable to open output file: ./in.txt" + refused, "", 1, {{"in.txt", dotted}}},
      // The binary file opened first is removed again.
      {"INF", kQvcustom, {"in.txt"}, {{"in.txt", inf}}, "",
       "Binary File specified as out.bin\nUnable to open output file: in.txt" + refused, "", 1,
       {{"in.txt", inf}}},
      {"panel INF", kQvpanel, {"in.txt"}, {{"in.txt", panelInf}}, "",
       "Binary File specified as out.bin\nUnable to open output file: ./in.txt" + refused, "", 1,
       {{"in.txt", panelInf}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(Slips, NamesTheOtherToolForTheOthersText) {
  // Two panel keys suffice, since qvcustom stops at the first of them, where it wants its mode
  // count.
  const std::string panelText = "binary_file out.bin\ninf_file out.inf\ndisk_id \"x\"\n"
                                "show_crt_modes 1\nsimultaneous_CRT 0\n";
  const std::string modeText = NoModesText();
  // Both outputs are announced before the fourth key is read, hence NoModesAnnounce in front of
  // each error. They must be gone again afterwards, because the maps list only the text. The hint
  // depends on the exact key: one letter less, show_crt_mode, gives the same error without it.
  const ToolCase cases[] = {
      {"a panel text given to qvcustom", kQvcustom, {"in.txt"}, {{"in.txt", panelText}}, "",
       NoModesAnnounce() +
           "Invalid File Syntax!  Fourth line should be 'manual_display_mode_count xxxx'\n"
           "(a panel text? qvpanel reads those)\n",
       "", 1, {{"in.txt", panelText}}},
      {"a mode text given to qvpanel", kQvpanel, {"in.txt"}, {{"in.txt", modeText}}, "",
       NoModesAnnounce() +
           "Error on line 4 - Expected show_crt_modes  Read manual_display_mode_count\n"
           "(a mode text? qvcustom reads those)\n",
       "", 1, {{"in.txt", modeText}}},
      // Another key in that place is no text of the other tool.
      {"another fourth key", kQvcustom, {"in.txt"},
       {{"in.txt", Replaced(panelText, "show_crt_modes", "show_crt_mode")}}, "",
       NoModesAnnounce() +
           "Invalid File Syntax!  Fourth line should be 'manual_display_mode_count xxxx'\n",
       "", 1, {{"in.txt", Replaced(panelText, "show_crt_modes", "show_crt_mode")}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(Slips, RefusesAnOutputNamedLikeStandardInput) {
  const std::string tail = " disk_id \"x\" manual_display_mode_count 0";
  // As an argument a single dash means standard input. A file of that name could not be given back
  // to the tool in the same spelling, so it is refused as an output.
  const std::string binary = "binary_file - inf_file out.inf" + tail;
  // Quotes only delimit a name and do not turn the dash into an ordinary one.
  const std::string quoted = "binary_file \"-\" inf_file out.inf" + tail;
  const std::string inf = "binary_file out.bin inf_file -" + tail;
  const std::string refused = "Unable to open output file: - (it names standard input: write a "
                              "file name)\n";
  // The announcement of out.bin does not mean that its old content is gone: in the last case the
  // bytes "old" must survive the refusal of the INF name that follows.
  const ToolCase cases[] = {
      {"binary file", kQvcustom, {"in.txt"}, {{"in.txt", binary}}, "", refused, "", 1,
       {{"in.txt", binary}}},
      {"binary file in quotes", kQvpanel, {"in.txt"}, {{"in.txt", quoted}}, "", refused, "", 1,
       {{"in.txt", quoted}}},
      // The binary file opened first is removed again; an old one keeps its bytes.
      {"INF", kQvcustom, {"in.txt"}, {{"in.txt", inf}}, "",
       "Binary File specified as out.bin\n" + refused, "", 1, {{"in.txt", inf}}},
      {"INF beside an old binary file", kQvcustom, {"in.txt"},
       {{"in.txt", inf}, {"out.bin", "old"}}, "", "Binary File specified as out.bin\n" + refused,
       "", 1, {{"in.txt", inf}, {"out.bin", "old"}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(Slips, RefusesAnOutputThatIsTheInputUnderAnotherName) {
  // The output is link.txt, a second directory entry for the input. The two paths stay different
  // however they are resolved, so only the identity of the file itself can show that they are one.
  const std::string text = "binary_file link.txt inf_file out.inf disk_id \"x\" "
                           "manual_display_mode_count 0";
  struct Way {
    const char* name;
    std::vector<std::string> args;
    // Empty when the tool opens the input by name; otherwise the file that is connected to
    // standard input, where the tool gets no name to compare.
    std::string stdinName;
  } const ways[] = {
      {"a hard link", {"in.txt"}, ""},
      {"a hard link to standard input", {"-"}, "in.txt"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ScratchDir dir;
    dir.Write("in.txt", text);
    // The link can be made only once in.txt exists, so the write has to come first.
    std::filesystem::create_hard_link(PathOf(dir.path() + "/in.txt"),
                                      PathOf(dir.path() + "/link.txt"));
    const std::string stdinPath = way.stdinName.empty() ? "" : dir.path() + "/" + way.stdinName;
    // The longer call passes an empty text for standard input and then the path of the file to
    // connect in its place.
    const ToolRun run = way.stdinName.empty()
                            ? RunTool(kQvcustom, way.args, dir.path())
                            : RunTool(kQvcustom, way.args, dir.path(), "", stdinPath);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Unable to open output file: link.txt (it is the input file)\n");
    EXPECT_EQ(run.err, "");
    // Both entries must still be there with the full text. Truncating the output would empty both,
    // and removing it would drop link.txt.
    const std::map<std::string, std::string> files = {{"in.txt", text}, {"link.txt", text}};
    EXPECT_EQ(dir.Files(), files);
  }
}

TEST(Slips, ReadsOutputNamesInDoubleQuotes) {
  const std::string tail = "disk_id \"x\" manual_display_mode_count 0";
  // The text goes on right after the closing quote.
  const std::string blanks = "binary_file \"my out (1).bin\"inf_file \"a (b) c.inf\"\n" + tail;
  // An empty name is a value that was read, not a missing one, so the failure is one of opening
  // the file. The two blanks in the expected message are those on either side of the empty name.
  const std::string empty = "binary_file \"\" inf_file out.inf " + tail;
  const ToolCase cases[] = {
      {"blanks and parentheses", kQvcustom, {"in.txt"}, {{"in.txt", blanks}}, "",
       NoModesAnnounce("my out (1).bin", "a (b) c.inf"), "", 0,
       {{"in.txt", blanks},
        {"my out (1).bin", kNoModesBinary},
        {"a (b) c.inf", NoModesInf("a (b) c.inf", "my out (1).bin")}}},
      {"an empty name", kQvcustom, {"in.txt"}, {{"in.txt", empty}}, "",
       "Unable to open output file:  (" + Reason(Failure::kEmptyName) + ")\n", "", 1,
       {{"in.txt", empty}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(Slips, DumpsNamesWithBlanksInQuotesAndCompilesThemBack) {
  // The second name has no blank: parentheses alone already make the dump put a name in quotes.
  for (const std::string name : {"tv 1.bin", "tv(1).bin"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write(name, kNoModesBinary);
    // The dump goes to standard output and the announcement to standard error, so that saving
    // standard output gives a text which compiles as it is.
    const ToolRun dump = RunTool(kQvcustom, {name}, dir.path());
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, DumpOfNoModes("\"" + name + "\""));
    EXPECT_EQ(dump.err, "Binary Input File: " + name + "\n");
    dir.Write("dump.txt", dump.out);
    // Removed so that the second run has to create the binary file; otherwise the old one would
    // satisfy the comparison below without being written.
    std::filesystem::remove(PathOf(dir.path() + "/" + name));
    // The INF carries the date of its compile. Taking the date before the run and again after it
    // keeps the test from failing when midnight falls in between.
    const LocalDate start = TodaysLocalDate();
    const ToolRun again = RunTool(kQvcustom, {"dump.txt"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, DumpCompileAnnounce(name));
    EXPECT_EQ(again.err, "");
    ExpectFiles(dir.Files(),
                {{"dump.txt", dump.out},
                 {name, kNoModesBinary},
                 {"custom.inf",
                  NoModesInf("custom.inf", name, "Reverse Engineered Registry File")}},
                start, TodaysLocalDate());
  }
}

// Setup ends an INF line at CR or LF, quoted or not, and stops reading the
// file at a Ctrl-Z: a disk id holding one is refused at the line of its
// opening quote, in place of the line that names it, by a compile and by a
// check alike. Nothing is written; outputs that were there keep their bytes.
TEST(Slips, RefusesADiskIdThatAnInfCannotCarry) {
  // A compile opens and announces both outputs before it reaches the disk id. A check opens none,
  // so its cases expect the refusal alone.
  const std::string both = "Binary File specified as out.bin\n.Inf File specified as out.inf\n";
  const auto refusal = [](int line) {
    return "Error on line " + std::to_string(line) +
           " - the disk id holds a line break or a Ctrl-Z, which an INF cannot carry\n";
  };
  // The line feeds before the opening quote count, those inside do not.
  const std::string lineFeed = "binary_file out.bin\ninf_file out.inf\ndisk_id\n=\n\"a\nb\n\"\n"
                               "manual_display_mode_count 0\n";
  const std::string crLf = "binary_file out.bin\r\ninf_file out.inf\r\ndisk_id = \"QV\r\n"
                           "Disk\"\r\nshow_crt_modes 1\r\n";
  const std::string carriageReturn =
      "binary_file out.bin inf_file out.inf disk_id \"a\rb\" manual_display_mode_count 0";
  const std::string ctrlZ = "binary_file out.bin\ninf_file out.inf\n\ndisk_id \"QV Disk\x1A\"\n"
                            "show_crt_modes 1\n";
  const std::map<std::string, std::string> old = {{"out.bin", "old binary"}, {"out.inf", "old inf"}};
  // Works on a copy of the old outputs and adds the text. The same map serves as the files before
  // and after the run, so old outputs have to come through the refusal unchanged.
  const auto with = [&old](const std::string& text) {
    std::map<std::string, std::string> files = old;
    files["in.txt"] = text;
    return files;
  };
  const ToolCase cases[] = {
      {"a line feed", kQvcustom, {"in.txt"}, {{"in.txt", lineFeed}}, "", both + refusal(5), "", 1,
       {{"in.txt", lineFeed}}},
      {"CR LF, over old outputs", kQvpanel, {"in.txt"}, with(crLf), "", both + refusal(3), "", 1,
       with(crLf)},
      {"a carriage return", kQvcustom, {"in.txt"}, {{"in.txt", carriageReturn}}, "",
       both + refusal(1), "", 1, {{"in.txt", carriageReturn}}},
      {"a Ctrl-Z", kQvpanel, {"in.txt"}, {{"in.txt", ctrlZ}}, "", both + refusal(4), "", 1,
       {{"in.txt", ctrlZ}}},
      {"a check of a mode text", kQvcustom, {"--check", "in.txt"}, {{"in.txt", lineFeed}}, "",
       refusal(5), "", 1, {{"in.txt", lineFeed}}},
      {"a check of a panel text", kQvpanel, {"--check", "in.txt"}, {{"in.txt", ctrlZ}}, "",
       refusal(4), "", 1, {{"in.txt", ctrlZ}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

}  // namespace
