// SPDX-License-Identifier: MIT
#ifndef QV_CORE_DUMP_DOCUMENT_H_
#define QV_CORE_DUMP_DOCUMENT_H_

// The qvtools-dump/1 document of a binary file: what it is, the tool and
// the input, the messages of the run, then the records as the tool's text
// dump gives them. Its members, in this order:
//   format      "qvtools-dump/1"
//   tool        "qvcustom" or "qvpanel"
//   input       the file name as given (input_hex beside it when the name
//               is not UTF-8)
//   input_kind  "binary"
//   messages    [{code, text}], the refusal of a file the dump does not show
//   the records of the tool, only when there is no refusal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json_writer.h"
#include "symbol_table.h"
#include "text_sink.h"

/// The first member of every dump document.
inline constexpr std::string_view kDumpFormat = "qvtools-dump/1";

/// The code of the message that refuses a binary file.
inline constexpr std::string_view kInvalidBinaryCode = "invalid-binary";

/// What a tool gives the document of its binary files.
struct DumpDocumentTool {
  const char* name;
  /// The check that the text dump makes first: why the file is refused, or
  /// "" when the dump shows all of it.
  std::string (*findFault)(std::string_view bytes);
  /// Writes the members that hold the records of a checked file.
  void (*writeRecords)(std::string_view bytes, JsonWriter& json);
};

/// The line that refuses the binary file `inputName` for `fault`, as the
/// text mode prints it, without its line feed.
std::string InvalidBinaryMessage(std::string_view inputName, std::string_view fault);

/// Writes the document of the binary file `inputName`, whose bytes begin
/// with the magic: its records when the tool's check accepts it, else the
/// refusal among the messages. False when the file is refused.
bool WriteBinaryDumpDocument(const DumpDocumentTool& tool, std::string_view inputName,
                             std::string_view bytes, TextSink& out);

/// Writes one element of `messages`: its code, its line when it has one
/// (`line` > 0) and its text.
void WriteMessage(JsonWriter& json, std::string_view code, int32_t line, std::string_view text);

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
/// gives them.
void WriteWordMember(JsonWriter& json, std::string_view key, uint32_t value,
                     const ConstantGroup* constants);

/// The member name of a section suffix of a mode's text: its last part,
/// without the backslash ("\vop_settings\vop601" gives "vop601").
std::string_view SectionMember(std::string_view suffix);

#endif  // QV_CORE_DUMP_DOCUMENT_H_
