/*
 * Reads uncompressed point records of one fixed size, which setup derives from the items and init
 * anchors at the stream's current position.
 */
#include "lib/model/las/point_record_reader.h"

#include <limits>

#include "lib/model/point/raw_items.h"

namespace quorvel {

bool PointRecordReader::setup(std::span<const LASitem> items, const QuenzaSetup* compression) {
  items_.assign(items.begin(), items.end());
  point_size_ = record_size(items);
  return !compression || compression->compressor == Compressor::kNone;
}

void PointRecordReader::init(ByteStreamIn& stream) {
  stream_ = &stream;
  start_position_ = stream.tell();
}

bool PointRecordReader::read(LASpointRecord& point) {
  try {
    unpack_record(items_, stream_->take(point_size_), point);
    return true;
  } catch (const EndOfData&) {
    // Running out of data becomes a plain false with a reason; other exceptions pass through.
    last_error_ = "end-of-file";
    return false;
  }
}

bool PointRecordReader::seek(int64_t /*current*/, int64_t target) {
  const auto size = static_cast<int64_t>(point_size_);
  const int64_t reachable = (std::numeric_limits<int64_t>::max() - start_position_) / size;
  // The bound keeps the multiplication from overflowing. With a start of 375 and 20-byte records,
  // target 10 lies at 575.
  return target <= reachable && stream_->seek(start_position_ + target * size);
}

bool PointRecordReader::verify_end() { return true; }

}  // namespace quorvel
