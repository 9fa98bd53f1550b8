/*
 * Buffers file input and output on top of File. Reading hands the base class a window onto
 * buffer_, which refill tops up and reposition empties. Writing collects bytes in buffer_, which
 * flush sends to the file; seek and close flush first, so that bytes land in the order and place
 * they were written for. On either side a failed transfer sets failed_, which stops further
 * transfers.
 */
#include "stream/file_byte_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvel {
namespace {

size_t usable_buffer_size(int requested) {
  if (requested > 0) return static_cast<size_t>(requested);
  report("WARNING: setvbuf() failed with buffer size %d\n", requested);
  return kDefaultIoBufferSize;
}

}  // namespace

std::unique_ptr<FileByteStreamIn> FileByteStreamIn::open(const std::string& name, int buffer_size) {
  std::optional<File> file = File::open_for_reading(name);
  return file ? std::make_unique<FileByteStreamIn>(std::move(*file), buffer_size) : nullptr;
}

FileByteStreamIn::FileByteStreamIn(File file, int buffer_size)
    : file_(std::move(file)), size_(file_.size()) {
  const size_t wanted = usable_buffer_size(buffer_size);
  // One byte more than the file holds keeps the buffer from being empty for an empty file; a
  // 10-byte file gets 11 bytes.
  buffer_.resize(size_ ? std::min(wanted, static_cast<size_t>(*size_) + 1) : wanted);
}

bool FileByteStreamIn::refill(size_t count) {
  const int64_t position = tell();
  size_t filled = unread().size();
  // Moved before the resize below, which may reallocate the storage that the unread bytes lie in.
  if (filled > 0) std::memmove(buffer_.data(), unread().data(), filled);
  if (buffer_.size() < count) buffer_.resize(count);
  while (filled < count && !failed_) {
    const std::optional<size_t> received = file_.read(std::span(buffer_).subspan(filled));
    if (!received) {
      report("ERROR: cannot read from '%s' (%s)\n", file_.name().c_str(),
             system_error_text().c_str());
      failed_ = true;
    }
    // Zero covers both a failed read and the end of input; what arrived before still goes into the
    // window.
    if (received.value_or(0) == 0) break;
    filled += *received;
  }
  set_window({buffer_.data(), filled}, position);
  return filled >= count;
}

bool FileByteStreamIn::reposition(int64_t position) {
  if (!file_.seek(position)) return false;
  set_window({}, position);
  return true;
}

std::unique_ptr<FileByteStreamOut> FileByteStreamOut::open(const std::string& name,
                                                           int buffer_size) {
  std::optional<File> file = File::open_for_writing(name);
  return file ? std::make_unique<FileByteStreamOut>(std::move(*file), buffer_size) : nullptr;
}

// A file that already holds data, such as a standard output that an earlier stream wrote to, is
// written on from where it stands.
FileByteStreamOut::FileByteStreamOut(File file, int buffer_size)
    : file_(std::move(file)),
      buffer_size_(usable_buffer_size(buffer_size)),
      buffer_position_(file_.position().value_or(0)),
      size_(buffer_position_) {}

bool FileByteStreamOut::write_bytes(std::span<const uint8_t> bytes) {
  if (failed_) return false;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return buffer_.size() < buffer_size_ || flush();
}

bool FileByteStreamOut::flush() {
  if (failed_ || !check(file_.write(buffer_))) return false;
  // Taken before the buffer is cleared, since tell counts the buffered bytes: 20 bytes buffered at
  // position 100 give 120.
  buffer_position_ = tell();
  size_ = std::max(size_, buffer_position_);
  buffer_.clear();
  return true;
}

bool FileByteStreamOut::seek(int64_t position) {
  // Buffered bytes belong at the old position, so they go out before the file moves.
  if (!can_seek() || !flush() || !check(file_.seek(position))) return false;
  buffer_position_ = position;
  return true;
}

bool FileByteStreamOut::close() { return flush() && check(file_.close()); }

bool FileByteStreamOut::check(bool succeeded) {
  if (succeeded) return true;
  report("ERROR: cannot write to '%s' (%s)\n", file_.name().c_str(), system_error_text().c_str());
  failed_ = true;
  return false;
}

}  // namespace quorvel
