// SPDX-License-Identifier: MIT
#include "settings_header.h"

#include "console.h"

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
bool ReadOutputName(TextBuffer& text, std::string_view& name) {
  if (!ReadToken(text, name, false)) return false;
  if (!name.starts_with('"')) return true;
  const size_t open = static_cast<size_t>(name.data() - text.text.data());
  const size_t close = text.text.find_first_of(kQuoteEnds, open + 1);
  if (close == std::string_view::npos || text.text[close] != '"') return true;
  name = text.text.substr(open + 1, close - open - 1);
  text.pos = close + 1;
  return true;
}

// Reads a key and its value and opens the output the value names.
bool ReadOutputLine(TextBuffer& text, const OutputPlace& place, std::string_view key,
                    std::string_view syntaxMessage, std::string_view announcement,
                    std::string& name, OutputFile& file) {
  std::string_view keyToken;
  std::string_view nameValue;
  if (!ReadToken(text, keyToken, false) || !ReadOutputName(text, nameValue)) return false;
  if (keyToken != key) {
    g_console += syntaxMessage;
    return false;
  }
  name = nameValue;
  const std::string path = OutputPath(place.folder, name);
  // Checked before the open, which would create, lock or block on the file.
  if (IsSameFile(path, place.input)) {
    g_console += "Unable to open output file: " + name + " (it is the input file)\n";
    return false;
  }
  if (const int error = file.Open(path)) {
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
// count like those between tokens.
bool CutDiskId(TextBuffer& text, std::string_view& diskId) {
  const std::string_view rest = text.Rest();
  const size_t open = rest.find('"');
  if (open == std::string_view::npos) return false;
  const size_t close = rest.find('"', open + 2);
  if (close == std::string_view::npos) return false;
  diskId = rest.substr(open + 1, close - open - 1);
  SkipText(text, close);
  return true;
}

// True when the header reader reads `written`, the value of an output line,
// back as `name`. The reading counts no line of any input.
bool ReadsBackAs(const std::string& written, std::string_view name) {
  if (written.empty()) return false;
  const int32_t lineNumber = g_lineNumber;
  const std::string line = written + "\n";
  TextBuffer text{line};
  std::string_view read;
  const bool same = ReadOutputName(text, read) && read == name;
  g_lineNumber = lineNumber;
  return same;
}

}  // namespace

bool ReadSettingsHeader(TextBuffer& text, const OutputPlace& place, SettingsHeader& header,
                        OutputFile& binaryFile, OutputFile& infFile) {
  if (!ReadOutputLine(text, place, "binary_file", kFirstLineMessage, "Binary File specified as ",
                      header.binaryName, binaryFile) ||
      !ReadOutputLine(text, place, "inf_file", kSecondLineMessage, ".Inf File specified as ",
                      header.infName, infFile)) {
    return false;
  }
  std::string_view token;
  if (!ReadToken(text, token, false)) return false;
  if (token != "disk_id" || !CutDiskId(text, header.diskId)) {
    g_console += kThirdLineMessage;
    return false;
  }
  g_console += "Disk ID = \"";
  g_console += header.diskId;
  g_console += "\"\n";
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

void AppendDumpHeader(std::string& out, std::string_view binaryName) {
  std::string name;
  WriteOutputName(binaryName, name);
  out += "binary_file ";
  out += name;
  out += "\ninf_file custom.inf\ndisk_id = \"Reverse Engineered Registry File\"\n";
}
