// SPDX-License-Identifier: MIT
#include "text_sink.h"

bool TextSink::Flush() {
  if (streaming_ && error_ == 0) error_ = WriteStandard(stream_, text_);
  if (streaming_) text_.clear();
  return error_ == 0;
}
