/*
 * Converts between the stored chunk table and lists of chunk positions. The reader first decodes
 * and checks pairs of point count and byte length, then sums them into running starts and totals.
 * The writer codes the same pairs in the same order, with the same two contexts and the same zero
 * prediction for the first chunk. These must change together, because the decoder follows the
 * encoder step by step.
 */
#include "las/chunk_table.h"

#include <algorithm>

#include "codec/residual_coder.h"

namespace quorvel {
namespace {

constexpr uint32_t kTableVersion = 0;
constexpr uint32_t kEntryBits = 32;
constexpr uint32_t kEntryContexts = 2;
constexpr uint32_t kCountContext = 0, kLengthContext = 1;

struct Entry {
  int32_t points;
  int32_t bytes;
};

}  // namespace

ChunkTable read_chunk_table(ByteStreamIn& stream, int64_t table_position, int64_t first_chunk,
                            bool varying_sizes, uint32_t point_size) {
  ChunkTable table;
  // Set before anything can fail, so that a damaged table for chunks of a fixed size still gives
  // the first chunk.
  table.starts.push_back(first_chunk);
  std::vector<Entry> entries;
  try {
    if (table_position < first_chunk || !stream.seek(table_position) ||
        stream.read_le<uint32_t>() != kTableVersion) {
      throw CorruptData();
    }
    const uint32_t number_chunks = stream.read_le<uint32_t>();
    // Every chunk begins with a point stored raw, and all end before the table.
    const int64_t smallest_chunk = std::max<int64_t>(point_size, 1);
    // Checked before memory is reserved for the entries. With chunks from 400, the table at 1000
    // and points of 20 bytes, at most 600 / 20 = 30 chunks fit.
    if (number_chunks > (table_position - first_chunk) / smallest_chunk) throw CorruptData();
    if (number_chunks > 0) {
      RangeDecoder decoder;
      decoder.start(stream);
      ResidualCoder coder(decoder, kEntryBits, kEntryContexts);
      coder.start_decoding();
      Entry last{0, 0};
      int64_t end = first_chunk;
      entries.reserve(number_chunks);
      for (uint32_t i = 0; i < number_chunks; ++i) {
        Entry entry{0, 0};
        if (varying_sizes) entry.points = coder.decode(last.points, kCountContext);
        entry.bytes = coder.decode(last.bytes, kLengthContext);
        end += entry.bytes;
        // A length below one raw point, zero and negative ones included, is refused, so `end`
        // grows with each accepted chunk and cannot pass the table.
        if (entry.bytes < smallest_chunk || end > table_position ||
            (varying_sizes && entry.points <= 0)) {
          throw CorruptData();
        }
        // Stored after the checks, so damage further on leaves only checked entries here. `last`
        // becomes the prediction for the next chunk.
        entries.push_back(last = entry);
      }
      decoder.finish();
    }
    // Reached after the decoder has finished, or at once for a table of zero chunks; an exception
    // before this leaves it false.
    table.complete = true;
  } catch (const EndOfData&) {
    table.corrupt = true;
  } catch (const CorruptData&) {
    table.corrupt = true;
  }
  if (table.corrupt && varying_sizes) return {{}, {}, false, true};
  if (varying_sizes) table.totals.push_back(0);
  // From the lengths, which were all checked, so that a damaged table adds nothing twice.
  for (const Entry& entry : entries) {
    // From a first chunk at 400, lengths 100 and 80 give starts 400, 500, 580; point counts 50 and
    // 30 give totals 0, 50, 80.
    table.starts.push_back(table.starts.back() + entry.bytes);
    if (varying_sizes) table.totals.push_back(table.totals.back() + entry.points);
  }
  return table;
}

bool write_chunk_table(ByteStreamOut& stream, const std::vector<uint32_t>& point_counts,
                       const std::vector<uint32_t>& byte_counts) {
  const auto number_chunks = static_cast<uint32_t>(byte_counts.size());
  if (!stream.write_le(kTableVersion) || !stream.write_le(number_chunks)) return false;
  // An empty table has no block of range code, and the reader starts no decoder for a count of 0
  // either.
  if (number_chunks == 0) return true;
  RangeEncoder encoder;
  encoder.start(stream);
  ResidualCoder coder(encoder, kEntryBits, kEntryContexts);
  coder.start_encoding();
  for (size_t i = 0; i < byte_counts.size(); ++i) {
    const auto previous = [i](const std::vector<uint32_t>& counts) {
      // The first chunk is predicted as 0, as the reader's `last` begins.
      return i == 0 ? 0 : static_cast<int32_t>(counts[i - 1]);
    };
    // When there are point counts, there must be one for each byte length, since both lists share
    // the index.
    if (!point_counts.empty()) {
      coder.encode(previous(point_counts), static_cast<int32_t>(point_counts[i]), kCountContext);
    }
    coder.encode(previous(byte_counts), static_cast<int32_t>(byte_counts[i]), kLengthContext);
  }
  encoder.finish();
  // Fails after any failure before it.
  return stream.write_bytes({});
}

}  // namespace quorvel
