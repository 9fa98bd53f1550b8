#pragma once

#include <memory>
#include <string>

#include "formats/raster_reader.h"
#include "formats/reader_variants.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads a band-interleaved raster of one band, or the first byte of each cell of several bands of
// 8 bits. A ".hdr" file beside it describes the cells, and a ".blw" world file may place them.
class LASreaderBIL : public RasterReader {
 public:
  bool open_file(const std::string& file_name);

  FormatCode format_code() const override { return FormatCode::kBIL; }
  void close() override { stream_.reset(); }

 protected:
  bool start_cells() override;
  std::optional<float> next_value() override;
  std::pair<double, double> centre(int64_t line, int64_t cell) const override;
  // Finer than 0.01 for cells smaller than half a unit.
  Triple automatic_scale_factors() const override;

 private:
  bool parse_hdr_file(const std::string& file_name);
  bool parse_world_file(const std::string& file_name);

  std::unique_ptr<ByteStreamIn> stream_;
  std::string file_name_;
  int32_t columns_ = 0, rows_ = 0, bands_ = 0, bits_ = 0;
  bool floating_ = false, signed_ = false;
  std::endian order_ = std::endian::little;
  double x_centre_ = kUnsetBound, y_centre_ = kUnsetBound;  // Of the upper-left cell.
  float width_ = 0, height_ = 0;
  bool opened_for_counting_ = false;
};

using LASreaderBILwithRescale = WithRescale<LASreaderBIL>;
using LASreaderBILwithReoffset = WithReoffset<LASreaderBIL>;
using LASreaderBILwithRescaleReoffset = WithRescaleReoffset<LASreaderBIL>;

}  // namespace quorvel
