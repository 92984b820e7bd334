// SPDX-License-Identifier: MIT
#include "settings_header.h"

#include "console.h"
#include "messages.h"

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
  text.SkipBlanks();
  if (text.Ahead(1) == "\"") {
    const size_t close = text.FindAhead(1, kQuoteEnds);
    if (close != std::string_view::npos && text.Ahead(close + 1)[close] == '"') {
      name = text.Ahead(close + 1).substr(1, close - 1);
      text.SkipText(close + 1);
      return true;
    }
  }
  std::string_view token;
  if (!text.ReadToken(token, false)) return false;
  name = token;
  return true;
}

// Reads a key and its value, the name of an output, and hands the name on
// before the text after it is read.
bool ReadOutputLine(TextBuffer& text, HeaderOutput output, std::string_view key,
                    MessageKind kind, std::string_view syntaxMessage, std::string& name,
                    int32_t& line, const OutputNameHandler& onOutputName) {
  std::string_view keyToken;
  if (!text.ReadToken(keyToken, false)) return false;
  // The key is compared before the name is read, which moves on in the text.
  const bool keyRead = keyToken == key;
  if (!ReadOutputName(text, name)) return false;
  if (!keyRead) {
    Report(g_console, kind, g_lineNumber, syntaxMessage);
    return false;
  }
  line = g_lineNumber;
  return !onOutputName || onOutputName({output, key, name});
}

// Cuts the id out from the first double quote to the next one that is not
// right behind it, leaving the closing quote unread; the line ends passed
// count like those between tokens. `openLine` is the line of the opening
// quote. The text is held from the read position to the closing quote,
// however far on it lies.
bool CutDiskId(TextBuffer& text, std::string& diskId, int32_t& openLine) {
  const size_t open = text.FindAhead(0, "\"");
  if (open == std::string_view::npos) return false;
  const size_t close = text.FindAhead(open + 2, "\"");
  if (close == std::string_view::npos) return false;
  diskId = text.Ahead(close).substr(open + 1);
  text.SkipText(open);
  openLine = g_lineNumber;
  text.SkipText(close - open);
  return true;
}

// The INF writer quotes whatever else a disk id holds, but setup ends a
// line at CR or LF whatever the quotes, and stops reading the file at a
// Ctrl-Z.
bool RefuseUnwritableDiskId(std::string_view diskId, int32_t openLine) {
  if (diskId.find_first_of("\r\n\x1A") == std::string_view::npos) return true;
  Report(g_console, MessageKind::kDiskIdLineBreak, openLine,
         "Error on line " + std::to_string(openLine) +
             " - the disk id holds a line break or a Ctrl-Z, which an INF cannot carry\n");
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

bool ReadSettingsHeader(TextBuffer& text, SettingsHeader& header,
                        const OutputNameHandler& onOutputName) {
  if (!ReadOutputLine(text, HeaderOutput::kBinary, "binary_file",
                      MessageKind::kExpectedBinaryFile, kFirstLineMessage,
                      header.binaryName, header.binaryLine, onOutputName) ||
      !ReadOutputLine(text, HeaderOutput::kInf, "inf_file",
                      MessageKind::kExpectedInfFile, kSecondLineMessage, header.infName,
                      header.infLine, onOutputName)) {
    return false;
  }
  std::string_view token;
  if (!text.ReadToken(token, false)) return false;
  int32_t openLine = 0;
  if (token != "disk_id" || !CutDiskId(text, header.diskId, openLine)) {
    Report(g_console, MessageKind::kExpectedDiskId, g_lineNumber, kThirdLineMessage);
    return false;
  }
  if (!RefuseUnwritableDiskId(header.diskId, openLine)) return false;
  header.diskIdLine = openLine;
  // The token that begins with the closing quote is read and dropped; a
  // word glued to the quote goes with it.
  if (!text.ReadToken(token, false)) return false;
  header.afterDiskId = token.substr(1);
  return true;
}

void WarnOfTextAfterDiskId(const SettingsHeader& header) {
  if (header.afterDiskId.empty()) return;
  PrintLineWarning(MessageKind::kTextAfterDiskId,
                   "the disk id ends at its second quote; \"" + header.afterDiskId +
                   "\" after it is not read\n");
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
