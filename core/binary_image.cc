// SPDX-License-Identifier: MIT
#include "binary_image.h"

#include <algorithm>
#include <cstring>

// Bytes fill the last block before another of 1 MiB is added, and leave in file order: head,
// records, tables. With 10 bytes free, 25 bytes are copied as 10 and then 15. Pieces gives views
// into the image, which must outlive them unchanged, while Bytes makes a copy.
void BlockBytes::AppendAcrossBlocks(std::string_view bytes) {
  while (!bytes.empty()) {
    if (lastUsed_ == kBlockSize) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
      lastUsed_ = 0;
    }
    const size_t count = std::min(bytes.size(), kBlockSize - lastUsed_);
    std::memcpy(blocks_.back().get() + lastUsed_, bytes.data(), count);
    lastUsed_ += count;
    size_ += count;
    bytes.remove_prefix(count);
  }
}

void BlockBytes::clear() {
  blocks_.clear();
  // With no block left, a full mark makes the next bytes allocate one.
  lastUsed_ = kBlockSize;
  size_ = 0;
}

void BlockBytes::AddPieces(std::vector<std::string_view>& pieces) const {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const size_t used = i + 1 == blocks_.size() ? lastUsed_ : kBlockSize;
    pieces.emplace_back(blocks_[i].get(), used);
  }
}

uint64_t BinaryImage::size() const {
  return head.size() + records.size() + tables.size();
}

std::vector<std::string_view> BinaryImage::Pieces() const {
  std::vector<std::string_view> pieces = {head};
  records.AddPieces(pieces);
  tables.AddPieces(pieces);
  return pieces;
}

std::string BinaryImage::Bytes() const {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size()));
  for (std::string_view piece : Pieces()) bytes += piece;
  return bytes;
}
