#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lib/model/point/point_record.h"
#include "lib/model/point/quenza_setup.h"
#include "lib/model/stream/byte_stream_out.h"

namespace quorvel {

// Turns points into the point data of a LAS or LAZ file.
class PointRecordWriter {
 public:
  // `compression` is null for a file without a compressor record. False for items that no codec
  // writes.
  bool setup(std::span<const LASitem> items, const QuenzaSetup* compression);
  // The stream stands where the point data begins and outlives this object.
  bool init(ByteStreamOut& stream);

  bool write_point(const LASpointRecord& point);
  // Only for chunks of varying size.
  bool end_chunk();
  // After the last point.
  bool done();

 private:
  std::vector<LASitem> items_;
  std::vector<uint8_t> record_;
  ByteStreamOut* stream_ = nullptr;
};

}  // namespace quorvel
