// SPDX-License-Identifier: MIT
#include "published_timings.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

#include "published_timings.inc"

constexpr size_t kRowCount = std::size(kDmtRows) + std::size(kCtaRows);

// What the index sorts by: the size and scan, then the table and the id,
// so that equal sizes keep DMT before CTA and each table's own order.
constexpr uint64_t SizeKey(uint32_t hactive, uint32_t fieldLines, bool interlaced) {
  return uint64_t{hactive} << 17 | uint64_t{fieldLines} << 1 | (interlaced ? 1u : 0u);
}

constexpr uint64_t SizeKey(const PublishedTiming& row) {
  return SizeKey(row.hactive, FieldLines(row), row.interlaced);
}

constexpr bool Before(const PublishedTiming* a, const PublishedTiming* b) {
  if (SizeKey(*a) != SizeKey(*b)) return SizeKey(*a) < SizeKey(*b);
  if (a->table != b->table) return a->table < b->table;
  return a->id < b->id;
}

// Every row of both tables, sorted by size, and the key of each: made by
// the compiler, so a run does no work for them.
constexpr std::array<const PublishedTiming*, kRowCount> kBySize = [] {
  std::array<const PublishedTiming*, kRowCount> index{};
  size_t n = 0;
  for (const PublishedTiming& row : kDmtRows) index[n++] = &row;
  for (const PublishedTiming& row : kCtaRows) index[n++] = &row;
  std::sort(index.begin(), index.end(), Before);
  return index;
}();

constexpr std::array<uint64_t, kRowCount> kSizeKeys = [] {
  std::array<uint64_t, kRowCount> keys{};
  for (size_t i = 0; i < kRowCount; ++i) keys[i] = SizeKey(*kBySize[i]);
  return keys;
}();

const PublishedTiming* FindId(std::span<const PublishedTiming> rows, uint32_t id) {
  // Both files list their rows by id.
  const auto at =
      std::lower_bound(rows.begin(), rows.end(), id,
                       [](const PublishedTiming& row, uint32_t v) { return row.id < v; });
  return at != rows.end() && at->id == id ? &*at : nullptr;
}

}  // namespace

std::span<const PublishedTiming> DmtRows() { return kDmtRows; }
std::span<const PublishedTiming> CtaRows() { return kCtaRows; }

const PublishedTiming* FindDmt(uint32_t id) { return FindId(kDmtRows, id); }
const PublishedTiming* FindCta(uint32_t vic) { return FindId(kCtaRows, vic); }

std::span<const PublishedTiming* const> PublishedOfSize(uint32_t hactive, uint32_t fieldLines,
                                                        bool interlaced) {
  // Table rows are at most 65535 wide and high; a key past that finds none.
  if (hactive > 0xFFFF || fieldLines > 0xFFFF) return {};
  const uint64_t key = SizeKey(hactive, fieldLines, interlaced);
  const auto [first, last] = std::equal_range(kSizeKeys.begin(), kSizeKeys.end(), key);
  const size_t from = static_cast<size_t>(first - kSizeKeys.begin());
  return {kBySize.begin() + from, static_cast<size_t>(last - first)};
}
