// SPDX-License-Identifier: MIT
#include "settings_header.h"

#include "console.h"
#include "test_hooks.h"

namespace {

constexpr std::string_view kFirstLineMessage =
    "Invalid file syntax!  First line should be 'binary_file xxxx'\n";
constexpr std::string_view kSecondLineMessage =
    "Invalid file syntax!  Second line should be 'inf_file xxxx'\n";
constexpr std::string_view kThirdLineMessage =
    "Invalid File Syntax!  Third line should be 'disk_id \"xxxx\"'\n";

// The bytes that end an output name's quotes: the closing quote, or the
// end of its line, where a quote left open is no quote at all.
constexpr std::string_view kQuoteEnds = "\"\r\n";

// Reads an output name: a value that opens with a double quote closed on
// its own line is the text between the quotes, blanks and all; any other
// value is one token.
bool ReadOutputName(TextBuffer& text, std::string& name) {
  SkipBlanks(text);
  if (Ahead(text, 1) == "\"") {
    const size_t close = FindAhead(text, 1, kQuoteEnds);
    if (close != std::string_view::npos && Ahead(text, close + 1)[close] == '"') {
      name = Ahead(text, close + 1).substr(1, close - 1);
      SkipText(text, close + 1);
      return true;
    }
  }
  std::string_view token;
  if (!ReadToken(text, token, false)) return false;
  name = token;
  return true;
}

// Reads a key and its value and opens the output the value names, when
// there is a place to open it in.
bool ReadOutputLine(TextBuffer& text, const OutputPlace* place, std::string_view key,
                    std::string_view syntaxMessage, std::string_view announcement,
                    std::string& name, OutputFile* file) {
  std::string_view keyToken;
  if (!ReadToken(text, keyToken, false)) return false;
  // The key is compared before the name is read, which moves on in the text.
  const bool keyRead = keyToken == key;
  if (!ReadOutputName(text, name)) return false;
  if (!keyRead) {
    g_console += syntaxMessage;
    return false;
  }
  if (place == nullptr) return true;
  // A dump of standard input names its binary file "-", which would become
  // a file of that name.
  if (name == "-") {
    g_console += "Unable to open output file: - (it names standard input: write a file name)\n";
    return false;
  }
  PauseForTest(std::string("open-") + std::string(key));
  const std::string path = OutputPath(place->folder, name);
  // Checked before the open, which would create, lock or block on the file.
  if (IsSameFile(path, place->input)) {
    g_console += "Unable to open output file: " + name + " (it is the input file)\n";
    return false;
  }
  if (const int error = file->Open(path)) {
    g_console += "Unable to open output file: " + name + " (" + ErrorText(error) + ")\n";
    return false;
  }
  g_console += announcement;
  g_console += name;
  g_console += '\n';
  return true;
}

// Cuts the id out from the first double quote to the next one that is not
// right behind it, leaving the closing quote unread; the line feeds passed
// count like those between tokens. `openLine` is the line of the opening
// quote. The text is held from the read position to the closing quote,
// however far on it lies.
bool CutDiskId(TextBuffer& text, std::string& diskId, int32_t& openLine) {
  const size_t open = FindAhead(text, 0, "\"");
  if (open == std::string_view::npos) return false;
  const size_t close = FindAhead(text, open + 2, "\"");
  if (close == std::string_view::npos) return false;
  diskId = Ahead(text, close).substr(open + 1);
  SkipText(text, open);
  openLine = g_lineNumber;
  SkipText(text, close - open);
  return true;
}

// The INF writer quotes whatever else a disk id holds, but setup ends a
// line at CR or LF whatever the quotes, and stops reading the file at a
// Ctrl-Z.
bool RefuseUnwritableDiskId(std::string_view diskId, int32_t openLine) {
  if (diskId.find_first_of("\r\n\x1A") == std::string_view::npos) return true;
  g_console += "Error on line ";
  g_console += std::to_string(openLine);
  g_console += " - the disk id holds a line break or a Ctrl-Z, which an INF cannot carry\n";
  return false;
}

// True when the header reader reads `written`, the value of an output line,
// back as `name`. The reading counts no line of any input.
bool ReadsBackAs(const std::string& written, std::string_view name) {
  if (written.empty()) return false;
  const int32_t lineNumber = g_lineNumber;
  const std::string line = written + "\n";
  TextBuffer text{line};
  std::string read;
  const bool same = ReadOutputName(text, read) && read == name;
  g_lineNumber = lineNumber;
  return same;
}

}  // namespace

bool ReadSettingsHeader(TextBuffer& text, SettingsHeader& header, const HeaderOutputs* outputs) {
  const OutputPlace* place = outputs != nullptr ? &outputs->place : nullptr;
  if (!ReadOutputLine(text, place, "binary_file", kFirstLineMessage, "Binary File specified as ",
                      header.binaryName, outputs != nullptr ? &outputs->binaryFile : nullptr) ||
      !ReadOutputLine(text, place, "inf_file", kSecondLineMessage, ".Inf File specified as ",
                      header.infName, outputs != nullptr ? &outputs->infFile : nullptr)) {
    return false;
  }
  std::string_view token;
  if (!ReadToken(text, token, false)) return false;
  int32_t openLine = 0;
  if (token != "disk_id" || !CutDiskId(text, header.diskId, openLine)) {
    g_console += kThirdLineMessage;
    return false;
  }
  if (!RefuseUnwritableDiskId(header.diskId, openLine)) return false;
  if (outputs != nullptr) {
    g_console += "Disk ID = \"";
    g_console += header.diskId;
    g_console += "\"\n";
  }
  // The token that begins with the closing quote is read and dropped.
  return ReadToken(text, token, false);
}

bool WriteOutputName(std::string_view name, std::string& written) {
  // As it is where it reads back so, else in quotes.
  std::string quoted(1, '"');
  quoted += name;
  quoted += '"';
  for (const std::string& candidate : {std::string(name), quoted}) {
    if (ReadsBackAs(candidate, name)) {
      written = candidate;
      return true;
    }
  }
  written = name;
  return false;
}
