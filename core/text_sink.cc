// SPDX-License-Identifier: MIT
#include "text_sink.h"

#include "platform_file.h"

// Keeps the first write error; text flushed after it is dropped unwritten.
bool TextSink::Flush() {
  if (!stream_) return true;
  if (error_ == 0) error_ = WriteStandard(*stream_, text_);
  text_.clear();
  return error_ == 0;
}
