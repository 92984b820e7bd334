// SPDX-License-Identifier: MIT
#ifndef QV_CORE_RECORD_BYTES_H_
#define QV_CORE_RECORD_BYTES_H_

// The records of the binary files are plain structs of 32-bit words. They go
// to the file's bytes and back one word at a time, little-endian, so neither
// the host's byte order nor its alignment matters.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "le32.h"

/// The words of a record, in the order of its fields.
template <typename Record>
using RecordWords = std::array<uint32_t, sizeof(Record) / 4>;

/// Reads the record whose words start at byte offset `at` of `bytes`; the
/// caller has checked that all of them lie inside.
template <typename Record>
Record LoadRecord(std::string_view bytes, size_t at) {
  RecordWords<Record> words;
  for (size_t i = 0; i < words.size(); ++i) words[i] = LoadLe32(bytes, at + 4 * i);
  return std::bit_cast<Record>(words);
}

/// Appends the words of `record` to `out` as the file holds them: all of
/// them, or none when the string cannot grow.
template <typename Record>
void AppendRecord(std::string& out, const Record& record) {
  const RecordWords<Record> words = std::bit_cast<RecordWords<Record>>(record);
  const size_t at = out.size();
  out.resize(at + sizeof(Record));
  for (size_t i = 0; i < words.size(); ++i) StoreLe32(out.data() + at + 4 * i, words[i]);
}

#endif  // QV_CORE_RECORD_BYTES_H_
