// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_LAYOUT_H_
#define QV_QVCUSTOM_MODE_LAYOUT_H_

// Where the parts of a mode binary file lie, for the readers of a file that
// FindModeFileFault has checked: the text dump and the JSON dump.

#include <cstdint>
#include <string_view>

#include "file_kinds.h"
#include "le32.h"
#include "mode_file.h"
#include "record_bytes.h"

/// The mode count as the file holds it, signed.
inline int32_t LoadModeCount(std::string_view bytes) {
  return static_cast<int32_t>(LoadLe32(bytes, kModeCountOffset));
}

/// The file position of the record of mode j.
inline uint64_t ModeRecordPosition(int32_t j) {
  return kModeFileHeaderSize + uint64_t{sizeof(ManualMode)} * static_cast<uint32_t>(j);
}

/// The record of mode j.
inline ManualMode LoadModeRecord(std::string_view bytes, int32_t j) {
  return LoadRecord<ManualMode>(bytes, ModeRecordPosition(j));
}

/// The file position of a table at `offset`, which counts from the records.
inline uint64_t TablePosition(uint32_t offset) { return kModeFileHeaderSize + uint64_t{offset}; }

/// True when the mode has coefficient tables: both offsets are set.
inline bool HasCoefficients(const ManualMode& mode) {
  return mode.hcoeff_offset != 0 && mode.vcoeff_offset != 0;
}

/// The number of entries that a list count shows: none when it is negative.
inline int32_t SmbusEntries(uint32_t count) { return static_cast<int32_t>(count); }

#endif  // QV_QVCUSTOM_MODE_LAYOUT_H_
