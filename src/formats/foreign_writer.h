#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "io/writer.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Ends the output of a writer of a format other than LAS: the stream is closed and released, and
// the points written become the ones expected of the next output. Its size in bytes, or nothing
// when a write failed, in closing or before (`written`).
inline std::optional<int64_t> close_output(LASwriter& writer,
                                           std::unique_ptr<ByteStreamOut>& stream,
                                           bool written = true) {
  const int64_t size = stream->tell();
  written = stream->close() && written;
  stream.reset();
  writer.expected_points = writer.points_written;
  writer.points_written = 0;
  if (!written) return std::nullopt;
  return size;
}

}  // namespace quorvel
