/*
 * Reads points through another reader and writes a copy of each to a LAS output that a derived
 * class chooses. open adopts the header and then asks for the writer; reading passes a point on
 * after it has been written. The end of the points leads to finish_writing, a failed write to
 * give_up_writing, and both leave writer_ null, after which reading yields nothing more.
 */
#include "open/writing_reader.h"

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

constexpr uint32_t kChunkSize = 50000;
// The memory set aside at first: two bytes a point, as far as the count can be believed.
constexpr size_t kMostInitialStore = size_t{1} << 26;

}  // namespace

bool WritingReader::open(std::unique_ptr<LASreader> inner) {
  if (!inner) {
    report("ERROR: no lasreader\n");
    return false;
  }
  inner_ = std::move(inner);
  header = inner_->header;
  point_source_stamp = inner_->point_source_stamp;
  point_count = header.point_count();
  points_read = 0;
  if (!header.init_point(point)) return false;
  // The old writer must go before the call: an assignment alone would destroy it after open_writer
  // had returned, when LASreaderStored has already replaced the stream under it.
  writer_.reset();
  writer_ = open_writer(inner_->delivers_every_point());
  return writer_ != nullptr;
}

bool WritingReader::read_next_point() {
  if (!inner_ || !writer_) return false;
  if (!inner_->read_point()) {
    if (!finish_writing()) writer_failed_ = true;
    point.zero();
    return false;
  }
  point.copy_values_from(inner_->point);
  if (!writer_->write_point(point)) {
    writer_failed_ = true;
    give_up_writing();
    return false;
  }
  writer_->count_written_point(point);
  ++points_read;
  return true;
}

// Runs at the end of the points and again from the derived destructor; a null writer_ makes the
// second run do nothing.
bool WritingReader::finish_writing() {
  if (!writer_) return true;
  bool finished = true;
  if (writer_->can_update_header()) finished = writer_->finalize_header(header, true, false);
  // close stands first in the expression so that it runs even after the header could not be
  // corrected.
  finished = writer_->close(true).has_value() && finished;
  writer_.reset();
  return finished;
}

// The failure has been printed. That the points written fall short of the count, and that the
// header cannot be corrected, both follow from it.
void WritingReader::give_up_writing() {
  // With the expected count set to what was written, close finds no shortfall to report.
  writer_->expected_points = writer_->points_written;
  static_cast<void>(writer_->close(false));
  writer_.reset();
}

bool WritingReader::failed() const {
  return writer_failed_ || LASreader::failed() || (inner_ && inner_->failed());
}

void WritingReader::set_filter(LASpointFilter* filter) {
  if (inner_) inner_->set_filter(filter);
}

void WritingReader::set_transform(LASpointTransform* transform) {
  if (inner_) inner_->set_transform(transform);
}

void WritingReader::set_area(const Area& area) {
  if (!inner_) return;
  inner_->set_area(area);
  // header is a copy made in open, so a box that the inner reader changes has to be copied again.
  header.bounding_box() = inner_->header.bounding_box();
}

bool WritingReader::bounding_box_is_complete() const {
  return !inner_ || inner_->bounding_box_is_complete();
}

bool WritingReader::delivers_every_point() const {
  return !inner_ || inner_->delivers_every_point();
}

FormatCode WritingReader::format_code() const {
  return inner_ ? inner_->format_code() : FormatCode::kNone;
}

void WritingReader::close() {
  if (inner_) inner_->close();
}

std::unique_ptr<LASwriterLAS> LASreaderPipeOn::open_writer(bool count_is_final) {
  auto writer = std::make_unique<LASwriterLAS>();
  if (writer->open_stdio(header, {.compressor = Compressor::kNone,
                                  .chunk_size = kChunkSize,
                                  .count_is_final = count_is_final})) {
    return writer;
  }
  report("ERROR: opening laswriterlas to stdout\n");
  return nullptr;
}

std::unique_ptr<LASwriterLAS> LASreaderStored::open_writer(bool /*count_is_final*/) {
  const int64_t count = header.point_count();
  // Clamping before doubling keeps the product in range: 1000 points give 2000 bytes, a negative
  // count 0, and a huge one at most 64 MiB.
  const auto initial =
      static_cast<size_t>(std::clamp<int64_t>(count, 0, kMostInitialStore / 2)) * 2;
  stored_ = std::make_unique<MemoryByteStreamOut>(initial);
  const Compressor compressor = header.point_data_format >= kFirstExtendedPointType
                                    ? Compressor::kLayeredChunked
                                    : Compressor::kPointwiseChunked;
  auto writer = std::make_unique<LASwriterLAS>();
  if (writer->open(*stored_, header, {.compressor = compressor, .chunk_size = kChunkSize})) {
    return writer;
  }
  report("ERROR: opening laswriterlas to streamoutarray\n");
  return nullptr;
}

}  // namespace quorvel
