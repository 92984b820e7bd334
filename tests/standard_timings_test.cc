// SPDX-License-Identifier: MIT
// --timing and the check's naming of standard timings, run as a user runs
// the tools: every row of both tables written, compiled and checked, ten
// timings of monitors' and panels' data sheets made by the formulas, the
// CRT's sync rule, and the sources that make no timing.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "published_timings.h"
#include "standard_timing.h"
#include "tool_runner.h"

namespace {

const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;

std::string SourceOf(const PublishedTiming& row) {
  char source[16];
  std::snprintf(source, sizeof source, row.table == PublishedTable::kDmt ? "dmt:0x%02x" : "vic:%u",
                unsigned{row.id});
  return source;
}

// The "standard" lines of a check report, in order.
std::vector<std::string> StandardLines(const std::string& report) {
  std::vector<std::string> found;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("  standard    ")) found.push_back(line.substr(14));
  }
  return found;
}

// Whether `line` names `name` with exactly the size and rate `size` and
// nothing looser: "DMT 0x52 and CTA VIC 16 (1920x1080 at 60 Hz)" names
// "DMT 0x52" as "1920x1080 at 60 Hz".
bool NamesExactly(const std::string& line, const std::string& name, const std::string& size) {
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
    const size_t end = at + name.size();
    if (at != 0 && line.compare(at - 2, 2, "; ") != 0 && line.compare(at - 5, 5, " and ") != 0)
      continue;
    if (line.compare(end, 5, " and ") != 0 && line.compare(end, 2, " (") != 0) continue;
    const size_t open = line.find(" (", end);
    const size_t close = line.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return false;
    const std::string after = line.substr(close + 1, 2);
    return line.substr(open + 2, close - open - 2) == size && (after.empty() || after == "; ");
  }
  return false;
}

// Every row of both tables, written by --timing in one text, compiles and
// checks clean, and the check names each row as itself, exactly: the proof
// that the generator and the recogniser agree with the data.
TEST(StandardTimings, EveryTableRowIsWrittenCleanAndNamedAsItself) {
  std::vector<std::string> args;
  std::vector<const PublishedTiming*> rows;
  for (auto table : {DmtRows(), CtaRows()}) {
    for (const PublishedTiming& row : table) {
      args.push_back("--timing");
      args.push_back(SourceOf(row));
      rows.push_back(&row);
    }
  }
  ScratchDir dir;
  const ToolRun written = RunTool(kQvcustom, args, dir.path());
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.err, "");
  dir.Write("all.txt", written.out);
  const ToolRun compiled = RunTool(kQvcustom, {"all.txt"}, dir.path());
  EXPECT_EQ(compiled.status, 0) << compiled.out;
  const ToolRun checked = RunTool(kQvcustom, {"--check", "all.txt"}, dir.path());
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "");
  EXPECT_TRUE(checked.out.ends_with("\nTiming sets: 242, findings: 0\n")) << checked.out;
  EXPECT_EQ(checked.out.find("Note:"), std::string::npos);
  EXPECT_EQ(checked.out.find("Warning"), std::string::npos);
  const std::vector<std::string> standards = StandardLines(checked.out);
  ASSERT_EQ(standards.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const StandardTiming timing = FromPublished(*rows[i]);
    SCOPED_TRACE(SourceOf(*rows[i]) + ": " + standards[i]);
    EXPECT_TRUE(NamesExactly(standards[i], StandardName(timing), StandardSize(timing)));
  }
}

// The panel writes the progressive rows the same way; a DMT and a CTA one
// of each kind of blanking.
TEST(StandardTimings, PanelTextsAreCleanAndNamed) {
  const struct {
    const char* source;
    const char* standard;
  } cases[] = {
      {"dmt:0x09", "DMT 0x09 (800x600 at 60 Hz)"},
      {"dmt:0x44", "DMT 0x44 and CVT-RB (1920x1200 at 60 Hz)"},
      {"vic:4", "DMT 0x55 and CTA VIC 4 and CTA VIC 69 (1280x720 at 60 Hz)"},
      {"cvt:800x480@60", "CVT (800x480 at 60 Hz)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    ScratchDir dir;
    const ToolRun written = RunTool(kQvpanel, {"--timing", c.source}, dir.path());
    ASSERT_EQ(written.status, 0);
    EXPECT_EQ(written.err, "");
    dir.Write("panel.txt", written.out);
    const ToolRun checked = RunTool(kQvpanel, {"--check", "panel.txt"}, dir.path());
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(StandardLines(checked.out), std::vector<std::string>{c.standard});
    EXPECT_TRUE(checked.out.ends_with("\nTiming sets: 1, findings: 0\n")) << checked.out;
  }
}

// Ten timings as monitors' and panels' data sheets give them (the clocks
// of their EDIDs and of the calculators they were made with), made by the
// formulas and named by the check.
TEST(StandardTimings, NamesTimingsOfDataSheetsMadeByTheFormulas) {
  const std::vector<std::string> sources = {
      "cvt-rb:1920x1200@60",   // 24-inch WUXGA monitors, 154 MHz
      "cvt-rb:1280x800@60",    // 13-inch laptop panels, 71 MHz
      "cvt-rb:1440x900@60",    // 19-inch monitors, 88.75 MHz
      "cvt-rb:1680x1050@60",   // 22-inch monitors, 119 MHz
      "cvt-rb:2560x1600@60",   // 30-inch monitors over dual-link DVI, 268.5 MHz
      "cvt-rb2:3840x2160@60",  // 4K monitors over DisplayPort, 522.614 MHz
      "cvt:1600x1200@60",      // 161 MHz, as cvt 1600 1200 60 prints it
      "cvt:1920x1080@60",      // 173 MHz, as cvt 1920 1080 60 prints it
      "cvt:1280x1024@60",      // 109 MHz, as cvt 1280 1024 60 prints it
      "gtf:800x600@60",        // 38.22 MHz, as gtf 800 600 60 prints it
  };
  std::vector<std::string> args;
  for (const std::string& source : sources) {
    args.push_back("--timing");
    args.push_back(source);
  }
  ScratchDir dir;
  const ToolRun written = RunTool(kQvcustom, args, dir.path());
  ASSERT_EQ(written.status, 0);
  dir.Write("ten.txt", written.out);
  const ToolRun checked = RunTool(kQvcustom, {"--check", "ten.txt"}, dir.path());
  EXPECT_EQ(checked.status, 0);
  std::string clocksAndStandards;
  std::istringstream lines(checked.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("  clock") || line.starts_with("  standard") ||
        line.starts_with("Timing sets"))
      clocksAndStandards += line + "\n";
  }
  EXPECT_EQ(clocksAndStandards,
            "  clock       154.000 MHz, lines at 74.038 kHz, frames at 59.950 Hz\n"
            "  standard    DMT 0x44 and CVT-RB (1920x1200 at 60 Hz)\n"
            "  clock       71.000 MHz, lines at 49.306 kHz, frames at 59.910 Hz\n"
            "  standard    DMT 0x1b and CVT-RB (1280x800 at 60 Hz)\n"
            "  clock       88.750 MHz, lines at 55.469 kHz, frames at 59.901 Hz\n"
            "  standard    DMT 0x2e and CVT-RB (1440x900 at 60 Hz)\n"
            "  clock       119.000 MHz, lines at 64.674 kHz, frames at 59.883 Hz\n"
            "  standard    DMT 0x39 and CVT-RB (1680x1050 at 60 Hz)\n"
            "  clock       268.500 MHz, lines at 98.713 kHz, frames at 59.972 Hz\n"
            "  standard    DMT 0x4c and CVT-RB (2560x1600 at 60 Hz)\n"
            "  clock       522.614 MHz, lines at 133.320 kHz, frames at 60.000 Hz\n"
            "  standard    CVT-RB2 (3840x2160 at 60 Hz)\n"
            "  clock       161.000 MHz, lines at 74.537 kHz, frames at 59.869 Hz\n"
            "  standard    CVT (1600x1200 at 60 Hz)\n"
            "  clock       173.000 MHz, lines at 67.158 kHz, frames at 59.963 Hz\n"
            "  standard    CVT (1920x1080 at 60 Hz)\n"
            "  clock       109.000 MHz, lines at 63.668 kHz, frames at 59.895 Hz\n"
            "  standard    CVT (1280x1024 at 60 Hz)\n"
            "  clock       38.216 MHz, lines at 37.320 kHz, frames at 60.001 Hz\n"
            "  standard    GTF (800x600 at 60 Hz)\n"
            "Timing sets: 10, findings: 0\n");
}

TEST(StandardTimings, WritesTextsAndRefusesWhatMakesNoTiming) {
  ScratchDir dir;
  const std::string xga = RunTool(kQvcustom, {"--timing", "dmt:0x10"}, dir.path()).out;
  const std::string twins = RunTool(kQvcustom, {"--timing", "dmt:0x17"}, dir.path()).out;
  const ToolCase cases[] = {
      {"a text on standard output",
       kQvcustom,
       {"--timing", "dmt:1024x768@60"},
       {},
       "",
       xga,
       "",
       0,
       {}},
      {"the remark of a reduced-blanking twin",
       kQvcustom,
       {"--timing", "dmt:1280x768@60"},
       {},
       "",
       twins,
       "dmt:1280x768@60: DMT 0x17; its reduced-blanking twin is dmt:0x16\n",
       0,
       {}},
      {"every bad source named, nothing printed",
       kQvcustom,
       {"--timing", "dmt:0x10", "--timing", "vic:128", "--timing", "cvt:0x480@60"},
       {},
       "",
       "",
       "vic:128: no CTA-861 format has the VIC 128 (the VICs are 1 to 127 and 193 to 219)\n"
       "cvt:0x480@60: the width 0 is not from 1 to 65535\n",
       1,
       {}},
      {"a formula that cannot make the size",
       kQvcustom,
       {"--timing", "gtf:3x480@60"},
       {},
       "",
       "",
       "gtf:3x480@60: the width rounds to no cell of 8 pixels\n",
       1,
       {}},
      {"an interlaced panel",
       kQvpanel,
       {"--timing", "vic:5"},
       {},
       "",
       "",
       "vic:5: a panel takes no interlaced timing\n",
       1,
       {}},
      {"two panels",
       kQvpanel,
       {"--timing", "vic:1", "--timing", "vic:2"},
       {},
       "",
       kPanelUsage,
       "",
       2,
       {}},
      {"no source", kQvcustom, {"--timing"}, {}, "", kModeUsage, "", 2, {}},
      {"a source and a file",
       kQvcustom,
       {"--timing", "vic:1", "in.txt"},
       {{"in.txt", ""}},
       "",
       kModeUsage,
       "",
       2,
       {{"in.txt", ""}}},
      {"with --check", kQvcustom, {"--check", "--timing", "vic:1"}, {}, "", kModeUsage, "", 2, {}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
  EXPECT_TRUE(xga.starts_with("binary_file mode_1024x768_60.bin\n")) << xga;
}

// A CRT needs a sync pulse each way; a panel, driven by data enable, none.
TEST(StandardTimings, FindsACrtModeWithoutASyncPulse) {
  ScratchDir dir;
  std::string text = RunTool(kQvcustom, {"--timing", "dmt:0x10"}, dir.path()).out;
  text = Replaced(text, "hsyncend               1184", "hsyncend               1048");
  text = Replaced(text, "hblankend              1344", "hblankend              1184");
  text = Replaced(text, "htotal                 1344", "htotal                 1184");
  const std::string report =
      "manual_mode_0: 1024 x 768\n"
      "  horizontal  active 1024, right border 0, front porch 24, sync 0, back porch 136, "
      "left border 0, total 1184\n"
      "  vertical    active 768, bottom border 0, front porch 3, sync 6, back porch 29, "
      "top border 0, total 806\n"
      "  clock       65.000 MHz, lines at 54.899 kHz, frames at 68.112 Hz\n"
      "  standard    none\n"
      "Warning: line 32 - manual_mode_0\\manual_timings hsyncend 1048 equals hsyncstart 1048 "
      "(a CRT needs a sync pulse)\n"
      "Timing sets: 1, findings: 1\n";
  std::string panel = RunTool(kQvpanel, {"--timing", "dmt:0x10"}, dir.path()).out;
  panel = Replaced(panel, "vsyncend               777", "vsyncend               771");
  const std::string panelReport =
      "panel: 1024 x 768\n"
      "  horizontal  active 1024, right border 0, front porch 24, sync 136, back porch 160, "
      "left border 0, total 1344\n"
      "  vertical    active 768, bottom border 0, front porch 3, sync 0, back porch 35, "
      "top border 0, total 806\n"
      "  clock       65.000 MHz, lines at 48.363 kHz, frames at 60.004 Hz\n"
      "  standard    none\n"
      "Timing sets: 1, findings: 0\n";
  const std::string vop = Replaced(text, "DF_DISPLAY_CRT_FP", "DF_DISPLAY_VOP");
  const ToolCase cases[] = {
      {"a CRT mode",
       kQvcustom,
       {"--check", "in.txt"},
       {{"in.txt", text}},
       "",
       report,
       "",
       1,
       {{"in.txt", text}}},
      {"a mode to the VOP",
       kQvcustom,
       {"--check", "in.txt"},
       {{"in.txt", vop}},
       "",
       Replaced(report,
                "Warning: line 32 - manual_mode_0\\manual_timings hsyncend 1048 equals "
                "hsyncstart 1048 (a CRT needs a sync pulse)\nTiming sets: 1, findings: 1\n",
                "Timing sets: 1, findings: 0\n"),
       "",
       0,
       {{"in.txt", vop}}},
      {"a panel",
       kQvpanel,
       {"--check", "in.txt"},
       {{"in.txt", panel}},
       "",
       panelReport,
       "",
       0,
       {{"in.txt", panel}}},
  };
  for (const ToolCase& c : cases) ExpectToolCase(c);
}

}  // namespace
