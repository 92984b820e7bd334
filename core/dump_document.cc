// SPDX-License-Identifier: MIT
#include "dump_document.h"

std::string InvalidBinaryMessage(std::string_view inputName, std::string_view fault) {
  std::string message = "Invalid binary file: ";
  message += inputName;
  message += " - ";
  message += fault;
  return message;
}

bool WriteBinaryDumpDocument(const DumpDocumentTool& tool, std::string_view inputName,
                             std::string_view bytes, TextSink& out) {
  // Check, then print, as the text dump does: a refused file shows no record.
  const std::string fault = tool.findFault(bytes);
  JsonWriter json(out);
  json.BeginObject();
  json.Key("format");
  json.String(kDumpFormat);
  json.Key("tool");
  json.String(tool.name);
  json.TextMember("input", inputName);
  json.Key("input_kind");
  json.String("binary");
  json.Key("messages");
  json.BeginArray();
  if (!fault.empty()) WriteMessage(json, kInvalidBinaryCode, 0, InvalidBinaryMessage(inputName, fault));
  json.EndArray();
  if (fault.empty()) tool.writeRecords(bytes, json);
  json.EndObject();
  json.Finish();
  return fault.empty();
}

void WriteMessage(JsonWriter& json, std::string_view code, int32_t line, std::string_view text) {
  json.BeginObject();
  json.Key("code");
  json.String(code);
  if (line > 0) {
    json.Key("line");
    json.Signed(line);
  }
  json.TextMember("text", text);
  json.EndObject();
}

void WriteWordMember(JsonWriter& json, std::string_view key, uint32_t value,
                     const ConstantGroup* constants) {
  json.PlainKey(key);
  json.Unsigned(value);
  if (constants == nullptr) return;
  std::string names;
  if (!AppendConstantNames(names, *constants, value)) return;
  std::string namesKey(key);
  namesKey += "_names";
  json.PlainKey(namesKey);
  json.BeginInlineArray();
  // The names as --names prints them: one name, or "( A | B )".
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find(' ', at);
    if (end == std::string::npos) end = names.size();
    const std::string_view word = std::string_view(names).substr(at, end - at);
    if (word != "(" && word != "|" && word != ")") json.String(word);
    at = end + 1;
  }
  json.EndArray();
}

std::string_view SectionMember(std::string_view suffix) {
  return suffix.substr(suffix.rfind('\\') + 1);
}
