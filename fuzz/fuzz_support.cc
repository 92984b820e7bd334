// SPDX-License-Identifier: MIT
#include "fuzz_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "console.h"
#include "display_timing.h"
#include "json_run.h"
#include "platform_file.h"
#include "settings_header.h"
#include "text_encoding.h"
#include "timing_check.h"
#include "timing_export.h"
#include "timing_source.h"
#include "token_reader.h"

namespace {

// The lines of `text` that begin with one of `marks`: what a reader of a
// report counts, against which the report's own counts are checked.
uint32_t CountLines(std::string_view text, std::initializer_list<std::string_view> marks) {
  uint32_t count = 0;
  size_t start = 0;
  while (start < text.size()) {
    const std::string_view line = text.substr(start, text.find('\n', start) - start);
    for (std::string_view mark : marks) count += line.starts_with(mark);
    start += line.size() + 1;
  }
  return count;
}

uint32_t CountWarningLines(std::string_view text) {
  return CountLines(text, {"Warning", "WARNING"});
}

uint32_t CountNoteLines(std::string_view text) { return CountLines(text, {"Note: "}); }

// The input name under which a dump is made and compiled again.
constexpr const char* kDumpName = "in.bin";

// A scratch directory in $TMPDIR, made once per process and given as the
// folder of the outputs, so that the process's working directory (where
// libFuzzer finds its corpus) stays as it is: the files that the texts name
// are created there and removed after each input, and the directory itself
// when the process ends.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvfuzz.XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& ScratchDirectory() {
  static const Scratch scratch;
  return scratch.path();
}

void ClearScratchDirectory() {
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDirectory())) {
    std::filesystem::remove_all(entry.path());
  }
}

// An output's bytes, by the name that the text gave it.
std::string ReadFile(const std::string& name) {
  std::ifstream in(ScratchDirectory() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run of the text path as the tool makes it, from a fresh process state;
// with a `bufferSize`, the text is read through a buffer of that size.
int Compile(const ConverterTool& tool, std::string_view input, std::string& binary,
            size_t bufferSize = 0) {
  g_console.clear();
  return CompileText(tool, "in.txt", input, {{}, ScratchDirectory().string()}, &binary, bufferSize);
}

std::string Dump(const ConverterTool& tool, std::string_view bytes,
                 ValueStyle style = ValueStyle::kNumbers) {
  TextSink sink;
  tool.dump(kDumpName, bytes, sink, style);
  return std::move(sink.text());
}

// The binary and INF file names that the header of `input` gives, quoted
// or not, read by the header reader itself without opening anything: as
// many as it reads before it stops, an empty name counting as none.
std::vector<std::string> OutputNames(std::string_view input) {
  std::string converted;
  std::string_view decoded;
  if (!DecodeText(input, converted, decoded)) return {};
  TextBuffer text{decoded};
  SettingsHeader header;
  const int32_t line = g_lineNumber;
  const std::string console = g_console;
  ReadSettingsHeader(text, header, nullptr);
  g_lineNumber = line;
  g_console = console;
  std::vector<std::string> names;
  for (std::string* name : {&header.binaryName, &header.infName}) {
    if (!name->empty()) names.push_back(std::move(*name));
  }
  return names;
}

// A --check run, from a fresh process state.
struct CheckRun {
  int status;
  std::string out;
  std::string errors;
};

CheckRun RunCheck(const ConverterTool& tool, std::string_view name, std::string_view input) {
  g_console.clear();
  CheckRun run;
  run.status = CheckInput(tool, name, input, run.errors);
  run.out = std::move(g_console);
  g_console.clear();
  return run;
}

// The lines of a check's report that are neither warnings, notes nor its
// last line: the blocks, which a text and its compiled file share.
std::string ReportBlocks(std::string_view out) {
  std::string blocks;
  size_t start = 0;
  while (start < out.size()) {
    const std::string_view line = out.substr(start, out.find('\n', start) + 1 - start);
    if (CountWarningLines(line) == 0 && CountNoteLines(line) == 0 &&
        !line.starts_with("Timing sets: ")) {
      blocks += line;
    }
    start += line.size();
  }
  return blocks;
}

// A check that reports says so in its last line, and fails when it warns.
bool Reported(const CheckRun& run) {
  const bool reported = run.out.find("Timing sets: ") != std::string::npos;
  if (reported) {
    Check(run.status == (CountWarningLines(run.out) == 0 ? 0 : 1),
          "a check's exit status disagrees with its warnings");
    std::string counts = ", findings: " + std::to_string(CountWarningLines(run.out));
    const uint32_t notes = CountNoteLines(run.out);
    if (notes != 0) counts += ", notes: " + std::to_string(notes);
    Check(run.out.ends_with(counts + "\n"), "a check's counts disagree with its lines");
  }
  return reported;
}

// The warnings of a successful compile: what it printed after the disk id,
// whose line is the last to end in a double quote (an id holds no quote but
// one right after the opening quote).
uint32_t CompileWarnings(const std::string& compileMessages) {
  return CountWarningLines(
      std::string_view(compileMessages).substr(compileMessages.rfind("\"\n") + 2));
}

// The check of a text that compiled and the check of the file it compiled
// to give the same blocks and notes, and the text's findings are the file's
// and the compile's warnings.
void CheckSameReport(const CheckRun& text, const CheckRun& binary,
                     const std::string& compileMessages) {
  Check(Reported(text) && Reported(binary), "a check does not report a file that compiles");
  Check(ReportBlocks(text.out) == ReportBlocks(binary.out),
        "a text and its compiled file report other timing sets");
  Check(CountWarningLines(text.out) ==
            CompileWarnings(compileMessages) + CountWarningLines(binary.out),
        "a text and its compiled file have other findings");
  Check(CountNoteLines(text.out) == CountNoteLines(binary.out),
        "a text and its compiled file have other notes");
}

// True when `document` is one JSON value of objects, arrays, strings and
// bare words, every container closed, every string closed with only
// escaped control characters in it, and a line feed after it.
bool WellFormed(std::string_view document) {
  std::vector<char> open;
  bool inString = false;
  for (size_t i = 0; i < document.size(); ++i) {
    const char c = document[i];
    if (inString) {
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') ++i;
      if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '{' || c == '[') open.push_back(c == '{' ? '}' : ']');
    if (c == '}' || c == ']') {
      if (open.empty() || open.back() != c) return false;
      open.pop_back();
      if (open.empty()) return i + 2 == document.size() && document[i + 1] == '\n';
    }
  }
  return false;
}

// The --json runs on `input`: one well-formed document each, with the exit
// status of the same run without --json (any status of the dump when
// `dumpStatus` is -1).
void CheckJsonRuns(const ConverterTool& tool, std::string_view name, std::string_view input,
                   int dumpStatus, int checkStatus) {
  for (const bool check : {false, true}) {
    g_console.clear();
    MessageLog log;
    TextSink out;
    std::string errors;
    const int status = WriteJsonDocument(tool, name, input, check, log, out, errors);
    Check(status == (check ? checkStatus : dumpStatus) || (!check && dumpStatus == -1),
          "a --json run's exit status is not that of the run without it");
    Check(WellFormed(out.text()), "a --json run writes no well-formed document");
  }
  g_console.clear();
}

// A dump is read back whole: no value of it is read as something else and
// no text of it is left unread.
void CheckNoTextWarning() {
  Check(g_console.find(" is not a number or a known constant") == std::string::npos,
        "a dump holds a value that does not read back as written");
  Check(g_console.find(" is not read\n") == std::string::npos,
        "a dump holds text that is not read back");
}

}  // namespace

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

ExactBytes::ExactBytes(std::string_view bytes)
    : data_(new char[bytes.size()]), size_(bytes.size()) {
  if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
}

int FuzzCompile(const ConverterTool& tool, std::string_view input) {
  if (HasMagic(input)) return -1;
  const std::vector<std::string> names = OutputNames(input);
  for (const std::string& name : names) {
    if (name.find('/') != std::string::npos) return -1;
  }
  ScratchDirectory();
  // The scratch directory is empty, so only "." and the like exist before.
  std::vector<std::filesystem::path> newNames;
  for (const std::string& name : names) {
    std::error_code error;
    const std::filesystem::path path = ScratchDirectory() / name;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
      newNames.push_back(path);
    }
  }
  const ExactBytes text(input);
  // A buffer of a few bytes refills on every word; the text reads the same.
  std::string refilledBinary;
  const int refilledStatus = Compile(tool, text.view(), refilledBinary, 1 + input.size() % 13);
  const std::string refilledMessages = g_console;
  ClearScratchDirectory();
  const CheckRun textCheck = RunCheck(tool, "in.txt", text.view());
  std::string binary;
  const int status = Compile(tool, text.view(), binary);
  const std::string compileMessages = g_console;
  Check((status == 0) != binary.empty(), "the exit status disagrees with the outcome");
  Check(status == refilledStatus && binary == refilledBinary && compileMessages == refilledMessages,
        "a text read through a small buffer compiles otherwise");
  // A check fails only where the compile does; the compile also fails on
  // outputs that cannot be written, which the check does not open.
  Check(Reported(textCheck) || binary.empty(), "a check fails on a text that compiles");
  // The --json dump writes no output: only a compile that wrote both says
  // how it ends.
  CheckJsonRuns(tool, "in.txt", text.view(), binary.empty() ? -1 : 0, textCheck.status);
  if (binary.empty()) {
    // A failed compile removes the outputs it created.
    for (const std::filesystem::path& path : newNames) {
      std::error_code error;
      Check(!std::filesystem::exists(std::filesystem::symlink_status(path, error)),
            "a failed compile left an output behind");
    }
  } else {
    Check(names.size() == 2, "a text without two output names compiled");
    Check(ReadFile(names[0]) == binary, "the binary file differs from the compiled bytes");
    Check(!ReadFile(names[1]).empty(), "a compiled text left its INF empty");
    const ExactBytes compiled(binary);
    Check(tool.findFault(compiled.view()).empty(), "a compiled file fails the dump's checks");
    CheckSameReport(textCheck, RunCheck(tool, kDumpName, compiled.view()), compileMessages);
    for (const ValueStyle style : {ValueStyle::kNumbers, ValueStyle::kNames}) {
      std::string again;
      Compile(tool, Dump(tool, compiled.view(), style), again);
      Check(again == binary, "the dump of a compiled file compiles to other bytes");
      CheckNoTextWarning();
    }
  }
  ClearScratchDirectory();
  return 0;
}

// Writes the first sets of a checked binary file in every notation, and
// checks that a set written reads back as the timing of its words (an
// EDID's clock rounded to its 10 kHz), and that a refused one wrote nothing.
void CheckExportReadsBack(const ConverterTool& tool, std::string_view bytes) {
  const size_t count = std::min<size_t>(tool.countTimingSets(bytes), 4);
  for (size_t i = 0; i < count; ++i) {
    const TimingSet set = tool.loadTimingSet(bytes, i);
    StandardTiming timing;
    std::string why;
    const bool held = TimingOfWords(set.timing, timing, why);
    for (const std::string format : {"modeline", "dt", "hdmi", "edid"}) {
      std::string out;
      std::string errors;
      if (!ExportTimingSets(format, "f", {&set, 1}, out, errors)) {
        Check(out.empty() && !errors.empty(), "a refused set was written or not named");
        continue;
      }
      Check(held, "a set was written that has no timing");
      const bool text = format == "modeline" || format == "hdmi";
      const std::string source = text ? format + ":" + out : format + ":-";
      std::vector<StandardTiming> read;
      std::string messages;
      Check(MakeSourceTimings(source, text ? "" : out, false, read, messages) && read.size() == 1,
            "a written set does not read back");
      StandardTiming expected = timing;
      if (format == "edid") expected.clockKhz = (timing.clockKhz + 5) / 10 * 10;
      const DisplayTiming a = TimingWords(read[0]);
      const DisplayTiming b = TimingWords(expected);
      Check(std::memcmp(&a, &b, sizeof a) == 0, "a written set reads back as other words");
    }
  }
}

int FuzzDump(const ConverterTool& tool, std::string_view input) {
  std::string file(input);
  if (!HasMagic(file)) file.insert(0, kMagic);
  const ExactBytes bytes(file);
  const CheckRun binaryCheck = RunCheck(tool, kDumpName, bytes.view());
  const bool refused = !tool.findFault(bytes.view()).empty();
  CheckJsonRuns(tool, kDumpName, bytes.view(), refused ? 1 : 0, binaryCheck.status);
  if (refused) {
    Check(binaryCheck.status == 1 && binaryCheck.out.empty() && !binaryCheck.errors.empty(),
          "a check reports a file that the dump refuses");
    return 0;
  }
  Check(binaryCheck.errors.empty() && Reported(binaryCheck),
        "a check refuses a file that the dump takes");
  CheckExportReadsBack(tool, bytes.view());
  const std::string text = Dump(tool, bytes.view());
  Check(Dump(tool, bytes.view()) == text, "two dumps of one file differ");
  ScratchDirectory();
  const CheckRun textCheck = RunCheck(tool, "in.txt", text);
  std::string binary;
  Compile(tool, text, binary);
  const std::string compileMessages = g_console;
  CheckJsonRuns(tool, "in.txt", text, binary.empty() ? 1 : 0, textCheck.status);
  g_console = compileMessages;
  if (!binary.empty()) {
    CheckSameReport(textCheck, binaryCheck, g_console);
    CheckNoTextWarning();
    const ExactBytes compiled(binary);
    Check(tool.findFault(compiled.view()).empty(), "a compiled dump fails the dump's checks");
    Check(Dump(tool, compiled.view()) == text, "a compiled dump dumps to another text");
  }
  // Names change how the values read, not what they are.
  const std::string named = Dump(tool, bytes.view(), ValueStyle::kNames);
  Check(Dump(tool, bytes.view(), ValueStyle::kNames) == named, "two dumps with names differ");
  std::string namedBinary;
  Compile(tool, named, namedBinary);
  Check(namedBinary == binary, "a dump with names compiles to other bytes than the dump");
  if (!namedBinary.empty()) CheckNoTextWarning();
  ClearScratchDirectory();
  return 0;
}

void CheckNotationTiming(const NotationResult& result, const StandardTiming& timing) {
  if (!result.made) {
    Check(!result.why.empty(), "a refused timing has no reason");
    return;
  }
  const DisplayTiming w = TimingWords(timing);
  Check(w.hactive > 0 && w.vactive > 0, "a timing has no active size");
  Check(w.hactive <= w.hblankstart && w.hblankstart <= w.hsyncstart && w.hsyncstart <= w.hsyncend &&
            w.hsyncend <= w.hblankend && w.hblankend <= w.htotal && w.htotal < (1u << 20),
        "the horizontal words are out of order");
  Check(w.vactive <= w.vblankstart && w.vblankstart <= w.vsyncstart && w.vsyncstart <= w.vsyncend &&
            w.vsyncend <= w.vblankend && w.vblankend <= w.vtotal && w.vtotal < (1u << 20),
        "the vertical words are out of order");
  Check(timing.clockKhz > 0 && FrequencyKhz(w.frequency) == timing.clockKhz,
        "a clock does not read back from its word");
}
