#pragma once

#include <optional>

#include "point/header.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// The header as a file holds it: a known version, no waveform data, both kinds of counts, and the
// library's own records, `setup` among them, at the end of `vlrs`. Warns of what it had to change.
LASheader header_as_stored(LASheader header, const std::optional<QuenzaSetup>& setup);

// Gives the stored header the counts and the box of another, by the same rules.
void take_counts_and_box(LASheader& stored, const LASheader& source);

// Writes a stored header up to the first point. False after an error message.
bool write_las_header(ByteStreamOut& stream, const LASheader& stored);

// Writes the fields that depend on the points over those of the header at `start`, and returns to
// the end of the stream. False after an error message.
bool update_las_header(ByteStreamOut& stream, int64_t start, const LASheader& stored);

}  // namespace quorvel
