#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "io/reader.h"

namespace quorvel {

// The most points that the legacy count of a header can hold.
inline constexpr int64_t kMostLegacyPoints = 0xFFFFFFFF;

// How a family of readers comes by new scale factors and offsets.
enum class Rescales {
  kThroughPresets,  // They take the place of the automatic choice.
  kAfterOpening,    // They replace the automatic choice once it is made.
  kByRequantizing,  // The file holds integers, which are converted point by point.
};

// What the readers of all formats but LAS share: they build a LAS header for the points that they
// are going to deliver. A family has an `open_file` that takes the name first, and a
// `static constexpr Rescales kRescales` for its variants (reader_variants.h).
class ForeignReader : public LASreader {
 public:
  // Both win over the automatic choice at the next opening. A factor of 0 leaves its axis to it.
  void preset_scale_factors(const std::optional<Triple>& factors) { preset_factors_ = factors; }
  void preset_offsets(const std::optional<Triple>& offsets) { preset_offsets_ = offsets; }

 protected:
  // Starts over with no points and a header of point data format 0 that names the family, as in
  // "BIN", and the day on which the file was created. An input without a name has no date.
  void begin_header(const char* family, const std::string& file_name);
  // Sets header and point up for a point data format followed by the header's attributes, which
  // are described in an extra-bytes record.
  bool set_point_format(uint8_t point_type);
  // Sets `point_count` and the header's counts, of LAS 1.4 when `extended`, else of LAS 1.2.
  void set_point_count(int64_t count, bool extended);

  // Makes the header's attributes range over the values of `point`, from them alone when
  // `first`. The extra-bytes record follows with `describe_attributes`.
  void widen_attribute_ranges(bool first);
  void describe_attributes();

  // Both work on the header's bounding box.
  void choose_scale_and_offset();
  // Makes the header's box and attribute ranges those of `point`, the first of an input whose
  // others are not known yet, and chooses scale and offset for it.
  void describe_first_point();
  void quantize_bounding_box();
  // Those of the family, before presets: finer in x and y for longitude and latitude.
  virtual Triple automatic_scale_factors() const;
  bool is_geographic() const;

  // Gives `point` its raw coordinates, or ends the points with an error.
  bool quantize_point(const Triple& world) {
    for (const Axis axis : kAxes) {
      const std::optional<int32_t> raw = header.to_raw(axis, world[axis]);
      if (!raw) return fail_coordinate_overflow(axis, world[axis]);
      point.raw(axis) = *raw;
    }
    return true;
  }

  // Warns that the input has fewer points than it promised and remembers it as damaged. Those read
  // become its count.
  bool fail_end_of_file();
  bool fail_to_open(const std::string& file_name);
  // For a family that opens its input a second time or goes back in it: a pipe or a device gives
  // what it holds once, and opening it again would wait for ever for a writer. Asked before the
  // first opening, which would wait too where nothing writes. False after an error naming such an
  // input; a name of nothing is left to the opening to report.
  bool can_read_twice(const std::string& file_name);

 private:
  void quantize_bound(Axis axis, const char* bound_name, double& bound) const;

  std::optional<Triple> preset_factors_;
  std::optional<Triple> preset_offsets_;
};

// From 1 for the first of January. Every fourth year counts as a leap year.
uint16_t day_of_year(std::chrono::year_month_day date);

}  // namespace quorvel
