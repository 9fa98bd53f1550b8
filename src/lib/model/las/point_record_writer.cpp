/*
 * Packs points into one reused buffer and writes it out uncompressed; setup and init must both
 * come before the first point.
 */
#include "lib/model/las/point_record_writer.h"

#include "lib/model/point/raw_items.h"

namespace quorvel {

bool PointRecordWriter::setup(std::span<const LASitem> items, const QuenzaSetup* compression) {
  items_.assign(items.begin(), items.end());
  // Sized once for the whole record, because pack_record gets only a bare pointer and no length.
  record_.resize(record_size(items));
  return !compression || compression->compressor == Compressor::kNone;
}

bool PointRecordWriter::init(ByteStreamOut& stream) {
  stream_ = &stream;
  return true;
}

bool PointRecordWriter::write_point(const LASpointRecord& point) {
  pack_record(items_, point, record_.data());
  return stream_->write_bytes(record_);
}

bool PointRecordWriter::end_chunk() { return false; }

bool PointRecordWriter::done() { return true; }

}  // namespace quorvel
