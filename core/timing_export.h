// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TIMING_EXPORT_H_
#define QV_CORE_TIMING_EXPORT_H_

// --export FORMAT: the timing sets of a file written in another program's
// notation, one a line (a modeline, an hdmi_timings line, the 18 bytes of
// an EDID descriptor) or all in one display-timings node.

#include <span>
#include <string>
#include <string_view>

#include "timing_check.h"

/// The FORMAT words, for --help and the message of an unknown one.
extern const std::string_view kExportFormats;

/// Whether `format` is one of kExportFormats.
bool IsExportFormat(std::string_view format);

/// Appends every set of `sets` that `format` holds to `out`, in order; for
/// each that it cannot hold, a line "FILE, SET: why" to `errors`, where
/// FILE is `fileName`. Notes of what the notation rounded go to `errors`
/// too. False when a set was refused.
bool ExportTimingSets(std::string_view format, std::string_view fileName,
                      std::span<const TimingSet> sets, std::string& out, std::string& errors);

#endif  // QV_CORE_TIMING_EXPORT_H_
