// SPDX-License-Identifier: MIT
#ifndef QV_CORE_STARTER_TEXT_H_
#define QV_CORE_STARTER_TEXT_H_

// What the registry settings texts that --timing writes share: their three
// header lines and the way they show a value, close to how people write
// the shipped examples (constants by name, masks, colours, panel registers
// and the clock in hexadecimal, sizes and positions in decimal).

#include <cstdint>
#include <string>
#include <string_view>

#include "standard_timing.h"
#include "symbol_table.h"

/// The lines binary_file, inf_file and disk_id of a text that holds
/// `count` timings, the first `first`: the files are named after it
/// ("mode_1920x1080_60.bin" for `kind` "mode") and the disk id says what
/// the text holds ("QV Mode Disk: DMT 0x52 1920x1080 at 60 Hz").
void AppendStarterHeader(std::string& out, std::string_view kind, const StandardTiming& first,
                         size_t count);

/// Appends the value of `key`: by the names of `constants` where they write
/// it, else in hexadecimal or decimal as the key's kind of value is
/// written.
void AppendStarterValue(std::string& out, std::string_view key, uint32_t value,
                        const ConstantGroup* constants);

#endif  // QV_CORE_STARTER_TEXT_H_
