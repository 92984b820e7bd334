// SPDX-License-Identifier: MIT
// The names that the INF gives the binary file, the names it cannot carry,
// and the names of Windows devices; a backslash is a folder separator on
// Windows only, so some rows expect one thing of each system.

#include <gtest/gtest.h>

#include <string>

#include "inf_names.h"
#include "platform_file.h"

namespace {

const bool kWindows = IsFolderSeparator('\\');

TEST(InfNames, TakesTheNameWithoutItsFolder) {
  struct Case {
    std::string name;
    std::string linux;
    std::string windows;
  } const cases[] = {
      {"mode.bin", "mode.bin", "mode.bin"},
      {"out/mode.bin", "mode.bin", "mode.bin"},
      {"/a/b/mode.bin", "mode.bin", "mode.bin"},
      // On Linux its backslashes are refused (see below); only the drive goes.
      {"C:\\Windows\\System32\\mode_1024x768.bin", "\\Windows\\System32\\mode_1024x768.bin",
       "mode_1024x768.bin"},
      {"C:/out\\mode.bin", "out\\mode.bin", "mode.bin"},
      // A drive without a separator, and a colon that is no drive.
      {"C:x.bin", "x.bin", "x.bin"},
      {"ab:x.bin", "ab:x.bin", "ab:x.bin"},
      {"1:x.bin", "1:x.bin", "1:x.bin"},
      // A name that ends in a separator names a folder: nothing is left.
      {"out/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameWithoutFolder(c.name), kWindows ? c.windows : c.linux);
  }
}

TEST(InfNames, RefusesWhatNoInfCanCarry) {
  const std::string backslash = "it holds a backslash, which an INF reads as a folder";
  const std::string ctrlZ = "it holds a Ctrl-Z (0x1A), where setup stops reading the INF";
  struct Case {
    std::string name;
    std::string copiedOnLinux;  // as the binary file's name
    std::string copiedOnWindows;
    std::string own;  // as the INF's own name, on either system
  } const cases[] = {
      {"mode.bin", "", "", ""},
      {"a;b,c=d[e]f%g%h\"i j.bin", "", "", ""},
      {"caf\xC3\xA9.bin", "", "", ""},
      {"a\\b.bin", backslash, "", ""},
      // A folder that the INF leaves out: only the name counts.
      {"a\\b/mode.bin", "", "", ""},
      {"a\x1A" "b.bin", ctrlZ, ctrlZ, ctrlZ},
      {"a\x1A/b.bin", "", "", ctrlZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InfCannotCarry(c.name, true), kWindows ? c.copiedOnWindows : c.copiedOnLinux);
    EXPECT_EQ(InfCannotCarry(c.name, false), c.own);
  }
}

TEST(InfNames, KnowsTheWindowsDevices) {
  const std::string devices[] = {
      "CON", "prn", "Aux", "nUl", "COM1", "com9", "LPT1", "lpt9",
      // Whatever follows the first dot.
      "aux.bin", "NUL.inf.bin", "con.",
      // Blanks or a colon after the name.
      "NUL ", "nul:", "COM1 .bin", "LPT2: .txt",
      // As the last part of a name.
      "out/con.bin", "C:nul", "C:/x/PRN.inf",
  };
  for (const std::string& name : devices) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsWindowsDeviceName(name));
  }
  const std::string others[] = {
      "console", "nul1", "COM0", "COM10", "LPT", "xnul", "nul_.bin", " nul", "con/mode.bin",
      "a.nul", "mode.bin", "",
  };
  for (const std::string& name : others) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsWindowsDeviceName(name));
  }
}

}  // namespace
