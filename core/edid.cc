// SPDX-License-Identifier: MIT
#include "edid.h"

#include <iterator>

#include "notation_text.h"
#include "number_format.h"

namespace {

// Reads the timings of an EDID given as raw bytes or as hexadecimal text, and encodes single
// detailed timings back into their 18 bytes. ReadEdid chains the two halves: FindEdidBytes
// recognizes the form of the input and yields plain bytes, then ParseEdid checks the header and
// the block count before it walks the base block and the CTA extensions. The block readers append
// to one shared EdidContents, so timings are numbered in the order the blocks are read.
// DecodeDescriptor and EncodeDetailedTiming hold the same bit layout in opposite directions and
// have to change together.
constexpr size_t kBlockSize = 128;
// The length is given because the literal starts with a NUL, which would otherwise end the view at
// 0 characters.
constexpr std::string_view kHeader{"\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8};
constexpr size_t kDescriptorSize = 18;
constexpr size_t kBaseDescriptors[] = {54, 72, 90, 108};
constexpr size_t kExtensionCountByte = 126;
constexpr size_t kChecksumByte = 127;
constexpr uint8_t kCtaTag = 0x02;
constexpr uint8_t kStandardTimingsDescriptor = 0xFA;
constexpr uint8_t kVideoDataBlock = 2;

// The established timings, from bit 7 of byte 35 to bit 7 of byte 37; the
// other bits of byte 37 are the maker's own.
constexpr const char* kEstablishedTimings[] = {
    "720x400@70",  "720x400@88",  "640x480@60",  "640x480@67",   "640x480@72",  "640x480@75",
    "800x600@56",  "800x600@60",  "800x600@72",  "800x600@75",   "832x624@75",  "1024x768@87i",
    "1024x768@60", "1024x768@70", "1024x768@75", "1280x1024@75", "1152x870@75",
};
constexpr size_t kEstablishedByte = 35;
constexpr size_t kStandardByte = 38;
constexpr size_t kStandardCount = 8;

// Goes through unsigned char so that bytes from 0x80 up do not turn negative. There is no bounds
// check: callers make sure that the view is long enough.
uint32_t Byte(std::string_view bytes, size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::string Hex2(uint32_t value) {
  std::string out;
  AppendHex(out, value, 2);
  return out;
}

std::string Block(size_t block) { return "block " + std::to_string(block); }

// ---- Text forms -------------------------------------------------------

struct Line {
  std::string_view text;
  int64_t number;
};

// The next line of `input` from `at`, without its line break.
bool NextLine(std::string_view input, size_t& at, Line& line) {
  // After a final line feed `at` equals the size, and no extra empty line is reported; after a
  // last line without one it is one past the size. An empty input still gives one empty line.
  if (at > input.size() || (at == input.size() && at != 0)) return false;
  size_t end = input.find('\n', at);
  if (end == std::string_view::npos) end = input.size();
  std::string_view text = input.substr(at, end - at);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.text = text;
  ++line.number;
  at = end + 1;
  return true;
}

bool IsBlankLine(std::string_view text) {
  for (const char c : text) {
    if (!IsNotationBlank(c)) return false;
  }
  return true;
}

// Appends the bytes of a line of hexadecimal pairs ("00 ff ff", "00ffff");
// false, appending nothing, when the line is anything else.
bool ReadHexRow(std::string_view text, std::string& bytes) {
  // Collected apart from `bytes`, so that a line that turns out bad halfway leaves nothing behind.
  std::string row;
  size_t i = 0;
  while (i < text.size()) {
    if (IsNotationBlank(text[i])) {
      ++i;
      continue;
    }
    // Both digits of a pair must be adjacent: "00 ff" and "00ff" pass, while "0 0" and "00f" do
    // not.
    if (i + 1 >= text.size() || !IsHexDigit(text[i]) || !IsHexDigit(text[i + 1])) return false;
    row += static_cast<char>(HexDigitValue(text[i]) << 4 | HexDigitValue(text[i + 1]));
    i += 2;
  }
  // A blank line is no row either, so callers that accept blank lines test for them first.
  if (row.empty()) return false;
  bytes += row;
  return true;
}

std::string NotHex(const Line& line) {
  return "line " + std::to_string(line.number) + ": " + QuoteWord(line.text) +
         " is not a row of hexadecimal bytes";
}

// Every line holds pairs of hexadecimal digits, or nothing.
bool ReadPlainHex(std::string_view input, std::string& bytes, std::string& error) {
  size_t at = 0;
  Line line{{}, 0};
  while (NextLine(input, at, line)) {
    if (IsBlankLine(line.text) || ReadHexRow(line.text, bytes)) continue;
    error = NotHex(line);
    return false;
  }
  return true;
}

// The rows after the first line that `isStart` accepts, up to the first
// line that is no row; blank lines between rows are passed over when
// `blanksBetween` holds (an EDID decoder puts one between blocks).
bool ReadRowsAfter(std::string_view input, bool (*isStart)(std::string_view), bool blanksBetween,
                   const char* form, std::string& bytes, std::string& error) {
  // Expects that a line accepted by `isStart` exists, which FindEdidBytes establishes with
  // HasLine. The first loop stops on that line, so `startLine` is the number of the mark itself.
  size_t at = 0;
  Line line{{}, 0};
  while (NextLine(input, at, line) && !isStart(line.text)) {
  }
  const int64_t startLine = line.number;
  while (NextLine(input, at, line)) {
    // Blank lines before the first row are passed over in both forms. Later ones reach ReadHexRow
    // when `blanksBetween` is false, and it rejects them, which ends the rows.
    if (IsBlankLine(line.text) && (bytes.empty() || blanksBetween)) continue;
    // A line that is no row is not a fault here, since the tool's other output may follow the
    // bytes.
    if (!ReadHexRow(line.text, bytes)) break;
  }
  if (bytes.empty()) {
    error = "line " + std::to_string(startLine) + ": no rows of hexadecimal bytes follow " + form;
    return false;
  }
  return true;
}

std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsNotationBlank(text.front())) text.remove_prefix(1);
  return text;
}

constexpr std::string_view kDecoderMark = "edid-decode (hex):";
constexpr std::string_view kXrandrMark = "EDID:";

bool IsDecoderStart(std::string_view text) { return TrimFront(text).starts_with(kDecoderMark); }
bool IsXrandrStart(std::string_view text) { return TrimFront(text).starts_with(kXrandrMark); }

bool HasLine(std::string_view input, bool (*isStart)(std::string_view)) {
  size_t at = 0;
  Line line{{}, 0};
  while (NextLine(input, at, line)) {
    if (isStart(line.text)) return true;
  }
  return false;
}

// A byte that no text of hexadecimal digits holds: the input is a binary
// EDID, if a broken one, and the parser names what is wrong with it.
bool LooksBinary(std::string_view input) {
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && !IsNotationBlank(c)) || byte >= 0x7F) return true;
  }
  return false;
}

// ---- Blocks -----------------------------------------------------------

EdidDetailedTiming DecodeDescriptor(std::string_view d, size_t block, size_t offset,
                                    int64_t number) {
  // Widens each byte to 64 bits before the shifts below put the parts together.
  const auto b = [d](size_t i) { return static_cast<int64_t>(Byte(d, i)); };
  EdidDetailedTiming t;
  t.block = static_cast<int64_t>(block);
  t.offset = static_cast<int64_t>(offset);
  t.number = number;
  // Low byte first, in units of 10 kHz: bytes 02 3A give 0x3A02 = 14850, which is 148.5 MHz.
  t.pixel_clock = b(0) | b(1) << 8;
  // Sizes have their low 8 bits in a byte of their own and share a byte for the upper 4, active in
  // the high half and blanking in the low. Bytes 2 to 4 of 80 18 71 give 0x780 = 1920 active and
  // 0x118 = 280 blanking.
  t.hactive = b(2) | (b(4) >> 4) << 8;
  t.hblank = b(3) | (b(4) & 0x0F) << 8;
  t.vactive = b(5) | (b(7) >> 4) << 8;
  t.vblank = b(6) | (b(7) & 0x0F) << 8;
  // Byte 11 holds the top two bits of four values, from the high end: horizontal front porch,
  // horizontal sync, vertical front porch, vertical sync. The vertical pair has only 4 low bits
  // each, packed in byte 10, so its top bits go to bit 4 instead of bit 8.
  t.hfront = b(8) | (b(11) >> 6) << 8;
  t.hsync = b(9) | ((b(11) >> 4) & 3) << 8;
  t.vfront = b(10) >> 4 | ((b(11) >> 2) & 3) << 4;
  t.vsync = (b(10) & 0x0F) | (b(11) & 3) << 4;
  t.hsize_mm = b(12) | (b(14) >> 4) << 8;
  t.vsize_mm = b(13) | (b(14) & 0x0F) << 8;
  t.hborder = b(15);
  t.vborder = b(16);
  const int64_t flags = b(17);
  t.interlaced = (flags & 0x80) != 0;
  t.stereo = (flags >> 5) & 3;
  // Bit 0 counts only together with a stereo mode; without one it is dropped, and the encoder
  // leaves it out in the same case.
  t.stereo_bit0 = t.stereo != 0 && (flags & 1) != 0;
  t.sync_type = static_cast<EdidDetailedTiming::SyncType>((flags >> 3) & 3);
  t.sync_bit2 = (flags & 4) != 0;
  t.sync_bit1 = (flags & 2) != 0;
  return t;
}

// The first two bytes are the pixel clock of a timing; a clock of 0 marks the slot as another kind
// of descriptor or as padding.
bool IsTimingDescriptor(std::string_view d) { return Byte(d, 0) != 0 || Byte(d, 1) != 0; }

void AddStandardTiming(uint32_t first, uint32_t second, bool oldAspect, EdidContents& contents) {
  // 01 01 is an unused slot, and a first byte of 0 is reserved.
  if ((first == 1 && second == 1) || first == 0) return;
  EdidStandardTiming s;
  // The first byte stores width / 8 - 31, and the top two bits of the second choose the aspect
  // ratio. For 81 80 the width is (129 + 31) * 8 = 1280, code 2 means 5:4 and gives 1024 lines,
  // and the low six bits are 0, so the rate is 60.
  s.hactive = (int64_t{first} + 31) * 8;
  static constexpr int64_t kAspects[4][2] = {{16, 10}, {4, 3}, {5, 4}, {16, 9}};
  const uint32_t aspect = second >> 6;
  const int64_t w = aspect == 0 && oldAspect ? 1 : kAspects[aspect][0];
  const int64_t h = aspect == 0 && oldAspect ? 1 : kAspects[aspect][1];
  s.vactive = s.hactive * h / w;
  s.rate = int64_t{second & 0x3F} + 60;
  contents.standard.push_back(s);
}

void ReadBaseBlock(std::string_view block, EdidContents& contents) {
  for (size_t bit = 0; bit < std::size(kEstablishedTimings); ++bit) {
    // Counts bits from the top of byte 35 onward: index 10 is byte 36 with mask 0x20, which is
    // "832x624@75". The order of the table is therefore part of the format.
    if ((Byte(block, kEstablishedByte + bit / 8) & (0x80u >> bit % 8)) != 0) {
      contents.established.emplace_back(kEstablishedTimings[bit]);
    }
  }
  // Before EDID 1.3 the aspect code 0 meant 1:1, not 16:10.
  const bool oldAspect = Byte(block, 18) == 1 && Byte(block, 19) < 3;
  for (size_t i = 0; i < kStandardCount; ++i) {
    AddStandardTiming(Byte(block, kStandardByte + 2 * i), Byte(block, kStandardByte + 2 * i + 1),
                      oldAspect, contents);
  }
  for (const size_t offset : kBaseDescriptors) {
    const std::string_view d = block.substr(offset, kDescriptorSize);
    if (IsTimingDescriptor(d)) {
      // The number is one more than the timings found so far, so it runs on through the extension
      // blocks and skips descriptors that are not timings.
      contents.detailed.push_back(
          DecodeDescriptor(d, 0, offset, static_cast<int64_t>(contents.detailed.size()) + 1));
    } else if (Byte(d, 3) == kStandardTimingsDescriptor) {
      // This descriptor carries six more standard timings, as byte pairs from byte 5 to byte 16.
      for (size_t i = 0; i < 6; ++i) {
        AddStandardTiming(Byte(d, 5 + 2 * i), Byte(d, 6 + 2 * i), oldAspect, contents);
      }
    }
  }
}

// The short video descriptors of a video data block.
void ReadVideoDataBlock(std::string_view payload, EdidContents& contents) {
  for (const char c : payload) {
    const uint32_t code = static_cast<unsigned char>(c);
    if (code == 0 || code == 128 || code >= 254) continue;  // reserved
    // Codes 129 to 192 are VICs 1 to 64 with bit 7 as the native mark: 144 is VIC 16, native.
    // Codes from 193 up are VICs as they stand, so bit 7 must not be stripped from them.
    if (code > 128 && code <= 192) {
      contents.vics.push_back({int64_t{code & 0x7F}, true});
    } else {
      contents.vics.push_back({int64_t{code}, false});
    }
  }
}

bool ReadCtaBlock(std::string_view block, size_t index, EdidContents& contents,
                  std::string& error) {
  // Byte 2 is the offset of the first detailed timing, which is also where the data blocks end. At
  // 0 the block has neither, and there is nothing to read.
  const size_t start = Byte(block, 2);
  if (start == 0) return true;
  // Bytes 0 to 3 are the block's own header. A start at 127, the checksum byte, is accepted: the
  // data blocks then fill the block and no timing follows.
  if (start < 4 || start > kChecksumByte) {
    error = Block(index) + ": its detailed timings would start at byte " + std::to_string(start) +
            ", outside bytes 4 to 127";
    return false;
  }
  // The data blocks, from byte 4 to where the detailed timings start;
  // revisions before 3 keep those bytes reserved.
  constexpr uint32_t kFirstRevisionWithDataBlocks = 3;
  // For an older revision `at` begins at `start`, so the loop over data blocks does not run.
  size_t at = Byte(block, 1) >= kFirstRevisionWithDataBlocks ? 4 : start;
  while (at < start) {
    const uint32_t header = Byte(block, at);
    // The top three bits of a data block's header are its tag and the low five its length without
    // the header: 0x47 is a video data block of 7 bytes.
    const size_t length = header & 0x1F;
    // A data block may end exactly at `start`. Checking this before the payload is taken keeps
    // timing bytes from being read as video codes.
    if (at + 1 + length > start) {
      error = Block(index) + ": the data block at byte " + std::to_string(at) + " runs past byte " +
              std::to_string(start) + ", where the detailed timings start";
      return false;
    }
    if (header >> 5 == kVideoDataBlock) ReadVideoDataBlock(block.substr(at + 1, length), contents);
    at += 1 + length;
  }
  // Only descriptors that fit whole before the checksum byte are read, at most six when they start
  // at byte 4. The first one with a clock of 0 ends the list, since the rest is padding.
  for (at = start; at + kDescriptorSize <= kChecksumByte; at += kDescriptorSize) {
    const std::string_view d = block.substr(at, kDescriptorSize);
    if (!IsTimingDescriptor(d)) break;
    contents.detailed.push_back(
        DecodeDescriptor(d, index, at, static_cast<int64_t>(contents.detailed.size()) + 1));
  }
  return true;
}

// The checksum byte is chosen so that all 128 bytes add up to 0 modulo 256. A wrong sum is only a
// warning, so the timings of such a block are still read.
void CheckSum(std::string_view block, size_t index, EdidContents& contents) {
  uint32_t sum = 0;
  for (const char c : block) sum += static_cast<unsigned char>(c);
  sum &= 0xFF;
  if (sum != 0) {
    contents.warnings.push_back(Block(index) + " checksum is 0x" + Hex2(sum) + ", not 0");
  }
}

// ---- Writing ----------------------------------------------------------

struct FieldLimit {
  const char* what;
  int64_t EdidDetailedTiming::*field;
  int bits;
};

// The width of each value in the 18 bytes. EncodeDetailedTiming relies on these limits: it shifts
// the upper bits into shared bytes, where a value that is too large would spill into its neighbour
// or lose bits.
constexpr FieldLimit kFieldLimits[] = {
    {"the pixel clock (10 kHz units)", &EdidDetailedTiming::pixel_clock, 16},
    {"the horizontal active size", &EdidDetailedTiming::hactive, 12},
    {"the horizontal blanking", &EdidDetailedTiming::hblank, 12},
    {"the vertical active size", &EdidDetailedTiming::vactive, 12},
    {"the vertical blanking", &EdidDetailedTiming::vblank, 12},
    {"the horizontal front porch", &EdidDetailedTiming::hfront, 10},
    {"the horizontal sync", &EdidDetailedTiming::hsync, 10},
    {"the vertical front porch", &EdidDetailedTiming::vfront, 6},
    {"the vertical sync", &EdidDetailedTiming::vsync, 6},
    {"the horizontal image size", &EdidDetailedTiming::hsize_mm, 12},
    {"the vertical image size", &EdidDetailedTiming::vsize_mm, 12},
    {"the horizontal border", &EdidDetailedTiming::hborder, 8},
    {"the vertical border", &EdidDetailedTiming::vborder, 8},
    {"the stereo mode", &EdidDetailedTiming::stereo, 2},
};

bool CheckWritable(const EdidDetailedTiming& t, std::string& why) {
  for (const FieldLimit& limit : kFieldLimits) {
    const int64_t value = t.*limit.field;
    // For 12 bits this is 4095, for 6 bits 63.
    const int64_t largest = (int64_t{1} << limit.bits) - 1;
    if (value < 0 || value > largest) {
      why = std::string(limit.what) + " " + std::to_string(value) +
            (value < 0 ? " is negative"
                       : " is past its " + std::to_string(limit.bits) + " bits (" +
                             std::to_string(largest) + ")");
      return false;
    }
  }
  // With a clock of 0 the bytes would read back as a descriptor that is no timing; see
  // IsTimingDescriptor.
  if (t.pixel_clock == 0) {
    why = "the pixel clock is 0";
    return false;
  }
  for (const auto& [what, value] :
       {std::pair{"the horizontal active size", t.hactive},
        std::pair{"the vertical active size", t.vactive}, std::pair{"the horizontal sync", t.hsync},
        std::pair{"the vertical sync", t.vsync}}) {
    if (value == 0) {
      why = std::string(what) + " is 0";
      return false;
    }
  }
  // What remains is the back porch, which may be 0 but not negative. The border counts twice, once
  // for each side: blanking 280 with no border, front porch 88 and sync 44 leaves 148.
  if (t.hblank - 2 * t.hborder - t.hfront - t.hsync < 0) {
    why = "the horizontal blanking is shorter than its borders, front porch and sync";
    return false;
  }
  if (t.vblank - 2 * t.vborder - t.vfront - t.vsync < 0) {
    why = "the vertical blanking is shorter than its borders, front porch and sync";
    return false;
  }
  return true;
}

}  // namespace

bool FindEdidBytes(std::string_view input, std::string& bytes, std::string& error) {
  std::string found;
  bool ok = true;
  // The marks first: a decoder's or xrandr's output may hold bytes past
  // ASCII in the lines around the rows.
  if (input.starts_with(kHeader)) {
    found = std::string(input);
  } else if (HasLine(input, IsDecoderStart)) {
    ok = ReadRowsAfter(input, IsDecoderStart, true, "\"edid-decode (hex):\"", found, error);
  } else if (HasLine(input, IsXrandrStart)) {
    ok = ReadRowsAfter(input, IsXrandrStart, false, "\"EDID:\"", found, error);
  } else if (LooksBinary(input)) {
    found = std::string(input);
  } else {
    ok = ReadPlainHex(input, found, error);
  }
  // The caller's `bytes` changes only on success; rows gathered before a fault stay in `found`.
  if (ok) bytes = std::move(found);
  return ok;
}

bool ParseEdid(std::string_view bytes, EdidContents& contents, std::string& error) {
  // Everything is gathered here and moved out at the end, so `contents` keeps its old value when a
  // fault is found.
  EdidContents read;
  if (bytes.size() < kBlockSize) {
    error = "the EDID has " + std::to_string(bytes.size()) + " bytes, less than a block of 128";
    return false;
  }
  if (!bytes.starts_with(kHeader)) {
    error = "block 0 does not begin with 00 FF FF FF FF FF FF 00";
    return false;
  }
  const size_t extensions = Byte(bytes, kExtensionCountByte);
  const size_t blocks = 1 + extensions;
  // Every later substr and Byte call depends on this check, as it guarantees that all the counted
  // blocks are there in full.
  if (bytes.size() < blocks * kBlockSize) {
    error = "block 0 counts " + std::to_string(extensions) +
            (extensions == 1 ? " extension block" : " extension blocks") +
            ", but the EDID ends after " + std::to_string(bytes.size()) + " bytes";
    return false;
  }
  for (size_t i = 0; i < blocks; ++i) CheckSum(bytes.substr(i * kBlockSize, kBlockSize), i, read);
  if (bytes.size() > blocks * kBlockSize) {
    read.warnings.push_back(std::to_string(bytes.size() - blocks * kBlockSize) +
                            " bytes after block " + std::to_string(blocks - 1) + " are not read");
  }
  // The base block goes first, so its detailed timings get the lowest numbers.
  ReadBaseBlock(bytes.substr(0, kBlockSize), read);
  for (size_t i = 1; i < blocks; ++i) {
    const std::string_view block = bytes.substr(i * kBlockSize, kBlockSize);
    // An extension of another kind does not make the EDID unreadable; it is reported and passed
    // over.
    if (Byte(block, 0) != kCtaTag) {
      read.warnings.push_back(Block(i) + " is an extension of tag 0x" + Hex2(Byte(block, 0)) +
                              ", not CTA-861; its timings are not read");
      continue;
    }
    if (!ReadCtaBlock(block, i, read, error)) return false;
  }
  contents = std::move(read);
  return true;
}

bool ReadEdid(std::string_view input, EdidContents& contents, std::string& error) {
  std::string bytes;
  // Parsing runs only if the bytes were found, so `error` comes from the step that failed.
  return FindEdidBytes(input, bytes, error) && ParseEdid(bytes, contents, error);
}

// Lists only the groups that have entries, separated by semicolons, such as "standard timings
// 1280x1024@60; VICs 16 (native), 4". With none of them the result is empty.
std::string DescribeListedTimings(const EdidContents& contents) {
  std::string out;
  const auto part = [&out](const char* title) {
    if (!out.empty()) out += "; ";
    out += title;
  };
  if (!contents.established.empty()) {
    part("established timings ");
    for (size_t i = 0; i < contents.established.size(); ++i) {
      out += (i == 0 ? "" : ", ") + contents.established[i];
    }
  }
  if (!contents.standard.empty()) {
    part("standard timings ");
    for (size_t i = 0; i < contents.standard.size(); ++i) {
      const EdidStandardTiming& s = contents.standard[i];
      out += (i == 0 ? "" : ", ") + std::to_string(s.hactive) + "x" + std::to_string(s.vactive) +
             "@" + std::to_string(s.rate);
    }
  }
  if (!contents.vics.empty()) {
    part("VICs ");
    for (size_t i = 0; i < contents.vics.size(); ++i) {
      out += (i == 0 ? "" : ", ") + std::to_string(contents.vics[i].vic) +
             (contents.vics[i].native ? " (native)" : "");
    }
  }
  return out;
}

bool DecodeDetailedTiming(std::string_view bytes, EdidDetailedTiming& timing) {
  // Bytes past the first 18 are ignored. A descriptor with a clock of 0 is refused, and `timing`
  // is left as it was.
  if (bytes.size() < kDescriptorSize || !IsTimingDescriptor(bytes)) return false;
  // A descriptor on its own has no place in an EDID, so its block, offset and number are all 0.
  timing = DecodeDescriptor(bytes, 0, 0, 0);
  return true;
}

bool EncodeDetailedTiming(const EdidDetailedTiming& t, std::string& bytes, std::string& why) {
  if (!CheckWritable(t, why)) return false;
  // Keeps the low 8 bits only; the upper bits of each value are written separately, in the shared
  // bytes.
  const auto u = [](int64_t value) {
    return static_cast<char>(static_cast<uint8_t>(value & 0xFF));
  };
  // The inverse of how DecodeDescriptor splits byte 17: interlace in bit 7, stereo in bits 5 and
  // 6, sync type in bits 3 and 4, then the single bits.
  const int64_t flags = (t.interlaced ? 0x80 : 0) | t.stereo << 5 | int64_t{t.sync_type} << 3 |
                        (t.sync_bit2 ? 4 : 0) | (t.sync_bit1 ? 2 : 0) |
                        (t.stereo != 0 && t.stereo_bit0 ? 1 : 0);
  // Bytes 0 to 17 in order. An active width of 1920 (0x780) with blanking of 280 (0x118) becomes
  // 80 18 71 in bytes 2 to 4, the values that DecodeDescriptor joins again.
  const char out[kDescriptorSize] = {
      u(t.pixel_clock),
      u(t.pixel_clock >> 8),
      u(t.hactive),
      u(t.hblank),
      u((t.hactive >> 8) << 4 | t.hblank >> 8),
      u(t.vactive),
      u(t.vblank),
      u((t.vactive >> 8) << 4 | t.vblank >> 8),
      u(t.hfront),
      u(t.hsync),
      u((t.vfront & 0x0F) << 4 | (t.vsync & 0x0F)),
      u((t.hfront >> 8) << 6 | (t.hsync >> 8) << 4 | (t.vfront >> 4) << 2 | t.vsync >> 4),
      u(t.hsize_mm),
      u(t.vsize_mm),
      u((t.hsize_mm >> 8) << 4 | t.vsize_mm >> 8),
      u(t.hborder),
      u(t.vborder),
      u(flags),
  };
  bytes.assign(out, kDescriptorSize);
  return true;
}

bool WriteDetailedTiming(const EdidDetailedTiming& t, std::string& out, std::string& why) {
  std::string bytes;
  // Encoding comes before anything is appended, so `out` is unchanged when the timing cannot be
  // written.
  if (!EncodeDetailedTiming(t, bytes, why)) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ' ';
    out += Hex2(Byte(bytes, i));
  }
  out += '\n';
  return true;
}
