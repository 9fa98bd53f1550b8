/*
 * Turns an area into the numbers of the quadtree cells it reaches. Reading supplies the depth and
 * the bounding box, and marking cells then decides where a later descent stops. The three kinds of
 * query reduce their area to a rectangle, plus the circle where there is one, and share a
 * recursive walk from the root. They return a reference to one member vector, which the next query
 * overwrites.
 */
#include "index/quadtree.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace quorvel {
namespace {

template <class T>
bool read_value(ByteStreamIn& stream, T& value, const char* field) {
  try {
    value = stream.read_le<T>();
    return true;
  } catch (const EndOfData&) {
    report("ERROR (LASquadtree): reading %s\n", field);
    return false;
  }
}

bool read_signature(ByteStreamIn& stream, std::array<char, 4>& signature, const char* field) {
  try {
    std::memcpy(signature.data(), stream.take(4), 4);
    return true;
  } catch (const EndOfData&) {
    report("ERROR (LASquadtree): reading %s\n", field);
    return false;
  }
}

bool is(const std::array<char, 4>& signature, const char* expected) {
  return std::memcmp(signature.data(), expected, 4) == 0;
}

}  // namespace

bool LASquadtree::read(ByteStreamIn& stream) {
  std::array<char, 4> signature{};
  if (!read_signature(stream, signature, "LASspatial signature")) return false;
  if (!is(signature, "LASS")) {
    report("ERROR (LASquadtree): wrong LASspatial signature %4.4s instead of 'LASS'\n",
           signature.data());
    return false;
  }
  uint32_t type = 0;
  if (!read_value(stream, type, "LASspatial type")) return false;
  if (type != 0) {
    report("ERROR (LASquadtree): unknown LASspatial type %u\n", type);
    return false;
  }
  if (!read_signature(stream, signature, "signature")) return false;
  if (is(signature, "LASQ")) {
    uint32_t version = 0;
    if (!read_value(stream, version, "version") || !read_value(stream, levels_, "levels")) {
      return false;
    }
  } else {
    // Without a "LASQ" signature the four bytes just taken are the level count itself, and no
    // version precedes it.
    std::memcpy(&levels_, signature.data(), sizeof(levels_));
  }
  // has_cell looks up kLevelOffset[levels_ + 1]. With 15 levels that is 1431655765, which fits a
  // signed 32-bit number; level 16 would add 4294967296 more.
  if (levels_ > kMostLevels) {
    report("ERROR (LASquadtree): %u levels are more than %u\n", levels_, kMostLevels);
    levels_ = 0;
    return false;
  }
  uint32_t level_index = 0, implicit_levels = 0;
  return read_value(stream, level_index, "level_index") &&
         read_value(stream, implicit_levels, "implicit_levels") &&
         read_value(stream, min_x_, "min_x") && read_value(stream, max_x_, "max_x") &&
         read_value(stream, min_y_, "min_y") && read_value(stream, max_y_, "max_y");
}

uint32_t LASquadtree::level_of_cell(uint32_t cell) {
  // Levels begin at cells 0, 1, 5, 21 and 85. Cell 30 passes 1, 5 and 21 but not 85, so its level
  // is 3.
  uint32_t level = 0;
  while (level + 1 < kLevelOffset.size() - 1 && cell >= kLevelOffset[level + 1]) ++level;
  return level;
}

void LASquadtree::mark_listed_cell(uint32_t cell) {
  adaptive_ = true;
  listed_.insert(cell);
  uint32_t level = level_of_cell(cell);
  uint32_t index = cell - kLevelOffset[level];
  // Dropping two bits of an index gives the parent's. Cell 30 has index 9 on level 3, so cells 7,
  // 1 and 0 become subdivided. A cell already in the set had its ancestors added with it, so the
  // climb can stop there.
  while (level > 0) {
    --level;
    index >>= 2;
    if (!subdivided_.insert(kLevelOffset[level] + index).second) break;
  }
}

const std::vector<uint32_t>& LASquadtree::query_rectangle(double min_x, double min_y, double max_x,
                                                          double max_y) {
  return query({min_x, min_y, max_x, max_y});
}

const std::vector<uint32_t>& LASquadtree::query_tile(float ll_x, float ll_y, float size) {
  return query({ll_x, ll_y, ll_x + size, ll_y + size});
}

const std::vector<uint32_t>& LASquadtree::query_circle(double center_x, double center_y,
                                                       double radius) {
  const double circle[] = {center_x, center_y, radius};
  return query(
      {center_x - radius, center_y - radius, center_x + radius, center_y + radius, circle});
}

const std::vector<uint32_t>& LASquadtree::query(const Query& query) {
  current_cells_.clear();
  // An area that ends exactly on the box's lower edge misses it, while one that starts on the
  // upper edge still counts.
  if (min_x_ < query.max_x && query.min_x <= max_x_ && min_y_ < query.max_y &&
      query.min_y <= max_y_) {
    descend(query, 0, 0, {min_x_, max_x_, min_y_, max_y_});
  }
  return current_cells_;
}

void LASquadtree::descend(const Query& query, uint32_t level, uint32_t index,
                          const Extent& extent) {
  const uint32_t cell = kLevelOffset[level] + index;
  const bool leaf = level == levels_ || (adaptive_ && !subdivided_.contains(cell));
  // The descent follows the circle's bounding rectangle; the circle itself is tested only where a
  // cell would be reported.
  if ((leaf || listed_.contains(cell)) &&
      (!query.circle || circle_meets_cell(query.circle, extent))) {
    current_cells_.push_back(cell);
  }
  if (leaf) return;
  const float mid_x = (extent.min_x + extent.max_x) * 0.5F;
  const float mid_y = (extent.min_y + extent.max_y) * 0.5F;
  // Which halves the area reaches along one axis: bit 0 the lower, bit 1 the upper.
  const auto halves = [](double low, double high, float mid) {
    // With a middle of 50, an area from 40 to 50 reaches only the lower half, 50 to 60 only the
    // upper, and 40 to 60 both.
    if (high <= mid) return 1;
    return low < mid ? 3 : 2;
  };
  const int x_halves = halves(query.min_x, query.max_x, mid_x);
  const int y_halves = halves(query.min_y, query.max_y, mid_y);
  for (int upper = 0; upper < 2; ++upper) {
    if ((y_halves >> upper & 1) == 0) continue;
    for (int right = 0; right < 2; ++right) {
      if ((x_halves >> right & 1) == 0) continue;
      const Extent child{right ? mid_x : extent.min_x, right ? extent.max_x : mid_x,
                         upper ? mid_y : extent.min_y, upper ? extent.max_y : mid_y};
      descend(query, level + 1, 4 * index + static_cast<uint32_t>(2 * upper + right), child);
    }
  }
}

// Measures from the centre to the nearest point of the cell, which is zero along an axis whose
// span holds the centre. With distances 3 and 4 and radius 5 the cell is missed, since 25 is not
// below 25.
bool LASquadtree::circle_meets_cell(const double* circle, const Extent& extent) {
  const double center_x = circle[0], center_y = circle[1], radius = circle[2];
  const auto distance = [](double value, float low, float high) {
    if (value < low) return low - value;
    return value > high ? value - high : 0.0;
  };
  const double dx = distance(center_x, extent.min_x, extent.max_x);
  const double dy = distance(center_y, extent.min_y, extent.max_y);
  if (dx == 0 && dy == 0) return true;
  if (dy == 0) return dx < radius;
  if (dx == 0) return dy < radius;
  return dx * dx + dy * dy < radius * radius;
}

}  // namespace quorvel
