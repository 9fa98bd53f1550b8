/*
 * Makes LAS files for tests and reads them back. Writing takes each point from a callback and
 * finalizes the header after the last one; reading goes through the same kind of options as a
 * command line and captures the messages. Points read refer to their reader's header, so
 * read_input cuts that tie before it lets the reader go.
 */
#include "support/points.h"

#include <stdexcept>

#include "open/input_opener.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {

LASheader header_for(uint8_t point_type, uint16_t extra_bytes) {
  LASheader header;
  // Formats 4 and 5 need LAS 1.3 and the extended ones 1.4; below 4 the default version of
  // LASheader stays.
  if (point_type >= 4) header.version_minor = point_type >= kFirstExtendedPointType ? 4 : 3;
  header.point_data_format = point_type;
  header.point_data_record_length =
      static_cast<uint16_t>(base_point_size(point_type) + extra_bytes);
  return header;
}

void write_las(const std::string& name, const LASheader& header, size_t count,
               const std::function<void(size_t, LASpointRecord&)>& fill,
               const LASwriteOptions& options) {
  LASwriterLAS writer;
  LASpointRecord point;
  if (!header.init_point(point) || !writer.open_file(name, header, options)) {
    throw std::runtime_error("cannot open " + name);
  }
  for (size_t i = 0; i < count; ++i) {
    // Clears what the previous round left, so a field that `fill` does not set cannot carry over.
    point.zero();
    fill(i, point);
    writer.write_point(point);
    writer.count_written_point(point);
  }
  if (!writer.finalize_header(header, true, false) || !writer.close(true)) {
    throw std::runtime_error("cannot write " + name);
  }
}

void write_las(const std::string& name, const std::vector<Triple>& positions,
               const LASheader& header) {
  write_las(name, header, positions.size(), [&](size_t i, LASpointRecord& point) {
    // value() throws when a coordinate has no raw value under this header, so such a position
    // fails the test instead of being written.
    for (const Axis axis : kAxes) point.raw(axis) = header.to_raw(axis, positions[i][axis]).value();
  });
}

std::vector<LASpointRecord> read_all(LASreader& reader) {
  std::vector<LASpointRecord> points;
  while (reader.read_point()) points.push_back(reader.point);
  return points;
}

Reading read_input(const std::string& command_line) {
  Reading reading;
  reading.messages = messages_of([&] {
    LASinputOpener opener;
    Arguments arguments = words_of(command_line);
    const std::unique_ptr<LASreader> reader = opener.parse(arguments) ? opener.open() : nullptr;
    if (!reader) return;
    reading.opened = true;
    reading.points = read_all(*reader);
    for (LASpointRecord& point : reading.points) {
      // The world coordinates are taken while the point still refers to the header. Then the
      // pointers are cleared, because the reader is destroyed when this lambda returns and the
      // points live on in `reading`.
      reading.positions.push_back(point.world());
      point.scale_offset = nullptr;
      point.attribute_set = nullptr;
    }
    reading.failed = reader->failed();
    reading.header = reader->header;
  });
  return reading;
}

}  // namespace quorvel
