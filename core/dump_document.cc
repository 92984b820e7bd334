// SPDX-License-Identifier: MIT
#include "dump_document.h"

#include <utility>

#include "converter.h"

// Builds the JSON pieces that dump documents share: the head, the messages, single word members
// and the "lines" object. WriteWordMember writes a value and registers its key with an
// ObjectLines, which draws the next number from the SettingLines it was given; Write later emits
// the collected numbers as one member. Since the numbers are handed out strictly in sequence,
// members have to be added in the order of the text's settings. ObjectLines keeps keys as views,
// so their characters must outlive the call to Write.
std::string InvalidBinaryMessage(std::string_view inputName, std::string_view fault) {
  std::string message = "Invalid binary file: ";
  message += inputName;
  message += " - ";
  message += fault;
  message += '\n';
  return message;
}

void ObjectLines::Add(std::string_view key) {
  if (lines_ != nullptr) members_.push_back({key, {lines_->Next()}, 0});
}

void ObjectLines::Add(std::string_view key, int32_t line) {
  if (lines_ != nullptr) members_.push_back({key, {line}, 0});
}

// Takes entries * fields numbers at once, row by row: 3 entries of 2 fields use up the next 6. The
// product is computed in 64 bits so that a large entry count cannot wrap.
void ObjectLines::AddTable(std::string_view key, uint32_t entries, int fields) {
  if (lines_ == nullptr) return;
  Member member{key, {}, fields};
  for (uint64_t i = 0; i < uint64_t{entries} * static_cast<uint32_t>(fields); ++i) {
    member.lines.push_back(lines_->Next());
  }
  members_.push_back(std::move(member));
}

void ObjectLines::Write(JsonWriter& json) const {
  if (members_.empty()) return;
  json.Key("lines");
  json.BeginObject();
  for (const Member& member : members_) {
    json.Key(member.key);
    // A member with 0 fields came from Add, which stores exactly one line, so front() is valid
    // here.
    if (member.fields == 0) {
      json.Signed(member.lines.front());
      continue;
    }
    json.BeginArray();
    // Steps one row at a time; a table without entries becomes an empty array.
    for (size_t at = 0; at < member.lines.size(); at += static_cast<size_t>(member.fields)) {
      json.BeginInlineArray();
      for (int i = 0; i < member.fields; ++i) json.Signed(member.lines[at + static_cast<size_t>(i)]);
      json.EndArray();
    }
    json.EndArray();
  }
  json.EndObject();
}

void WriteDocumentHead(JsonWriter& json, std::string_view format, const ConverterTool& tool,
                       std::string_view inputName, std::string_view inputKind) {
  json.Key("format");
  json.String(format);
  json.Key("tool");
  json.String(tool.name);
  json.TextMember("input", inputName);
  if (inputKind.empty()) return;
  json.Key("input_kind");
  json.String(inputKind);
}

void WriteMessage(JsonWriter& json, const LoggedMessage& message) {
  const MessageKindInfo& info = InfoOf(message.kind);
  json.BeginObject();
  json.Key("code");
  json.String(info.code);
  json.Key("severity");
  json.String(SeverityName(info.severity));
  if (message.line > 0) {
    json.Key("line");
    json.Signed(message.line);
  }
  json.TextMember("text", message.text);
  if (!message.key.empty()) {
    json.Key("key");
    json.String(message.key);
  }
  json.EndObject();
}

void WriteMessages(JsonWriter& json, std::span<const LoggedMessage> messages) {
  json.Key("messages");
  json.BeginArray();
  for (const LoggedMessage& message : messages) WriteMessage(json, message);
  json.EndArray();
}

void WriteWordMember(JsonWriter& json, std::string_view key, uint32_t value,
                     const ConstantGroup* constants, ObjectLines& lines) {
  // Registered even when no names follow, because each word has to use up its line or the later
  // ones would shift.
  lines.Add(key);
  json.PlainKey(key);
  json.Unsigned(value);
  if (constants == nullptr) return;
  ConstantNameList names;
  const size_t count = ConstantNames(*constants, value, names);
  if (count == 0) return;
  std::string namesKey(key);
  namesKey += "_names";
  json.PlainKey(namesKey);
  json.BeginInlineArray();
  for (size_t i = 0; i < count; ++i) json.String(names[i]);
  json.EndArray();
}

std::string_view SectionMember(std::string_view suffix) {
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole suffix is
  // returned.
  return suffix.substr(suffix.rfind('\\') + 1);
}
