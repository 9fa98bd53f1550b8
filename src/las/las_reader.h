#pragma once

#include <memory>
#include <optional>
#include <string>

#include "io/reader.h"
#include "las/point_record_reader.h"
#include "point/layers.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

struct LASreadOptions {
  // Reads the public header block alone: no records and no points.
  bool header_only = false;
  // The fields that are wanted. In layered data the others may hold anything.
  uint32_t decompression_mask = LAYER_ALL;
  int io_buffer_size = kDefaultIoBufferSize;
};

// Reads LAS 1.0 to 1.4 and its compressed form LAZ. The opening operations print their errors.
class LASreaderLAS : public LASreader {
 public:
  bool open_file(const std::string& file_name, const LASreadOptions& options = {});
  // Reads the standard input.
  bool open_stdio(const LASreadOptions& options = {});
  virtual bool open(std::unique_ptr<ByteStreamIn> stream, const LASreadOptions& options);

  FormatCode format_code() const override;
  bool seek(int64_t point_index) override;
  void close() override;

 protected:
  bool read_next_point() override;

 private:
  bool check_layout() const;
  void read_index_after_points();
  int64_t points_before_evlrs() const;
  bool end_points();
  bool fail_after_points_read(const std::string& reason);

  std::unique_ptr<ByteStreamIn> stream_;
  std::optional<PointRecordReader> point_reader_;
  // `point_count`, unless the file has no room for so many; 0 while there is no point reader.
  int64_t readable_points_ = 0;
  bool checked_end_ = false;
};

}  // namespace quorvel
