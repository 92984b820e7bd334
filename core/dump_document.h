// SPDX-License-Identifier: MIT
#ifndef QV_CORE_DUMP_DOCUMENT_H_
#define QV_CORE_DUMP_DOCUMENT_H_

// The JSON documents of the tools, and what their writers share.
//
// The qvtools-dump/1 document of a file: what it is, the tool and the
// input, the messages of the run, then what the file holds. Its members, in
// this order:
//   format      "qvtools-dump/1"
//   tool        "qvcustom" or "qvpanel"
//   input       the file name as given (input_hex beside it when the name
//               is not UTF-8)
//   input_kind  "binary" or "text", where the file could be read
//   messages    [{code, severity, line, text}], every message of the run
//   of a text, its header: binary_file, inf_file and disk_id, and their
//               lines in "lines"
//   the records of the tool, unless the file is refused or fails to
//               compile; a text's records have the line of each setting in
//               a "lines" member of the object that holds it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json_writer.h"
#include "messages.h"
#include "symbol_table.h"
#include "text_sink.h"

struct ConverterTool;

/// The first member of every dump document.
inline constexpr std::string_view kDumpFormat = "qvtools-dump/1";

/// The line that refuses the binary file `inputName` for `fault`, as the
/// text mode prints it, with its line feed.
std::string InvalidBinaryMessage(std::string_view inputName, std::string_view fault);

/// The lines of a text's settings in the order the text gives them, which
/// is the order the records writers write their words in: each word takes
/// the next.
class SettingLines {
 public:
  explicit SettingLines(std::span<const int32_t> lines) : lines_(lines) {}
  int32_t Next() { return at_ < lines_.size() ? lines_[at_++] : 0; }

 private:
  std::span<const int32_t> lines_;
  size_t at_ = 0;
};

/// The lines of the members of one object of a text's records, written as
/// its "lines" member once they are all known; nothing for a binary file,
/// whose records come with no lines (`lines` null), nor for an object
/// without members from the text.
class ObjectLines {
 public:
  explicit ObjectLines(SettingLines* lines) : lines_(lines) {}
  /// The member `key`, one setting.
  void Add(std::string_view key);
  /// The member `key`, a value of the header on `line`.
  void Add(std::string_view key, int32_t line);
  /// The member `key`, a table of `entries` entries of `fields` settings.
  void AddTable(std::string_view key, uint32_t entries, int fields);
  void Write(JsonWriter& json) const;

 private:
  struct Member {
    std::string_view key;
    // The line of a setting; the lines of a table's entries, row by row.
    std::vector<int32_t> lines;
    int fields;  // 0 for a setting
  };

  SettingLines* lines_;
  std::vector<Member> members_;
};

/// Writes the members that every document of `tool` begins with: format,
/// tool, input and, when it is known, input_kind.
void WriteDocumentHead(JsonWriter& json, std::string_view format, const ConverterTool& tool,
                       std::string_view inputName, std::string_view inputKind);

/// Writes one element of `messages`: its code, severity, line when it has
/// one, text, and the key it is about when it names one.
void WriteMessage(JsonWriter& json, const LoggedMessage& message);

/// Writes the member `messages` with every message of `messages`.
void WriteMessages(JsonWriter& json, std::span<const LoggedMessage> messages);

/// True when every name of a key table needs no escape, as WriteWordMember
/// takes them.
template <typename Key, size_t N>
constexpr bool AllNamesPlain(const Key (&keys)[N]) {
  for (const Key& key : keys) {
    if (!IsPlainName(key.name)) return false;
  }
  return true;
}

/// Writes the member `key`, a name that IsPlainName takes, with the word
/// `value` and, where the constants of the key write it as --names would
/// print it, the member `key`_names with their names in the order --names
/// gives them; adds the member to `lines`.
void WriteWordMember(JsonWriter& json, std::string_view key, uint32_t value,
                     const ConstantGroup* constants, ObjectLines& lines);

/// The member name of a section suffix of a mode's text: its last part,
/// without the backslash ("\vop_settings\vop601" gives "vop601").
std::string_view SectionMember(std::string_view suffix);

#endif  // QV_CORE_DUMP_DOCUMENT_H_
