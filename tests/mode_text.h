// SPDX-License-Identifier: MIT
#ifndef QV_TESTS_MODE_TEXT_H_
#define QV_TESTS_MODE_TEXT_H_

#include <cstdint>
#include <string>

/// What the generated text of one mode asks for.
struct ModeShape {
  uint32_t configureVop = 0;
  uint32_t vopMode = 0;
  bool coefficients = false;
  uint32_t premodeCount = 0;
  uint32_t postmodeCount = 0;
};

/// A complete, valid block of setting lines for mode j. Each plain word w of
/// the record gets the value 0x1000 * (j + 1) + w, so a value stored in the
/// wrong word shows; coefficient entry k is (k, 511 - k, 2, -1, 0) across,
/// (1, 510, 1) down; SMBus entry k of a list is (k, k + 1, k + 2).
std::string ModeText(int j, const ModeShape& shape);

/// What the dump of ModeBinary(shapes, count) prints, for a file named
/// `binaryName` (a name without blanks).
std::string ModeDump(const std::string& binaryName, const ModeShape* shapes, int count);

/// The header lines for `count` modes, naming out.bin and out.inf.
std::string ModeHeader(int count);

/// The bytes that ModeText compiles to: the records of the modes, then
/// their tables, with offsets for `count` modes.
std::string ModeBinary(const ModeShape* shapes, int count);

#endif  // QV_TESTS_MODE_TEXT_H_
