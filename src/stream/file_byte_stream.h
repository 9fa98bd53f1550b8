#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "stream/byte_stream_in.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

inline constexpr int kDefaultIoBufferSize = 262144;

// Reads a file or a pipe through a buffer of its own.
class FileByteStreamIn : public ByteStreamIn {
 public:
  // Null, without a message, when the file cannot be opened.
  static std::unique_ptr<FileByteStreamIn> open(const std::string& name,
                                                int buffer_size = kDefaultIoBufferSize);

  explicit FileByteStreamIn(File file, int buffer_size = kDefaultIoBufferSize);

  bool can_seek() const override { return size_.has_value(); }
  std::optional<int64_t> size() const override { return size_; }
  bool failed() const override { return failed_; }

 protected:
  bool refill(size_t count) override;
  bool reposition(int64_t position) override;

 private:
  File file_;
  std::optional<int64_t> size_;
  std::vector<uint8_t> buffer_;
  bool failed_ = false;
};

// Writes a file or a pipe through a buffer of its own. The first failure prints an "ERROR: " line
// with the file's name; the caller learns of it from `close` at the latest.
class FileByteStreamOut final : public ByteStreamOut {
 public:
  // Null, without a message, when the file cannot be created.
  static std::unique_ptr<FileByteStreamOut> open(const std::string& name,
                                                 int buffer_size = kDefaultIoBufferSize);

  explicit FileByteStreamOut(File file, int buffer_size = kDefaultIoBufferSize);
  ~FileByteStreamOut() override { flush(); }

  bool write_bytes(std::span<const uint8_t> bytes) override;
  bool can_seek() const override { return file_.can_seek(); }
  int64_t tell() const override { return buffer_position_ + std::ssize(buffer_); }
  bool seek(int64_t position) override;
  bool seek_to_end() override { return seek(std::max(size_, tell())); }
  bool close() override;

  bool flush();

 private:
  // Passes a success on; reports and remembers a failure.
  bool check(bool succeeded);

  File file_;
  size_t buffer_size_;
  std::vector<uint8_t> buffer_;
  int64_t buffer_position_ = 0;
  int64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace quorvel
