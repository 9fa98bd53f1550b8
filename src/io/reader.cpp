/*
 * Chooses, whenever an area, filter or transform changes, the member functions that a read goes
 * through. The inner function pointer yields points by area: all of them, those that pass a test,
 * those in the runs of the index, or none. The outer pointer wraps it in filter and transform, or
 * equals it when neither is attached. A change of the inner pointer must therefore reach the outer
 * one too, through choose_read_function or by setting both.
 */
#include "io/reader.h"

#include <cinttypes>

namespace quorvel {
namespace {

// The answers are dropped: a query that finds no points shows when next_point has no run to give.
void query_index(LASindex& index, const Area& area) {
  if (const auto* tile = std::get_if<TileArea>(&area)) {
    index.query_tile(tile->ll_x, tile->ll_y, tile->size);
  } else if (const auto* circle = std::get_if<CircleArea>(&area)) {
    index.query_circle(circle->center_x, circle->center_y, circle->radius);
  } else {
    const auto& rectangle = std::get<RectangleArea>(area);
    index.query_rectangle(rectangle.min_x, rectangle.min_y, rectangle.max_x, rectangle.max_y);
  }
}

}  // namespace

LASreader::~LASreader() = default;

void LASreader::set_filter(LASpointFilter* filter) {
  filter_ = filter;
  choose_read_function();
}

void LASreader::set_transform(LASpointTransform* transform) {
  transform_ = transform;
  choose_read_function();
}

void LASreader::set_area(const Area& area) {
  record_area(area, 1);
  // record_area has just made the area the header's box, so this compares it with the file's own.
  // An incomplete box proves nothing about the points, so then they must be read.
  if (bounding_box_is_complete() && header.misses_in_xy(box_without_area_)) {
    inner_read_function_ = &LASreader::read_nothing;
  } else if (index_) {
    query_index(*index_, area);
    // The visit only picks the instance for the area's type; the shape itself is fetched from
    // area_ at each read.
    inner_read_function_ = std::visit(
        []<class Shape>(const Shape&) { return &LASreader::read_point_in_via_index<Shape>; }, area);
  } else {
    inner_read_function_ = std::visit(
        []<class Shape>(const Shape&) { return &LASreader::read_point_in<Shape>; }, area);
  }
  choose_read_function();
}

void LASreader::record_area(const Area& area, double tile_margin) {
  // Saved for the first area only: on a second one the header already holds the first area's box.
  if (!area_) box_without_area_ = header.bounding_box();
  area_ = area;
  header.bounding_box() = box_of_area(area, header.bounding_box(), header, tile_margin);
}

void LASreader::clear_inside_area() {
  if (area_) header.bounding_box() = box_without_area_;
  area_.reset();
  inner_read_function_ = &LASreader::read_next_point;
  choose_read_function();
}

void LASreader::choose_read_function() {
  if (filter_ && transform_) {
    read_function_ = &LASreader::read_point_through_filter_and_transform;
  } else if (filter_) {
    read_function_ = &LASreader::read_point_through_filter;
  } else if (transform_) {
    read_function_ = &LASreader::read_point_through_transform;
  } else {
    read_function_ = inner_read_function_;
  }
}

bool LASreader::read_point_through_filter() {
  while ((this->*inner_read_function_)()) {
    if (!filter_->rejects(point)) return true;
  }
  return false;
}

// A read does not reload the fields that the layout lacks. Zeroing keeps an edit of one of them
// from reaching the next point.
bool LASreader::read_point_through_transform() {
  point.zero();
  if (!(this->*inner_read_function_)()) return false;
  transform_->transform(point);
  return true;
}

// Zeroing once is enough although the filter may pass over several records, since the transform
// edits only the point that is delivered.
bool LASreader::read_point_through_filter_and_transform() {
  point.zero();
  if (!read_point_through_filter()) return false;
  transform_->transform(point);
  return true;
}

template <class Shape>
bool LASreader::read_point_in() {
  const Shape& shape = std::get<Shape>(*area_);
  while (read_next_point()) {
    if (holds_point(shape)) return true;
  }
  return false;
}

template <class Shape>
bool LASreader::holds_point(const Shape& shape) const {
  // Raw 12345 with scale factor 0.01 and offset 100 is tested as 223.45.
  const long double x = static_cast<long double>(point.X) * header.x_scale_factor;
  const long double y = static_cast<long double>(point.Y) * header.y_scale_factor;
  return shape.contains(x + header.x_offset, y + header.y_offset);
}

// Only the runs of the index are read. A run that cannot be reached ends the points: the index
// does not belong to this file.
template <class Shape>
bool LASreader::read_point_in_via_index() {
  const Shape& shape = std::get<Shape>(*area_);
  while (const std::optional<int64_t> next = index_->next_point(points_read)) {
    if (*next != points_read && !seek(*next)) {
      // Both pointers are set, so that this read function is not entered again and a filter or
      // transform attached later still finds no points.
      read_function_ = inner_read_function_ = &LASreader::read_nothing;
      return fail("ERROR (LASindex): cannot seek to point %" PRId64 " of %" PRId64 "\n", *next,
                  point_count);
    }
    if (!read_next_point()) return false;
    // Cells reach beyond the area and joined runs include the gaps between them, so each point is
    // still tested.
    if (holds_point(shape)) return true;
  }
  return false;
}

bool LASreader::read_nothing() { return false; }

bool LASreader::fail() {
  failed_ = true;
  return false;
}

bool LASreader::fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  // The finished text goes through "%s", so a percent sign in it is not taken for a conversion.
  report("%s", format_text_list(format, arguments).c_str());
  va_end(arguments);
  return fail();
}

bool LASreader::fail_coordinate_overflow(Axis axis, double world) {
  read_function_ = inner_read_function_ = &LASreader::read_nothing;
  return fail(
      "ERROR: %c coordinate %.10g does not fit 32 bits with scale factor %g and offset %.10g. "
      "choose others with '-rescale' or '-reoffset'\n",
      axis_letter(axis), world, header.scale_factor(axis), header.offset(axis));
}

bool LASreader::requantize_point(const LASscaleOffset& stored) {
  for (const Axis axis : kAxes) {
    const std::optional<int32_t> raw = requantize(axis, point.raw(axis), stored, header);
    // The raw value of this axis is still the stored one here, so the message shows the true
    // coordinate. Axes before it are already converted, which leaves the point mixed, but reading
    // has ended.
    if (!raw) return fail_coordinate_overflow(axis, stored.to_world(axis, point.raw(axis)));
    point.raw(axis) = *raw;
  }
  return true;
}

}  // namespace quorvel
