// SPDX-License-Identifier: MIT
#ifndef QV_CORE_PUBLISHED_TIMINGS_H_
#define QV_CORE_PUBLISHED_TIMINGS_H_

// The published timing tables: every VESA DMT timing and every CTA-861
// video format, row for row as core/timings/dmt.tsv and cta861.tsv give
// them (the build makes the C++ rows from those files). A row gives its
// timing by porches: front porch, sync and back porch of each direction,
// a border on each side, and, for an interlaced row, the porches of one
// field and the height of the whole frame.

#include <cstdint>
#include <span>

/// The table a row belongs to.
enum class PublishedTable : uint8_t { kDmt, kCta };

/// How a DMT timing was made: as a DMT or CVT timing, or with CVT reduced
/// blanking v1 or v2. CTA rows say kNone.
enum class Blanking : uint8_t { kNone, kCvtRb, kCvtRb2 };

/// One row of a table.
struct PublishedTiming {
  PublishedTable table;
  /// The DMT id, or the VIC.
  uint16_t id;
  /// The EDID standard-timing and CVT codes of a DMT row, 0 where none.
  uint16_t stdCode;
  uint32_t cvtCode;
  Blanking blanking;
  uint16_t hactive;
  /// The active lines of the frame, both fields of an interlaced row.
  uint16_t vactive;
  /// The nominal rate the table names the timing by, in millihertz.
  uint32_t rateMilliHz;
  const char* aspect;
  uint32_t clockKhz;
  bool interlaced;
  uint16_t hfront;
  uint16_t hsync;
  uint16_t hback;
  bool hsyncNegative;
  uint16_t vfront;
  uint16_t vsync;
  uint16_t vback;
  bool vsyncNegative;
  uint16_t hborder;
  uint16_t vborder;
  /// The table's remark, or "". The CTA table remarks only on VIC 39,
  /// whose two fields both have the porches given (625 lines each).
  const char* note;
};

/// The rows of each table, in the order of its file.
std::span<const PublishedTiming> DmtRows();
std::span<const PublishedTiming> CtaRows();

/// The row of DMT id `id`, or of VIC `vic`; nullptr when there is none.
const PublishedTiming* FindDmt(uint32_t id);
const PublishedTiming* FindCta(uint32_t vic);

/// The lines of one field: the frame's active lines, or half of them for an
/// interlaced row.
constexpr uint32_t FieldLines(const PublishedTiming& row) {
  return row.interlaced ? row.vactive / 2u : row.vactive;
}

/// The rows, of both tables, with this active width, field lines and scan:
/// DMT rows first, each table in its own order. A lookup in an index made
/// when the program is built.
std::span<const PublishedTiming* const> PublishedOfSize(uint32_t hactive, uint32_t fieldLines,
                                                        bool interlaced);

#endif  // QV_CORE_PUBLISHED_TIMINGS_H_
