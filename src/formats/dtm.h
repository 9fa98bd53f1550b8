#pragma once

#include <memory>
#include <string>

#include "formats/raster_reader.h"
#include "formats/reader_variants.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads a PLANS-PC binary terrain model: a header of 200 bytes, then the elevations profile by
// profile, each from south to north. Its coordinate system becomes GeoTIFF keys.
class LASreaderDTM : public RasterReader {
 public:
  bool open_file(const std::string& file_name);

  FormatCode format_code() const override { return FormatCode::kBIL; }
  void close() override { stream_.reset(); }

 protected:
  bool start_cells() override;
  std::optional<float> next_value() override;
  std::pair<double, double> centre(int64_t line, int64_t cell) const override;

 private:
  bool read_header();

  std::unique_ptr<ByteStreamIn> stream_;
  std::string file_name_;
  double first_x_ = 0, first_y_ = 0;
  float column_spacing_ = 0, point_spacing_ = 0;
  int32_t columns_ = 0, points_per_column_ = 0;
  int16_t data_type_ = -1;
  bool opened_for_counting_ = false;
};

using LASreaderDTMwithRescale = WithRescale<LASreaderDTM>;
using LASreaderDTMwithReoffset = WithReoffset<LASreaderDTM>;
using LASreaderDTMwithRescaleReoffset = WithRescaleReoffset<LASreaderDTM>;

// The GeoTIFF keys, each held in the key directory, of a coordinate system as PLANS-PC numbers
// it. Prints a line for a zone that it does not know.
std::vector<uint16_t> dtm_geo_keys(int16_t coordinate_system, int16_t zone,
                                   int16_t horizontal_datum, int16_t horizontal_units,
                                   int16_t vertical_units, int16_t vertical_datum);

}  // namespace quorvel
