#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "stream/byte_stream_in.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Where the chunks of compressed point data begin and, for chunks of varying size, how many points
// come before each. A file stores it after the last chunk as a version 0, a count, and one block of
// range code with the point count (varying sizes only) and the byte length of every chunk, each
// predicted by the previous chunk's.
struct ChunkTable {
  // The start of every chunk known, and where the last one ends when the table was read whole.
  std::vector<int64_t> starts;
  // Points before each chunk and after the last: one entry more than there are chunks. Empty for
  // chunks of a fixed size.
  std::vector<int64_t> totals;
  // Whether the table named every chunk, so that none can follow the last.
  bool complete = false;
  bool corrupt = false;
};

// Reads the table at `table_position` for the chunks that begin at `first_chunk`, the stream
// standing anywhere. `point_size` bounds the number of chunks that the bytes can hold. A table that
// is damaged gives the chunks decoded before the damage, marked corrupt; nothing for chunks of
// varying size.
ChunkTable read_chunk_table(ByteStreamIn& stream, int64_t table_position, int64_t first_chunk,
                            bool varying_sizes, uint32_t point_size);

// Writes the table of these chunks; `point_counts` is empty for chunks of a fixed size. False when
// the stream failed.
bool write_chunk_table(ByteStreamOut& stream, const std::vector<uint32_t>& point_counts,
                       const std::vector<uint32_t>& byte_counts);

}  // namespace quorvel
