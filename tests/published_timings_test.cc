// SPDX-License-Identifier: MIT
// The program's published timing tables against their data files, read
// here column by column, and the lookups made on them.

#include "published_timings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "number_format.h"

namespace {

// Reads the tab-separated data files into rows of strings, writes the program's own tables back in
// the same columns and compares the two as text. Hex and Rate give single cells, TimingColumns
// gives the part both files share, and DmtColumns and CtaColumns add what is particular to each.
// Comparing text catches a difference in spelling as well as in value. The second test needs no
// file and checks the lookups by id and by size on the tables themselves.
std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/core/timings/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    // An empty cell in the middle of a line is kept, but one after a final tab is lost: "a", tab
    // gives one cell, not two.
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// A row of the program's table written back in the columns of its file.
std::string Hex(uint32_t value, int digits) {
  // Zero stands for a code that the row does not have, and the files mark that with a dash.
  if (value == 0) return "-";
  std::string text = "0x";
  AppendHex(text, value, digits);
  // Tolower is undefined for a negative char, hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Turns thousandths of a hertz into the shortest decimal: 59940 gives 59.94 and 60000 gives 60.
std::string Rate(uint32_t milli) {
  std::string text = std::to_string(milli / 1000);
  if (milli % 1000 != 0) {
    // Adding 1000 and cutting off the first digit keeps leading zeros, so a remainder of 50 gives
    // 050 and then 05. The remainder is not zero here, so the loop that strips zeros stops at a
    // digit.
    std::string fraction = std::to_string(1000 + milli % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += '.' + fraction;
  }
  return text;
}

// The order of these 16 cells is the column order of both files.
std::vector<std::string> TimingColumns(const PublishedTiming& r) {
  return {std::to_string(r.hactive),  std::to_string(r.vactive),
          Rate(r.rateMilliHz),        r.aspect,
          std::to_string(r.clockKhz), r.interlaced ? "i" : "p",
          std::to_string(r.hfront),   std::to_string(r.hsync),
          std::to_string(r.hback),    r.hsyncNegative ? "-" : "+",
          std::to_string(r.vfront),   std::to_string(r.vsync),
          std::to_string(r.vback),    r.vsyncNegative ? "-" : "+",
          std::to_string(r.hborder),  std::to_string(r.vborder)};
}

std::vector<std::string> DmtColumns(const PublishedTiming& r) {
  const char* blanking = r.blanking == Blanking::kNone    ? "none"
                         : r.blanking == Blanking::kCvtRb ? "cvt-rb"
                                                          : "cvt-rb2";
  std::vector<std::string> columns = {Hex(r.id, 2), Hex(r.stdCode, 4), Hex(r.cvtCode, 6), blanking};
  for (const std::string& column : TimingColumns(r)) columns.push_back(column);
  return columns;
}

std::vector<std::string> CtaColumns(const PublishedTiming& r) {
  std::vector<std::string> columns = {std::to_string(r.id)};
  for (const std::string& column : TimingColumns(r)) columns.push_back(column);
  // The note is the last cell, where ReadTsv would lose an empty one.
  columns.push_back(r.note[0] == '\0' ? "-" : r.note);
  return columns;
}

TEST(PublishedTimings, EqualTheirDataFilesRowForRow) {
  const auto dmt = ReadTsv("dmt.tsv");
  // The first line of the file holds the headings, hence the 1 here and the i + 1 below. A failed
  // size check must end the test, since the loop would otherwise read past the rows.
  ASSERT_EQ(dmt.size(), 1 + DmtRows().size());
  // A fixed count also catches a row removed from both the table and its file.
  EXPECT_EQ(DmtRows().size(), 88u);
  for (size_t i = 0; i < DmtRows().size(); ++i) {
    SCOPED_TRACE(dmt[i + 1][0]);
    EXPECT_EQ(DmtColumns(DmtRows()[i]), dmt[i + 1]);
    EXPECT_EQ(DmtRows()[i].table, PublishedTable::kDmt);
  }
  const auto cta = ReadTsv("cta861.tsv");
  ASSERT_EQ(cta.size(), 1 + CtaRows().size());
  EXPECT_EQ(CtaRows().size(), 154u);
  for (size_t i = 0; i < CtaRows().size(); ++i) {
    SCOPED_TRACE("VIC " + cta[i + 1][0]);
    EXPECT_EQ(CtaColumns(CtaRows()[i]), cta[i + 1]);
    EXPECT_EQ(CtaRows()[i].table, PublishedTable::kCta);
    // The CTA file has no column for blanking, so the field is checked on its own.
    EXPECT_EQ(CtaRows()[i].blanking, Blanking::kNone);
  }
}

TEST(PublishedTimings, FindRowsByIdAndBySize) {
  ASSERT_NE(FindDmt(0x52), nullptr);
  EXPECT_EQ(FindDmt(0x52)->clockKhz, 148500u);
  EXPECT_EQ(FindDmt(0x58)->rateMilliHz, 59940u);
  // With 88 rows, 0x58 is the last id, and 0 and 0x59 lie just outside.
  EXPECT_EQ(FindDmt(0), nullptr);
  EXPECT_EQ(FindDmt(0x59), nullptr);
  EXPECT_EQ(FindCta(219)->id, 219u);
  // The numbers run from 1 to 127 and from 193 to 219, which makes 154 rows; 128 and 192 are the
  // two edges of the gap.
  EXPECT_EQ(FindCta(128), nullptr);
  EXPECT_EQ(FindCta(192), nullptr);
  // Every row is found by its size, once, among rows of that size only.
  for (auto table : {DmtRows(), CtaRows()}) {
    for (const PublishedTiming& row : table) {
      SCOPED_TRACE(row.id);
      int found = 0;
      for (const PublishedTiming* other :
           PublishedOfSize(row.hactive, FieldLines(row), row.interlaced)) {
        EXPECT_EQ(other->hactive, row.hactive);
        EXPECT_EQ(FieldLines(*other), FieldLines(row));
        EXPECT_EQ(other->interlaced, row.interlaced);
        // Compares addresses, not contents, so another row with equal timings does not count as
        // this one.
        found += other == &row;
      }
      EXPECT_EQ(found, 1);
    }
  }
  // 1920 x 1080 progressive: DMT 0x52 first, then the VICs in order.
  std::string ids;
  for (const PublishedTiming* row : PublishedOfSize(1920, 1080, false)) {
    ids += (row->table == PublishedTable::kDmt ? "dmt " : "vic ") + std::to_string(row->id) + ' ';
  }
  EXPECT_EQ(ids,
            "dmt 82 vic 16 vic 31 vic 32 vic 33 vic 34 vic 63 vic 64 vic 72 vic 73 vic 74 "
            "vic 75 vic 76 vic 77 vic 78 vic 111 vic 112 ");
  // The 540 lines of a field of 1080i.
  EXPECT_EQ(PublishedOfSize(1920, 540, true).size(), 5u);
  // An interlaced size is looked up by the lines of one field, so the 1080 of the full frame finds
  // nothing.
  EXPECT_TRUE(PublishedOfSize(1920, 1080, true).empty());
  // The width is 67456, whose low 16 bits are 1920; a lookup that cut it to 16 bits would wrongly
  // find rows.
  EXPECT_TRUE(PublishedOfSize(0x10000 + 1920, 1080, false).empty());
}

}  // namespace
