#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "formats/foreign_reader.h"
#include "formats/reader_variants.h"
#include "io/writer.h"
#include "stream/byte_stream_in.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// The records of an airborne laser altimeter, 40, 48 or 56 bytes of 32-bit words in either byte
// order: time, latitude, longitude, elevation, signal strength and the scanner's angles. They
// are delivered as point format 1 in WGS 84 longitude and latitude, with the angles as
// attributes.
//
// The header's bounding box is gathered from a sample of the records, so it may miss points.
// Reading goes back to the first record after the sample, so the input must be a regular file.
class LASreaderQFIT : public ForeignReader {
 public:
  static constexpr Rescales kRescales = Rescales::kByRequantizing;

  bool open_file(const std::string& file_name);
  bool open(std::unique_ptr<ByteStreamIn> stream);

  FormatCode format_code() const override { return FormatCode::kQFIT; }
  bool bounding_box_is_complete() const override { return false; }
  bool seek(int64_t point_index) override;
  void close() override { stream_.reset(); }

 protected:
  bool read_next_point() override;

 private:
  bool declare_attributes(bool pulse_width);

  std::unique_ptr<ByteStreamIn> stream_;
  std::endian order_ = std::endian::little;
  int32_t record_length_ = 0;
  int64_t first_record_ = 0;
  bool past_end_ = false;  // Once set, reading no longer widens the box.
  std::array<int, 4> attribute_starts_{-1, -1, -1, -1};
};

using LASreaderQFITwithRescale = WithRescale<LASreaderQFIT>;
using LASreaderQFITwithReoffset = WithReoffset<LASreaderQFIT>;
using LASreaderQFITwithRescaleReoffset = WithRescaleReoffset<LASreaderQFIT>;

// Writes points of longitude and latitude as little-endian QFIT records.
class LASwriterQFIT final : public LASwriter {
 public:
  ~LASwriterQFIT() override;

  // Version 0 chooses the record length: 48 bytes for points with a "pulse width", else 40.
  bool open_file(const std::string& file_name, const LASheader& header, int version,
                 int io_buffer_size);
  bool open_stdio(const LASheader& header, int version);
  bool open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header, int version);

  // Refuses a point that lies beyond longitude and latitude, with an error for the first alone:
  // such points seldom come alone.
  bool write_point(const LASpointRecord& point) override;
  std::optional<int64_t> close(bool update_point_count) override;

 private:
  std::unique_ptr<ByteStreamOut> stream_;
  int32_t record_length_ = 0;
  bool requantize_ = false;
  bool refused_coordinates_ = false;
  std::array<int, 4> attribute_starts_{-1, -1, -1, -1};
};

}  // namespace quorvel
