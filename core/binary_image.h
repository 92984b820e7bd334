// SPDX-License-Identifier: MIT
#ifndef QV_CORE_BINARY_IMAGE_H_
#define QV_CORE_BINARY_IMAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

/// The bytes of a compiled binary file in two pieces, written one after the
/// other: what the compiler built, and a block that it keeps elsewhere (the
/// panel's extra sizes), so that a large list is written where it lies
/// instead of being copied.
struct BinaryImage {
  std::string head;
  std::string_view tail;

  size_t size() const { return head.size() + tail.size(); }
  /// All the bytes in one string.
  std::string Bytes() const { return head + std::string(tail); }
};

#endif  // QV_CORE_BINARY_IMAGE_H_
