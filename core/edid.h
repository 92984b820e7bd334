// SPDX-License-Identifier: MIT
#ifndef QV_CORE_EDID_H_
#define QV_CORE_EDID_H_

// An EDID, as a monitor reports it: blocks of 128 bytes, the base block
// first (it opens with 00 FF FF FF FF FF FF 00 and counts the extension
// blocks that follow in its byte 126), the bytes of every block adding up
// to 0 modulo 256.
//
// Timings are found in three places: the four 18-byte descriptors of the
// base block (offsets 54, 72, 90, 108; one whose first two bytes are 0 is a
// display descriptor, no timing), the detailed timings of a CTA-861
// extension (tag 2), which run from the offset in its byte 2 up to the
// checksum, and the lists of standard modes by number: the established
// timings (bytes 35 to 37), the standard timings (bytes 38 to 53 and
// descriptors of tag FA) and the VICs of a CTA video data block.
//
// A detailed timing descriptor (all fields unsigned):
//   0-1    pixel clock, 10 kHz units, little-endian
//   2, 4   horizontal active: low 8 bits, bits 7-4 of byte 4 above them
//   3, 4   horizontal blanking: low 8 bits, bits 3-0 of byte 4
//   5-7    vertical active and blanking, the same way
//   8-11   horizontal front porch and sync (10 bits each: byte 8, byte 9,
//          bits 7-6 and 5-4 of byte 11), vertical front porch and sync (6
//          bits each: the nibbles of byte 10, bits 3-2 and 1-0 of byte 11)
//   12-14  image size in mm, 12 bits each
//   15-16  horizontal and vertical border, each side
//   17     flags: bit 7 interlaced; bits 6-5 stereo (with bit 0); bits 4-3
//          the sync type, bits 2 and 1 its details
// The blanking counts both borders; the front porch does not.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One detailed timing descriptor in its own terms, and where it is.
struct EdidDetailedTiming {
  /// The block that holds it (0 the base block) and its offset there.
  int64_t block = 0;
  int64_t offset = 0;
  /// Its place among the detailed timings of the EDID, from 1.
  int64_t number = 0;

  int64_t pixel_clock = 0;  // 10 kHz units
  int64_t hactive = 0;
  int64_t hblank = 0;
  int64_t vactive = 0;  // one field's when interlaced
  int64_t vblank = 0;
  int64_t hfront = 0;
  int64_t hsync = 0;
  int64_t vfront = 0;
  int64_t vsync = 0;
  int64_t hsize_mm = 0;
  int64_t vsize_mm = 0;
  int64_t hborder = 0;
  int64_t vborder = 0;
  bool interlaced = false;
  /// Bits 6-5 of byte 17; 0 is no stereo.
  int64_t stereo = 0;
  /// Bit 0 of byte 17, which says the kind of stereo (nothing without).
  bool stereo_bit0 = false;
  enum SyncType : uint8_t {
    kAnalogComposite = 0,
    kBipolarAnalogComposite = 1,
    kDigitalComposite = 2,
    kDigitalSeparate = 3,
  };
  SyncType sync_type = kDigitalSeparate;
  /// Bit 2: a positive vertical sync when separate, serrations otherwise.
  bool sync_bit2 = false;
  /// Bit 1: a positive horizontal sync when separate, a positive composite
  /// sync when digital composite, sync on all three colours when analog.
  bool sync_bit1 = false;

  bool operator==(const EdidDetailedTiming&) const = default;
};

/// A standard timing: a size and refresh rate coded in two bytes.
struct EdidStandardTiming {
  int64_t hactive = 0;
  int64_t vactive = 0;
  int64_t rate = 0;  // Hz
  bool operator==(const EdidStandardTiming&) const = default;
};

/// A video format listed by its CTA-861 number.
struct EdidVic {
  int64_t vic = 0;
  /// The display's native format (SVD codes 129 to 192).
  bool native = false;
  bool operator==(const EdidVic&) const = default;
};

/// What an EDID says about timings.
struct EdidContents {
  /// Every detailed timing: those of the base block, then those of each
  /// CTA-861 extension, in the order of the bytes.
  std::vector<EdidDetailedTiming> detailed;
  /// The names of the established timings it sets ("640x480@60").
  std::vector<std::string> established;
  std::vector<EdidStandardTiming> standard;
  std::vector<EdidVic> vics;
  /// Faults the EDID is read in spite of: a wrong checksum, bytes past the
  /// last block, an extension that holds no CTA-861 timings.
  std::vector<std::string> warnings;

  bool operator==(const EdidContents&) const = default;
};

/// The bytes of an EDID in `input`, which is the binary EDID itself or a
/// text holding it as hexadecimal in one of three forms: plain (digits in
/// pairs, blanks and line breaks anywhere between pairs), the rows that an
/// EDID decoder prints after a line "edid-decode (hex):", or the rows after
/// "EDID:" in the output of xrandr --verbose. An input that holds a byte no
/// such text has is taken as binary. False with the first fault in `error`,
/// naming its line.
bool FindEdidBytes(std::string_view input, std::string& bytes, std::string& error);

/// Reads the blocks of `bytes`. False with the first fault in `error`
/// ("block 1: ..."); faults that do not stop the reading go to the
/// contents' warnings ("block 1 checksum is 0x3A, not 0").
bool ParseEdid(std::string_view bytes, EdidContents& contents, std::string& error);

/// FindEdidBytes, then ParseEdid.
bool ReadEdid(std::string_view input, EdidContents& contents, std::string& error);

/// The established and standard timings and the VICs in one line, such as
/// "established timings 640x480@60, 800x600@60; standard timings
/// 1920x1080@60; VICs 16 (native), 4"; empty when there are none.
std::string DescribeListedTimings(const EdidContents& contents);

/// Reads one 18-byte detailed timing descriptor, its block, offset and
/// number 0. False for fewer than 18 bytes and for a display descriptor
/// (its first two bytes 0).
bool DecodeDetailedTiming(std::string_view bytes, EdidDetailedTiming& timing);

/// The 18 bytes of `timing`. False, with the reason in `why`, for what a
/// descriptor cannot hold: a clock of 0 or past 655.35 MHz, a negative
/// number, an active size or sync of 0, a field past its width (12 bits for
/// the active sizes, the blankings and the image size, 10 for the
/// horizontal porch and sync, 6 for the vertical ones, 8 for the borders),
/// a blanking too short for its borders, porch and sync.
bool EncodeDetailedTiming(const EdidDetailedTiming& timing, std::string& bytes, std::string& why);

/// Appends the 18 bytes of `timing` as two-digit upper-case hexadecimal
/// numbers separated by blanks, and a line feed; refuses as
/// EncodeDetailedTiming does, appending nothing.
bool WriteDetailedTiming(const EdidDetailedTiming& timing, std::string& out, std::string& why);

#endif  // QV_CORE_EDID_H_
