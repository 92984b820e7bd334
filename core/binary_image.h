// SPDX-License-Identifier: MIT
#ifndef QV_CORE_BINARY_IMAGE_H_
#define QV_CORE_BINARY_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "le32.h"
#include "record_bytes.h"

/// Bytes appended in blocks of a fixed size, so that memory follows the
/// bytes: a growing string would copy itself at each reallocation and
/// briefly hold twice as much.
class BlockBytes {
 public:
  BlockBytes() = default;
  BlockBytes(const BlockBytes&) = delete;
  BlockBytes& operator=(const BlockBytes&) = delete;

  void Append(std::string_view bytes) {
    if (bytes.size() > kBlockSize - lastUsed_) return AppendAcrossBlocks(bytes);
    std::memcpy(blocks_.back().get() + lastUsed_, bytes.data(), bytes.size());
    lastUsed_ += bytes.size();
    size_ += bytes.size();
  }
  /// Appends the words of `record` as the file holds them.
  template <typename Record>
  void AppendRecord(const Record& record) {
    std::string bytes;
    ::AppendRecord(bytes, record);
    Append(bytes);
  }
  void clear();
  uint64_t size() const { return size_; }
  /// Adds the bytes, block by block, to `pieces`.
  void AddPieces(std::vector<std::string_view>& pieces) const;

 private:
  static constexpr size_t kBlockSize = size_t{1} << 20;

  // Append for bytes that do not fit in the last block, or when there is none.
  void AppendAcrossBlocks(std::string_view bytes);

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t lastUsed_ = kBlockSize;  // the bytes used in the last block
  uint64_t size_ = 0;
};

/// Appends `value` as four little-endian bytes.
inline void AppendLe32(BlockBytes& out, uint32_t value) {
  char bytes[4];
  StoreLe32(bytes, value);
  out.Append({bytes, 4});
}

/// The bytes of a compiled binary file in parts, written one after the
/// other: a head that the compiler builds whole (the magic and the mode
/// count, or the magic and the panel record), then blocks that grow with
/// the text (the mode records, then their tables; the panel's extra sizes).
struct BinaryImage {
  std::string head;
  BlockBytes records;
  BlockBytes tables;
  /// The panel's simultaneous_CRT switch, which the panel's INF carries too.
  int32_t simultaneousCrt = 0;

  uint64_t size() const;
  /// The parts as pieces to write in order.
  std::vector<std::string_view> Pieces() const;
  /// All the bytes in one string.
  std::string Bytes() const;
};

#endif  // QV_CORE_BINARY_IMAGE_H_
