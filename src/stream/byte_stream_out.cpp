/*
 * Implements formatted printing on top of write_text, and two sinks that track a position: one
 * stores and overwrites bytes, the other only measures how far writes would have reached.
 */
#include "stream/byte_stream_out.h"

#include <algorithm>

namespace quorvel {

bool ByteStreamOut::print(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = format_text_list(format, arguments);
  va_end(arguments);
  return write_text(text);
}

bool MemoryByteStreamOut::write_bytes(std::span<const uint8_t> bytes) {
  // The maximum keeps the bytes past an overwrite: with 10 bytes held, writing 3 at position 4
  // leaves 10, while writing 8 there gives 12.
  data_.resize(std::max(data_.size(), position_ + bytes.size()));
  std::ranges::copy(bytes, data_.data() + position_);
  position_ += bytes.size();
  return true;
}

bool MemoryByteStreamOut::seek(int64_t position) {
  if (position < 0 || position > std::ssize(data_)) return false;
  position_ = static_cast<size_t>(position);
  return true;
}

bool CountingByteStreamOut::write_bytes(std::span<const uint8_t> bytes) {
  position_ += std::ssize(bytes);
  size_ = std::max(size_, position_);
  return true;
}

bool CountingByteStreamOut::seek(int64_t position) {
  position_ = position;
  return true;
}

}  // namespace quorvel
