#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codec/compressed_item.h"
#include "codec/range_encoder.h"
#include "point/point_record.h"
#include "point/quenza_setup.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Turns points into the point data of a LAS or LAZ file. Compressed points go in chunks, each
// beginning with a point stored raw, and `done` writes the table of the chunks after the last one,
// and its position before the first.
class PointRecordWriter {
 public:
  // `compression` is null for a file without a compressor record. False for items that no codec
  // writes.
  bool setup(std::span<const LASitem> items, const QuenzaSetup* compression);
  // The stream stands where the point data begins and outlives this object.
  bool init(ByteStreamOut& stream);

  bool write_point(const LASpointRecord& point);
  // Only for chunks of varying size: the next point begins a chunk.
  bool end_chunk();
  // After the last point.
  bool done();

 private:
  static constexpr uint32_t kNoChunks = UINT32_MAX;

  bool compressed() const { return encoder_ != nullptr; }
  void finish_chunk();
  void add_chunk_entry();

  std::vector<LASitem> items_;
  std::vector<size_t> offsets_;
  std::vector<uint8_t> record_;
  ByteStreamOut* stream_ = nullptr;

  std::unique_ptr<RangeEncoder> encoder_;
  std::vector<std::unique_ptr<CompressedItemWriter>> writers_;
  bool layered_ = false;
  bool chunked_ = false;
  bool in_chunk_ = false;
  uint32_t chunk_size_ = kNoChunks;           // All bits set: chunks of varying size, or none.
  uint32_t points_in_chunk_ = 0;              // Written so far to the current chunk.
  std::vector<uint32_t> chunk_point_counts_;  // Only for chunks of varying size.
  std::vector<uint32_t> chunk_byte_counts_;
  int64_t chunk_start_position_ = 0;
  // Where the position of the table goes; -1 on a stream that cannot seek, which gets the
  // position after the table instead.
  std::optional<int64_t> table_pointer_position_;
};

}  // namespace quorvel
