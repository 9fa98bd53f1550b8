#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "stream/byte_order.h"

namespace quorvel {

// A sink of bytes. Nothing throws. After one failure every later operation fails too, `close`
// included, so a caller may write freely and check once at the end.
class ByteStreamOut {
 public:
  ByteStreamOut() = default;
  ByteStreamOut(const ByteStreamOut&) = delete;
  ByteStreamOut& operator=(const ByteStreamOut&) = delete;
  virtual ~ByteStreamOut() = default;

  virtual bool write_bytes(std::span<const uint8_t> bytes) = 0;

  bool write_byte(uint8_t byte) { return write_le(byte); }

  template <class T>
  bool write_le(const T& value) {
    return write_bytes(bytes_of(value));
  }

  template <class T>
  bool write_be(T value) {
    return write_le(reverse_bytes(value));
  }

  bool write_text(std::string_view text) {
    return write_bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }

  bool print(const char* format, ...) QUORVEL_PRINTF(2);

  virtual bool can_seek() const = 0;
  virtual int64_t tell() const = 0;
  virtual bool seek(int64_t position) = 0;
  virtual bool seek_to_end() = 0;

  // Delivers what is still buffered. True when everything ever written has arrived.
  [[nodiscard]] virtual bool close() { return true; }
};

// Collects the bytes in memory. Writing after a backward seek overwrites in place.
class MemoryByteStreamOut final : public ByteStreamOut {
 public:
  explicit MemoryByteStreamOut(size_t initial_capacity = 0) { data_.reserve(initial_capacity); }

  // Everything up to the furthest position written.
  std::span<const uint8_t> data() const { return data_; }

  bool write_bytes(std::span<const uint8_t> bytes) override;
  bool can_seek() const override { return true; }
  int64_t tell() const override { return static_cast<int64_t>(position_); }
  bool seek(int64_t position) override;
  bool seek_to_end() override { return seek(std::ssize(data_)); }

 private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

// Stores nothing, but keeps the position that a file would have.
class CountingByteStreamOut final : public ByteStreamOut {
 public:
  bool write_bytes(std::span<const uint8_t> bytes) override;
  bool can_seek() const override { return true; }
  int64_t tell() const override { return position_; }
  bool seek(int64_t position) override;
  bool seek_to_end() override { return seek(size_); }

 private:
  int64_t position_ = 0;
  int64_t size_ = 0;
};

}  // namespace quorvel
