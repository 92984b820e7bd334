// SPDX-License-Identifier: MIT
#include "tool_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "inf_writer.h"
#include "le32.h"
#include "platform_file.h"

// Gives the tests scratch folders, builds the files and messages they expect, and compares these
// with what a run of a tool left. ExpectCompileRun and ExpectToolCase follow one path: fill a
// ScratchDir, take the date, run the tool, take the date again, and pass the folder's files to
// ExpectFiles, which settles the driver dates. File names are kept as UTF-8 strings and go through
// PathOf to the file system: by way of char8_t they stay UTF-8 on Windows too, where a plain char
// string would be read in the system's code page.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string Slurp(const std::string& path) {
  // In one go: a byte at a time is slow under the sanitizers, and the
  // sweep of the output layer reads a few hundred megabytes.
  std::ifstream in(PathOf(path), std::ios::binary);
  // When the file cannot be opened nothing is copied and the result is empty, so a caller cannot
  // tell a missing file from an empty one here; ScratchDir::Read checks for that first.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

std::string Golden(const std::string& name) {
  const std::string text = Slurp(std::string(QV_SOURCE_DIR) + "/tests/golden/" + name);
  EXPECT_FALSE(text.empty()) << "no golden file " << name;
  return text;
}

const std::string kModeUsage =
    "Usage: qvcustom filename\n"
    "   Process a binary customization file or a registry settings file\n"
    "   and converts it to its inverse.  The type of the file is\n"
    "   determined automatically by the utility.  When processing a\n"
    "   binary file, the registry text is output to standard out.  When\n"
    "   processing a registry text file, the output binary filename is\n"
    "   specified inside the registry file.\n";
// Differs from the mode usage in the tool's name and the word "panel" of the second line.
const std::string kPanelUsage =
    "Usage: qvpanel filename\n"
    "   Process a binary panel customization file or a registry settings file\n"
    "   and converts it to its inverse.  The type of the file is\n"
    "   determined automatically by the utility.  When processing a\n"
    "   binary file, the registry text is output to standard out.  When\n"
    "   processing a registry text file, the output binary filename is\n"
    "   specified inside the registry file.\n";

std::string NoModesText(const std::string& binaryName, const std::string& infName) {
  return "binary_file " + binaryName + "\ninf_file " + infName +
         "\ndisk_id \"x\"\nmanual_display_mode_count 0\n";
}

// The four zero bytes are the mode count. They are added by length because a literal with zeros in
// it would end at the first one.
const std::string kNoModesBinary = std::string("QVXP_BIN") + std::string(4, '\0');

// The INF comes from the tools' own writer, given the 12 bytes of kNoModesBinary as the size. Note
// the order of the names: the writer takes the disk id before the binary name, and as all are
// strings a swap would still compile.
std::string NoModesInf(const std::string& infName, const std::string& binaryName,
                       const std::string& diskId) {
  std::string inf;
  WriteDriverInf(InfVariant::kMode, inf, infName, diskId, binaryName,
                 static_cast<int64_t>(kNoModesBinary.size()), TodaysLocalDate());
  return inf;
}

std::string NoModesAnnounce(const std::string& binaryName, const std::string& infName,
                            const std::string& infBinaryName) {
  std::string lines = "Binary File specified as " + binaryName + "\n.Inf File specified as " +
                      infName + "\nDisk ID = \"x\"\n";
  if (!infBinaryName.empty()) {
    lines += "Warning: the INF names the binary file as " + infBinaryName + ", without its folder\n";
  }
  return lines;
}

std::string DumpCompileAnnounce(const std::string& binaryName) {
  return "Binary File specified as " + binaryName +
         "\n.Inf File specified as custom.inf\n"
         "Disk ID = \"Reverse Engineered Registry File\"\n";
}

const std::string kNotAFile = "<not a file>";

ScratchDir::ScratchDir() {
  // Shared by all ScratchDirs of the process and not locked, so they are to be made on one thread.
  static unsigned counter = 0;
  const auto seed = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("qvtest." + std::to_string(seed % 1000000007) + "." + std::to_string(++counter));
    // True just when the directory was newly made. A name already taken moves on to the next
    // count, so the destructor cannot delete a folder that was there before.
    if (std::filesystem::create_directory(path)) {
      path_ = Utf8(path);
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
  // With an error code a failed removal does not throw, which in a destructor would end the
  // process; the folder then stays behind.
  std::error_code ignored;
  std::filesystem::remove_all(PathOf(path_), ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before a tool runs. A folder within `name` must exist already.
  std::ofstream(PathOf(path_ + "/" + name), std::ios::binary) << bytes;
}

std::string ScratchDir::Read(const std::string& name) const {
  const std::string path = path_ + "/" + name;
  if (!std::filesystem::exists(PathOf(path))) return "<missing>";
  return Slurp(path);
}

std::map<std::string, std::string> ScratchDir::Files() const {
  std::map<std::string, std::string> files;
  // Does not descend: a subfolder appears as kNotAFile, without its contents. The map sorts the
  // names, so the order of the listing does not matter.
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(path_))) {
    const std::string name = Utf8(entry.path().filename());
    files[name] = entry.is_regular_file() ? Slurp(Utf8(entry.path())) : kNotAFile;
  }
  return files;
}

std::map<std::string, std::string> ScratchDir::FilesBesideTemporaries(
    std::multiset<std::string>& temporaries) const {
  std::map<std::string, std::string> files;
  for (auto& [name, bytes] : Files()) {
    // ".qvtmp-" has 7 characters and the random part 6, which makes 13. A similar name of another
    // length stays among the files and so shows up in a comparison.
    if (name.starts_with(".qvtmp-") && name.size() == 13) {
      temporaries.insert(bytes);
    } else {
      files[name] = bytes;
    }
  }
  return files;
}

std::string Units(std::initializer_list<uint16_t> units, bool bigEndian) {
  std::string out;
  for (uint16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // 0xFEFF becomes FE FF in big-endian order and FF FE in little-endian. Building from a list of
    // characters keeps zero bytes.
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
  std::string out = mark ? Units({0xFEFF}, bigEndian) : "";
  // Holds for ASCII alone: where char is signed, a byte such as 0xE9 would widen to 0xFFE9.
  for (char c : ascii) out += Units({static_cast<uint16_t>(c)}, bigEndian);
  return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // string::replace throws at npos, so a text without `from` is returned as it is after the
  // failure is recorded.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again: "a" to "aa" turns "aba" into "aabaa". `from` must not be empty, or the loop would not
  // end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string WithDriverDate(std::string inf, const LocalDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
  // An INF in UTF-16 holds the same ASCII line in units of two bytes.
  const bool utf16 = inf.starts_with("\xFF\xFE");
  const auto encoded = [&](const std::string& ascii) {
    return utf16 ? Utf16(ascii, false, false) : ascii;
  };
  // The line break in front ties the match to the start of a line.
  const std::string key = encoded("\r\nDriverVer=");
  const size_t at = inf.find(key);
  if (at == std::string::npos) return inf;
  const size_t from = at + key.size();
  // Replaces what lies between the equals sign and the next comma, so the version behind the date
  // stays. In UTF-16 the comma is searched for as two bytes and the date goes in as twenty.
  inf.replace(from, inf.find(encoded(","), from) - from, encoded(text));
  return inf;
}

void ExpectFiles(const std::map<std::string, std::string>& files,
                 std::map<std::string, std::string> expected, const LocalDate& start,
                 const LocalDate& end) {
  for (auto& [name, bytes] : expected) {
    const auto found = files.find(name);
    const std::string atEnd = WithDriverDate(bytes, end);
    // Each INF is settled by itself, as one run may write files on both sides of midnight. If
    // neither date fits, the start date is used and the comparison below shows the difference.
    bytes = found != files.end() && found->second == atEnd ? atEnd : WithDriverDate(bytes, start);
  }
  EXPECT_EQ(files, expected);
}

void ExpectCompileRun(const std::string& program, const std::string& text,
                      const std::string& out, const std::map<std::string, std::string>& outputs,
                      int status) {
  ScratchDir dir;
  dir.Write("in.txt", text);
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(program, {"in.txt"}, dir.path());
  const LocalDate end = TodaysLocalDate();
  EXPECT_EQ(run.signal, 0) << "killed by a signal";
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, "");
  std::map<std::string, std::string> files = outputs;
  // The input is expected as well, so a run that changes or deletes it fails.
  files["in.txt"] = text;
  ExpectFiles(dir.Files(), files, start, end);
}

void ExpectToolCase(const ToolCase& c) {
  SCOPED_TRACE(c.name);
  ScratchDir dir;
  // Standard input has a folder of its own, since a file for it in `dir` would turn up among the
  // files compared at the end.
  ScratchDir stdinDir;
  // The map is sorted, so a folder "d" is made before a file "d/x" is written into it.
  for (const auto& [name, bytes] : c.before) {
    if (bytes == kNotAFile) {
      std::filesystem::create_directory(PathOf(dir.path() + "/" + name));
    } else {
      dir.Write(name, bytes);
    }
  }
  stdinDir.Write("stdin", c.input);
  const LocalDate start = TodaysLocalDate();
  const ToolRun run = RunTool(c.tool, c.args, dir.path(), "", stdinDir.path() + "/stdin");
  const LocalDate end = TodaysLocalDate();
  EXPECT_EQ(run.signal, 0) << "killed by a signal";
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  // Nothing is added to c.after: it must list the files of c.before that are to remain, with
  // folders as kNotAFile.
  ExpectFiles(dir.Files(), c.after, start, end);
}

void SetWord(std::string& binary, size_t position, uint32_t value) {
  std::string word;
  AppendLe32(word, value);
  // All four bytes must lie within `binary`; with fewer left the string would grow. The value 0x41
  // is stored as 41 00 00 00.
  binary.replace(position, 4, word);
}
