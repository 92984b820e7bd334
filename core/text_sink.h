// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TEXT_SINK_H_
#define QV_CORE_TEXT_SINK_H_

#include <optional>
#include <string>

#include "standard_stream.h"

/// Gathers text and hands it to a console stream in large blocks, so a long
/// dump is never held whole; without a stream it keeps all the text.
class TextSink {
 public:
  TextSink() = default;
  /// Room for a block and the piece that takes it past kBlockSize, made
  /// at once: a string that grows moves its text, and while it moves both
  /// buffers are in memory, which made the peak depend on the sizes of the
  /// pieces. Pages not written to are not taken.
  explicit TextSink(StandardStream stream) : stream_(stream) { text_.reserve(2 * kBlockSize); }

  /// The text not yet written; append to it freely.
  std::string& text() { return text_; }

  /// Writes the text out once it has grown to a large block.
  void FlushIfFull() {
    if (stream_ && text_.size() >= kBlockSize) Flush();
  }

  /// Writes out all text held; false once any write has failed.
  bool Flush();

  /// The error of the first failed write, or 0.
  int error() const { return error_; }

 private:
  static constexpr size_t kBlockSize = 1 << 20;

  std::string text_;
  std::optional<StandardStream> stream_;
  int error_ = 0;
};

#endif  // QV_CORE_TEXT_SINK_H_
