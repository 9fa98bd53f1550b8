#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/foreign_reader.h"
#include "formats/reader_variants.h"
#include "formats/text_columns.h"
#include "io/text_settings.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads the vertices of a PLY file, as text or binary of either byte order. Coordinates,
// intensity and colours become point fields; normals and every other property become
// extra-bytes attributes. Without `populate_header` the header's box is that of the first point
// until the last one is read; with it the input is read twice and must be a regular file. A name
// that ends in ".gz", ".zip", ".7z" or ".rar" is read through its decompressor.
class LASreaderPLY : public ForeignReader {
 public:
  static constexpr Rescales kRescales = Rescales::kAfterOpening;

  // Point type 0 chooses by the properties.
  bool open_file(const std::string& file_name, bool populate_header = false,
                 uint8_t point_type = 0);
  bool open(std::unique_ptr<ByteStreamIn> stream, const std::optional<std::string>& file_name,
            bool populate_header, uint8_t point_type);

  void set_intensity_translation(float translation) {
    intensity_.intensity_translation = translation;
  }
  void set_intensity_scale(float scale) { intensity_.intensity_scale = scale; }

  FormatCode format_code() const override { return FormatCode::kPLY; }
  bool bounding_box_is_complete() const override { return populated_; }
  bool seek(int64_t point_index) override;
  void close() override { stream_.reset(); }
  // Also when the decompressor of an archive failed.
  bool failed() const override { return ForeignReader::failed() || (stream_ && stream_->failed()); }

 protected:
  bool read_next_point() override;
  // Coarser for coordinates beyond 100000.
  Triple automatic_scale_factors() const override;

 private:
  // A property of the vertices: where its value goes, and how it is stored.
  struct Property {
    TextColumn column;
    char type = 'f';  // C U8, c I8, S U16, s I16, I U32, i I32, f F32, d F64.
  };

  bool scan_header(bool quiet);
  bool add_property(const std::string& line);
  bool parse_binary_record();
  // Reads records until one parses; false at the end of the data.
  bool next_point();
  void count_point();
  bool populate();

  std::unique_ptr<ByteStreamIn> stream_;
  std::optional<std::string> file_name_;
  std::optional<std::endian> binary_order_;  // Nothing for text.
  std::vector<Property> properties_;
  std::string parse_string_;  // Of the properties, for the messages.
  std::vector<AttributeDeclaration> declarations_;
  TextAdjustments intensity_;
  TextLineParser parser_;
  std::string line_;
  int64_t data_start_ = 0;
  LASpointRecord first_point_;  // Of a binary file, which cannot be parsed again.
  bool populated_ = false;
  bool first_point_pending_ = false;
  bool truncated_ = false;
};

using LASreaderPLYwithRescale = WithRescale<LASreaderPLY>;
using LASreaderPLYwithReoffset = WithReoffset<LASreaderPLY>;
using LASreaderPLYwithRescaleReoffset = WithRescaleReoffset<LASreaderPLY>;

}  // namespace quorvel
