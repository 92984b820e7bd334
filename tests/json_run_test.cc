// SPDX-License-Identifier: MIT
// The --json runs as a user meets them, read back with a JSON library: a
// text's document against its binary file's and the lines of its settings,
// the messages of failing runs against what the text mode prints, the
// check document against the text report, and the exit statuses and
// standard error of the runs without --json.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "le32.h"
#include "tool_runner.h"

namespace {

using nlohmann::ordered_json;

const std::string kQvcustom = QVCUSTOM_PATH;
const std::string kQvpanel = QVPANEL_PATH;
const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

struct JsonRun {
  ToolRun run;
  ordered_json document;
};

// Runs the tool with --json (and `options` before it) on `file` in `dir`;
// the document must parse.
JsonRun RunJson(const std::string& tool, std::vector<std::string> options, const std::string& file,
                const ScratchDir& dir) {
  options.push_back("--json");
  options.push_back(file);
  JsonRun result{RunTool(tool, options, dir.path()), {}};
  EXPECT_NO_THROW(result.document = ordered_json::parse(result.run.out)) << result.run.out;
  return result;
}

// The lines of `text`, numbered from 1.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines{""};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Takes every "lines" member out of `value`, checking on the way that each
// names a member of its object and a line of `text` that holds the key:
// the member itself, its section, or (for a table or a list entry) its
// prefix.
void TakeLines(ordered_json& value, const std::vector<std::string>& text, int& checked) {
  if (value.is_array()) {
    for (ordered_json& element : value) TakeLines(element, text, checked);
    return;
  }
  if (!value.is_object()) return;
  if (value.contains("lines")) {
    for (const auto& [key, line] : value["lines"].items()) {
      SCOPED_TRACE(key);
      EXPECT_TRUE(value.contains(key));
      std::vector<int> numbers;
      if (line.is_number()) {
        numbers.push_back(line.get<int>());
      } else {
        for (const ordered_json& entry : line) {
          for (const ordered_json& number : entry) numbers.push_back(number.get<int>());
        }
      }
      for (const int number : numbers) {
        ASSERT_GT(number, 0);
        ASSERT_LT(static_cast<size_t>(number), text.size());
        const std::string& holder = text[static_cast<size_t>(number)];
        const std::string stem = key.starts_with("custom_") ? key.substr(7, 6) : key;
        EXPECT_NE(holder.find(stem), std::string::npos) << number << ": " << holder;
        ++checked;
      }
    }
    value.erase("lines");
  }
  for (auto& [key, member] : value.items()) TakeLines(member, text, checked);
}

// The document without the members that say where it comes from.
ordered_json Records(ordered_json document) {
  for (const char* key : {"input", "input_kind", "messages", "binary_file", "inf_file", "disk_id"}) {
    document.erase(key);
  }
  return document;
}

// A text's document holds the records of the binary file it compiles to,
// word for word, and the line of every setting; its header as the text
// gives it.
TEST(JsonRun, GivesATextAsItsBinaryFileWithTheLineOfEverySetting) {
  struct Case {
    std::string tool;
    const char* text;
    const char* binary;
    const char* inf;
    const char* diskId;
  } const cases[] = {
      {kQvcustom, "mode_1024x768.txt", "mode_1024x768.bin", "mode_1024x768.inf",
       "QV 1024x768 Custom Mode Disk"},
      {kQvcustom, "modes_tv_scaled.txt", "modes_tv_scaled.bin", "modes_tv_scaled.inf", ""},
      {kQvpanel, "panel_800x480.txt", "panel_800x480.bin", "panel_800x480.inf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchDir dir;
    const std::string text = Slurp(kExamples + c.text);
    dir.Write(c.text, text);
    JsonRun fromText = RunJson(c.tool, {}, c.text, dir);
    EXPECT_EQ(fromText.run.status, 0);
    EXPECT_EQ(fromText.run.err, "");
    // Nothing is written.
    EXPECT_EQ(dir.Files().size(), 1u);
    ASSERT_EQ(RunTool(c.tool, {c.text}, dir.path()).status, 0);
    const JsonRun fromBinary = RunJson(c.tool, {}, c.binary, dir);
    ASSERT_EQ(fromBinary.run.status, 0);
    ordered_json& document = fromText.document;
    EXPECT_EQ(document["input_kind"], "text");
    EXPECT_EQ(document["messages"], ordered_json::array());
    EXPECT_EQ(document["binary_file"], c.binary);
    EXPECT_EQ(document["inf_file"], c.inf);
    if (*c.diskId != '\0') {
      EXPECT_EQ(document["disk_id"], c.diskId);
    }
    EXPECT_EQ(document["lines"]["binary_file"], 1);
    EXPECT_EQ(document["lines"]["inf_file"], 2);
    EXPECT_EQ(document["lines"]["disk_id"], 3);
    int checked = 0;
    TakeLines(document, Lines(text), checked);
    // Every setting line of the text, the header's too, has its line.
    int settings = 0;
    for (const std::string& line : Lines(text)) {
      if (!line.empty() && line[0] != ';' && line.find_first_not_of(" \t\r") != std::string::npos)
        ++settings;
    }
    EXPECT_EQ(checked, settings);
    EXPECT_EQ(Records(document), Records(fromBinary.document));
  }
}

// What the text mode prints of a failing or warning run, line by line,
// for the messages of its document: the lines that are messages, without
// the lines that name the outputs.
std::vector<std::string> PrintedMessages(const std::string& out) {
  std::vector<std::string> messages;
  for (const std::string& line : Lines(out)) {
    if (line.empty() || line.starts_with("Binary File specified") ||
        line.starts_with(".Inf File specified") || line.starts_with("Disk ID = ")) {
      continue;
    }
    messages.push_back(line);
  }
  return messages;
}

// A text that fails to compile or draws warnings: the document holds each
// message the text mode prints, with its code and line, and the run's exit
// status; standard error stays as it is.
TEST(JsonRun, GivesTheMessagesOfATextWithCodesAndLines) {
  const std::string head = "binary_file a.bin\ninf_file a.inf\ndisk_id \"d\"\n";
  const std::string mode = Slurp(kExamples + "mode_1024x768.txt");
  const std::string modeBody = mode.substr(mode.find("manual_display_mode_count"));
  std::string smbusRange = modeBody;
  smbusRange.replace(smbusRange.find("base_0") + 6, smbusRange.find('\n', smbusRange.find("base_0")) -
                                                        smbusRange.find("base_0") - 6,
                     "  256");
  struct Case {
    const char* what;
    std::string tool;
    std::string text;
    int status;
    std::vector<std::string> codes;
    std::vector<int> lines;
    // The header members that the document gives: the lines taken.
    std::vector<std::string> header;
    bool records;
  };
  const std::vector<std::string> kHeader = {"binary_file", "inf_file", "disk_id"};
  const Case cases[] = {
      {"a wrong key", kQvcustom, head + "manual_display_mode_count 1\nmanual_mode_0 bpp_msk 1\n", 1,
       {"unexpected-key"}, {5}, kHeader, false},
      {"a wrong first line", kQvcustom, "binary_fil a.bin\n", 1, {"expected-binary-file"}, {1},
       {}, false},
      {"a text cut short", kQvcustom, head + "manual_display_mode_count 1\nmanual_mode_0 bpp_mask",
       1, {"end-of-file"}, {5}, kHeader, false},
      {"an SMBus value out of range", kQvcustom, head + smbusRange, 1, {"value-out-of-range"},
       {58}, kHeader, false},
      {"a panel text for qvcustom", kQvcustom, head + "show_crt_modes 0\n", 1,
       {"expected-mode-count", "other-tools-text"}, {4, 4}, kHeader, false},
      {"an unknown value and text after the modes", kQvcustom,
       head + "manual_display_mode_count none\nstray\n", 0, {"unknown-value", "text-after-modes"},
       {4, 5}, kHeader, true},
      {"a disk id with a line break", kQvpanel, "binary_file a.bin\ninf_file a.inf\ndisk_id \"d\nx\"\n",
       1, {"disk-id-line-break"}, {3}, {"binary_file", "inf_file"}, false},
      {"a wrong second line", kQvpanel, "binary_file a.bin\ninfo_file a.inf\n", 1,
       {"expected-inf-file"}, {2}, {"binary_file"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir textRun;
    textRun.Write("in.txt", c.text);
    const ToolRun plain = RunTool(c.tool, {"in.txt"}, textRun.path());
    ScratchDir dir;
    dir.Write("in.txt", c.text);
    const JsonRun json = RunJson(c.tool, {}, "in.txt", dir);
    EXPECT_EQ(json.run.status, c.status);
    EXPECT_EQ(json.run.status, plain.status);
    EXPECT_EQ(json.run.err, plain.err);
    const ordered_json& messages = json.document["messages"];
    std::vector<std::string> codes;
    std::vector<std::string> texts;
    std::vector<int> lines;
    for (const ordered_json& message : messages) {
      codes.push_back(message["code"]);
      texts.push_back(message["text"]);
      lines.push_back(message.value("line", 0));
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(texts, PrintedMessages(plain.out));
    std::vector<std::string> header;
    for (const std::string& key : kHeader) {
      if (json.document.contains(key)) header.push_back(key);
    }
    EXPECT_EQ(header, c.header);
    if (!header.empty()) {
      EXPECT_EQ(json.document["lines"]["binary_file"], 1);
    } else {
      EXPECT_FALSE(json.document.contains("lines"));
    }
    EXPECT_EQ(json.document.contains("manual_display_mode_count") ||
                  json.document.contains("panel"),
              c.records);
  }
}

// A file that cannot be read still gives its document: the message of the
// text mode, which also stays on standard error.
TEST(JsonRun, GivesTheDocumentOfAFileThatCannotBeRead) {
  ScratchDir dir;
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "check" : "dump");
    const JsonRun json =
        RunJson(kQvpanel, check ? std::vector<std::string>{"--check"} : std::vector<std::string>{},
                "none.txt", dir);
    const ToolRun plain = RunTool(kQvpanel, {"none.txt"}, dir.path());
    EXPECT_EQ(json.run.status, 1);
    EXPECT_EQ(json.run.err, plain.err);
    const std::string text = "Unable to open input file: none.txt (" +
                             Reason(Failure::kNoSuchFile) + ")";
    EXPECT_EQ(plain.err, text + "\n");
    const ordered_json expected = {
        {"format", check ? "qvtools-check/1" : "qvtools-dump/1"},
        {"tool", "qvpanel"},
        {"input", "none.txt"},
        {"messages", {{{"code", "input-unreadable"}, {"severity", "error"}, {"text", text}}}}};
    EXPECT_EQ(json.document, expected);
  }
}

// A panel binary with a sync that starts before its blanking, a clock and
// no standard: the whole check document.
TEST(JsonRun, GivesTheCheckOfAPanelWhole) {
  std::string record(136, '\0');
  // The panel flags, its size; hactive 800 .. htotal, vactive 480 ..
  // vtotal; the clock 33.250 MHz.
  for (auto [at, value] : {std::pair<size_t, uint32_t>{12, 0x1008}, {32, 800}, {36, 480},
                           {60, 800}, {64, 800}, {68, 790}, {72, 968}, {76, 1056}, {80, 1056},
                           {84, 480}, {88, 480}, {92, 490}, {96, 492}, {100, 525}, {104, 525},
                           {132, 0x00214000}}) {
    SetWord(record, at, value);
  }
  ScratchDir dir;
  dir.Write("p.bin", "QVXP_BIN" + record);
  const ToolRun plain = RunTool(kQvpanel, {"--check", "p.bin"}, dir.path());
  const JsonRun json = RunJson(kQvpanel, {"--check"}, "p.bin", dir);
  EXPECT_EQ(json.run.status, 1);
  EXPECT_EQ(json.run.status, plain.status);
  EXPECT_EQ(json.run.err, plain.err);
  ordered_json expected = ordered_json::parse(R"json({
    "format": "qvtools-check/1", "tool": "qvpanel", "input": "p.bin", "input_kind": "binary",
    "messages": [],
    "sets": [{
      "name": "panel", "width": 800, "height": 480, "interlaced": false,
      "rows": [
        {"row": "horizontal", "active": 800, "right_border": 0, "front_porch": -10, "sync": 178,
         "back_porch": 88, "left_border": 0, "total": 1056,
         "words": {"hactive": 800, "hblankstart": 800, "hsyncstart": 790, "hsyncend": 968,
                   "hblankend": 1056, "htotal": 1056}},
        {"row": "vertical", "active": 480, "bottom_border": 0, "front_porch": 10, "sync": 2,
         "back_porch": 33, "top_border": 0, "total": 525,
         "words": {"vactive": 480, "vblankstart": 480, "vsyncstart": 490, "vsyncend": 492,
                   "vblankend": 525, "vtotal": 525}}
      ],
      "clock_khz": 33250, "clock_mhz": 33.25, "line_rate_khz": 31.487, "frame_rate_hz": 59.975,
      "standards": [],
      "findings": [{"code": "porch-order", "severity": "warning",
                    "text": "Warning: panel - hsyncstart 790 is less than hblankstart 800 (front porch -10)",
                    "key": "hsyncstart"}],
      "notes": []
    }],
    "timing_sets": 1, "findings": 1, "notes": 0
  })json");
  EXPECT_EQ(json.document, expected);
  EXPECT_EQ(json.document["sets"][0]["findings"][0]["text"],
            Lines(plain.out)[Lines(plain.out).size() - 2]);
}

// The findings and notes of a check document are the text report's lines
// with their codes, and its counts are the report's last line.
TEST(JsonRun, GivesTheReportsFindingsAndNotesWithTheirCodes) {
  const std::string mode = Slurp(kExamples + "mode_1024x768.txt");
  std::vector<std::string> lines = Lines(mode);
  // hsyncstart below hblankstart; mode_height twice vactive.
  const auto set = [&lines](const std::string& key, const std::string& value) {
    for (std::string& line : lines) {
      if (line.starts_with("manual_mode_0\\manual_timings " + key + " ")) {
        line = "manual_mode_0\\manual_timings " + key + " " + value;
      }
    }
  };
  set("hsyncstart", "1000");
  set("mode_height", "1536");
  std::string broken;
  for (size_t i = 1; i < lines.size(); ++i) broken += lines[i] + "\n";
  ScratchDir dir;
  dir.Write("broken.txt", broken);
  const ToolRun plain = RunTool(kQvcustom, {"--check", "broken.txt"}, dir.path());
  const JsonRun json = RunJson(kQvcustom, {"--check"}, "broken.txt", dir);
  EXPECT_EQ(json.run.status, plain.status);
  std::vector<std::string> reportLines;
  for (const std::string& line : Lines(plain.out)) {
    if (line.starts_with("Warning: ") || line.starts_with("Note: ")) reportLines.push_back(line);
  }
  std::vector<std::string> texts;
  std::vector<std::string> codes;
  const ordered_json& setObject = json.document["sets"][0];
  for (const char* member : {"findings", "notes"}) {
    for (const ordered_json& message : setObject[member]) {
      texts.push_back(message["text"]);
      codes.push_back(message["code"]);
      EXPECT_EQ(message["severity"], std::string(member) == "findings" ? "warning" : "note");
    }
  }
  EXPECT_EQ(texts, reportLines);
  EXPECT_EQ(codes, (std::vector<std::string>{"porch-order", "near-standard",
                                             "interlace-flag-missing"}));
  EXPECT_EQ(setObject["findings"][0]["line"], 31);
  EXPECT_EQ(setObject["clock_khz"], 65000);
  EXPECT_EQ(json.document["findings"], 1);
  EXPECT_EQ(json.document["notes"], 2);
  EXPECT_EQ(Lines(plain.out).back(), "Timing sets: 1, findings: 1, notes: 2");
}

// The rates of a set without a clock are null, under the names of its
// scan: an interlaced set has fields, not frames.
TEST(JsonRun, GivesNoRatesOfASetWithoutAClock) {
  std::string text = Slurp(kExamples + "modes_tv_scaled.txt");
  const std::string key = "manual_mode_0\\manual_timings frequency";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('\n', at) - at, key + " 0");
  ScratchDir dir;
  dir.Write("in.txt", text);
  const JsonRun json = RunJson(kQvcustom, {"--check"}, "in.txt", dir);
  ordered_json rates;
  for (const auto& [member, value] : json.document["sets"][0].items()) {
    if (member.starts_with("clock_") || member.ends_with("_rate_hz") ||
        member.starts_with("line_rate")) {
      rates[member] = value;
    }
  }
  EXPECT_EQ(rates, ordered_json::parse(R"({"clock_khz": null, "clock_mhz": null,
                                           "line_rate_khz": null, "field_rate_hz": null})"));
}

}  // namespace
