#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/foreign_reader.h"
#include "formats/reader_variants.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads the points of an ESRI shapefile of points or multipoints, with or without z and m. Each
// record is read by its own content length; null shapes and empty multipoints are passed over.
// A multipoint record whose count disagrees with its length gives the points that the length
// holds where its box and ranges bear them out; where the length fits no count, the points that
// it claims where the record holds them and its box and ranges bear them out, and the bytes after
// them are passed over, with one warning for the file; else none. Each of the others is warned of.
// A name that ends in ".gz", ".zip", ".7z" or ".rar", in any case, is read through its
// decompressor.
class LASreaderSHP : public ForeignReader {
 public:
  static constexpr Rescales kRescales = Rescales::kAfterOpening;

  bool open_file(const std::string& file_name);

  FormatCode format_code() const override { return FormatCode::kSHP; }
  void close() override { stream_.reset(); }
  // Also when the decompressor of an archive failed.
  bool failed() const override { return ForeignReader::failed() || (stream_ && stream_->failed()); }

 protected:
  bool read_next_point() override;

 private:
  // The points of the next record that has some; false at the end of the data.
  bool read_record();
  bool parse_record(std::span<const uint8_t> content);
  bool has_z() const { return shape_type_ == 11 || shape_type_ == 18; }

  std::unique_ptr<ByteStreamIn> stream_;
  int32_t shape_type_ = 0;
  int64_t file_length_ = 0;  // In bytes, as the header says.
  std::vector<uint8_t> content_;
  std::vector<Triple> record_points_;
  size_t next_in_record_ = 0;
  bool warned_of_bytes_after_ = false;
};

using LASreaderSHPwithRescale = WithRescale<LASreaderSHP>;
using LASreaderSHPwithReoffset = WithReoffset<LASreaderSHP>;
using LASreaderSHPwithRescaleReoffset = WithRescaleReoffset<LASreaderSHP>;

}  // namespace quorvel
