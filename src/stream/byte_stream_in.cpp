/*
 * Serves reads from a window of bytes and asks the derived class for more through `refill` and
 * `reposition`, which answer with `set_window`. Reads end at `limit_`, which `bound_window` must
 * recompute whenever the window or fence changes or a seek moves the cursor.
 */
#include "stream/byte_stream_in.h"

#include <algorithm>
#include <limits>

namespace quorvel {

void ByteStreamIn::set_window(std::span<const uint8_t> bytes, int64_t position) {
  start_ = bytes.data();
  cursor_ = start_;
  end_ = start_ + bytes.size();
  end_position_ = position + std::ssize(bytes);
  bound_window();
}

void ByteStreamIn::set_fence(int64_t position) {
  fence_ = position;
  bound_window();
}

void ByteStreamIn::bound_window() {
  limit_ = end_;
  if (fence_ >= end_position_) return;
  const int64_t hidden = end_position_ - fence_;
  // With the window ending at position 100 and the fence at 90, the last 10 bytes are hidden. A
  // cursor already past the fence becomes the limit itself, so `available` cannot go negative.
  limit_ = hidden >= end_ - cursor_ ? cursor_ : end_ - hidden;
}

void ByteStreamIn::require(size_t count) {
  if (refill(count) && available() >= count) return;
  // The window holds bytes beyond the fence only where the data goes on past it.
  const bool fenced = limit_ != end_;
  // Passes over the bytes that were too few, so a failed read leaves the stream at its end or
  // fence.
  cursor_ = limit_;
  if (fenced) throw PastFence();
  throw EndOfData();
}

std::span<const uint8_t> ByteStreamIn::take_some(uint64_t count) {
  if (available() == 0) require(1);
  const size_t size = std::min<uint64_t>(count, available());
  return {take(size), size};
}

void ByteStreamIn::read_bytes(std::span<uint8_t> target) {
  while (!target.empty()) {
    const std::span<const uint8_t> piece = take_some(target.size());
    std::ranges::copy(piece, target.begin());
    target = target.subspan(piece.size());
  }
}

void ByteStreamIn::read_block(std::vector<uint8_t>& block, uint64_t count) {
  block.clear();
  if (const std::optional<int64_t> total = size()) {
    // Reserves no more than the data has left, however large `count` is.
    block.reserve(std::min(count, static_cast<uint64_t>(std::max<int64_t>(*total - tell(), 0))));
  }
  while (block.size() < count) {
    const std::span<const uint8_t> piece = take_some(count - block.size());
    block.insert(block.end(), piece.begin(), piece.end());
  }
}

bool ByteStreamIn::read_line(std::string& line) {
  line.clear();
  if (at_end()) return false;
  do {
    const std::string_view text(reinterpret_cast<const char*>(cursor_), available());
    const size_t line_end = text.find('\n');
    line += text.substr(0, line_end);
    if (line_end != std::string_view::npos) {
      cursor_ += line_end + 1;
      break;
    }
    cursor_ = limit_;
  } while (refill(1) && available() > 0);
  // Done after the pieces are joined, since "\r" and "\n" may lie in different windows.
  if (line.ends_with('\r')) line.pop_back();
  return true;
}

bool ByteStreamIn::seek(int64_t position) {
  // An unknown size compares less than any position, so the seek is refused.
  if (!can_seek() || position < 0 || position > size()) return false;
  const int64_t before_end = end_position_ - position;
  if (before_end < 0 || before_end > end_ - start_) return reposition(position);
  cursor_ = end_ - before_end;
  bound_window();
  return true;
}

bool ByteStreamIn::seek_from_end(int64_t distance) {
  const std::optional<int64_t> total = size();
  return total && distance >= 0 && seek(*total - distance);
}

bool ByteStreamIn::skip(uint64_t count) {
  if (can_seek() && count > available()) {
    // Checked first because adding a huge `count` to the position would overflow.
    const auto room = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - tell());
    return count <= room && seek(tell() + static_cast<int64_t>(count));
  }
  while (count > 0 && !at_end()) count -= take_some(count).size();
  return count == 0;
}

}  // namespace quorvel
