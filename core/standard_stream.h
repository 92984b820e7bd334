// SPDX-License-Identifier: MIT
#ifndef QV_CORE_STANDARD_STREAM_H_
#define QV_CORE_STANDARD_STREAM_H_

/// The console streams.
enum class StandardStream { kOutput, kError };

#endif  // QV_CORE_STANDARD_STREAM_H_
