#pragma once

#include "las/las_reader.h"
#include "point/rescaling.h"

namespace quorvel {

// Reads LAS or LAZ and delivers the points under other scale factors, other offsets, or both.
// Opening warns when the bounding box does not fit 32 bits under them; a point that does not fit
// ends the points with an error.
class LASreaderLASwithRescaleReoffset : public LASreaderLAS {
 public:
  explicit LASreaderLASwithRescaleReoffset(const Rescaling& rescaling) : rescaling_(rescaling) {}

  bool open(std::unique_ptr<ByteStreamIn> stream, const LASreadOptions& options) override;

 protected:
  bool read_next_point() override;

 private:
  bool reoffsets() const { return rescaling_.offsets || rescaling_.auto_reoffset; }
  void warn_of_overflow(Axis axis, const char* bound_name, double bound) const;

  Rescaling rescaling_;
  LASscaleOffset stored_;
};

class LASreaderLASwithRescale final : public LASreaderLASwithRescaleReoffset {
 public:
  explicit LASreaderLASwithRescale(const Triple& scale_factors)
      : LASreaderLASwithRescaleReoffset({.scale_factors = scale_factors}) {}
};

class LASreaderLASwithReoffset final : public LASreaderLASwithRescaleReoffset {
 public:
  // Without offsets it chooses them itself.
  explicit LASreaderLASwithReoffset(const std::optional<Triple>& offsets)
      : LASreaderLASwithRescaleReoffset({.offsets = offsets, .auto_reoffset = true}) {}
};

// The plain reader, or the variant that the rescaling calls for.
std::unique_ptr<LASreaderLAS> make_las_reader(const Rescaling& rescaling);

}  // namespace quorvel
