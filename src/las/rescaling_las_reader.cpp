/*
 * Lets the base class open the file and read its points, and converts their coordinates to the
 * scale factors and offsets that the header has been given. The file's own values are kept in
 * `stored_`, because the raw integers are still expressed in them. `make_las_reader` picks this
 * conversion only when something is to change.
 */
#include "las/rescaling_las_reader.h"

#include <utility>

namespace quorvel {

bool LASreaderLASwithRescaleReoffset::open(std::unique_ptr<ByteStreamIn> stream,
                                           const LASreadOptions& options) {
  if (!LASreaderLAS::open(std::move(stream), options)) return false;
  // Must be copied before the header is changed below, or the stored values would be lost.
  stored_ = header.scale_offset();
  if (rescaling_.scale_factors) header.set_scale_factors(*rescaling_.scale_factors);
  for (const Axis axis : kAxes) {
    // Given offsets win over automatic ones, which matters because `LASreaderLASwithReoffset` sets
    // both. The automatic choice uses the scale factor already replaced above.
    if (rescaling_.offsets) {
      header.offset(axis) = (*rescaling_.offsets)[axis];
    } else if (rescaling_.auto_reoffset) {
      header.offset(axis) =
          automatic_offset(header.min(axis), header.max(axis), header.scale_factor(axis));
    }
    warn_of_overflow(axis, "min", header.min(axis));
    warn_of_overflow(axis, "max", header.max(axis));
  }
  return true;
}

// Sends the bound through the same conversion as a coordinate. With offsets of 0, a bound of
// 3000000 at scale 0.01 is raw 300000000; at 0.001 it would be 3000000000, above the 32-bit limit
// of 2147483647, so it warns.
void LASreaderLASwithRescaleReoffset::warn_of_overflow(Axis axis, const char* bound_name,
                                                       double bound) const {
  const auto raw =
      round_clamped<int32_t>((bound - stored_.offset(axis)) / stored_.scale_factor(axis));
  if (requantize(axis, raw, stored_, header)) return;

  std::string change;
  if (rescaling_.scale_factors) {
    change = format_text("rescaling from %g to %g", stored_.scale_factor(axis),
                         header.scale_factor(axis));
  }
  if (reoffsets()) {
    change += format_text("%sreoffsetting from %g to %g", change.empty() ? "" : " and ",
                          stored_.offset(axis), header.offset(axis));
  }
  report("WARNING: %s causes LAS integer overflow for %s_%c\n", change.c_str(), bound_name,
         axis_letter(axis));
}

bool LASreaderLASwithRescaleReoffset::read_next_point() {
  // The conversion runs only if a point was read, and its failure ends the points too.
  return LASreaderLAS::read_next_point() && requantize_point(stored_);
}

std::unique_ptr<LASreaderLAS> make_las_reader(const Rescaling& rescaling) {
  const bool reoffset = rescaling.offsets || rescaling.auto_reoffset;
  if (rescaling.scale_factors) {
    if (reoffset) return std::make_unique<LASreaderLASwithRescaleReoffset>(rescaling);
    return std::make_unique<LASreaderLASwithRescale>(*rescaling.scale_factors);
  }
  if (reoffset) return std::make_unique<LASreaderLASwithReoffset>(rescaling.offsets);
  return std::make_unique<LASreaderLAS>();
}

}  // namespace quorvel
