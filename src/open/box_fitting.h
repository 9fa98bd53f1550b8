#pragma once

#include "point/header.h"

namespace quorvel {

struct ScalingChange {
  bool rescale = false;
  bool reoffset = false;
};

// Makes the header's box fit 32-bit raw integers under its scaling: an axis that does not fit gets
// the box's middle as offset and, as long as that is not enough, ten times its scale factor. Each
// change is printed as a warning.
ScalingChange fit_scaling_to_box(LASheader& header);

}  // namespace quorvel
