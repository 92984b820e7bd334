// SPDX-License-Identifier: MIT
// Checks the manual pages against the tables the tools read, so that the
// documentation cannot drift from the code: the help lines of the options,
// every key, section and symbolic constant, with its value, the constants
// of each key, and the code of every kind of message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "display_timing.h"
#include "messages.h"
#include "mode_file.h"
#include "panel_file.h"
#include "platform_file.h"
#include "symbol_table.h"

namespace {

// The page's text with the roff escapes that these words use undone.
std::string ReadPage(const std::string& name) {
  // Binary mode keeps the page's bytes as they are. A page that cannot be opened reads as empty,
  // which fails the next check but still returns, so the caller's own checks fail too.
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/man/" + name, std::ios::binary);
  std::string page(std::istreambuf_iterator<char>(in), {});
  EXPECT_FALSE(page.empty()) << name;
  std::string text;
  // Each known escape is dropped or replaced together with the byte after its backslash, so that
  // byte is never read again as text. Thus \fBa\-b\fR becomes a-b. A backslash at the very end, or
  // before any other byte, stays as it is.
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] != '\\' || i + 1 == page.size()) {
      text += page[i];
    } else if (page[i + 1] == 'e') {
      text += '\\';
      ++i;
    } else if (page[i + 1] == '-') {
      text += '-';
      ++i;
    } else if (page[i + 1] == '&') {
      ++i;
    } else if (page[i + 1] == 'f' && i + 2 < page.size()) {
      // Skips the f and a font name of one letter; a longer font name would leave its remaining
      // bytes in the text.
      i += 2;
    } else {
      text += page[i];
    }
  }
  return text;
}

// ASCII only, whatever the locale. The underscore counts, so a key is not found inside a longer
// key that merely contains it.
bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// True when `word` stands in `text` not as part of a longer word.
bool HasWord(const std::string& text, const std::string& word) {
  // The search moves on by one byte after a miss, so overlapping places are tried as well. `word`
  // must not be empty, since its first and last bytes are read.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    // A side needs a boundary only where the word itself has a word byte there. So manual_mode_ is
    // not found in manual_mode_0, and the page has to show the bare prefix before some other byte.
    const bool startsWord = at == 0 || !IsWordByte(text[at - 1]) || !IsWordByte(word.front());
    const bool endsWord = end == text.size() || !IsWordByte(text[end]) || !IsWordByte(word.back());
    if (startsWord && endsWord) return true;
  }
  return false;
}

// The command page shows the help lines that the tools print, with the
// lines for Windows alone where the system takes them.
TEST(ManualPages, CommandPageShowsTheHelpLines) {
  const std::string page = ReadPage("tool.1.in");
  const std::string start = "Print the usage text, the lines\n.nf\n.ft C\n";
  const size_t from = page.find(start);
  ASSERT_NE(from, std::string::npos);
  std::istringstream lines(
      page.substr(from + start.size(), page.find(".ft R\n", from) - from - start.size()));
  const std::string windowsOnly = ".if \\n[W] ";
  std::string help;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(windowsOnly)) {
      if (!IsSystemHelpSwitch("/?")) continue;
      line.erase(0, windowsOnly.size());
    }
    const std::string tool = "@QV_TOOL@";
    for (size_t at = line.find(tool); at != std::string::npos; at = line.find(tool)) {
      line.replace(at, tool.size(), "qvcustom");
    }
    help += line + "\n";
  }
  EXPECT_EQ(help, HelpOptions("qvcustom"));
}

// The command page's list of message codes, an entry each: ".TP", then
// ".BR", the code and its severity in parentheses. Each kind's code is
// there once, with its severity, and no code is there that no kind has.
TEST(ManualPages, CommandPageListsEveryMessageCodeOnce) {
  const std::string page = ReadPage("tool.1.in");
  const size_t from = page.find(".SS \"Message codes\"\n");
  ASSERT_NE(from, std::string::npos);
  std::istringstream lines(page.substr(from, page.find("\n.S", from + 1) - from));
  std::vector<std::string> listed;
  for (std::string line; std::getline(lines, line);) {
    std::string entry;
    if (line == ".TP" && std::getline(lines, entry)) {
      EXPECT_TRUE(entry.starts_with(".BR ")) << entry;
      listed.push_back(entry.substr(4));
    }
  }
  std::vector<std::string> kinds;
  for (const MessageKindInfo& info : kMessageKinds) {
    std::string entry(info.code);
    entry += " \" (";
    entry += SeverityName(info.severity);
    entry += ")\"";
    kinds.push_back(entry);
  }
  std::sort(listed.begin(), listed.end());
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(listed, kinds);
}

TEST(ManualPages, ModeFormatNamesEveryHeaderKeySectionAndKey) {
  const std::string page = ReadPage("qvcustom.5");
  // These names are written out here; the loops below add those that come from the tables.
  std::vector<std::string> words = {"binary_file", "inf_file", "disk_id",
                                    "manual_display_mode_count", "manual_mode_", "hcoeff_",
                                    "vcoeff_"};
  for (const char* section : {kTimingSection, kVopSection, kVop601Section, kHcoeffSection,
                              kVcoeffSection, kPremodeSection, kPostmodeSection}) {
    words.emplace_back(section);
  }
  for (const char* prefix : kSmbusKeyPrefixes) words.emplace_back(prefix);
  for (const ModeKey& key : kModeKeys) words.emplace_back(key.name);
  for (const ModeKey& key : kVopKeys) words.emplace_back(key.name);
  for (const ModeKey& key : kVop601Keys) words.emplace_back(key.name);
  for (const TimingKey& key : kTimingKeys) words.emplace_back(key.name);
  for (const std::string& word : words) EXPECT_TRUE(HasWord(page, word)) << word;
}

TEST(ManualPages, PanelFormatNamesEveryKey) {
  const std::string page = ReadPage("qvpanel.5");
  std::vector<std::string> words = {"binary_file", "inf_file", "disk_id", kExtraWidthKey,
                                    kExtraHeightKey};
  for (const PanelKey& key : kPanelSwitchKeys) words.emplace_back(key.name);
  // The timing table serves both formats, so only the keys marked for panels are required on this
  // page.
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel) words.emplace_back(key.name);
  }
  for (const std::string& word : words) EXPECT_TRUE(HasWord(page, word)) << word;
}

// The entries of the page's list of the keys that have constants of their
// own: ".TP", ".B" and the key with its section, then "one of" or "flags of"
// and the constants, a name ending in * standing for all that begin so.
std::map<std::string, std::string> KeyConstants(const std::string& page) {
  // Without this heading, find gives npos and substr throws, which fails the test.
  std::istringstream lines(page.substr(page.find(".SS Constants by key")));
  std::map<std::string, std::string> entries;
  std::string line;
  // Takes the heading itself off the stream; it begins with .SS and would end the loop at once.
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.starts_with(".SS")) {
    std::string key;
    std::string constants;
    // The two further lines are read only after a .TP, so all constants of a key have to stand on
    // one line of the page.
    if (line == ".TP" && std::getline(lines, key) && std::getline(lines, constants)) {
      EXPECT_TRUE(key.starts_with(".B ")) << key;
      entries[key.substr(3)] = constants;
    }
  }
  return entries;
}

// The kind and the constants of `group` as KeyConstants gives them.
void ExpectGroup(const std::string& listed, const ConstantGroup& group) {
  const std::string kind = group.kind == GroupKind::kOneOf ? "one of " : "flags of ";
  // A fatal failure leaves only this function; the caller goes on with its next key.
  ASSERT_TRUE(listed.starts_with(kind)) << listed;
  std::set<std::string> names;
  std::istringstream words(listed.substr(kind.size()));
  // Blanks after a comma are skipped, but anything behind a name, such as a full stop, would count
  // as part of it.
  for (std::string word; std::getline(words >> std::ws, word, ',');) {
    if (!word.ends_with('*')) {
      EXPECT_GE(FindSymbol(word), 0) << word;
      names.insert(word);
      continue;
    }
    word.pop_back();
    // The star takes in symbols from the whole table, not just the group, so a prefix that also
    // fits a symbol outside the group makes the sets differ.
    for (const SymbolEntry& symbol : SymbolTable) {
      if (std::string_view(symbol.name).starts_with(word)) names.insert(symbol.name);
    }
  }
  std::set<std::string> members;
  for (const SymbolEntry& symbol : SymbolTable) {
    if (InGroup(group, symbol)) members.insert(symbol.name);
  }
  // As sets, the order and repetition of names on the page do not matter; a missing or surplus
  // constant does.
  EXPECT_EQ(names, members) << listed;
}

template <typename Key, size_t N>
void ExpectKeyConstants(std::map<std::string, std::string>& listed, std::string section,
                        const Key (&keys)[N]) {
  if (!section.empty()) section += ' ';
  for (const Key& key : keys) {
    // If the page lists such a key all the same, its entry is never erased and fails the caller's
    // final comparison.
    if (key.constants == nullptr) continue;
    SCOPED_TRACE(section + key.name);
    const auto entry = listed.find(section + key.name);
    ASSERT_NE(entry, listed.end());
    ExpectGroup(entry->second, *key.constants);
    // Erasing each entry once it is checked leaves only those that no key accounts for.
    listed.erase(entry);
  }
}

TEST(ManualPages, ListTheConstantsOfEveryKeyThatHasThem) {
  std::map<std::string, std::string> mode = KeyConstants(ReadPage("qvcustom.5"));
  ExpectKeyConstants(mode, "", kModeKeys);
  ExpectKeyConstants(mode, kTimingSection, kTimingKeys);
  ExpectKeyConstants(mode, kVopSection, kVopKeys);
  ExpectKeyConstants(mode, kVop601Section, kVop601Keys);
  EXPECT_EQ(mode, (std::map<std::string, std::string>{})) << "keys without constants";

  std::map<std::string, std::string> panel = KeyConstants(ReadPage("qvpanel.5"));
  for (const TimingKey& key : kTimingKeys) {
    if (key.inPanel && key.constants != nullptr) {
      SCOPED_TRACE(key.name);
      // Checked before the lookup below, because operator[] would add an empty entry for a missing
      // key.
      ASSERT_EQ(panel.count(key.name), 1u);
      ExpectGroup(panel[key.name], *key.constants);
      panel.erase(key.name);
    }
  }
  EXPECT_EQ(panel, (std::map<std::string, std::string>{})) << "keys without constants";
}

TEST(ManualPages, ListEverySymbolWithItsValue) {
  std::istringstream page(ReadPage("qvcustom.5"));
  std::map<std::string, std::string> listed;
  // Takes the first two words of every line on the page. A later line that begins with the same
  // word replaces the earlier one, so a symbol's value line must be the last to begin with its
  // name.
  for (std::string line; std::getline(page, line);) {
    std::istringstream words(line);
    std::string name;
    std::string value;
    if (words >> name >> value) listed[name] = value;
  }
  for (const SymbolEntry& symbol : SymbolTable) {
    char value[16];
    // Eight digits with leading zeros: a value of 0x10 must appear as 0x00000010. A symbol that
    // the page lacks compares as an empty string and fails.
    std::snprintf(value, sizeof value, "0x%08X", symbol.value);
    EXPECT_EQ(listed[symbol.name], value) << symbol.name;
  }
}

}  // namespace
