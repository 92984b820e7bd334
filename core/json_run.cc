// SPDX-License-Identifier: MIT
#include "json_run.h"

#include <vector>

#include "compile_run.h"
#include "console.h"
#include "display_timing.h"
#include "dump_document.h"
#include "json_writer.h"
#include "timing_check.h"

namespace {

std::string_view KindOf(std::string_view input) {
  return HasMagic(input) ? "binary" : "text";
}

// The lines of a text's header that were taken, as the text gives them,
// with their lines in `lines`.
void WriteHeader(JsonWriter& json, const SettingsHeader& header, ObjectLines& lines) {
  const struct {
    std::string_view key;
    const std::string& value;
    int32_t line;
  } members[] = {{"binary_file", header.binaryName, header.binaryLine},
                 {"inf_file", header.infName, header.infLine},
                 {"disk_id", header.diskId, header.diskIdLine}};
  for (const auto& member : members) {
    if (member.line == 0) continue;
    json.TextMember(member.key, member.value);
    lines.Add(member.key, member.line);
  }
}

int WriteDumpDocument(const ConverterTool& tool, std::string_view inputName,
                      std::string_view input, MessageLog& log, JsonWriter& json,
                      std::string& errors) {
  if (HasMagic(input)) {
    const bool accepted = AcceptBinaryForDump(tool, inputName, input, errors);
    WriteMessages(json, log.Take());
    ObjectLines none(nullptr);
    if (accepted) tool.writeRecords(input, json, nullptr, none);
    return accepted ? 0 : 1;
  }
  // Compiled in memory as --check compiles, writing nothing.
  CompiledText compiled;
  std::vector<int32_t> settingLines;
  const bool compiledText =
      CompileSettingsText(tool, inputName, {input}, nullptr, compiled, nullptr, &settingLines);
  WriteMessages(json, log.Take());
  SettingLines lines(settingLines);
  ObjectLines documentLines(&lines);
  WriteHeader(json, compiled.header, documentLines);
  if (compiledText) tool.writeRecords(compiled.image.Bytes(), json, &lines, documentLines);
  documentLines.Write(json);
  return compiledText ? 0 : 1;
}

int WriteCheckDocument(const ConverterTool& tool, std::string_view inputName,
                       std::string_view input, MessageLog& log, JsonWriter& json,
                       std::string& errors) {
  TimingFile file;
  const bool read = ReadTimingFile(tool, inputName, input, errors, file);
  WriteMessages(json, log.Take());
  if (!read) return 1;
  // The compile's own warnings are findings too.
  ReportCounts counts{file.warnings, 0};
  json.Key("sets");
  json.BeginArray();
  for (size_t i = 0; i < file.count; ++i) {
    WriteTimingSetObject(json, tool.loadTimingSet(file.bytes, i), file.LinesOf(i), counts);
  }
  json.EndArray();
  json.Key("timing_sets");
  json.Unsigned(file.count);
  json.Key("findings");
  json.Unsigned(counts.findings);
  json.Key("notes");
  json.Unsigned(counts.notes);
  return counts.findings == 0 ? 0 : 1;
}

}  // namespace

int WriteJsonDocument(const ConverterTool& tool, std::string_view inputName,
                      std::optional<std::string_view> input, bool check, MessageLog& log,
                      TextSink& out, std::string& errors) {
  JsonWriter json(out);
  json.BeginObject();
  WriteDocumentHead(json, check ? kCheckFormat : kDumpFormat, tool, inputName,
                    input ? KindOf(*input) : "");
  int status = 1;
  if (!input) {
    WriteMessages(json, log.Take());
  } else if (check) {
    status = WriteCheckDocument(tool, inputName, *input, log, json, errors);
  } else {
    status = WriteDumpDocument(tool, inputName, *input, log, json, errors);
  }
  json.EndObject();
  json.Finish();
  // What a compile printed is in the messages: the document is all the run
  // writes on standard output.
  g_console.clear();
  return status;
}
