#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/model/point/point_record.h"
#include "lib/model/point/quenza_setup.h"
#include "lib/model/stream/byte_stream_in.h"

namespace quorvel {

// Turns the point data of a LAS or LAZ file into points. It prints nothing: a failure leaves its
// reason in `last_error`.
class PointRecordReader {
 public:
  explicit PointRecordReader(uint32_t decompression_mask)
      : decompression_mask_(decompression_mask) {}

  // `compression` is null for a file without a compressor record. False for items that no codec
  // reads.
  bool setup(std::span<const LASitem> items, const QuenzaSetup* compression);
  // The stream stands at the point data and outlives this object.
  void init(ByteStreamIn& stream);

  bool read(LASpointRecord& point);
  // `current` is the index of the point that `read` would give next.
  bool seek(int64_t current, int64_t target);
  // After the last point: whether the data ended where it should.
  bool verify_end();

  const std::string& last_error() const { return last_error_; }
  const std::string& last_warning() const { return last_warning_; }

 private:
  [[maybe_unused]] uint32_t decompression_mask_;
  std::vector<LASitem> items_;
  size_t point_size_ = 0;
  ByteStreamIn* stream_ = nullptr;
  int64_t start_position_ = 0;
  std::string last_error_;
  std::string last_warning_;
};

}  // namespace quorvel
