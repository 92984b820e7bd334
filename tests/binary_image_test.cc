// SPDX-License-Identifier: MIT
#include "binary_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pieces of every size land in order across the block boundaries, and the
// image gives its parts back in file order.
TEST(BinaryImage, KeepsBytesInOrderAcrossBlocks) {
  BinaryImage image;
  BlockBytes& tables = image.tables;
  std::string expected;
  for (size_t size = 1; expected.size() < 3 * (size_t{1} << 20); size = size * 3 + 1) {
    const std::string piece(size, static_cast<char>('a' + size % 26));
    tables.Append(piece);
    expected += piece;
  }
  AppendLe32(tables, 0x04030201);
  expected += "\x01\x02\x03\x04";
  EXPECT_EQ(tables.size(), expected.size());
  image.head = "head";
  image.records.Append("records");
  std::string pieces;
  for (std::string_view piece : image.Pieces()) pieces += piece;
  EXPECT_EQ(pieces, "headrecords" + expected);
  EXPECT_EQ(image.size(), 4 + 7 + expected.size());
  EXPECT_EQ(image.Bytes(), "headrecords" + expected);
  image.tables.clear();
  EXPECT_EQ(image.Bytes(), "headrecords");
}

}  // namespace
