// SPDX-License-Identifier: MIT
// Compiles every shipped example, so that none of them can rot, and checks
// that each compiled file survives a dump, with numbers and with names, and
// a compile again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_runner.h"

namespace {

const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

// What --names dumps the examples to: their own names where they wrote
// names (flags in ascending order of value), every other value as the dump
// prints it.
const char* const kMode1024x768Names =
    "binary_file mode_1024x768.bin\n"
    "inf_file custom.inf\n"
    "disk_id = \"Reverse Engineered Registry File\"\n"
    "manual_display_mode_count 1\n"
    "\n"
    "manual_mode_0 bpp_mask                              0x1E\n"
    "manual_mode_0 output_path                           DF_DISPLAY_CRT_FP\n"
    "manual_mode_0 output_space                          DF_OUTPUT_RGB\n"
    "manual_mode_0 flicker_strength                      VG_FLICKER_FILTER_NONE\n"
    "manual_mode_0 line_double_video_on_interlaced       0x0\n"
    "manual_mode_0 border_color                          0x0\n"
    "manual_mode_0 premode_smbus_count                   0x2\n"
    "manual_mode_0 postmode_smbus_count                  0x1\n"
    "manual_mode_0 custom_coefficients                   0x0\n"
    "manual_mode_0 configure_vop                         0x1\n"
    "\n"
    "manual_mode_0\\manual_timings flags                  "
    "( VG_MODEFLAG_NEG_HSYNC | VG_MODEFLAG_NEG_VSYNC )\n"
    "manual_mode_0\\manual_timings src_width              0x400\n"
    "manual_mode_0\\manual_timings src_height             0x300\n"
    "manual_mode_0\\manual_timings mode_width             0x400\n"
    "manual_mode_0\\manual_timings mode_height            0x300\n"
    "manual_mode_0\\manual_timings panel_width            0x0\n"
    "manual_mode_0\\manual_timings panel_height           0x0\n"
    "manual_mode_0\\manual_timings panel_tim1             0x0\n"
    "manual_mode_0\\manual_timings panel_tim2             0x0\n"
    "manual_mode_0\\manual_timings panel_dither_ctl       0x0\n"
    "manual_mode_0\\manual_timings panel_pad_sel_low      0x0\n"
    "manual_mode_0\\manual_timings panel_pad_sel_high     0x0\n"
    "manual_mode_0\\manual_timings hactive                0x400\n"
    "manual_mode_0\\manual_timings hblankstart            0x400\n"
    "manual_mode_0\\manual_timings hsyncstart             0x418\n"
    "manual_mode_0\\manual_timings hsyncend               0x4A0\n"
    "manual_mode_0\\manual_timings hblankend              0x540\n"
    "manual_mode_0\\manual_timings htotal                 0x540\n"
    "manual_mode_0\\manual_timings vactive                0x300\n"
    "manual_mode_0\\manual_timings vblankstart            0x300\n"
    "manual_mode_0\\manual_timings vsyncstart             0x303\n"
    "manual_mode_0\\manual_timings vsyncend               0x309\n"
    "manual_mode_0\\manual_timings vblankend              0x326\n"
    "manual_mode_0\\manual_timings vtotal                 0x326\n"
    "manual_mode_0\\manual_timings vactive_even           0x0\n"
    "manual_mode_0\\manual_timings vblankstart_even       0x0\n"
    "manual_mode_0\\manual_timings vsyncstart_even        0x0\n"
    "manual_mode_0\\manual_timings vsyncend_even          0x0\n"
    "manual_mode_0\\manual_timings vblankend_even         0x0\n"
    "manual_mode_0\\manual_timings vtotal_even            0x0\n"
    "manual_mode_0\\manual_timings frequency              0x410000\n"
    "\n"
    "manual_mode_0\\vop_settings flags                    ( VOP_FLAG_EXTENDEDSAV | VOP_FLAG_VBI )\n"
    "manual_mode_0\\vop_settings mode                     VOP_MODE_601\n"
    "manual_mode_0\\vop_settings conversion_mode          VOP_422MODE_COSITED\n"
    "manual_mode_0\\vop_settings vsync_out                VOP_MB_SYNCSEL_VG\n"
    "manual_mode_0\\vop_settings\\vop601 flags             "
    "( VOP_601_INVERT_HSYNC | VOP_601_INVERT_VSYNC )\n"
    "manual_mode_0\\vop_settings\\vop601 vsync_shift       VOP_VSYNC_NOSHIFT\n"
    "manual_mode_0\\vop_settings\\vop601 vsync_shift_count 0x0\n"
    "manual_mode_0\\vop_settings\\vop601 output_mode       VOP_601_YUV_8BIT\n"
    "\n"
    "manual_mode_0\\premode_smbus base_0                  0xEA\n"
    "manual_mode_0\\premode_smbus addr_0                  0x04\n"
    "manual_mode_0\\premode_smbus data_0                  0x01\n"
    "manual_mode_0\\premode_smbus base_1                  0xEA\n"
    "manual_mode_0\\premode_smbus addr_1                  0x1C\n"
    "manual_mode_0\\premode_smbus data_1                  0x80\n"
    "\n"
    "manual_mode_0\\postmode_smbus base_0                 0xEA\n"
    "manual_mode_0\\postmode_smbus addr_0                 0x04\n"
    "manual_mode_0\\postmode_smbus data_0                 0x00\n"
    "\n";

const char* const kPanel800x480Names =
    "binary_file panel_800x480.bin\n"
    "inf_file custom.inf\n"
    "disk_id = \"Reverse Engineered Registry File\"\n"
    "show_crt_modes 1\n"
    "simultaneous_CRT 0\n"
    "\n"
    "flags                  ( VG_MODEFLAG_PANELOUT | VG_MODEFLAG_CUSTOM_PANEL )\n"
    "panel_width            0x320\n"
    "panel_height           0x1E0\n"
    "panel_tim1             0x1E00000\n"
    "panel_tim2             0xF100000\n"
    "panel_dither_ctl       0x70\n"
    "panel_pad_sel_low      0xDFFFFFFF\n"
    "panel_pad_sel_high     0x3F\n"
    "hactive                0x320\n"
    "hblankstart            0x320\n"
    "hsyncstart             0x348\n"
    "hsyncend               0x3C8\n"
    "hblankend              0x420\n"
    "htotal                 0x420\n"
    "vactive                0x1E0\n"
    "vblankstart            0x1E0\n"
    "vsyncstart             0x1EA\n"
    "vsyncend               0x1EC\n"
    "vblankend              0x20D\n"
    "vtotal                 0x20D\n"
    "frequency              0x214000\n"
    "\n"
    "extra_width            0x280\n"
    "extra_height           0x1E0\n"
    "extra_width            0x2D0\n"
    "extra_height           0x190\n"
    "extra_width            0x280\n"
    "extra_height           0x15E\n";

// modes_tv_scaled.bin in three pieces around the coefficients of its two
// modes, which the dump prints as the example writes them.
const char* const kModesTvScaledNames[] = {
    "binary_file modes_tv_scaled.bin\n"
    "inf_file custom.inf\n"
    "disk_id = \"Reverse Engineered Registry File\"\n"
    "manual_display_mode_count 2\n"
    "\n"
    "manual_mode_0 bpp_mask                              0x16\n"
    "manual_mode_0 output_path                           DF_DISPLAY_VOP\n"
    "manual_mode_0 output_space                          DF_OUTPUT_SDTV\n"
    "manual_mode_0 flicker_strength                      VG_FLICKER_FILTER_1_8\n"
    "manual_mode_0 line_double_video_on_interlaced       0x0\n"
    "manual_mode_0 border_color                          0x0\n"
    "manual_mode_0 premode_smbus_count                   0x2\n"
    "manual_mode_0 postmode_smbus_count                  0x1\n"
    "manual_mode_0 custom_coefficients                   0x1\n"
    "manual_mode_0 configure_vop                         0x1\n"
    "\n"
    "manual_mode_0\\manual_timings flags                  "
    "( VG_MODEFLAG_INTERLACED | VG_MODEFLAG_TVOUT | VG_MODEFLAG_INT_FLICKER )\n"
    "manual_mode_0\\manual_timings src_width              0x280\n"
    "manual_mode_0\\manual_timings src_height             0x1E0\n"
    "manual_mode_0\\manual_timings mode_width             0x2D0\n"
    "manual_mode_0\\manual_timings mode_height            0x1E0\n"
    "manual_mode_0\\manual_timings panel_width            0x0\n"
    "manual_mode_0\\manual_timings panel_height           0x0\n"
    "manual_mode_0\\manual_timings panel_tim1             0x0\n"
    "manual_mode_0\\manual_timings panel_tim2             0x0\n"
    "manual_mode_0\\manual_timings panel_dither_ctl       0x0\n"
    "manual_mode_0\\manual_timings panel_pad_sel_low      0x0\n"
    "manual_mode_0\\manual_timings panel_pad_sel_high     0x0\n"
    "manual_mode_0\\manual_timings hactive                0x2D0\n"
    "manual_mode_0\\manual_timings hblankstart            0x2D0\n"
    "manual_mode_0\\manual_timings hsyncstart             0x2E0\n"
    "manual_mode_0\\manual_timings hsyncend               0x31E\n"
    "manual_mode_0\\manual_timings hblankend              0x35A\n"
    "manual_mode_0\\manual_timings htotal                 0x35A\n"
    "manual_mode_0\\manual_timings vactive                0xF0\n"
    "manual_mode_0\\manual_timings vblankstart            0xF0\n"
    "manual_mode_0\\manual_timings vsyncstart             0xF4\n"
    "manual_mode_0\\manual_timings vsyncend               0xF7\n"
    "manual_mode_0\\manual_timings vblankend              0x106\n"
    "manual_mode_0\\manual_timings vtotal                 0x106\n"
    "manual_mode_0\\manual_timings vactive_even           0x0\n"
    "manual_mode_0\\manual_timings vblankstart_even       0x0\n"
    "manual_mode_0\\manual_timings vsyncstart_even        0x0\n"
    "manual_mode_0\\manual_timings vsyncend_even          0x0\n"
    "manual_mode_0\\manual_timings vblankend_even         0x0\n"
    "manual_mode_0\\manual_timings vtotal_even            0x0\n"
    "manual_mode_0\\manual_timings frequency              0x1B0000\n"
    "\n"
    "manual_mode_0\\vop_settings flags                    ( VOP_FLAG_EXTENDEDSAV | VOP_FLAG_VBI )\n"
    "manual_mode_0\\vop_settings mode                     VOP_MODE_601\n"
    "manual_mode_0\\vop_settings conversion_mode          VOP_422MODE_COSITED\n"
    "manual_mode_0\\vop_settings vsync_out                VOP_MB_SYNCSEL_VG\n"
    "manual_mode_0\\vop_settings\\vop601 flags             "
    "( VOP_601_INVERT_HSYNC | VOP_601_INVERT_VSYNC )\n"
    "manual_mode_0\\vop_settings\\vop601 vsync_shift       VOP_VSYNC_NOSHIFT\n"
    "manual_mode_0\\vop_settings\\vop601 vsync_shift_count 0x0\n"
    "manual_mode_0\\vop_settings\\vop601 output_mode       VOP_601_YUV_8BIT\n"
    "\n",
    "\n"
    "manual_mode_0\\premode_smbus base_0                  0xEA\n"
    "manual_mode_0\\premode_smbus addr_0                  0x04\n"
    "manual_mode_0\\premode_smbus data_0                  0x01\n"
    "manual_mode_0\\premode_smbus base_1                  0xEA\n"
    "manual_mode_0\\premode_smbus addr_1                  0x1C\n"
    "manual_mode_0\\premode_smbus data_1                  0x80\n"
    "\n"
    "manual_mode_0\\postmode_smbus base_0                 0xEA\n"
    "manual_mode_0\\postmode_smbus addr_0                 0x04\n"
    "manual_mode_0\\postmode_smbus data_0                 0x00\n"
    "\n"
    "manual_mode_1 bpp_mask                              0x1E\n"
    "manual_mode_1 output_path                           DF_DISPLAY_CRT\n"
    "manual_mode_1 output_space                          DF_OUTPUT_RGB\n"
    "manual_mode_1 flicker_strength                      VG_FLICKER_FILTER_NONE\n"
    "manual_mode_1 line_double_video_on_interlaced       0x0\n"
    "manual_mode_1 border_color                          0x102040\n"
    "manual_mode_1 premode_smbus_count                   0x0\n"
    "manual_mode_1 postmode_smbus_count                  0x1\n"
    "manual_mode_1 custom_coefficients                   0x1\n"
    "manual_mode_1 configure_vop                         0x1\n"
    "\n"
    "manual_mode_1\\manual_timings flags                  "
    "( VG_MODEFLAG_NEG_HSYNC | VG_MODEFLAG_NEG_VSYNC | VG_MODEFLAG_CENTERED )\n"
    "manual_mode_1\\manual_timings src_width              0x320\n"
    "manual_mode_1\\manual_timings src_height             0x258\n"
    "manual_mode_1\\manual_timings mode_width             0x400\n"
    "manual_mode_1\\manual_timings mode_height            0x300\n"
    "manual_mode_1\\manual_timings panel_width            0x0\n"
    "manual_mode_1\\manual_timings panel_height           0x0\n"
    "manual_mode_1\\manual_timings panel_tim1             0x0\n"
    "manual_mode_1\\manual_timings panel_tim2             0x0\n"
    "manual_mode_1\\manual_timings panel_dither_ctl       0x0\n"
    "manual_mode_1\\manual_timings panel_pad_sel_low      0x0\n"
    "manual_mode_1\\manual_timings panel_pad_sel_high     0x0\n"
    "manual_mode_1\\manual_timings hactive                0x400\n"
    "manual_mode_1\\manual_timings hblankstart            0x400\n"
    "manual_mode_1\\manual_timings hsyncstart             0x418\n"
    "manual_mode_1\\manual_timings hsyncend               0x4A0\n"
    "manual_mode_1\\manual_timings hblankend              0x540\n"
    "manual_mode_1\\manual_timings htotal                 0x540\n"
    "manual_mode_1\\manual_timings vactive                0x300\n"
    "manual_mode_1\\manual_timings vblankstart            0x300\n"
    "manual_mode_1\\manual_timings vsyncstart             0x303\n"
    "manual_mode_1\\manual_timings vsyncend               0x309\n"
    "manual_mode_1\\manual_timings vblankend              0x326\n"
    "manual_mode_1\\manual_timings vtotal                 0x326\n"
    "manual_mode_1\\manual_timings vactive_even           0x0\n"
    "manual_mode_1\\manual_timings vblankstart_even       0x0\n"
    "manual_mode_1\\manual_timings vsyncstart_even        0x0\n"
    "manual_mode_1\\manual_timings vsyncend_even          0x0\n"
    "manual_mode_1\\manual_timings vblankend_even         0x0\n"
    "manual_mode_1\\manual_timings vtotal_even            0x0\n"
    "manual_mode_1\\manual_timings frequency              0x410000\n"
    "\n"
    "manual_mode_1\\vop_settings flags                    VOP_FLAG_SINGLECHIPCOMPAT\n"
    "manual_mode_1\\vop_settings mode                     VOP_MODE_VIP20_16BIT\n"
    "manual_mode_1\\vop_settings conversion_mode          VOP_422MODE_INTERSPERSED\n"
    "manual_mode_1\\vop_settings vsync_out                VOP_MB_SYNCSEL_VG_INV\n"
    "\n",
    "\n"
    "manual_mode_1\\postmode_smbus base_0                 0xEA\n"
    "manual_mode_1\\postmode_smbus addr_0                 0x04\n"
    "manual_mode_1\\postmode_smbus data_0                 0x00\n"
    "\n",
};

// The lines of `text` in `section`, each with its line feed.
std::string LinesIn(const std::string& text, const std::string& section) {
  std::string lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.starts_with(section + ' ')) lines += line + '\n';
  }
  return lines;
}

TEST(Examples, CompileAndSurviveADump) {
  struct Case {
    const char* file;
    std::string tool;
    const char* binary;
    size_t size;
    const char* out;
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, "mode_1024x768.bin", 12 + 212 + 12 * 3,
       "Binary File specified as mode_1024x768.bin\n.Inf File specified as mode_1024x768.inf\n"
       "Disk ID = \"QV 1024x768 Custom Mode Disk\"\n"},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, "modes_tv_scaled.bin", 12 + 2 * (212 + 3072) + 12 * 4,
       "Binary File specified as modes_tv_scaled.bin\n.Inf File specified as modes_tv_scaled.inf\n"
       "Disk ID = \"QV TV-out and Scaled Modes Disk\"\n"},
      {"panel_800x480.txt", QVPANEL_PATH, "panel_800x480.bin", 144 + 8 * 3,
       "Binary File specified as panel_800x480.bin\n.Inf File specified as panel_800x480.inf\n"
       "Disk ID = \"QV 800x480 Panel Disk\"\n"},
  };
  size_t examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    examples += entry.path().extension() == ".txt";
  }
  EXPECT_EQ(examples, std::size(cases)) << "an example in examples/ has no case here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    const ToolRun run = RunTool(c.tool, {kExamples + c.file}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    const std::string binary = dir.Read(c.binary);
    EXPECT_EQ(binary.size(), c.size);
    const ToolRun dump = RunTool(c.tool, {c.binary}, dir.path());
    EXPECT_EQ(dump.status, 0);
    dir.Write("dump.txt", dump.out);
    // A dump reads back whole, without a warning about its values or text.
    const ToolRun again = RunTool(c.tool, {"dump.txt"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, DumpCompileAnnounce(c.binary));
    EXPECT_EQ(dir.Read(c.binary), binary);
  }
}

TEST(Examples, DumpWithNamesAsWrittenAndCompileBackToTheSameBytes) {
  const std::string tv = Slurp(kExamples + "modes_tv_scaled.txt");
  const std::string tvNames =
      kModesTvScaledNames[0] + LinesIn(tv, "manual_mode_0\\custom_hcoeff") +
      LinesIn(tv, "manual_mode_0\\custom_vcoeff") + kModesTvScaledNames[1] +
      LinesIn(tv, "manual_mode_1\\custom_hcoeff") + LinesIn(tv, "manual_mode_1\\custom_vcoeff") +
      kModesTvScaledNames[2];
  struct Case {
    const char* file;
    std::string tool;
    const char* binary;
    std::string dump;
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, "mode_1024x768.bin", kMode1024x768Names},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, "modes_tv_scaled.bin", tvNames},
      {"panel_800x480.txt", QVPANEL_PATH, "panel_800x480.bin", kPanel800x480Names},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    ASSERT_EQ(RunTool(c.tool, {kExamples + c.file}, dir.path()).status, 0);
    const std::string binary = dir.Read(c.binary);
    const ToolRun dump = RunTool(c.tool, {"--names", c.binary}, dir.path());
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, c.dump);
    EXPECT_EQ(dump.err, std::string("Binary Input File: ") + c.binary + "\n");
    dir.Write("dump.txt", dump.out);
    const ToolRun again = RunTool(c.tool, {"dump.txt"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, DumpCompileAnnounce(c.binary));
    EXPECT_EQ(dir.Read(c.binary), binary);
  }
}

// The Windows packages ship the examples with CR LF line ends, which every
// Notepad shows as lines: they must compile to the same files.
TEST(Examples, CompileWithCrLfLineEndsToTheSameFiles) {
  struct Case {
    const char* file;
    std::string tool;
    const char* binary;
    const char* inf;
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, "mode_1024x768.bin", "mode_1024x768.inf"},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, "modes_tv_scaled.bin", "modes_tv_scaled.inf"},
      {"panel_800x480.txt", QVPANEL_PATH, "panel_800x480.bin", "panel_800x480.inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Slurp(kExamples + c.file);
    ASSERT_EQ(text.find('\r'), std::string::npos);
    std::string crLf;
    for (char byte : text) {
      if (byte == '\n') crLf += '\r';
      crLf += byte;
    }
    ScratchDir lf;
    ScratchDir windows;
    windows.Write(c.file, crLf);
    const LocalDate start = TodaysLocalDate();
    const ToolRun expected = RunTool(c.tool, {kExamples + c.file}, lf.path());
    const ToolRun run = RunTool(c.tool, {c.file}, windows.path());
    const LocalDate end = TodaysLocalDate();
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, "");
    ExpectFiles(windows.Files(),
                {{c.file, crLf}, {c.binary, lf.Read(c.binary)}, {c.inf, lf.Read(c.inf)}}, start,
                end);
  }
}

}  // namespace
