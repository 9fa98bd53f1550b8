#pragma once

#include "point/header.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads everything of a LAS or LAZ file except its points, and leaves the stream at the first
// point. With `header_only` it stops after the public header block. False after an error message.
bool read_las_header(ByteStreamIn& stream, bool header_only, LASheader& header);

}  // namespace quorvel
