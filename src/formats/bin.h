#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formats/foreign_reader.h"
#include "formats/reader_variants.h"
#include "io/writer.h"
#include "stream/byte_stream_in.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// The terrasolid-style binary format: integer coordinates in units of their own from an origin,
// in records of 16 or 20 bytes, each maybe followed by a time word and a colour word.
//
// The header's bounding box is gathered from a sample of the records, so it may miss points.
// Reading goes back to the first record after the sample, so the input must be a regular file.
class LASreaderBIN : public ForeignReader {
 public:
  static constexpr Rescales kRescales = Rescales::kByRequantizing;

  bool open_file(const std::string& file_name);
  bool open(std::unique_ptr<ByteStreamIn> stream);

  FormatCode format_code() const override { return FormatCode::kBIN; }
  bool bounding_box_is_complete() const override { return false; }
  bool seek(int64_t point_index) override;
  void close() override { stream_.reset(); }

 protected:
  bool read_next_point() override;

 private:
  // Reads the record without the errors that the end of the data is.
  bool read_record();

  std::unique_ptr<ByteStreamIn> stream_;
  LASscaleOffset file_scaling_;  // The file's own, whatever the header is to deliver.
  bool long_records_ = false;
  bool has_time_ = false, has_colour_ = false;
  size_t record_size_ = 0;
};

using LASreaderBINwithRescale = WithRescale<LASreaderBIN>;
using LASreaderBINwithReoffset = WithReoffset<LASreaderBIN>;
using LASreaderBINwithRescaleReoffset = WithRescaleReoffset<LASreaderBIN>;

// Writes points as terrasolid binary records of 16 bytes ("ts8") or 20 bytes ("ts16"), in units
// that hold the finest of the header's scale factors.
class LASwriterBIN final : public LASwriter {
 public:
  ~LASwriterBIN() override;

  bool open_file(const std::string& file_name, const LASheader& header, const char* version,
                 int io_buffer_size);
  bool open_stdio(const LASheader& header, const char* version);
  bool open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header, const char* version);

  bool write_point(const LASpointRecord& point) override;
  // The header's count becomes the count written.
  std::optional<int64_t> close(bool update_point_count) override;

 private:
  std::unique_ptr<ByteStreamOut> stream_;
  bool long_records_ = false;
  bool has_time_ = false, has_colour_ = false;
  int32_t units_ = 0;
  Triple origin_{};
  int64_t count_in_header_ = 0;
};

}  // namespace quorvel
