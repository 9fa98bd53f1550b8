#pragma once

#include "point/header.h"

// What reader and writer both ask of a header. Each check prints what it finds.

namespace quorvel {

// False for a wrong signature; an unknown version is a warning.
bool check_signature_and_version(const LASheader& header);
void warn_of_zero_scale_factors(const LASheader& header);
// Once for all axes.
void warn_of_negative_scale_factors(const LASheader& header);
void warn_of_invalid_bounding_box(const LASheader& header);

}  // namespace quorvel
