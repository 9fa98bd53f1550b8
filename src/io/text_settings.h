#pragma once

#include <optional>
#include <string>
#include <vector>

#include "point/bounding_box.h"

namespace quorvel {

// An extra-bytes attribute that a column of a text input fills.
struct AttributeDeclaration {
  int data_type = 0;
  std::string name;
  std::string description;
  double scale = 1;
  double offset = 0;
  double pre_scale = 1;
  double pre_offset = 0;
  double no_data = kUnsetBound;  // `kUnsetBound`: there is no such value.
};

// How the inputs that hold their points as text are to be understood.
struct TextSettings {
  static constexpr size_t kMostAttributes = 32;

  std::optional<std::string> parse_string;
  int skip_lines = 0;
  bool populate_header = false;  // Read the input twice, for its true count and bounding box.
  bool ipts = false;
  bool iptx = false;
  bool comma_not_point = false;
  float translate_intensity = 0;
  float scale_intensity = 1;
  float translate_scan_angle = 0;
  float scale_scan_angle = 1;
  std::vector<AttributeDeclaration> attributes;
};

}  // namespace quorvel
