// SPDX-License-Identifier: MIT
// Prints a libFuzzer dictionary of the words the compilers read: header
// keys, section names, setting keys and symbolic constants, taken from the
// tables the tools use.

#include <cstdio>
#include <set>
#include <string>

#include "display_timing.h"
#include "mode_file.h"
#include "panel_file.h"
#include "symbol_table.h"

// Gathers the words in an ordered set, so that a word found in several tables is printed once and
// the output order does not depend on the order of the tables, then writes each one to standard
// output as a quoted line.
int main() {
  std::set<std::string> words = {"binary_file", "inf_file", "disk_id", "manual_display_mode_count",
                                 "manual_mode_0", "manual_mode_1", "(", ")", "|", "0x",
                                 std::string(kMagic), kExtraWidthKey, kExtraHeightKey,
                                 "hcoeff_0_0", "vcoeff_0_0"};
  // The table holds only prefixes, so a "0" is added to give the fuzzer a key with an index.
  for (const char* prefix : kSmbusKeyPrefixes) words.insert(std::string(prefix) + "0");
  for (const char* section : {kTimingSection, kVopSection, kVop601Section, kHcoeffSection,
                              kVcoeffSection, kPremodeSection, kPostmodeSection}) {
    words.insert(section);
  }
  for (const ModeKey& key : kModeKeys) words.insert(key.name);
  for (const ModeKey& key : kVopKeys) words.insert(key.name);
  for (const ModeKey& key : kVop601Keys) words.insert(key.name);
  for (const TimingKey& key : kTimingKeys) words.insert(key.name);
  for (const PanelKey& key : kPanelSwitchKeys) words.insert(key.name);
  for (const SymbolEntry& symbol : SymbolTable) words.insert(symbol.name);
  for (const std::string& word : words) {
    std::putchar('"');
    for (const char c : word) {
      // A quote ends an entry and a backslash starts an escape, so both get a backslash in front:
      // a"b is printed as "a\"b".
      if (c == '\\' || c == '"') {
        std::printf("\\%c", c);
      } else {
        std::putchar(c);
      }
    }
    std::puts("\"");
  }
}
