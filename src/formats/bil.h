#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formats/raster_reader.h"
#include "formats/reader_variants.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads a band-interleaved raster of one band, or the first of several bands of 8 bits, as the
// header's layout lays it out: by line ("bil"), by pixel ("bip", as the cells of several bands
// without a layout are read too) or by band ("bsq"), after `skipbytes`, with rows of
// `totalrowbytes` and bands of rows of `bandrowbytes` where the header gives them. A ".hdr" file
// beside it describes the cells, and a ".blw" world file may place them, unless it is corrupt; both
// are found with their extension in any letter case.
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
  // Where the cells of band 1 lie: the first after `skip` bytes, each row `row_stride` bytes after
  // the one before, each cell `cell_stride` bytes after the one before it in its row. The data of
  // all bands ends at `end`.
  struct Placement {
    int64_t skip = 0;
    int64_t row_stride = 0;
    int64_t cell_stride = 0;
    int64_t end = 0;
  };

  bool parse_hdr_file(const std::string& file_name);
  bool parse_world_file(const std::string& file_name);
  // Places band 1 as the header lays the bands out, or refuses what cannot be honoured.
  bool place_band_one();

  std::unique_ptr<ByteStreamIn> stream_;
  std::string file_name_;
  int32_t columns_ = 0, rows_ = 0, bands_ = 0, bits_ = 0;
  bool floating_ = false, signed_ = false;
  std::endian order_ = std::endian::little;
  double x_centre_ = kUnsetBound, y_centre_ = kUnsetBound;  // Of the upper-left cell.
  float width_ = 0, height_ = 0;
  std::string layout_;  // As the header gives it; empty for none.
  std::optional<int64_t> skip_bytes_, band_row_bytes_, total_row_bytes_, band_gap_bytes_;
  Placement band_one_;
  int64_t row_ = 0, column_ = 0;      // Of the next cell of band 1.
  int64_t row_start_ = 0, next_ = 0;  // Offsets of the row and of the next cell.
  bool opened_for_counting_ = false;
};

using LASreaderBILwithRescale = WithRescale<LASreaderBIL>;
using LASreaderBILwithReoffset = WithReoffset<LASreaderBIL>;
using LASreaderBILwithRescaleReoffset = WithRescaleReoffset<LASreaderBIL>;

}  // namespace quorvel
