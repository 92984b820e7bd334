// SPDX-License-Identifier: MIT
#include "text_sink.h"

#include "platform_file.h"

bool TextSink::Flush() {
  if (fd_ >= 0 && error_ == 0) error_ = WriteAll(fd_, text_);
  if (fd_ >= 0) text_.clear();
  return error_ == 0;
}
