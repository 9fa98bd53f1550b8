/*
 * Packs each point into one raw record, then either writes that record as it is or hands its items
 * to codecs that share one range encoder. `setup` chooses between the two and must come first,
 * `init` binds the stream, and `done` follows the last point. Chunks close late: the point after a
 * full chunk, a call of `end_chunk` or `done` closes one, and the byte counts gathered on the way
 * become the table.
 */
#include "las/point_record_writer.h"

#include "codec/item_codecs.h"
#include "las/chunk_table.h"
#include "point/raw_items.h"

namespace quorvel {

bool PointRecordWriter::setup(std::span<const LASitem> items, const QuenzaSetup* compression) {
  items_.assign(items.begin(), items.end());
  offsets_ = item_offsets(items);
  record_.assign(record_size(items), 0);
  writers_.clear();
  encoder_.reset();
  chunked_ = false;
  chunk_size_ = kNoChunks;
  // `encoder_` stays null on this path, and that is what `compressed()` tests.
  if (!compression || compression->compressor == Compressor::kNone) return true;
  if (compression->coder != 0) return false;

  encoder_ = std::make_unique<RangeEncoder>();
  layered_ = compression->compressor == Compressor::kLayeredChunked;
  for (const LASitem& item : items) {
    writers_.push_back(make_item_writer(item, *encoder_));
    if (!writers_.back()) return false;
  }
  if (compression->compressor != Compressor::kPointwise) {
    chunked_ = true;
    // A size of 0 leaves all bits set, so that only `end_chunk` and `done` are meant to end a
    // chunk.
    if (compression->chunk_size != 0) chunk_size_ = compression->chunk_size;
  }
  return true;
}

bool PointRecordWriter::init(ByteStreamOut& stream) {
  stream_ = &stream;
  in_chunk_ = false;
  points_in_chunk_ = 0;
  // A place for the table position is reserved only once: a repeated call returns here and writes
  // no second one.
  if (!chunked_ || table_pointer_position_) return true;
  const int64_t position = stream.can_seek() ? stream.tell() : -1;
  table_pointer_position_ = position;
  // On a stream that can seek it points at itself until the table is written.
  if (!stream.write_le(position)) return false;
  chunk_start_position_ = stream.tell();
  return true;
}

bool PointRecordWriter::write_point(const LASpointRecord& point) {
  pack_record(items_, point, record_.data());
  if (!compressed()) return stream_->write_bytes(record_);
  // With chunks of 100 points, the 101st call closes the first chunk. Closing clears `in_chunk_`,
  // so that this point is then stored raw as the start of the next.
  if (points_in_chunk_ == chunk_size_) {
    finish_chunk();
    add_chunk_entry();
  }
  ++points_in_chunk_;
  uint32_t context = 0;
  if (in_chunk_) {
    for (size_t i = 0; i < writers_.size(); ++i) {
      writers_[i]->write(record_.data() + offsets_[i], context);
    }
    return true;
  }
  // The raw point has to precede the encoder's output, so the encoder starts only after it.
  const bool written = stream_->write_bytes(record_);
  for (size_t i = 0; i < writers_.size(); ++i) {
    writers_[i]->start_chunk(record_.data() + offsets_[i], context);
  }
  encoder_->start(*stream_);
  in_chunk_ = true;
  return written;
}

bool PointRecordWriter::end_chunk() {
  if (!chunked_ || chunk_size_ != kNoChunks) return false;
  // A chunk begins with a point, so nothing ends before one.
  if (!in_chunk_) return true;
  finish_chunk();
  add_chunk_entry();
  return true;
}

void PointRecordWriter::finish_chunk() {
  if (layered_) {
    stream_->write_le(points_in_chunk_);
    // Two loops, because the sizes of all items come before the bytes of the first.
    for (const auto& writer : writers_) writer->write_layer_sizes();
    for (const auto& writer : writers_) writer->write_layer_bytes();
  } else {
    encoder_->finish();
  }
  in_chunk_ = false;
}

// Call it after `finish_chunk`, since the stream position is taken as the chunk's end. A chunk
// begun at 1000 that ends at 1500 counts 500 bytes, its raw point included.
void PointRecordWriter::add_chunk_entry() {
  if (chunk_size_ == kNoChunks) chunk_point_counts_.push_back(points_in_chunk_);
  const int64_t position = stream_->tell();
  chunk_byte_counts_.push_back(static_cast<uint32_t>(position - chunk_start_position_));
  chunk_start_position_ = position;
  points_in_chunk_ = 0;
}

bool PointRecordWriter::done() {
  if (in_chunk_) {
    finish_chunk();
    if (chunked_) add_chunk_entry();
  }
  if (!table_pointer_position_) return true;
  const int64_t table_position = stream_->tell();
  // Fills in the reserved place, then returns to where the table belongs.
  if (*table_pointer_position_ != -1 &&
      !(stream_->seek(*table_pointer_position_) && stream_->write_le(table_position) &&
        stream_->seek(table_position))) {
    return false;
  }
  if (!write_chunk_table(*stream_, chunk_point_counts_, chunk_byte_counts_)) return false;
  return *table_pointer_position_ != -1 || stream_->write_le(table_position);
}

}  // namespace quorvel
