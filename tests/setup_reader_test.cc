// SPDX-License-Identifier: MIT
// The INF read as Windows reads it, by the setup API: every disk id that a
// compile accepts comes back unchanged as the key of the model line and as
// the DiskId string, whatever setup would otherwise make of its characters.

#include <windows.h>

#include <setupapi.h>

#include <gtest/gtest.h>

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
    const std::string path = dir.path() + "/qv.inf";
    std::string inf;
    WriteDriverInf(InfVariant::kMode, inf, "qv.inf", diskId, "qv.bin", 12, {3, 7, 2006});
    std::ofstream(PathOf(path), std::ios::binary) << inf;
    UINT errorLine = 0;
    const HINF file = SetupOpenInfFileW(PathOf(path).wstring().c_str(), nullptr, INF_STYLE_WIN4,
                                        &errorLine);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error on line " << errorLine;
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
    // The sections that follow are still there.
    EXPECT_EQ(SetupGetLineCountA(file, "QV"), 1);
    EXPECT_EQ(SetupGetLineCountA(file, "SourceDisksFiles"), 3);
    SetupCloseInfFile(file);
  }
}

}  // namespace
