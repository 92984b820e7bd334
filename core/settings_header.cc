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

// Reads a key and its value and opens the output the value names.
bool ReadOutputLine(TextBuffer& text, std::string_view key, std::string_view syntaxMessage,
                    std::string_view announcement, std::string& name, OutputFile& file) {
  std::string_view keyToken;
  std::string_view valueToken;
  if (!ReadToken(text, keyToken, false) || !ReadToken(text, valueToken, false)) return false;
  if (keyToken != key) {
    g_console += syntaxMessage;
    return false;
  }
  name = valueToken;
  if (const int error = file.Open(name)) {
    g_console += "Unable to open output file: " + name + " (" + ErrorText(error) + ")\n";
    return false;
  }
  g_console += announcement;
  g_console += name;
  g_console += '\n';
  return true;
}

// Cuts the id out from the first double quote to the next one that is not
// right behind it, leaving the closing quote unread. The cut text never
// passes the token reader, so its line feeds are not counted.
bool CutDiskId(TextBuffer& text, std::string_view& diskId) {
  const std::string_view rest = text.Rest();
  const size_t open = rest.find('"');
  if (open == std::string_view::npos) return false;
  const size_t close = rest.find('"', open + 2);
  if (close == std::string_view::npos) return false;
  diskId = rest.substr(open + 1, close - open - 1);
  text.pos += close;
  return true;
}

}  // namespace

bool ReadSettingsHeader(TextBuffer& text, SettingsHeader& header, OutputFile& binaryFile,
                        OutputFile& infFile) {
  if (!ReadOutputLine(text, "binary_file", kFirstLineMessage, "Binary File specified as ",
                      header.binaryName, binaryFile) ||
      !ReadOutputLine(text, "inf_file", kSecondLineMessage, ".Inf File specified as ",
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
