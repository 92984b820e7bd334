// SPDX-License-Identifier: MIT
#include "inf_names.h"

#include "platform_file.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view NameWithoutFolder(std::string_view name) {
  for (size_t i = name.size(); i > 0; --i) {
    if (IsFolderSeparator(name[i - 1])) return name.substr(i);
  }
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return name.substr(2);
  return name;
}

std::string InfCannotCarry(std::string_view name, bool copied) {
  const std::string_view written = copied ? NameWithoutFolder(name) : name;
  for (char c : written) {
    // The INF reads a backslash as a folder separator, where this system
    // takes it as a letter of the name.
    if (copied && c == '\\' && !IsFolderSeparator(c)) {
      return "it holds a backslash, which an INF reads as a folder";
    }
    if (c == '\x1A') return "it holds a Ctrl-Z (0x1A), where setup stops reading the INF";
  }
  return "";
}

bool IsWindowsDeviceName(std::string_view name) {
  std::string_view base = NameWithoutFolder(name);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (EqualsIgnoringCase(base, device)) return true;
  }
  return base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
         (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
          EqualsIgnoringCase(base.substr(0, 3), "LPT"));
}
