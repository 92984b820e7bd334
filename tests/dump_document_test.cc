// SPDX-License-Identifier: MIT
// The dump documents, read back with a JSON library: whole documents of
// hand-made files, every word against the text dump of the same file, the
// refusals against the tools' own messages, and the shipped schema against
// the key tables.

#include "dump_document.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "le32.h"
#include "mode_file.h"
#include "json_run.h"
#include "mode_json.h"
#include "mode_text.h"
#include "mode_tool.h"
#include "panel_file.h"
#include "panel_json.h"
#include "panel_tool.h"
#include "tool_runner.h"

namespace {

using nlohmann::ordered_json;

const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

ordered_json Document(const ConverterTool& tool, const std::string& name,
                      const std::string& bytes, bool expectAccepted = true) {
  TextSink sink;
  MessageLog log;
  std::string errors;
  EXPECT_EQ(WriteJsonDocument(tool, name, bytes, false, log, sink, errors), expectAccepted ? 0 : 1);
  return ordered_json::parse(sink.text());
}

std::string Words(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t word : words) AppendLe32(bytes, word);
  return bytes;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  char digits[3];
  for (char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    hex += digits;
  }
  return hex;
}

// The head of every document of a file named `name`, up to its messages.
ordered_json Head(const char* tool, const std::string& name) {
  return {{"format", "qvtools-dump/1"}, {"tool", tool}, {"input", name}, {"input_kind", "binary"}};
}

// A mode with every section: VOP 601 settings, coefficient tables with a few
// set entries, a pre-mode list of one write, and a negative post-mode count,
// which shows an empty list. Words 0 and the offsets are not shown.
std::string EveryBlockMode() {
  std::string record(212, '\0');
  const auto set = [&record](size_t word, uint32_t value) { SetWord(record, 4 * word, value); };
  set(0, 0x77);
  set(1, 0x4003);  // the sync flags and a band
  set(13, 1024);
  set(31, 0x410000);
  for (auto [word, value] : {std::pair<size_t, uint32_t>{32, 0}, {33, 5}, {34, 0x99}, {35, 0x20},
                             {36, 0x60000}, {37, 0}, {38, 7}, {39, 3}, {40, 1}, {41, 0x10},
                             {46, 0xFFFFFFFF}, {47, 1}, {48, 0xFFFFFFFF}, {49, 212},
                             {50, 212 + 2048}, {51, 212 + 3072}}) {
    set(word, value);
  }
  std::string tables(3072, '\0');
  SetWord(tables, 0, 0x200u << 20 | 0x3FFu << 10 | 0x100);
  SetWord(tables, 4, 0x3FF);
  SetWord(tables, 2048 + 4 * 255, 0xFFFFFFFF);
  return "QVXP_BIN" + Words({1}) + record + tables + Words({5, 0xA0, 0x1234});
}

TEST(DumpDocument, GivesAModeWithEverySectionWhole) {
  ordered_json expected = Head("qvcustom", "every.bin");
  expected.update(ordered_json::parse(R"({
    "messages": [],
    "manual_display_mode_count": 1,
    "modes": [{
      "bpp_mask": 16, "output_path": 0, "output_space": 0,
      "flicker_strength": 0, "flicker_strength_names": ["VG_FLICKER_FILTER_NONE"],
      "line_double_video_on_interlaced": 0, "border_color": 4294967295,
      "premode_smbus_count": 1, "postmode_smbus_count": 4294967295,
      "custom_coefficients": 1, "configure_vop": 1,
      "manual_timings": {
        "flags": 16387,
        "flags_names": ["VG_MODEFLAG_NEG_HSYNC", "VG_MODEFLAG_NEG_VSYNC", "VG_MODEFLAG_AVG_BAND"],
        "src_width": 0, "src_height": 0, "mode_width": 0, "mode_height": 0,
        "panel_width": 0, "panel_height": 0, "panel_tim1": 0, "panel_tim2": 0,
        "panel_dither_ctl": 0, "panel_pad_sel_low": 0, "panel_pad_sel_high": 0,
        "hactive": 1024, "hblankstart": 0, "hsyncstart": 0, "hsyncend": 0, "hblankend": 0,
        "htotal": 0, "vactive": 0, "vblankstart": 0, "vsyncstart": 0, "vsyncend": 0,
        "vblankend": 0, "vtotal": 0, "vactive_even": 0, "vblankstart_even": 0,
        "vsyncstart_even": 0, "vsyncend_even": 0, "vblankend_even": 0, "vtotal_even": 0,
        "frequency": 4259840
      },
      "vop_settings": {
        "flags": 0, "mode": 5, "mode_names": ["VOP_MODE_601"], "conversion_mode": 153,
        "vsync_out": 32, "vsync_out_names": ["VOP_MB_SYNCSEL_VG"],
        "vop601": {
          "flags": 393216, "flags_names": ["VOP_601_INVERT_HSYNC", "VOP_601_INVERT_VSYNC"],
          "vsync_shift": 0, "vsync_shift_names": ["VOP_VSYNC_EARLIER_BY4"],
          "vsync_shift_count": 7, "output_mode": 3, "output_mode_names": ["VOP_601_YUV_4_4_4"]
        }
      },
      "custom_hcoeff": [], "custom_vcoeff": [],
      "premode_smbus": [{"base": 5, "addr": 160, "data": 4660}],
      "postmode_smbus": []
    }]
  })"));
  ordered_json& mode = expected["modes"][0];
  for (int k = 0; k < 256; ++k) {
    mode["custom_hcoeff"].push_back(k == 0 ? ordered_json{256, -1, -512, -1, 0}
                                           : ordered_json{0, 0, 0, 0, 0});
    mode["custom_vcoeff"].push_back(k == 255 ? ordered_json{-1, -1, -1} : ordered_json{0, 0, 0});
  }
  EXPECT_EQ(Document(kModeTool, "every.bin", EveryBlockMode()), expected);
}

TEST(DumpDocument, GivesAPanelWhole) {
  // show_crt_modes -1, the panel flags, a few timing words; two extra sizes
  // and three bytes that belong to none.
  std::string record(136, '\0');
  for (auto [at, value] : {std::pair<size_t, uint32_t>{0, 0xFFFFFFFF}, {4, 1}, {12, 0x1008},
                           {32, 800}, {36, 480}, {60, 800}, {84, 480}, {132, 0x214000}}) {
    SetWord(record, at, value);
  }
  const std::string bytes = "QVXP_BIN" + record + Words({640, 480, 720, 400}) + "xyz";
  ordered_json expected = Head("qvpanel", "panel.bin");
  expected.update(ordered_json::parse(R"({
    "messages": [],
    "panel": {
      "show_crt_modes": 4294967295, "simultaneous_CRT": 1,
      "flags": 4104, "flags_names": ["VG_MODEFLAG_PANELOUT", "VG_MODEFLAG_CUSTOM_PANEL"],
      "panel_width": 800, "panel_height": 480, "panel_tim1": 0, "panel_tim2": 0,
      "panel_dither_ctl": 0, "panel_pad_sel_low": 0, "panel_pad_sel_high": 0,
      "hactive": 800, "hblankstart": 0, "hsyncstart": 0, "hsyncend": 0, "hblankend": 0,
      "htotal": 0, "vactive": 480, "vblankstart": 0, "vsyncstart": 0, "vsyncend": 0,
      "vblankend": 0, "vtotal": 0, "frequency": 2179072
    },
    "extra_sizes": [{"extra_width": 640, "extra_height": 480},
                    {"extra_width": 720, "extra_height": 400}]
  })"));
  EXPECT_EQ(Document(kPanelTool, "panel.bin", bytes), expected);
}

// Each setting line of a text dump as its key (the section and the key) and
// its value as printed; the header lines left out.
std::vector<std::pair<std::string, std::string>> DumpLines(const std::string& dump) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(dump);
  std::string line;
  for (int header = 0; header < 3 && std::getline(in, line); ++header) {
  }
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    std::string word;
    if (!(words >> key)) continue;
    // A mode's setting line begins with its section.
    if (key.starts_with("manual_mode_") && words >> word) key += " " + word;
    std::string value;
    while (words >> word) value += (value.empty() ? "" : " ") + word;
    lines.emplace_back(key, value);
  }
  return lines;
}

// A number as the text dump prints it ("0x1F", "-1") as the word it stands
// for.
std::string WordOf(const std::string& value) {
  if (value.starts_with("0x")) return std::to_string(std::stoul(value.substr(2), nullptr, 16));
  return std::to_string(static_cast<uint32_t>(std::stoll(value)));
}

// The document's words as the text dump's lines, in its order: the key of
// each word as the dump would print it, the word, and the names as --names
// prints them.
struct DocumentLines {
  std::vector<std::pair<std::string, std::string>> words;
  std::map<std::string, std::string> names;

  void Add(const std::string& key, const ordered_json& word) {
    words.emplace_back(key, std::to_string(static_cast<uint32_t>(word.get<int64_t>())));
  }

  // The members of a record or section whose setting lines begin `prefix`
  // ("manual_mode_0\manual_timings " or "" for the panel).
  void AddRecord(const std::string& prefix, const std::string& section,
                 const ordered_json& record) {
    for (const auto& [key, value] : record.items()) {
      if (key.ends_with("_names")) {
        std::string text;
        for (const auto& name : value) text += (text.empty() ? "" : " | ") + name.get<std::string>();
        names[prefix + key.substr(0, key.size() - 6)] = value.size() == 1 ? text : "( " + text + " )";
      } else if (value.is_number()) {
        Add(prefix + key, value);
      } else if (key == "custom_hcoeff" || key == "custom_vcoeff") {
        for (size_t k = 0; k < value.size(); ++k) {
          for (size_t i = 0; i < value[k].size(); ++i) {
            Add(section + "\\" + key + " " + key.substr(7) + "_" + std::to_string(k) + "_" +
                    std::to_string(i),
                value[k][i]);
          }
        }
      } else if (value.is_array()) {
        for (size_t k = 0; k < value.size(); ++k) {
          for (const auto& [field, word] : value[k].items()) {
            Add(section + "\\" + key + " " + field + "_" + std::to_string(k), word);
          }
        }
      } else {
        AddRecord(section + "\\" + key + " ", section + "\\" + key, value);
      }
    }
  }

  explicit DocumentLines(const ordered_json& document) {
    if (document["tool"] == "qvcustom") {
      Add("manual_display_mode_count", document["manual_display_mode_count"]);
      for (size_t j = 0; j < document["modes"].size(); ++j) {
        const std::string section = "manual_mode_" + std::to_string(j);
        AddRecord(section + " ", section, document["modes"][j]);
      }
      return;
    }
    AddRecord("", "", document["panel"]);
    for (const ordered_json& size : document["extra_sizes"]) AddRecord("", "", size);
  }
};

// Every word of the document equals the text dump's, key by key in the
// dump's order, and the names are those that --names prints.
void ExpectDumpWords(const std::string& tool, const ConverterTool& document,
                     const std::string& binaryName, const ScratchDir& dir) {
  const ToolRun dump = RunTool(tool, {binaryName}, dir.path());
  const ToolRun names = RunTool(tool, {"--names", binaryName}, dir.path());
  ASSERT_EQ(dump.status, 0);
  ASSERT_EQ(names.status, 0);
  const DocumentLines lines(Document(document, binaryName, dir.Read(binaryName)));
  std::vector<std::pair<std::string, std::string>> expectedWords;
  for (const auto& [key, value] : DumpLines(dump.out)) expectedWords.emplace_back(key, WordOf(value));
  EXPECT_EQ(lines.words, expectedWords);
  std::map<std::string, std::string> expectedNames;
  for (const auto& [key, value] : DumpLines(names.out)) {
    if (std::isupper(static_cast<unsigned char>(value[0])) || value[0] == '(') {
      expectedNames[key] = value;
    }
  }
  EXPECT_EQ(lines.names, expectedNames);
}

TEST(DumpDocument, HoldsEveryWordOfTheExamplesAsTheTextDump) {
  struct Case {
    const char* file;
    std::string tool;
    const ConverterTool& document;
    const char* binary;
  } const cases[] = {
      {"mode_1024x768.txt", QVCUSTOM_PATH, kModeTool, "mode_1024x768.bin"},
      {"modes_tv_scaled.txt", QVCUSTOM_PATH, kModeTool, "modes_tv_scaled.bin"},
      {"panel_800x480.txt", QVPANEL_PATH, kPanelTool, "panel_800x480.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    ASSERT_EQ(RunTool(c.tool, {kExamples + c.file}, dir.path()).status, 0);
    ExpectDumpWords(c.tool, c.document, c.binary, dir);
  }
}

TEST(DumpDocument, HoldsEveryWordOfFilesWithEveryKindOfBlockAsTheTextDump) {
  const ModeShape shapes[] = {{1, 5, true, 2, 3}, {2, 4, false, 0, 1}, {0, 5, true, 1, 0}};
  ScratchDir dir;
  dir.Write("modes.bin", ModeBinary(shapes, 3));
  dir.Write("every.bin", EveryBlockMode());
  std::string panel = "QVXP_BIN" + std::string(136, '\0') + Words({1, 2, 3, 4, 5, 6}) + "xy";
  SetWord(panel, 8, 0xFFFFFFFE);
  SetWord(panel, 20, 0x1008);
  dir.Write("panel.bin", panel);
  for (const char* name : {"modes.bin", "every.bin"}) {
    SCOPED_TRACE(name);
    ExpectDumpWords(QVCUSTOM_PATH, kModeTool, name, dir);
  }
  ExpectDumpWords(QVPANEL_PATH, kPanelTool, "panel.bin", dir);
}

// A refused file gives the refusal that the text mode prints, with its code,
// and no records.
TEST(DumpDocument, GivesTheRefusalOfTheTextModeAndNoRecords) {
  struct Case {
    const char* what;
    std::string tool;
    const ConverterTool& document;
    std::string bytes;
  } const cases[] = {
      {"no mode count", QVCUSTOM_PATH, kModeTool, "QVXP_BIN\1\0"},
      {"a record cut short", QVCUSTOM_PATH, kModeTool,
       "QVXP_BIN" + Words({1}) + std::string(100, '\0')},
      {"bytes after the last table", QVCUSTOM_PATH, kModeTool,
       "QVXP_BIN" + Words({0, 0})},
      {"a panel record cut short", QVPANEL_PATH, kPanelTool,
       "QVXP_BIN" + std::string(20, '\0')},
      {"a word that no panel key fills", QVPANEL_PATH, kPanelTool,
       "QVXP_BIN" + Words({1, 0, 0, 0, 640}) + std::string(116, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("bad.bin", c.bytes);
    const ToolRun run = RunTool(c.tool, {"bad.bin"}, dir.path());
    const std::string announce = "Binary Input File: bad.bin\n";
    ASSERT_EQ(run.status, 1);
    ASSERT_EQ(run.out, "");
    ASSERT_TRUE(run.err.starts_with(announce + "Invalid binary file: bad.bin - ")) << run.err;
    const std::string refusal = run.err.substr(announce.size(), run.err.size() - announce.size() - 1);
    ordered_json expected = Head(c.document.name, "bad.bin");
    expected["messages"] = {{{"code", "invalid-binary"}, {"severity", "error"}, {"text", refusal}}};
    EXPECT_EQ(Document(c.document, "bad.bin", c.bytes, false), expected);
  }
}

TEST(DumpDocument, GivesANameThatIsNotUtf8AsCharactersAndBytes) {
  const std::string name = "caf\xE9 \xFF.bin";
  const std::string shown = "caf\xC3\xA9 \xC3\xBF.bin";
  const std::string refusal =
      "Invalid binary file: " + name + " - the mode count lies beyond the end of the file";
  ordered_json expected = {{"format", "qvtools-dump/1"}, {"tool", "qvcustom"}, {"input", shown},
                           {"input_hex", "636166e920ff2e62696e"}, {"input_kind", "binary"}};
  expected["messages"] = {{{"code", "invalid-binary"},
                           {"severity", "error"},
                           {"text", "Invalid binary file: " + shown +
                                        " - the mode count lies beyond the end of the file"},
                           {"text_hex", Hex(refusal)}}};
  EXPECT_EQ(Document(kModeTool, name, "QVXP_BIN", false), expected);
}

ordered_json Schema(const std::string& format) {
  return ordered_json::parse(
      Slurp(std::string(QV_SOURCE_DIR) + "/schemas/qvtools-" + format + "-1.schema.json"));
}

// The schema names the keys of every record in the order of the key tables,
// with a <key>_names member beside each key that constants write and the
// line of each setting in the record's "lines", so that a key added to a
// table cannot be missing from it.
TEST(DumpDocument, SchemaNamesTheKeysOfTheKeyTables) {
  const ordered_json schema = Schema("dump");
  const ordered_json& defs = schema["$defs"];
  // The members of a record: its words and sections, the names beside its
  // words, and the settings its "lines" has a line for.
  struct Members {
    std::vector<std::string> words;
    std::vector<std::string> names;
    std::vector<std::string> lines;
    bool operator==(const Members&) const = default;
  };
  const auto add = [](Members& members, const auto& keys, auto keep) {
    for (const auto& key : keys) {
      if (!keep(key)) continue;
      members.words.emplace_back(key.name);
      members.lines.emplace_back(key.name);
      if constexpr (requires { key.constants; }) {
        if (key.constants != nullptr) members.names.push_back(std::string(key.name) + "_names");
      }
    }
  };
  const auto all = [](const auto&) { return true; };
  const auto inSchema = [&defs](const std::string& record) {
    Members members;
    for (const auto& [key, value] : defs[record]["properties"].items()) {
      if (key != "lines") (key.ends_with("_names") ? members.names : members.words).push_back(key);
    }
    for (const auto& [key, value] : defs[record + "_lines"]["properties"].items()) {
      members.lines.push_back(key);
    }
    return members;
  };

  Members mode;
  add(mode, kModeKeys, all);
  for (const char* section : {kTimingSection, kVopSection, kHcoeffSection, kVcoeffSection,
                              kPremodeSection, kPostmodeSection}) {
    mode.words.emplace_back(SectionMember(section));
  }
  // The tables' lines are in the mode's own "lines".
  mode.lines.emplace_back(SectionMember(kHcoeffSection));
  mode.lines.emplace_back(SectionMember(kVcoeffSection));
  Members timings;
  add(timings, kTimingKeys, all);
  Members vop;
  add(vop, kVopKeys, all);
  vop.words.emplace_back(SectionMember(kVop601Section));
  Members vop601;
  add(vop601, kVop601Keys, all);
  Members smbus;
  for (std::string_view prefix : kSmbusKeyPrefixes) {
    smbus.words.emplace_back(prefix.substr(0, prefix.size() - 1));
  }
  smbus.lines = smbus.words;
  Members panel;
  add(panel, kPanelSwitchKeys, all);
  add(panel, kTimingKeys, [](const TimingKey& key) { return key.inPanel; });
  Members extraSize;
  extraSize.words = {kExtraWidthKey, kExtraHeightKey};
  extraSize.lines = extraSize.words;
  const std::pair<const char*, const Members&> records[] = {
      {"mode", mode},     {"manual_timings", timings}, {"vop_settings", vop},
      {"vop601", vop601}, {"smbus_write", smbus},      {"panel", panel},
      {"extra_size", extraSize},
  };
  for (const auto& [record, expected] : records) {
    SCOPED_TRACE(record);
    const Members members = inSchema(record);
    EXPECT_EQ(members.words, expected.words);
    EXPECT_EQ(members.names, expected.names);
    EXPECT_EQ(members.lines, expected.lines);
  }
}

// The table owns the codes: each schema lists exactly its codes, in its
// order, so that a kind added to it cannot be missing from them.
TEST(DumpDocument, SchemasGiveTheCodesOfTheMessageTable) {
  std::vector<std::string> codes;
  for (const MessageKindInfo& info : kMessageKinds) codes.emplace_back(info.code);
  for (const char* format : {"dump", "check"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Schema(format)["$defs"]["code"]["enum"].get<std::vector<std::string>>(), codes);
  }
}

}  // namespace
