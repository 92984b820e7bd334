// SPDX-License-Identifier: MIT
// The INF read as Windows reads it, by the setup API: every disk id that a
// compile accepts comes back unchanged as the key of the model line, as the
// DiskId string and as the disk's name in [SourceDisksNames.x86], and every
// binary file's name that setup can copy comes back unchanged from the copy
// list and the registry value, whatever setup would otherwise make of their
// characters; names with letters beyond ASCII come back as the text spells
// them.

#include <windows.h>

#include <setupapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "inf_writer.h"
#include "tool_runner.h"

namespace {

// Field `index` of the line at `context`, with the strings replaced as
// setup replaces them; "<no field>" when it cannot be read.
std::string Field(INFCONTEXT& context, DWORD index) {
  char buffer[512];
  DWORD size = 0;
  if (!SetupGetStringFieldA(&context, index, buffer, sizeof buffer, &size) || size == 0) {
    return "<no field>";
  }
  return std::string(buffer, size - 1);
}

// Field `index` of the line at `context` in UTF-8, read through the Unicode
// call, with the strings replaced as setup replaces them; "<no field>" when
// it cannot be read.
std::string FieldW(INFCONTEXT& context, DWORD index) {
  wchar_t buffer[512];
  DWORD size = 0;
  if (!SetupGetStringFieldW(&context, index, buffer, 512, &size) || size == 0) return "<no field>";
  return Utf8(std::filesystem::path(std::wstring(buffer, size - 1)));
}

// Writes the mode INF of `infName`, `diskId` and `binaryName` to a file and
// opens it with setup.
HINF OpenInf(const ScratchDir& dir, const std::string& infName, const std::string& diskId,
             const std::string& binaryName, InfVariant variant = InfVariant::kMode) {
  const std::string path = dir.path() + "/qv.inf";
  std::string inf;
  WriteDriverInf(variant, inf, infName, diskId, binaryName, 12, {3, 7, 2006});
  std::ofstream(PathOf(path), std::ios::binary) << inf;
  UINT errorLine = 0;
  const HINF file =
      SetupOpenInfFileW(PathOf(path).wstring().c_str(), nullptr, INF_STYLE_WIN4, &errorLine);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "error on line " << errorLine;
  return file;
}

TEST(SetupReader, ReadsEveryDiskIdBackFromTheInf) {
  const std::string cases[] = {
      "QV 800x480 Panel Disk",
      "QV  two blanks, then a comma",
      // A comment, more fields, a string to replace.
      "QV; Disk",
      "a,b",
      "a=b",
      "%VRH%",
      "100% QV",
      // Percent signs, which setup does not read back when it puts the
      // DiskId string into the disk line.
      "5% ",
      "%%",
      "a%b%c%",
      // Quotes, and a quote alone.
      "the \"QV\" disk",
      "\"",
      "\"QV\"",
      // A section header, and a bracket that is none.
      "[QV]",
      "QV [1]",
      // A line continuation, and a backslash that is none.
      "QV\\",
      "QV\\Disk",
      // Blanks and tabs at either end, which setup trims.
      " QV",
      "QV ",
      "\tQV",
      "QV\t",
      // Control characters.
      "a\tb",
      "a\x01z",
      "\x1F",
      "a\x7F",
      // A bit of everything.
      " [a;b,c=d \"e\" %f%\\ ",
  };
  for (const std::string& diskId : cases) {
    SCOPED_TRACE(diskId);
    ScratchDir dir;
    const HINF file = OpenInf(dir, "qv.inf", diskId, "qv.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The model line stays one line of three fields, the install section
    // and the hardware id after the disk id.
    INFCONTEXT model;
    ASSERT_TRUE(SetupFindFirstLineA(file, "qv.Mfg", nullptr, &model));
    EXPECT_EQ(SetupGetLineCountA(file, "qv.Mfg"), 1);
    EXPECT_EQ(SetupGetFieldCount(&model), 2u);
    EXPECT_EQ(Field(model, 0), diskId);
    EXPECT_EQ(Field(model, 1), "QV");
    EXPECT_EQ(Field(model, 2), "PCI\\VEN_7E31&DEV_4C05");
    INFCONTEXT string;
    ASSERT_TRUE(SetupFindFirstLineA(file, "Strings", "DiskId", &string));
    EXPECT_EQ(SetupGetFieldCount(&string), 1u);
    EXPECT_EQ(Field(string, 1), diskId);
    // The disk that setup shows: the first of four fields of disk 1.
    INFCONTEXT disk;
    ASSERT_TRUE(SetupFindFirstLineA(file, "SourceDisksNames.x86", "1", &disk));
    EXPECT_EQ(SetupGetLineCountA(file, "SourceDisksNames.x86"), 1);
    EXPECT_EQ(SetupGetFieldCount(&disk), 4u);
    EXPECT_EQ(Field(disk, 1), diskId);
    EXPECT_EQ(Field(disk, 4), "");
    // The sections that follow are still there.
    EXPECT_EQ(SetupGetLineCountA(file, "QV"), 1);
    EXPECT_EQ(SetupGetLineCountA(file, "SourceDisksFiles"), 3);
    SetupCloseInfFile(file);
  }
}

// The value of `key` in [QV_SoftwareDeviceSettings], its type replaced by
// the REG_SZ string; "<no value>" when no line names it.
std::string DeviceValue(HINF file, const std::string& key) {
  INFCONTEXT line;
  if (!SetupFindFirstLineW(file, L"QV_SoftwareDeviceSettings", nullptr, &line)) return "<no value>";
  do {
    if (FieldW(line, 3) == key) {
      return FieldW(line, 4) == "0x00000000" ? FieldW(line, 5) : "<not REG_SZ>";
    }
  } while (SetupFindNextLine(&line, &line));
  return "<no value>";
}

// Every name that a binary file can have comes back from the copy list as
// the one file to copy, and from the CustomFile or PanelFile value after
// its folder.
TEST(SetupReader, ReadsEveryBinaryNameBackFromTheInf) {
  const std::string cases[] = {
      "mode.bin",
      // A comment, more fields, a key, a section header, a string.
      "a;b.bin",
      "a,b.bin",
      "a=b.bin",
      "[x].bin",
      "x].bin",
      "%VRH%.bin",
      "5%.bin",
      "%%",
      // Quotes, blanks inside and at either end.
      "a\"b.bin",
      "\"q\".bin",
      "a b.bin",
      " a.bin",
      "a.bin ",
      // All of them, and beside letters beyond ASCII.
      "a;b,c=d[e]f%g%h\"i j.bin",
      "caf\xC3\xA9 [1];x,%y%=\"z\".bin",
      "\xC3\xBC%\xC3\xBC.bin",
      "\xE6\x97\xA5\xE6\x9C\xAC; \xCE\xA9=1.bin",
  };
  for (const InfVariant variant : {InfVariant::kMode, InfVariant::kPanel}) {
    const std::string value = variant == InfVariant::kMode ? "CustomFile" : "PanelFile";
    for (const std::string& name : cases) {
      SCOPED_TRACE(value + " " + name);
      ScratchDir dir;
      const HINF file = OpenInf(dir, "qv.inf", "QV Disk", name, variant);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      INFCONTEXT line;
      ASSERT_TRUE(SetupFindFirstLineW(file, L"qv.Custom", nullptr, &line));
      EXPECT_EQ(SetupGetLineCountW(file, L"qv.Custom"), 1);
      EXPECT_EQ(SetupGetFieldCount(&line), 1u);
      EXPECT_EQ(FieldW(line, 1), name);
      EXPECT_EQ(DeviceValue(file, value), "\\??\\C:\\windows\\system32\\" + name);
      // The sections after the copy list are all there.
      EXPECT_EQ(SetupGetLineCountW(file, L"SourceDisksFiles"), 3);
      SetupCloseInfFile(file);
    }
  }
}

// The names that a UTF-8 text gives come back as it spells them wherever
// the INF holds them: the disk id as the model line's key and the DiskId
// string, the binary file's name in the copy list and the CustomFile value.
TEST(SetupReader, ReadsNamesBeyondAsciiBackFromTheInf) {
  struct Case {
    std::string diskId;
    std::string binaryName;
  } const cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e Disk", "Gr\xC3\xBC\xC3\x9F" "e Modus.bin"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9; 100%", "\xE6\x97\xA5\xE6\x9C\xAC\xCE\xA9.bin"},
      // A character beyond U+FFFF, a surrogate pair in the INF.
      {"QV \xF0\x9F\x98\x80", "qv\xF0\x9F\x98\x80.bin"},
      // Only the binary file's name, or only the disk id, beyond ASCII.
      {"QV Disk", "\xCE\xA9.bin"},
      {"\xC3\xBC", "qv.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diskId + " " + c.binaryName);
    ScratchDir dir;
    const HINF file = OpenInf(dir, "qv.inf", c.diskId, c.binaryName);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    INFCONTEXT line;
    ASSERT_TRUE(SetupFindFirstLineW(file, L"qv.Mfg", nullptr, &line));
    EXPECT_EQ(FieldW(line, 0), c.diskId);
    EXPECT_EQ(FieldW(line, 2), "PCI\\VEN_7E31&DEV_4C05");
    ASSERT_TRUE(SetupFindFirstLineW(file, L"Strings", L"DiskId", &line));
    EXPECT_EQ(FieldW(line, 1), c.diskId);
    ASSERT_TRUE(SetupFindFirstLineW(file, L"qv.Custom", nullptr, &line));
    EXPECT_EQ(SetupGetLineCountW(file, L"qv.Custom"), 1);
    EXPECT_EQ(FieldW(line, 1), c.binaryName);
    // The CustomFile value, its type replaced by the REG_SZ string.
    ASSERT_TRUE(SetupFindFirstLineW(file, L"QV_SoftwareDeviceSettings", nullptr, &line));
    while (FieldW(line, 3) != "CustomFile") ASSERT_TRUE(SetupFindNextLine(&line, &line));
    EXPECT_EQ(FieldW(line, 4), "0x00000000");
    EXPECT_EQ(FieldW(line, 5), "\\??\\C:\\windows\\system32\\" + c.binaryName);
    ASSERT_TRUE(SetupFindNextLine(&line, &line));
    EXPECT_EQ(FieldW(line, 5), "12");
    SetupCloseInfFile(file);
  }
}

// Names from a text that Notepad saved as "ANSI" are no UTF-8: the INF keeps
// their bytes, and setup reads them in the same code page.
TEST(SetupReader, ReadsAnsiNamesBackInTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  ScratchDir dir;
  const HINF file = OpenInf(dir, "qv.inf", "Gr\xFC\xDF" "e Disk", "Gr\xFC\xDF" "e Modus.bin");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  INFCONTEXT line;
  ASSERT_TRUE(SetupFindFirstLineW(file, L"qv.Mfg", nullptr, &line));
  EXPECT_EQ(FieldW(line, 0), "Gr\xC3\xBC\xC3\x9F" "e Disk");
  ASSERT_TRUE(SetupFindFirstLineW(file, L"qv.Custom", nullptr, &line));
  EXPECT_EQ(FieldW(line, 1), "Gr\xC3\xBC\xC3\x9F" "e Modus.bin");
  SetupCloseInfFile(file);
}

}  // namespace
