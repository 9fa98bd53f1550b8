#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/writer.h"
#include "measure/raw_point.h"
#include "point/header.h"

namespace quorvel {

// Writes the samples that became candidates for check points as points of format 0, in the format
// that the name's extension chooses.
class SampleWriter {
 public:
  // Null after a warning when the file cannot be written; the run goes on without it. The
  // header's scaling is that of the samples' raw coordinates.
  static std::unique_ptr<SampleWriter> open(const std::string& name, const LASheader& header);

  SampleWriter(const SampleWriter&) = delete;
  SampleWriter& operator=(const SampleWriter&) = delete;

  bool write(const RawPoint& raw, uint16_t point_source_ID = 0);
  // Gives the header the samples' count and box. False after an error message.
  bool close();

  uint32_t written() const { return written_; }

 private:
  SampleWriter() = default;

  std::string name_;
  std::unique_ptr<LASheader> header_;  // The writer refers to it until it is closed.
  std::unique_ptr<LASwriter> writer_;
  LASpointRecord point_;
  uint32_t written_ = 0;
  bool failed_ = false;
};

// The header of the samples of a tile: the tile's scaling and nothing else of it.
LASheader tile_sample_header(const LASheader& tile);
// The header of the samples of strip 1: strip 1's own, for points without extra bytes.
LASheader swath_sample_header(const LASheader& strip);

}  // namespace quorvel
