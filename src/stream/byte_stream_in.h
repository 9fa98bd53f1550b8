#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stream/byte_order.h"

namespace quorvel {

// Thrown by a read that finds too few bytes, so that one handler serves a whole group of fields.
// It never leaves the point library.
struct EndOfData : std::exception {};

// Thrown by a read that needs a byte at or after the fence of its stream, where the data goes on.
struct PastFence : EndOfData {};

// A source of bytes. Reads are served inline from a window on the data; only moving the window
// costs a virtual call.
class ByteStreamIn {
 public:
  ByteStreamIn() = default;
  ByteStreamIn(const ByteStreamIn&) = delete;
  ByteStreamIn& operator=(const ByteStreamIn&) = delete;
  virtual ~ByteStreamIn() = default;

  // The next `count` bytes in place, valid until the next operation on the stream. For records of
  // bounded size: the window grows to hold them.
  const uint8_t* take(size_t count) {
    if (available() < count) [[unlikely]] {
      require(count);
    }
    const uint8_t* bytes = cursor_;
    cursor_ += count;
    return bytes;
  }

  uint8_t read_byte() { return *take(1); }

  template <class T>
  T read_le() {
    return load<T>(take(sizeof(T)));
  }

  template <class T>
  T read_be() {
    return reverse_bytes(read_le<T>());
  }

  template <class T>
  T read(std::endian order) {
    return order == std::endian::little ? read_le<T>() : read_be<T>();
  }

  void read_bytes(std::span<uint8_t> target);

  // Replaces the block's content. It grows only as bytes arrive, so the count may be untrusted.
  void read_block(std::vector<uint8_t>& block, uint64_t count);

  // The next line of any length, without its "\n" or "\r\n". False at the end; never throws.
  bool read_line(std::string& line);

  bool at_end() { return available() == 0 && (!refill(1) || available() == 0); }

  int64_t tell() const { return end_position_ - (end_ - cursor_); }

  virtual bool can_seek() const = 0;
  // The size of all the data, where it is known.
  virtual std::optional<int64_t> size() const = 0;
  // False, with the position unchanged, for a target outside the data or without `can_seek`.
  bool seek(int64_t position);
  bool seek_from_end(int64_t distance);
  // Moves forward, by reading and discarding where it cannot seek. False beyond the end.
  bool skip(uint64_t count);

  // Whether the data ended with an error, which has been printed, rather than at its true end.
  virtual bool failed() const { return false; }

  static constexpr int64_t kNoFence = INT64_MAX;
  // Until another fence replaces it, reads stop at `position`: one that needs a byte there or after
  // throws `PastFence`, and a skip that cannot seek ends there. Seeking passes it. The window keeps
  // the bytes beyond the fence, so that a read costs no more for it.
  void set_fence(int64_t position);

 protected:
  // Moves the window so that it holds the unread bytes and, if possible, `count` in all.
  virtual bool refill(size_t count) = 0;
  // Goes to a position inside the data but outside the window.
  virtual bool reposition(int64_t position) = 0;

  void set_window(std::span<const uint8_t> bytes, int64_t position);
  std::span<const uint8_t> unread() const { return {cursor_, end_}; }

 private:
  // The bytes that reads may take, short of the fence.
  size_t available() const { return static_cast<size_t>(limit_ - cursor_); }
  // Ends the readable bytes at the fence where it lies inside the window.
  void bound_window();
  void require(size_t count);
  // Up to `count` bytes from the window, at least one.
  std::span<const uint8_t> take_some(uint64_t count);

  const uint8_t* start_ = nullptr;
  const uint8_t* cursor_ = nullptr;
  const uint8_t* limit_ = nullptr;  // The end of the window, or the fence inside it.
  const uint8_t* end_ = nullptr;
  int64_t end_position_ = 0;
  int64_t fence_ = kNoFence;
};

// Reads a block of memory that the caller keeps alive.
class MemoryByteStreamIn final : public ByteStreamIn {
 public:
  explicit MemoryByteStreamIn(std::span<const uint8_t> data = {}) { assign(data); }

  // Starts over on other data.
  void assign(std::span<const uint8_t> data) {
    size_ = std::ssize(data);
    set_window(data, 0);
  }

  bool can_seek() const override { return true; }
  std::optional<int64_t> size() const override { return size_; }

 private:
  bool refill(size_t /*count*/) override { return false; }
  bool reposition(int64_t /*position*/) override { return false; }

  int64_t size_ = 0;
};

}  // namespace quorvel
