// SPDX-License-Identifier: MIT
#ifndef QV_CORE_TEXT_SINK_H_
#define QV_CORE_TEXT_SINK_H_

#include <string>

/// Gathers text and hands it to a file descriptor in large blocks, so a long
/// dump is never held whole; with no descriptor it keeps all the text.
class TextSink {
 public:
  explicit TextSink(int fd = -1) : fd_(fd) {}

  /// The text not yet written; append to it freely.
  std::string& text() { return text_; }

  /// Writes the text out once it has grown to a large block.
  void FlushIfFull() {
    if (fd_ >= 0 && text_.size() >= kBlockSize) Flush();
  }

  /// Writes out all text held; false once any write has failed.
  bool Flush();

  /// The errno of the first failed write, or 0.
  int error() const { return error_; }

 private:
  static constexpr size_t kBlockSize = 1 << 20;

  std::string text_;
  int fd_;
  int error_ = 0;
};

#endif  // QV_CORE_TEXT_SINK_H_
