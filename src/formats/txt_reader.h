#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formats/foreign_reader.h"
#include "formats/reader_variants.h"
#include "formats/text_columns.h"
#include "io/text_settings.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// The user and record IDs of the records that keep the headers of PTS and PTX input.
inline constexpr RecordKind kPtsRecord{"Vantorix", 2000};
inline constexpr RecordKind kPtxRecord{"Vantorix", 2001};

// Reads points from lines of text, one point per line that the parse string reads. Lines that do
// not parse are passed over with a warning. Without `populate_header` the header's box is that of
// the first point until the last one is read, and the count is known only then; with it the input
// is read twice and must be a regular file.
class LASreaderTXT : public ForeignReader {
 public:
  static constexpr Rescales kRescales = Rescales::kAfterOpening;

  // Point type 0 chooses by the parse string. A name that ends in ".gz", ".zip", ".7z" or ".rar"
  // is read through its decompressor.
  bool open_file(const std::string& file_name, const TextSettings& settings,
                 uint8_t point_type = 0);
  // Reads the standard input, once.
  bool open_stdio(const TextSettings& settings, uint8_t point_type = 0);
  bool open(std::unique_ptr<ByteStreamIn> stream, const std::optional<std::string>& file_name,
            const TextSettings& settings, uint8_t point_type);

  FormatCode format_code() const override { return FormatCode::kTXT; }
  bool bounding_box_is_complete() const override { return populated_; }
  bool seek(int64_t point_index) override;
  void close() override { stream_.reset(); }
  // Also when the decompressor of an archive failed.
  bool failed() const override { return ForeignReader::failed() || (stream_ && stream_->failed()); }

 protected:
  bool read_next_point() override;

 private:
  struct Pose;
  // What becomes of the header of PTS or PTX input.
  enum class ScannerHeader {
    kCount,     // Its count is the header's, and it is kept in a record.
    kKeep,      // It is kept in a record.
    kAnnounce,  // Its count is printed.
    kSkip,
  };

  static bool is_text_point_type(uint8_t point_type);

  bool read_scanner_header(ScannerHeader use);
  bool read_pts_header(ScannerHeader use);
  bool read_ptx_header(ScannerHeader use);
  // The count that a PTS or PTX header gives, in a header of the version that it needs.
  void set_scanner_count(int64_t count);
  bool populate();
  bool position_at_first_point(ScannerHeader use);
  // Reads lines until one parses into `point`. False at the end of the input.
  bool next_point(bool quiet);
  void count_point(bool legacy_counts);
  bool end_points();

  std::unique_ptr<ByteStreamIn> stream_;
  std::optional<std::string> file_name_;
  TextSettings settings_;
  std::string parse_string_;
  TextLineParser parser_;
  std::string line_;
  bool populated_ = false;
  bool first_point_pending_ = false;
};

using LASreaderTXTwithRescale = WithRescale<LASreaderTXT>;
using LASreaderTXTwithReoffset = WithReoffset<LASreaderTXT>;
using LASreaderTXTwithRescaleReoffset = WithRescaleReoffset<LASreaderTXT>;

}  // namespace quorvel
