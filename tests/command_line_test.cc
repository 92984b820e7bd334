// SPDX-License-Identifier: MIT
// What both tools share with every careful command-line tool: exit
// statuses, --help, --version, "-" for standard input, byte-order marks and
// UTF-16 texts, open failures that say why, and no output left behind by a
// failed run.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "converter.h"
#include "platform_file.h"
#include "tool_runner.h"

namespace {

// Tests the command line at two levels. The parsing tests call ParseCommandLine and HelpOptions in
// this process, and Parsed flattens each result to one line for comparison. The other tests run
// the built qvcustom and qvpanel programs and compare standard output, standard error, exit status
// and the files left in the folder, mostly as ToolCase rows handed to ExpectToolCase. Many rows
// start from the same small text without modes, altered in one place, so its announcement and
// outputs serve as the expected result.
const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

const std::string kNoModes = NoModesText();
const std::string kAnnounce = NoModesAnnounce();

// Puts a carriage return before each line feed. It does not look for one already there, so the
// text passed in must have bare line feeds, or "\r\n" would become "\r\r\n".
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Compares the whole help block, so a new option, a changed synopsis or a different column width
// shows up here. The "/?" line is expected only where IsSystemHelpSwitch accepts that word, which
// keeps the test valid on each platform.
TEST(CommandLine, ListsTheOptionsAfterTheUsageText) {
  EXPECT_EQ(HelpOptions("qvpanel"),
            std::string(
                "   qvpanel -                      reads the file from standard input\n"
                "   qvpanel --names file           dumps a binary file with constants by name\n"
                "   qvpanel --check file           says whether the file's timings can work\n"
                "   qvpanel --json file            prints the file, or with --check the report, "
                "as JSON\n"
                "   qvpanel --timing source        prints a text for the timings a source names\n"
                "   qvpanel --export format file   prints the file's timings as modeline, dt, hdmi "
                "or edid\n"
                "   qvpanel --help | -h            prints this help\n"
                "   qvpanel -?                     prints this help\n") +
                (IsSystemHelpSwitch("/?") ? "   qvpanel /?                     prints this help\n"
                                          : "") +
                "   qvpanel --version              prints the version\n"
                "   qvpanel -- file                reads a file whose name looks like an option\n");
}

// The parse of `words` by `options`, in a line: each option given and its
// value, then the file; or "no command".
std::string Parsed(std::span<const CommandOption> options, const std::vector<std::string>& words) {
  // The words exclude the program name; an empty list is therefore a command line without
  // arguments, and gives no command.
  const std::optional<CommandLine> line = ParseCommandLine(words, options);
  if (!line) return "no command";
  std::string text;
  for (const GivenOption& given : line->options) {
    for (const CommandOption& option : options) {
      // Several words can share an id. Rows without a synopsis are skipped and the first match
      // ends the search, so "-h" and "-?" both come out as "--help". Without the break, an id with
      // two such rows would be printed twice.
      if (option.id == given.id && !option.synopsis.empty()) {
        text += std::string(option.word) + (option.takesValue ? "=" + given.value : "") + " ";
        break;
      }
    }
  }
  // Each option has left a blank behind it, so the file part can follow directly, as in "--check
  // --json file x.bin".
  return text + (line->file ? "file " + *line->file : "no file");
}

// The rows fix how a word's place decides its meaning. In "--check --help" the second word is last
// and so names a file, while "--help" by itself is an option since it reads none. "--" ends the
// options, yet alone it is a file name too. The rows after these hold what must be rejected:
// missing files, surplus words, repeats, unknown options and pairs that do not go together.
TEST(CommandLine, TakesTheLastWordAsTheFileAndTheWordsBeforeAsOptions) {
  struct Case {
    std::vector<std::string> words;
    const char* parsed;
  } const cases[] = {
      {{"in.txt"}, "file in.txt"},
      {{"-"}, "file -"},
      {{"--"}, "file --"},
      {{"--help"}, "--help no file"},
      {{"-h"}, "--help no file"},
      {{"-?"}, "--help no file"},
      {{"--version"}, "--version no file"},
      {{"--names", "x.bin"}, "--names file x.bin"},
      {{"--json", "x.bin"}, "--json file x.bin"},
      {{"--check", "--json", "x.bin"}, "--check --json file x.bin"},
      // The last word is the file, whatever it looks like.
      {{"--check", "--help"}, "--check file --help"},
      {{"--names", "--names"}, "--names file --names"},
      {{"--", "--help"}, "file --help"},
      {{"--check", "--", "--version"}, "--check file --version"},
      {{"--", "-"}, "file -"},
      // No command.
      {{}, "no command"},
      {{"--names"}, "no command"},
      {{"--check"}, "no command"},
      {{"--help", "--version"}, "no command"},
      {{"--help", "in.txt"}, "no command"},
      {{"in.txt", "--check"}, "no command"},
      {{"a", "b"}, "no command"},
      {{"--names", "--check", "x"}, "no command"},
      {{"--check", "--names", "x"}, "no command"},
      {{"--check", "--check", "x"}, "no command"},
      {{"--json", "--names", "x"}, "no command"},
      {{"--json", "--json", "x"}, "no command"},
      {{"--json", "--export", "modeline", "x"}, "no command"},
      {{"--json", "--timing", "dmt:640x480@60"}, "no command"},
      {{"--json"}, "no command"},
      {{"--", "a", "b"}, "no command"},
      {{"--", "--", "x"}, "no command"},
      {{"--nmes", "x"}, "no command"},
  };
  // The trace shows the expected parse, which many of the rejected rows share; the words
  // themselves are not in it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parsed);
    EXPECT_EQ(Parsed(kCommandOptions, c.words), c.parsed);
  }
}

// Rows of the shapes that options may take: a value that may repeat and
// reads no file, a value before the file that goes with nothing, and one
// that goes with --check, which the --check row does not say.
TEST(CommandLine, ReadsValuesRepeatsAndPairsFromTheRows) {
  // A copy, so that rows can be added for this test without touching the table the tools use.
  std::vector<CommandOption> options(kCommandOptions.begin(), kCommandOptions.end());
  // With readsFile false the command is complete without a file, and a further word such as
  // "x.txt" makes it invalid. With repeats true, "--timing a --timing b" keeps both values in the
  // order given.
  options.push_back({.word = "--timing", .id = OptionId{10}, .synopsis = "--timing SOURCE",
                     .takesValue = true, .repeats = true, .readsFile = false});
  // Neither repeats nor goesWith is set here, so a second --export or an added --check must be
  // refused, and the file is still required after the value.
  options.push_back({.word = "--export", .id = OptionId{11}, .synopsis = "--export FORMAT",
                     .takesValue = true});
  // Only this row names the pairing, yet the cases expect it to hold in both orders, "--json
  // --check" and "--check --json".
  options.push_back({.word = "--json", .id = OptionId{12}, .synopsis = "--json",
                     .goesWith = OptionBit(OptionId::kCheck)});
  struct Case {
    std::vector<std::string> words;
    const char* parsed;
  } const cases[] = {
      {{"--timing", "dmt"}, "--timing=dmt no file"},
      // A value is the next word, whatever it looks like.
      {{"--timing", "--check"}, "--timing=--check no file"},
      {{"--timing", "a", "--timing", "b"}, "--timing=a --timing=b no file"},
      {{"--export", "csv", "x.bin"}, "--export=csv file x.bin"},
      {{"--json", "--check", "x.bin"}, "--json --check file x.bin"},
      {{"--check", "--json", "x.bin"}, "--check --json file x.bin"},
      // No command: a value or a file missing, a file where none is read,
      // an option given twice, options that do not go together.
      {{"--timing"}, "no command"},
      {{"--timing", "a", "x.txt"}, "no command"},
      {{"--timing", "a", "--", "x.txt"}, "no command"},
      {{"--timing", "a", "--check", "x.txt"}, "no command"},
      {{"--export", "csv"}, "no command"},
      {{"--export"}, "no command"},
      {{"--export", "a", "--export", "b", "x"}, "no command"},
      {{"--json", "--names", "x.bin"}, "no command"},
      {{"--export", "csv", "--check", "x.bin"}, "no command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parsed);
    EXPECT_EQ(Parsed(options, c.words), c.parsed);
  }
  // Help makes room for the longest synopsis.
  EXPECT_EQ(HelpOptions("q", std::span(options).last(3)),
            "   q -                 reads the file from standard input\n"
            "   q --timing SOURCE   \n"
            "   q --export FORMAT   \n"
            "   q --json            \n");
}

// Help and version requests give status 0. A command line that cannot be parsed gives status 2 and
// the bare usage text on standard output, without the option list that --help adds.
TEST(CommandLine, AnswersHelpVersionAndStandardInput) {
  const std::string seeMode = HelpAfterUsage(kQvcustom);
  const std::string seePanel = HelpAfterUsage(kQvpanel);
  // What a successful compile from standard input leaves in the folder. The output names come from
  // the text itself, and no input file appears because none was written.
  const std::map<std::string, std::string> compiled = {{"out.bin", kNoModesBinary},
                                                       {"out.inf", NoModesInf()}};
  // Each row gives a name, the tool, its arguments, the files present before, standard input, the
  // expected standard output and standard error, the exit status and the files expected
  // afterwards. Input files must be listed again in the last column, since they have to survive
  // the run.
  const ToolCase cases[] = {
      {"help", kQvcustom, {"--help"}, {}, "", kModeUsage + seeMode, "", 0, {}},
      {"panel help", kQvpanel, {"--help"}, {}, "", kPanelUsage + seePanel, "", 0, {}},
      {"short help", kQvcustom, {"-h"}, {}, "", kModeUsage + seeMode, "", 0, {}},
      {"help with a question mark", kQvpanel, {"-?"}, {}, "", kPanelUsage + seePanel, "", 0, {}},
      {"version", kQvcustom, {"--version"}, {}, "", "qvcustom (qvtools) " QV_VERSION "\n", "", 0,
       {}},
      {"panel version", kQvpanel, {"--version"}, {}, "", "qvpanel (qvtools) " QV_VERSION "\n", "",
       0, {}},
      {"no argument", kQvcustom, {}, {}, "", kModeUsage, "", 2, {}},
      {"two arguments", kQvpanel, {"--help", "--version"}, {}, "", kPanelUsage, "", 2, {}},
      {"an option without its file", kQvcustom, {"--check"}, {}, "", kModeUsage, "", 2, {}},
      {"an option twice", kQvcustom, {"--names", "--names", "x.bin"}, {}, "", kModeUsage, "", 2,
       {}},
      {"options that do not go together", kQvpanel, {"--check", "--names", "x.bin"}, {}, "",
       kPanelUsage, "", 2, {}},
      {"an unknown option", kQvcustom, {"--name", "x.bin"}, {}, "", kModeUsage, "", 2, {}},
      {"a file after --", kQvcustom, {"--", "--help"}, {{"--help", kNoModes}}, "", kAnnounce, "",
       0, {{"--help", kNoModes}, {"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}}},
      {"a check of a file named --help", kQvcustom, {"--check", "--help"},
       {{"--help", kNoModes}}, "", "Timing sets: 0, findings: 0\n", "", 0,
       {{"--help", kNoModes}}},
      {"a file named --help", kQvcustom, {"./--help"}, {{"--help", kNoModes}}, "", kAnnounce, "", 0,
       {{"--help", kNoModes}, {"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}}},
      {"text on standard input", kQvcustom, {"-"}, {}, kNoModes, kAnnounce, "", 0, compiled},
      {"binary file on standard input", kQvcustom, {"-"}, {}, kNoModesBinary,
       "binary_file -\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n"
       "manual_display_mode_count 0\n\n",
       "Binary Input File: -\n", 0, {}},
      {"panel binary file cut short on standard input", kQvpanel, {"-"}, {}, "QVXP_BIN", "",
       "Binary Input File: -\nInvalid binary file: - - the panel record lies beyond the end of "
       "the file\n",
       1, {}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

TEST(CommandLine, ReadsTextsWithByteOrderMarks) {
  const std::string invalid = "Invalid file: in.txt is not valid UTF-16 text\n";
  const std::map<std::string, std::string> none;
  struct Text {
    const char* name;
    std::string bytes;
    std::string out;
    int status;
    // The disk id expected in the INF, in UTF-8 whatever the input encoding. Only the non-ASCII
    // case sets it: U+1F600 arrives as the units D83D DE00 and must leave as the bytes F0 9F 98
    // 80.
    std::string diskId = "x";
  } const texts[] = {
      {"UTF-8 mark, CR LF", "\xEF\xBB\xBF" + WithCrLf(kNoModes), kAnnounce, 0},
      {"UTF-16 little-endian, CR LF", Utf16(WithCrLf(kNoModes), false), kAnnounce, 0},
      {"UTF-16 big-endian", Utf16(kNoModes, true), kAnnounce, 0},
      // A zero character ends the text, as a zero byte does in 8-bit text.
      {"UTF-16 with a zero character", Utf16(kNoModes + '\0' + "rest", false), kAnnounce, 0},
      // U+00E9 and U+1F600, which takes a surrogate pair.
      {"UTF-16 non-ASCII disk id",
       Utf16("binary_file out.bin\ninf_file out.inf\ndisk_id \"", false) +
           Units({0xE9, 0xD83D, 0xDE00}, false) +
           Utf16("\"\nmanual_display_mode_count 0\n", false, false),
       "Binary File specified as out.bin\n.Inf File specified as out.inf\n"
       "Disk ID = \"\xC3\xA9\xF0\x9F\x98\x80\"\n",
       0, "\xC3\xA9\xF0\x9F\x98\x80"},
      {"odd number of bytes", Utf16(kNoModes, false) + "x", invalid, 1},
      {"unpaired high surrogate at the end", Utf16(kNoModes, false) + Units({0xD800}, false),
       invalid, 1},
      {"high surrogate before a letter", Utf16(kNoModes, false) + Units({0xD800, 'A'}, false),
       invalid, 1},
      {"low surrogate alone", Utf16(kNoModes, true) + Units({0xDC00}, true), invalid, 1},
      {"mark alone", "\xFF\xFE", "Invalid File! - File ended abruptly on line 1\n", 1},
  };
  for (const Text& t : texts) {
    // The input must remain in each case; the two outputs are added only for a run that should
    // succeed, so a failing row also proves that nothing else was left in the folder.
    std::map<std::string, std::string> files = {{"in.txt", t.bytes}};
    if (t.status == 0) {
      files["out.bin"] = kNoModesBinary;
      files["out.inf"] = NoModesInf("out.inf", "out.bin", t.diskId);
    }
    ExpectToolCase(
        {t.name, kQvcustom, {"in.txt"}, {{"in.txt", t.bytes}}, "", t.out, "", t.status, files});
  }
}

// Covers the full circle of compile, dump and compile again, with the dump re-encoded in between
// as a shell redirect would do it.
TEST(CommandLine, CompilesAPowerShellDumpToTheSameBytes) {
  // PowerShell's ">" writes what it captures as UTF-16 with CR LF.
  for (const char* example : {"mode_1024x768", "modes_tv_scaled"}) {
    SCOPED_TRACE(example);
    ScratchDir dir;
    ASSERT_EQ(RunTool(kQvcustom, {std::string(QV_SOURCE_DIR) + "/examples/" + example + ".txt"},
                      dir.path())
                  .status,
              0);
    // Kept in memory for the final comparison, because the file is deleted below.
    const std::string binary = dir.Read(std::string(example) + ".bin");
    const ToolRun dump = RunTool(kQvcustom, {std::string(example) + ".bin"}, dir.path());
    ASSERT_EQ(dump.status, 0);
    dir.Write("dump.txt", Utf16(WithCrLf(dump.out), false));
    // Without this removal, the file of the first compile could satisfy the comparison even if the
    // second compile wrote nothing.
    std::filesystem::remove(dir.path() + "/" + example + ".bin");
    const ToolRun again = RunTool(kQvcustom, {"dump.txt"}, dir.path());
    EXPECT_EQ(again.status, 0);
    // The dump names the binary file it was read from as its output, so the second compile
    // announces and writes that same name.
    EXPECT_EQ(again.out, DumpCompileAnnounce(std::string(example) + ".bin"));
    EXPECT_EQ(dir.Read(std::string(example) + ".bin"), binary);
  }
}

// Each output is handled by itself: one that the failed run created must be gone, and one that was
// there before must still hold "old". The fourth row mixes the two, with an old INF beside a new
// binary file.
TEST(CommandLine, FailedRunsRemoveNewOutputsAndKeepOldOnes) {
  // The folder "no" does not exist, so the binary file can be opened but the INF cannot. The
  // failure thus comes when one output is already announced.
  const std::string noInf =
      "binary_file out.bin\ninf_file no/out.inf\ndisk_id \"x\"\nmanual_display_mode_count 0\n";
  const std::string noInfOut =
      "Binary File specified as out.bin\n"
      "Unable to open output file: no/out.inf (" + Reason(Failure::kNoSuchFolder) + ")\n";
  const std::string badMode = kNoModes + "manual_mode_0";
  const std::string badModeText = Replaced(badMode, "count 0", "count 1");
  const ToolCase cases[] = {
      {"new binary file, INF cannot be opened", kQvcustom, {"in.txt"}, {{"in.txt", noInf}}, "",
       noInfOut, "", 1, {{"in.txt", noInf}}},
      {"old binary file, INF cannot be opened", kQvcustom, {"in.txt"},
       {{"in.txt", noInf}, {"out.bin", "old"}}, "", noInfOut, "", 1,
       {{"in.txt", noInf}, {"out.bin", "old"}}},
      {"new outputs, compile error", kQvcustom, {"in.txt"}, {{"in.txt", badModeText}}, "",
       kAnnounce + "Invalid File! - File ended abruptly on line 5\n", "", 1,
       {{"in.txt", badModeText}}},
      {"old INF, new binary file, compile error", kQvcustom, {"in.txt"},
       {{"in.txt", badModeText}, {"out.inf", "old"}}, "",
       kAnnounce + "Invalid File! - File ended abruptly on line 5\n", "", 1,
       {{"in.txt", badModeText}, {"out.inf", "old"}}},
      {"missing input", kQvpanel, {"in.txt"}, {}, "", "",
       "Unable to open input file: in.txt (" + Reason(Failure::kNoSuchFile) + ")\n", 1, {}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

// An unreadable count is a warning and not an error: it is read as 0, so the exit status is 0 and
// the binary file and INF equal those of the text that says "count 0".
TEST(CommandLine, WarnsOfAModeCountThatIsNotANumber) {
  const std::string text = Replaced(kNoModes, "count 0", "count none");
  const ToolCase c = {"count none", kQvcustom, {"in.txt"}, {{"in.txt", text}}, "",
                  kAnnounce +
                      "Warning: line 4 - value none is not a number or a known constant; "
                      "read as 0x0\n",
                  "", 0,
                  {{"in.txt", text}, {"out.bin", kNoModesBinary}, {"out.inf", NoModesInf()}}};
  ExpectToolCase(c);
}

}  // namespace
