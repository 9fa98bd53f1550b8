#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "point/item.h"
#include "support/files.h"

// Layered chunks made and taken apart as the point-record reader and writer do, without them.

namespace quorvel {

// The records of `count` points from a sequence of layered chunks, walked by the point counts
// that the chunks hold. The record is scribbled over before each point is read into it.
Bytes decode_layered_chunks(std::span<const uint8_t> chunks, std::span<const LASitem> items,
                            size_t count, uint32_t decompression_mask);

// The chunks of these records; `chunk_sizes` holds the point count of each chunk.
Bytes encode_layered_chunks(std::span<const uint8_t> records, std::span<const LASitem> items,
                            const std::vector<size_t>& chunk_sizes);

// A LAS 1.4 or LAZ reference file with what the tests need of it.
struct ReferenceFile {
  Bytes bytes;
  size_t point_data = 0;  // Where the point data begins.
  size_t count = 0;
  size_t record_length = 0;

  explicit ReferenceFile(const std::string& name);
  // The records of a LAS file.
  std::span<const uint8_t> records() const;
  // The chunks of a LAZ file: from the first up to the chunk table.
  std::span<const uint8_t> chunks() const;
};

}  // namespace quorvel
