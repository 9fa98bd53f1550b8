#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/filter/point_filter.h"
#include "options/transform/point_transform.h"
#include "point/point_record.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {

// Points on a grid of 0.25 units with no offset, whose extra bytes hold attribute 0, an F64, and
// attribute 1, an I16 scaled by 0.1.
struct TestLayout {
  TestLayout() {
    scaling.x_scale_factor = scaling.y_scale_factor = scaling.z_scale_factor = 0.25;
    LASextraAttribute real;
    real.data_type = 10;
    attributes.add_attribute(real);
    LASextraAttribute scaled;
    scaled.data_type = 4;
    scaled.options = LASextraAttribute::kHasScale;
    scaled.scale[0] = 0.1;
    attributes.add_attribute(scaled);
  }

  LASpointRecord point() const {
    LASpointRecord point;
    point.scale_offset = &scaling;
    point.attribute_set = &attributes;
    point.extra_bytes.resize(attributes.total_size());
    point.has_gps_time = true;
    return point;
  }

  LASscaleOffset scaling;
  LASextraAttributeSet attributes;
};

inline const TestLayout& layout() {
  static const TestLayout test_layout;
  return test_layout;
}

// A point of the test layout as `edit` makes it.
template <class Edit>
LASpointRecord point_with(Edit edit) {
  LASpointRecord point = layout().point();
  edit(point);
  return point;
}

// A few hundred points that differ in every field, each in its own way.
std::vector<LASpointRecord> varied_points();

struct Parsed {
  bool ok = false;
  std::string messages;
  Arguments rest;  // What the parse left.
};

inline Parsed parse_filter(LASpointFilter& filter, const std::string& options) {
  Parsed parsed;
  parsed.rest = words_of(options);
  parsed.messages = messages_of([&] { parsed.ok = filter.parse(parsed.rest); });
  return parsed;
}

inline Parsed parse_transform(LASpointTransform& transform, const std::string& options) {
  Parsed parsed;
  parsed.rest = words_of(options);
  parsed.messages = messages_of([&] { parsed.ok = transform.parse(parsed.rest); });
  return parsed;
}

}  // namespace quorvel
