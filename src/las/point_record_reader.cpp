/*
 * Reads point records, plain or compressed, in sequence or after a seek. `setup` prepares the item
 * readers, `init` ties them to the stream at the first point, and `read` unpacks either the
 * stream's own bytes or what `read_record` has decoded into `record_`. Compressed data comes in
 * chunks that start with a raw point; `begin_chunk` moves from one to the next and loads the chunk
 * table before the first. The table's starts let `seek` jump and let damage be confined to a
 * chunk.
 */
#include "las/point_record_reader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "codec/item_codecs.h"
#include "platform/text.h"
#include "point/raw_items.h"

namespace quorvel {
namespace {

// Data that ends before a position of the table gives nothing to read the table from.
std::optional<int64_t> read_table_position(ByteStreamIn& stream) {
  try {
    return stream.read_le<int64_t>();
  } catch (const EndOfData&) {
    return std::nullopt;
  }
}

}  // namespace

bool PointRecordReader::setup(std::span<const LASitem> items, const QuenzaSetup* compression) {
  unpacker_ = RecordUnpacker(items);
  offsets_ = item_offsets(items);
  record_.assign(record_size(items), 0);
  readers_.clear();
  decoder_.reset();
  chunked_ = false;
  table_pending_ = false;
  chunk_size_ = kNoChunks;
  if (!compression || compression->compressor == Compressor::kNone) return true;
  // Like an item without a reader below, this fails without a message.
  if (compression->coder != 0) return false;

  decoder_ = std::make_unique<RangeDecoder>();
  layered_ = compression->compressor == Compressor::kLayeredChunked;
  for (const LASitem& item : items) {
    readers_.push_back(make_item_reader(item, *decoder_, decompression_mask_));
    if (!readers_.back()) return false;
  }
  if (compression->compressor != Compressor::kPointwise) {
    chunked_ = true;
    table_pending_ = true;
    // A size of 0 keeps `kNoChunks`: the chunks then vary in size, and the table has to tell their
    // counts.
    if (compression->chunk_size != 0) chunk_size_ = compression->chunk_size;
  }
  return true;
}

void PointRecordReader::init(ByteStreamIn& stream) {
  stream_ = &stream;
  start_position_ = stream.tell();
  chunk_begun_ = false;
  in_chunk_ = false;
  // Two equal counters make the first read begin a chunk.
  points_in_chunk_ = 0;
  points_read_in_chunk_ = 0;
  current_chunk_ = 0;
}

bool PointRecordReader::read(LASpointRecord& point) {
  if (compressed()) {
    if (!read_record()) return false;
    unpacker_.unpack(record_.data(), point);
    return true;
  }
  try {
    unpacker_.unpack(stream_->take(record_.size()), point);
    return true;
  } catch (const EndOfData&) {
    last_error_ = "end-of-file";
    return false;
  }
}

bool PointRecordReader::read_record() {
  try {
    if (points_read_in_chunk_ == points_in_chunk_ && !begin_chunk()) return false;
    ++points_read_in_chunk_;
    if (!in_chunk_) {
      read_first_point();
      return true;
    }
    // Handed from one item reader to the next within a point, so the items must be read in the
    // order of the record.
    uint32_t context = 0;
    for (size_t i = 0; i < readers_.size(); ++i) {
      readers_[i]->read(record_.data() + offsets_[i], context);
    }
    return true;
  } catch (const PastFence&) {
    abandon_chunk();
    return fail_corrupt();
  } catch (const EndOfData&) {
    last_error_ = format_text("end-of-file during chunk with index %u", current_chunk_);
    abandon_chunk();
    return false;
  } catch (const CorruptData&) {
    abandon_chunk();
    return fail_corrupt();
  }
}

// Makes the chunk look used up, so that the next read begins another one and does not go on
// decoding damaged data.
void PointRecordReader::abandon_chunk() { points_read_in_chunk_ = points_in_chunk_; }

void PointRecordReader::read_first_point() {
  stream_->read_bytes(record_);
  uint32_t context = 0;
  // In layered data the raw point is followed by the point count, then the layer sizes of the
  // items, then the layers. So the sizes must be read for the whole record before the first item
  // starts its chunk.
  if (layered_) {
    decoder_->start(*stream_, false);
    stream_->read_le<uint32_t>();  // The chunk's point count, which the table tells too.
    for (const auto& reader : readers_) reader->read_layer_sizes();
    for (size_t i = 0; i < readers_.size(); ++i) {
      readers_[i]->start_chunk(record_.data() + offsets_[i], context);
    }
  } else {
    for (size_t i = 0; i < readers_.size(); ++i) {
      readers_[i]->start_chunk(record_.data() + offsets_[i], context);
    }
    // Here the coded bytes follow the raw point directly, and the decoder starts on them after the
    // items are ready.
    decoder_->start(*stream_);
  }
  in_chunk_ = true;
}

bool PointRecordReader::begin_chunk() {
  if (chunk_begun_) {
    decoder_->finish();
    ++current_chunk_;
    // A finished chunk must end where the next one starts. If chunk 3 does not, the index goes
    // back from 4 to 3 so that the message names it, and `fail_corrupt` moves the stream to chunk
    // 4 for the next read.
    if (current_chunk_ < known_chunks() && stream_->tell() != table_.starts[current_chunk_]) {
      --current_chunk_;
      return fail_corrupt();
    }
  }
  if (std::exchange(table_pending_, false)) {
    if (!load_chunk_table()) return false;
    current_chunk_ = 0;
  }
  chunk_begun_ = true;
  // A complete table ends with the position after the last chunk: three chunks have four starts,
  // so index 2 is valid and index 3 is beyond. Without a complete table, chunks of a fixed size
  // may go on past the known ones.
  const bool beyond_table = table_.complete ? current_chunk_ + 1 >= known_chunks()
                                            : varying_sizes() && current_chunk_ >= known_chunks();
  if (beyond_table) {
    // The header counts more points than the chunks hold.
    last_error_ = format_text("end-of-file during chunk with index %u", current_chunk_);
    return false;
  }
  // Collects starts while reading, so that `seek` can return to chunks that no table told of.
  if (current_chunk_ == known_chunks()) table_.starts.push_back(stream_->tell());
  begin_chunk_at(current_chunk_, false);
  return true;
}

void PointRecordReader::begin_chunk_at(uint32_t chunk, bool reposition) {
  if (reposition) {
    decoder_->finish();
    if (!stream_->seek(table_.starts[chunk])) throw EndOfData();
  }
  current_chunk_ = chunk;
  chunk_begun_ = true;
  // Where the table tells the chunk's end, a point that needs a byte beyond it is corrupt: the
  // chunk holds fewer points than the header counts, or its code is damaged.
  stream_->set_fence(chunk + 1 < known_chunks() ? table_.starts[chunk + 1]
                                                : ByteStreamIn::kNoFence);
  // The totals are running sums: with 0, 100, 250 the chunk with index 1 holds 150 points.
  points_in_chunk_ = varying_sizes()
                         ? static_cast<uint32_t>(table_.totals[chunk + 1] - table_.totals[chunk])
                         : chunk_size_;
  points_read_in_chunk_ = 0;
  in_chunk_ = false;
}

bool PointRecordReader::load_chunk_table() {
  const std::optional<int64_t> table_position = read_table_position(*stream_);
  if (!table_position) {
    // A file cut before its first chunk is damaged, not finished.
    last_error_ = "end-of-file";
    return false;
  }
  const int64_t first_chunk = stream_->tell();
  // A writer that could not finish its file left the position pointing at itself.
  const bool written = *table_position != first_chunk - static_cast<int64_t>(sizeof(int64_t));
  // Chunks of a fixed size can be read in sequence without the table, those of varying size
  // cannot.
  if (!written || !stream_->can_seek()) return !varying_sizes();

  std::optional<int64_t> position = table_position;
  if (position == -1) {
    // A writer that could not seek back put the position at the very end.
    if (!stream_->seek_from_end(sizeof(int64_t))) return false;
    position = read_table_position(*stream_);
    if (!position) return false;
  }
  table_ = read_chunk_table(*stream_, *position, first_chunk, varying_sizes(),
                            static_cast<uint32_t>(record_.size()));
  if (table_.corrupt) {
    // The same distinction: a bad table is fatal where it holds the counts, and worth a warning
    // elsewhere.
    if (varying_sizes()) {
      last_error_ = "corrupt chunk table";
      return false;
    }
    last_warning_ = "corrupt chunk table";
  }
  return stream_->seek(first_chunk);
}

bool PointRecordReader::fail_corrupt() {
  last_error_ = format_text("chunk with index %u of %u is corrupt", current_chunk_, known_chunks());
  // Goes on to the next chunk if its start is known, so that a later read can continue there.
  if (current_chunk_ + 1 < known_chunks() && stream_->seek(table_.starts[current_chunk_ + 1])) {
    points_read_in_chunk_ = points_in_chunk_;
  }
  return false;
}

bool PointRecordReader::seek(int64_t current, int64_t target) {
  if (!stream_->can_seek()) return false;
  if (!compressed()) {
    const auto size = static_cast<int64_t>(record_.size());
    // Keeps the product and sum below from overflowing. Otherwise the position is simple: with a
    // start of 375 and 20 bytes a record, point 10 is at 575.
    const int64_t reachable = (std::numeric_limits<int64_t>::max() - start_position_) / size;
    return target <= reachable && stream_->seek(start_position_ + target * size);
  }
  try {
    if (!chunk_begun_ && !begin_chunk()) return false;
    // Once a chunk has begun, the start of the first one at least is known.
    int64_t skipped = target - current;
    uint32_t chunk = 0;
    int64_t inside = target;
    if (varying_sizes()) {
      // Finds the last total that is not above the target. With totals 0, 100, 250, point 99 is in
      // chunk 0, and point 100 is the first of chunk 1.
      const auto after = std::ranges::upper_bound(table_.totals, target);
      // Without the counts of a table there is no chunk to find the point in.
      if (after == table_.totals.begin()) return false;
      chunk = static_cast<uint32_t>(after - table_.totals.begin() - 1);
      inside = target - table_.totals[chunk];
    } else if (chunk_size_ != kNoChunks) {
      // With 50000 points a chunk, point 120000 is in chunk 2 with 20000 points before it.
      chunk = static_cast<uint32_t>(target / chunk_size_);
      inside = target % chunk_size_;
    }
    if (table_.complete && chunk + 1 >= known_chunks()) return false;
    if (chunk >= known_chunks()) {
      // Decodes forward from the last chunk whose start is known.
      const uint32_t last_known = known_chunks() - 1;
      if (current_chunk_ != last_known) begin_chunk_at(last_known, true);
      // If chunk 1 is the last known one and 10000 of its points are read, reaching point 120000
      // takes 20000 + 50000 - 10000 = 60000 more.
      skipped = inside + int64_t{chunk - current_chunk_} * chunk_size_ - points_read_in_chunk_;
    } else if (chunk != current_chunk_ || target < current) {
      begin_chunk_at(chunk, true);
      skipped = inside;
    }
    // Decodes the points in between without unpacking them, as later points depend on the
    // decoder's state.
    for (; skipped > 0; --skipped) {
      if (!read_record()) return false;
    }
    return true;
  } catch (const EndOfData&) {
    last_error_ = format_text("end-of-file during chunk with index %u", current_chunk_);
    abandon_chunk();
    return false;
  }
}

bool PointRecordReader::verify_end() {
  // Plain records have no coder to finish, and without a begun chunk there is no end to compare.
  if (!compressed() || !in_chunk_) return true;
  decoder_->finish();
  in_chunk_ = false;
  ++current_chunk_;
  if (current_chunk_ < known_chunks() && stream_->tell() != table_.starts[current_chunk_]) {
    last_error_ =
        format_text("chunk with index %u of %u is corrupt", current_chunk_, known_chunks());
    return false;
  }
  return true;
}

}  // namespace quorvel
