#pragma once

#include <memory>
#include <string>
#include <vector>

#include "io/reader.h"
#include "open/reader_kind.h"

namespace quorvel {

// The buffered reader takes the other inputs as the neighbours of its file, which suits a tile
// among tiles and never two strips: each would gather the points of the other. Both programs
// refuse a buffer around strips with this message.
void report_buffer_around_strips();

// Reads one file together with the points of its neighbours that lie in a band around it: opening
// keeps those points in memory, and reading delivers all points of the file and then them. The
// header counts and bounds both; its `vlr_lasoriginal` keeps the file's own counts and box.
class LASreaderBuffered final : public LASreader {
 public:
  LASreaderBuffered(const ReaderSettings& settings, float buffer_size)
      : settings_(settings), buffer_size_(buffer_size) {}

  // Each refuses a name that cannot be opened.
  bool add_main_file_name(const std::string& name);
  bool add_neighbor_file_name(const std::string& name);

  // False after an error message.
  bool open();

  // Both are handed to the readers of the file and the neighbours.
  void set_filter(LASpointFilter* filter) override;
  void set_transform(LASpointTransform* transform) override;
  // Only makes the area the header's box: every point is delivered.
  void set_area(const Area& area) override { record_area(area, kTileMargin); }

  FormatCode format_code() const override;  // Of the file.
  void close() override;

 protected:
  bool read_next_point() override;

 private:
  static constexpr double kTileMargin = 0.001F;
  // Neighbour points are kept packed in blocks of this many, which never move once filled.
  static constexpr size_t kPointsPerBlock = 10000;

  bool find_true_box();
  std::unique_ptr<LASreader> open_neighbors(const RectangleArea& band) const;
  bool buffer_neighbors(LASreader& neighbors);
  void buffer_point();
  void unpack_buffered_point();

  ReaderSettings settings_;
  float buffer_size_;
  std::string main_name_;
  std::vector<std::string> neighbor_names_;
  std::unique_ptr<LASreader> current_;
  FormatCode format_code_ = FormatCode::kNone;
  // What the points of the file, and the buffered ones, are expressed in.
  LASscaleOffset main_scaling_, buffered_scaling_;
  bool requantize_main_ = false, requantize_buffered_ = false;
  std::vector<std::vector<uint8_t>> point_blocks_;
  size_t buffered_points_ = 0;
  size_t buffered_points_read_ = 0;
};

}  // namespace quorvel
