#pragma once

#include <memory>
#include <string>

#include "formats/raster_reader.h"
#include "formats/reader_variants.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads an ESRI ASCII grid: header lines of keys, then the rows of cell values, north row first.
// A name that ends in ".gz", ".zip", ".7z" or ".rar" is read through its decompressor.
class LASreaderASC : public RasterReader {
 public:
  // With `comma_not_point` the values have a decimal comma.
  bool open_file(const std::string& file_name, bool comma_not_point = false);

  FormatCode format_code() const override { return FormatCode::kASC; }
  void close() override { stream_.reset(); }
  // Also when the decompressor of an archive failed.
  bool failed() const override { return ForeignReader::failed() || (stream_ && stream_->failed()); }

 protected:
  bool start_cells() override;
  std::optional<float> next_value() override;
  std::pair<double, double> centre(int64_t line, int64_t cell) const override;

 private:
  bool read_header();
  bool next_line();
  bool is_first_data_line() const;

  std::unique_ptr<ByteStreamIn> stream_;
  std::string file_name_;
  bool comma_not_point_ = false;
  std::string line_;
  size_t position_ = 0;       // Of the next value in `line_`.
  int64_t header_lines_ = 0;  // Up to the first line of values, which counts.
  bool first_data_line_read_ = false;

  int32_t columns_ = 0, rows_ = 0;
  double x_corner_ = kUnsetBound, y_corner_ = kUnsetBound;
  double x_centre_ = kUnsetBound, y_centre_ = kUnsetBound;
  float cell_size_ = 0;
};

using LASreaderASCwithRescale = WithRescale<LASreaderASC>;
using LASreaderASCwithReoffset = WithReoffset<LASreaderASC>;
using LASreaderASCwithRescaleReoffset = WithRescaleReoffset<LASreaderASC>;

}  // namespace quorvel
