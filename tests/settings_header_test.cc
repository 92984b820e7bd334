// SPDX-License-Identifier: MIT
#include "settings_header.h"

#include <gtest/gtest.h>

#include <string>

#include "console.h"

namespace {

// What reading the header of `buffer`, without opening outputs, gives.
std::string ReadHeader(TextBuffer& buffer) {
  g_console.clear();
  g_lineNumber = 1;
  SettingsHeader header;
  const bool read = ReadSettingsHeader(buffer, header, nullptr);
  std::string_view next;
  const bool more = buffer.ReadToken(next, true);
  return std::string(read ? "read" : "stopped") + " [" + header.binaryName + "] [" +
         header.infName + "] [" + header.diskId + "] after [" + header.afterDiskId + "] line " +
         std::to_string(g_lineNumber) +
         " next [" + std::string(more ? next : "") + "] " + g_console;
}

// Quoted names, a disk id after a line break and one that holds a line
// break read the same wherever the refills of a small buffer cut them.
TEST(SettingsHeader, ReadsTheSameHeaderWhereverARefillCutsIt) {
  const std::string texts[] = {
      "binary_file \"my out (1).bin\"inf_file \"a\tb.inf\"\r\ndisk_id =\n\"Disk One\" count",
      "binary_file \"open.bin\ninf_file x.inf disk_id \"\"x\" y",
      "binary_file a.bin inf_file b.inf disk_id \"never closed",
      "binary_file a inf_file b disk_id \"x\ny\" z",
      // A word glued to the closing quote goes with it, kept for the warning.
      "binary_file a inf_file b disk_id = \"5% \"A\"\"\r next",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TextBuffer whole{text};
    const std::string expected = ReadHeader(whole);
    for (size_t capacity = 1; capacity <= text.size(); ++capacity) {
      SCOPED_TRACE(capacity);
      StringSource source(text, 3);
      TextBuffer buffer(source, capacity);
      EXPECT_EQ(ReadHeader(buffer), expected);
    }
  }
  TextBuffer first{texts[0]};
  EXPECT_EQ(ReadHeader(first),
            "read [my out (1).bin] [a\tb.inf] [Disk One] after [] line 3 next [count] ");
  TextBuffer second{texts[1]};
  EXPECT_EQ(ReadHeader(second), "read [\"open.bin] [x.inf] [\"x] after [] line 2 next [y] ");
  TextBuffer third{texts[2]};
  EXPECT_EQ(ReadHeader(third),
            "stopped [a.bin] [b.inf] [] after [] line 1 next [\"never] "
            "Invalid File Syntax!  Third line should be 'disk_id \"xxxx\"'\n");
  TextBuffer fourth{texts[3]};
  EXPECT_EQ(ReadHeader(fourth),
            "stopped [a] [b] [x\ny] after [] line 2 next [\"] Error on line 1 - the disk id holds "
            "a line break or a Ctrl-Z, which an INF cannot carry\n");
  TextBuffer fifth{texts[4]};
  EXPECT_EQ(ReadHeader(fifth), "read [a] [b] [5% ] after [A\"\"] line 2 next [next] ");
}

// Each output name is handed on as soon as its line is read, the reader
// still on the line where it ends, and a handler that refuses one stops the
// reading there.
TEST(SettingsHeader, HandsOnEachOutputNameBeforeReadingOn) {
  const std::string text = "binary_file\n\"a b.bin\"\ninf_file x.inf\n\ndisk_id \"d\" 1";
  for (const int refused : {-1, 0, 1}) {
    SCOPED_TRACE(refused);
    g_console.clear();
    g_lineNumber = 1;
    std::string seen;
    int count = 0;
    const OutputNameHandler handler = [&](const OutputName& name) {
      seen += std::to_string(static_cast<int>(name.output)) + " " + std::string(name.key) + " [" +
              std::string(name.value) + "] line " + std::to_string(g_lineNumber) + "; ";
      return count++ != refused;
    };
    TextBuffer buffer{text};
    SettingsHeader header;
    const bool read = ReadSettingsHeader(buffer, header, handler);
    EXPECT_EQ(read, refused == -1);
    const std::string all = "0 binary_file [a b.bin] line 2; 1 inf_file [x.inf] line 3; ";
    EXPECT_EQ(seen, refused == 0 ? all.substr(0, all.find(';') + 2) : all);
    EXPECT_EQ(header.diskId, refused == -1 ? "d" : "");
    EXPECT_EQ(g_console, "");
  }
}

}  // namespace
