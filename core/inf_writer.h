// SPDX-License-Identifier: MIT
#ifndef QV_CORE_INF_WRITER_H_
#define QV_CORE_INF_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "local_date.h"

/// Which tool's INF: they differ in the title and the device values.
enum class InfVariant { kMode, kPanel };

/// Appends the driver installation INF to `infFile`, every line ending in
/// CR LF. `binaryName` is the name that setup copies from beside the INF,
/// without a folder; it and the disk id are quoted wherever setup would
/// read them otherwise (they must hold no CR, LF or Ctrl-Z, which no
/// quoting carries), and `infName` goes into the first comment as it is.
/// `binarySize` is the byte count of the binary customization file and
/// `simultaneousCrt` the panel's switch of that name, which only the
/// panel's INF writes. A text that is valid UTF-8 and holds characters
/// beyond ASCII goes out in UTF-16 little-endian after its mark FF FE, so
/// that setup reads the names as they are; any other keeps its bytes.
void WriteDriverInf(InfVariant variant, std::string& infFile, std::string_view infName,
                    std::string_view diskId, std::string_view binaryName, int64_t binarySize,
                    const LocalDate& date, int32_t simultaneousCrt = 0);

#endif  // QV_CORE_INF_WRITER_H_
