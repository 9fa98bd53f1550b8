#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/foreign_reader.h"

namespace quorvel {

// What the readers of rasters share: every cell whose value is a number other than the no-data
// value becomes a point at the cell's centre, with the value as its elevation. The cells are
// walked twice, once to count them and once to deliver them, so the input is opened twice and
// must be a regular file, or an archive that is one. Only the cells that the header declares are
// read; values after them are left with a warning.
class RasterReader : public ForeignReader {
 public:
  static constexpr Rescales kRescales = Rescales::kThroughPresets;

  bool seek(int64_t /*point_index*/) override { return false; }

 protected:
  // The order of the walk: lines of cells, the cells of each line after one another.
  struct Walk {
    int64_t lines = 0;
    int64_t cells_per_line = 0;
    // The messages name lines rows and cells columns, or else the other way round.
    bool lines_are_rows = true;
  };

  // (Re)starts the input at the first cell. Prints its error.
  virtual bool start_cells() = 0;
  // The next cell's value, not-a-number when it is none; nothing at the end of the data.
  virtual std::optional<float> next_value() = 0;
  virtual std::pair<double, double> centre(int64_t line, int64_t cell) const = 0;

  // Counts the cells of value, fills the header from them and the box that the caller set in x
  // and y, and starts the input again. `kind` names the raster in the warning that it holds none.
  bool count_cells(const char* kind);

  bool read_next_point() override;

  Walk walk_;
  float no_data_ = -9999;

 private:
  bool is_value(float value) const { return value == value && value != no_data_; }
  void warn_of_end(int64_t points) const;
  void warn_of_values_beyond() const;

  int64_t line_ = 0, cell_ = 0;
  bool truncated_ = false;
};

}  // namespace quorvel
