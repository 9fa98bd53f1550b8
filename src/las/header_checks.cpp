/*
 * Checks header values for the reader and writer and prints what it finds. Only a wrong signature
 * makes a check answer false; the others warn and let the caller go on.
 */
#include "las/header_checks.h"

#include <algorithm>

#include "platform/text.h"

namespace quorvel {

bool check_signature_and_version(const LASheader& header) {
  if (header.file_signature != "LASF") {
    report("ERROR: wrong file signature '%4s'\n", header.file_signature.str().c_str());
    return false;
  }
  // Version 1.5 or 2.0 draws the warning and still passes, so callers must cope with versions
  // outside the known range.
  if (header.version_major != 1 || header.version_minor > 4) {
    report("WARNING: unknown version %d.%d (should be 1.0 or 1.1 or 1.2 or 1.3 or 1.4)\n",
           header.version_major, header.version_minor);
  }
  return true;
}

void warn_of_zero_scale_factors(const LASheader& header) {
  for (const Axis axis : kAxes) {
    if (header.scale_factor(axis) == 0) {
      report("WARNING: %c scale factor is zero.\n", axis_letter(axis));
    }
  }
}

void warn_of_negative_scale_factors(const LASheader& header) {
  // The message shows all three factors, so one line covers several negative axes.
  if (std::ranges::any_of(kAxes, [&](Axis axis) { return header.scale_factor(axis) < 0; })) {
    report("WARNING: scale factors %g %g %g include a negative one.\n", header.x_scale_factor,
           header.y_scale_factor, header.z_scale_factor);
  }
}

void warn_of_invalid_bounding_box(const LASheader& header) {
  const BoundingBox& box = header;
  // Equal bounds are valid, as a single point has them. An inverted box is accepted in silence
  // when the header counts no points.
  const bool inverted = box.max_x < box.min_x || box.max_y < box.min_y || box.max_z < box.min_z;
  if (inverted && header.point_count() != 0) {
    report("WARNING: invalid bounding box [ %g %g %g / %g %g %g ]\n", box.min_x, box.min_y,
           box.min_z, box.max_x, box.max_y, box.max_z);
  }
}

}  // namespace quorvel
