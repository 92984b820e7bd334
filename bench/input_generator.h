// SPDX-License-Identifier: MIT
#ifndef QV_BENCH_INPUT_GENERATOR_H_
#define QV_BENCH_INPUT_GENERATOR_H_

#include <cstddef>
#include <string>

/// A valid mode registry settings file of about `bytes` bytes (at least one
/// mode): every mode has VOP and VOP601 settings, custom coefficients and a
/// few SMBus writes, with values written in a realistic mix of hexadecimal,
/// decimal, symbols and OR-lists, one setting per line. The header names
/// `binaryName` and `infName`.
std::string MakeModeText(size_t bytes, const std::string& binaryName,
                         const std::string& infName);

/// A valid panel registry settings file of about `bytes` bytes, made mostly
/// of extra sizes.
std::string MakePanelText(size_t bytes, const std::string& binaryName,
                          const std::string& infName);

#endif  // QV_BENCH_INPUT_GENERATOR_H_
