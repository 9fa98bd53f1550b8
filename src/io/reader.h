#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "index/spatial_index.h"
#include "io/area.h"
#include "io/format_code.h"
#include "options/filter/point_filter.h"
#include "options/transform/point_transform.h"
#include "platform/text.h"
#include "point/header.h"
#include "point/point_record.h"

namespace quorvel {

// Delivers the points of one input. Call `read_point` until it answers false, looking at `point`
// after each call; then `failed` tells a damaged input from a finished one.
//
// Which of area, filter and transform a point passes through is decided when they are attached, so
// reading pays only for the tests it needs.
class LASreader {
 public:
  LASheader header;
  LASpointRecord point;
  int64_t point_count = 0;  // As the header announces.
  int64_t points_read = 0;  // Counts those that the area or the filter passed over too.
  // The point source ID that the transform is to give all points of this input, if any.
  std::optional<uint16_t> point_source_stamp;

  LASreader() = default;
  LASreader(const LASreader&) = delete;
  LASreader& operator=(const LASreader&) = delete;
  virtual ~LASreader();

  // The next point inside the area that the filter keeps, transformed.
  bool read_point() { return (this->*read_function_)(); }

  // Whether the points ended with an error, which has been printed.
  virtual bool failed() const { return failed_; }
  // Whether that error was in passing the points on, to an output of their own: the input itself
  // may hold more than was delivered.
  virtual bool passing_on_failed() const { return false; }

  // Both stay the caller's and must outlive the reading. Null detaches. An area stays as it is.
  virtual void set_filter(LASpointFilter* filter);
  virtual void set_transform(LASpointTransform* transform);

  // Restricts reading to the area, in place of an earlier one, and makes it the header's box.
  virtual void set_area(const Area& area);
  void inside_tile(float ll_x, float ll_y, float size) { set_area(TileArea{ll_x, ll_y, size}); }
  void inside_circle(double center_x, double center_y, double radius) {
    set_area(CircleArea{center_x, center_y, radius});
  }
  void inside_rectangle(double min_x, double min_y, double max_x, double max_y) {
    set_area(RectangleArea{min_x, min_y, max_x, max_y});
  }
  // Lifts the restriction and gives the header its own box back.
  void clear_inside_area();

  // Replaces the spatial index, which the areas set from now on read through. Null detaches.
  void set_index(std::unique_ptr<LASindex> index) { index_ = std::move(index); }
  const LASindex* index() const { return index_.get(); }

  // False when the header's box is only that of the first point or of a sample, so that points
  // may lie outside it.
  virtual bool bounding_box_is_complete() const { return true; }
  // Whether every point of the input is delivered, as no filter or area passes any over.
  virtual bool delivers_every_point() const { return filter_ == nullptr && !area_; }

  virtual FormatCode format_code() const = 0;
  // Makes the point with this index the next one. Not every format can.
  virtual bool seek(int64_t /*point_index*/) { return false; }
  // Releases the input, which destroying the reader also does. The header stays.
  virtual void close() = 0;

 protected:
  // Reads the next record into `point` and counts it in `points_read`. With a transform attached
  // `point` has been zeroed before, so every value of the layout must be set anew.
  virtual bool read_next_point() = 0;

  // These remember the error and answer false, for `return fail(...)`.
  bool fail();
  bool fail(const char* format, ...) QUORVEL_PRINTF(2);
  // Ends the points for good: the coordinate does not fit 32 bits under the header's scaling.
  bool fail_coordinate_overflow(Axis axis, double world);

  // Re-expresses the raw coordinates of `point`, read under `stored`, under the header's scaling.
  bool requantize_point(const LASscaleOffset& stored);

  // Records the area and makes it the header's box, without restricting what is read.
  void record_area(const Area& area, double tile_margin);

  LASpointFilter* filter_ = nullptr;
  LASpointTransform* transform_ = nullptr;
  std::optional<Area> area_;
  std::unique_ptr<LASindex> index_;

 private:
  using ReadFunction = bool (LASreader::*)();

  void choose_read_function();
  bool read_point_through_filter();
  bool read_point_through_transform();
  bool read_point_through_filter_and_transform();
  template <class Shape>
  bool holds_point(const Shape& shape) const;
  template <class Shape>
  bool read_point_in();
  template <class Shape>
  bool read_point_in_via_index();
  bool read_nothing();

  ReadFunction read_function_ = &LASreader::read_next_point;
  // What filter and transform get their points from.
  ReadFunction inner_read_function_ = &LASreader::read_next_point;
  BoundingBox box_without_area_;
  bool failed_ = false;
};

}  // namespace quorvel
