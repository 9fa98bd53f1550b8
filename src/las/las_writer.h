#pragma once

#include <memory>
#include <optional>
#include <string>

#include "io/writer.h"
#include "las/point_record_writer.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

struct LASwriteOptions {
  // Point formats 6 to 10 need the layered one. For the others it means point-wise in chunks.
  Compressor compressor = Compressor::kNone;
  // Of the codecs for the LAS 1.0 to 1.2 items; 0 asks for the best.
  uint16_t requested_version = 0;
  // 0 leaves the chunks to `end_chunk`, for point formats 6 to 10 only.
  uint32_t chunk_size = QuenzaSetup::kDefaultChunkSize;
  int io_buffer_size = kDefaultIoBufferSize;
  // The header's count is that of the points to be written, so that uncompressed points on a
  // stream that cannot seek tell where the extended records will follow them.
  bool count_is_final = false;
};

// Writes LAS 1.0 to 1.4, or LAZ with a compressor. It keeps its own copy of the header, and closes
// itself when it is destroyed. On a stream that cannot seek, the extended records are written only
// where the header can say before the points where they begin; else they are left out with a
// warning, as a header never points at a wrong place.
class LASwriterLAS final : public LASwriter {
 public:
  ~LASwriterLAS() override;

  bool open_file(const std::string& file_name, const LASheader& header,
                 const LASwriteOptions& options = {});
  // Writes to the standard output.
  bool open_stdio(const LASheader& header, const LASwriteOptions& options = {});
  // Writes nothing, so that `close` tells the size that the file would have.
  bool open_nothing(const LASheader& header, const LASwriteOptions& options = {});
  // The stream must outlive `close`, which closes it.
  bool open(ByteStreamOut& stream, const LASheader& header, const LASwriteOptions& options = {});

  // Whether `finalize_header` can correct what the header said before the points.
  bool can_update_header() const { return stream_ && stream_->can_seek(); }

  bool write_point(const LASpointRecord& point) override;
  bool end_chunk() override { return point_writer_.end_chunk(); }
  bool finalize_header(const LASheader& header, bool apply_inventory,
                       bool rewrite_extra_bytes) override;
  std::optional<int64_t> close(bool update_point_count) override;

 private:
  bool writing_las_1_4() const { return stored_.version_minor == 4; }
  uint32_t legacy_count(int64_t count) const;
  void place_evlrs_on_stream_without_seeking(const LASwriteOptions& options);
  void apply_inventory_to_header();
  bool rewrite_extra_bytes_record(const LASheader& header);
  bool write_evlrs();
  bool correct_point_count();

  std::unique_ptr<ByteStreamOut> own_stream_;
  ByteStreamOut* stream_ = nullptr;  // Null unless the writer is open.
  PointRecordWriter point_writer_;
  LASheader stored_;
  int64_t header_start_ = 0;
  bool writing_new_point_type_ = false;
};

}  // namespace quorvel
