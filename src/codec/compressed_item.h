#pragma once

#include <cstdint>

namespace quorvel {

// The decoder of one item of a point layout in compressed data. The point-record reader reads the
// first point of every chunk raw and hands each item to `start_chunk`; every later point of the
// chunk comes from `read`. An item is its bytes as a file stores them uncompressed.
//
// `context` is one number per point, 0 before its first item: the codec of the LAS 1.4 point puts
// the point's scanner channel there for the items after it. Codecs report corrupt data only by
// throwing `EndOfData` or `CorruptData`.
class CompressedItemReader {
 public:
  CompressedItemReader() = default;
  CompressedItemReader(const CompressedItemReader&) = delete;
  CompressedItemReader& operator=(const CompressedItemReader&) = delete;
  virtual ~CompressedItemReader() = default;

  virtual void read(uint8_t* item, uint32_t& context) = 0;
  // Layered chunks only: reads the byte counts of the codec's layers from the chunk's stream. The
  // point-wise codecs answer false and read nothing.
  virtual bool read_layer_sizes() { return false; }
  // Resets the codec's state and models, and takes the chunk's first item as its last item.
  virtual void start_chunk(const uint8_t* item, uint32_t& context) = 0;
};

// The encoder of one item, the mirror of `CompressedItemReader`. The point-record writer writes
// the first point of every chunk raw and hands each item to `start_chunk`.
class CompressedItemWriter {
 public:
  CompressedItemWriter() = default;
  CompressedItemWriter(const CompressedItemWriter&) = delete;
  CompressedItemWriter& operator=(const CompressedItemWriter&) = delete;
  virtual ~CompressedItemWriter() = default;

  virtual void write(const uint8_t* item, uint32_t& context) = 0;
  virtual void start_chunk(const uint8_t* item, uint32_t& context) = 0;
  // Layered chunks only, at the chunk's end: the byte counts of the layers, then their bytes,
  // both to the chunk's stream. The point-wise codecs answer false and write nothing.
  virtual bool write_layer_sizes() { return false; }
  virtual bool write_layer_bytes() { return false; }
};

}  // namespace quorvel
