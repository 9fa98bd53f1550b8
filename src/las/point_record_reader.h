#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/compressed_item.h"
#include "codec/range_decoder.h"
#include "las/chunk_table.h"
#include "point/point_record.h"
#include "point/quenza_setup.h"
#include "point/raw_items.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Turns the point data of a LAS or LAZ file into points. It prints nothing: a failure leaves its
// reason in `last_error`.
//
// Compressed data comes in chunks, each beginning with a point stored raw; the chunk table after
// the last chunk tells where each begins, so that seeking decodes only from the start of the
// target's chunk. A point that needs bytes beyond the end of its chunk is corrupt, and so are the
// points after it in that chunk: after a corrupt chunk the next read starts the chunk after it.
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
  static constexpr uint32_t kNoChunks = UINT32_MAX;

  bool compressed() const { return decoder_ != nullptr; }
  bool varying_sizes() const { return chunked_ && chunk_size_ == kNoChunks; }
  // One point into `record_`. Throws on damaged data.
  bool read_record();
  bool begin_chunk();
  // After a throw the decoder is in no state to go on: the next read begins another chunk.
  void abandon_chunk();
  // Makes the chunk current; `reposition` moves the stream to its start.
  void begin_chunk_at(uint32_t chunk, bool reposition);
  void read_first_point();
  bool load_chunk_table();
  bool fail_corrupt();
  uint32_t known_chunks() const { return static_cast<uint32_t>(table_.starts.size()); }

  uint32_t decompression_mask_;
  RecordUnpacker unpacker_;
  std::vector<size_t> offsets_;
  std::vector<uint8_t> record_;
  ByteStreamIn* stream_ = nullptr;
  int64_t start_position_ = 0;

  std::unique_ptr<RangeDecoder> decoder_;
  std::vector<std::unique_ptr<CompressedItemReader>> readers_;
  bool layered_ = false;
  bool chunked_ = false;
  bool table_pending_ = false;
  bool in_chunk_ = false;
  // The points of the current chunk when all chunks have that many; else all bits set.
  uint32_t chunk_size_ = kNoChunks;
  uint32_t points_in_chunk_ = kNoChunks;  // Of the chunk being read.
  uint32_t points_read_in_chunk_ = 0;     // Points read from it.
  uint32_t current_chunk_ = 0;
  bool chunk_begun_ = false;
  ChunkTable table_;

  std::string last_error_;
  std::string last_warning_;
};

}  // namespace quorvel
