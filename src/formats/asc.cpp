/*
 * Reads a grid of text numbers: settings are gathered line by line until a line qualifies as the
 * first row of values, and cells are then taken word by word from a line buffer. `line_` and
 * `position_` carry the state from header to cells, so that the first line of values, already read
 * by the header, is not lost. The first `start_cells` after opening carries on from that line; a
 * later one opens the file again and reads past the header.
 */
#include "formats/asc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "formats/archive.h"
#include "options/arguments.h"

namespace quorvel {
namespace {

constexpr int kTextBufferSize = 2621440;
constexpr int32_t kNumbersToRecognise = 5;

// The cast keeps bytes from 128 up, negative where char is signed, from counting as blanks; tabs,
// carriage returns and even a NUL do count.
bool is_blank(char character) { return static_cast<unsigned char>(character) <= ' '; }

// The text after the line's first word.
const char* after_first_word(const std::string& line) {
  const char* cursor = line.c_str();
  while (*cursor != '\0' && is_blank(*cursor)) ++cursor;
  while (*cursor != '\0' && !is_blank(*cursor)) ++cursor;
  return cursor;
}

// How many numbers the line begins with, up to `most`.
int32_t leading_numbers(const std::string& line, int32_t most) {
  const char* cursor = line.c_str();
  int32_t count = 0;
  while (count < most) {
    char* end = nullptr;
    std::strtof(cursor, &end);
    if (end == cursor) break;
    cursor = end;
    ++count;
  }
  return count;
}

bool has_key(const std::string& line, std::initializer_list<std::string_view> spellings) {
  return std::ranges::any_of(spellings,
                             [&line](std::string_view key) { return contains(line, key); });
}

// The number after the line's first word, where there is one.
template <class T>
void read_value(const std::string& line, T& field) {
  if (const std::optional<T> value = scan_number<T>(after_first_word(line))) field = *value;
}

}  // namespace

bool LASreaderASC::open_file(const std::string& file_name, bool comma_not_point) {
  stream_.reset();
  columns_ = rows_ = 0;
  x_corner_ = y_corner_ = x_centre_ = y_centre_ = kUnsetBound;
  cell_size_ = 0;
  no_data_ = -9999;
  file_name_ = file_name;
  comma_not_point_ = comma_not_point;
  if (!can_read_twice(file_name)) return false;
  stream_ = open_maybe_piped(file_name, kTextBufferSize);
  if (!stream_) return fail_to_open(file_name);
  begin_header("ASC", file_name);
  if (!read_header()) return false;
  // A lower-left corner wins over a centre and is moved by half a cell: a corner of 100 with cells
  // of 10 gives a centre of 105.
  if (x_corner_ != kUnsetBound && y_corner_ != kUnsetBound) {
    x_centre_ = x_corner_ + cell_size_ * 0.5;
    y_centre_ = y_corner_ + cell_size_ * 0.5;
  }
  walk_ = {.lines = rows_, .cells_per_line = columns_};
  header.min_x = x_centre_;
  header.min_y = y_centre_;
  header.max_x = x_centre_ + (columns_ - 1) * double{cell_size_};
  header.max_y = y_centre_ + (rows_ - 1) * double{cell_size_};
  position_ = 0;
  return count_cells("ASC");
}

bool LASreaderASC::read_header() {
  header_lines_ = 0;
  while (next_line()) {
    ++header_lines_;
    if (has_key(line_, {"ncols", "NCOLS"})) {
      read_value(line_, columns_);
    } else if (has_key(line_, {"nrows", "NROWS"})) {
      read_value(line_, rows_);
    } else if (has_key(line_, {"xllcorner", "XLLCORNER"})) {
      read_value(line_, x_corner_);
    } else if (has_key(line_, {"yllcorner", "YLLCORNER"})) {
      read_value(line_, y_corner_);
    } else if (has_key(line_, {"xllcenter", "XLLCENTER"})) {
      read_value(line_, x_centre_);
    } else if (has_key(line_, {"yllcenter", "YLLCENTER"})) {
      read_value(line_, y_centre_);
    } else if (has_key(line_, {"cellsize", "CELLSIZE"})) {
      read_value(line_, cell_size_);
      if (!std::isfinite(cell_size_)) {
        return fail("ERROR: cellsize %g of '%s' is not a finite number\n", double{cell_size_},
                    file_name_.c_str());
      }
    } else if (has_key(line_, {"nodata_value", "NODATA_VALUE", "nodata_VALUE", "NODATA_value"})) {
      read_value(line_, no_data_);
    } else if (is_first_data_line()) {
      first_data_line_read_ = true;
      return true;
    }
  }
  if (stream_->failed()) return fail();
  return fail("ERROR: was not able to find header\n");
}

bool LASreaderASC::is_first_data_line() const {
  const bool placed = (x_corner_ != kUnsetBound && y_corner_ != kUnsetBound) ||
                      (x_centre_ != kUnsetBound && y_centre_ != kUnsetBound);
  if (columns_ <= 0 || rows_ <= 0 || !placed || !(cell_size_ > 0)) return false;
  // Fewer columns than that must be all there is; of more, the first few are enough.
  if (columns_ >= kNumbersToRecognise) {
    return leading_numbers(line_, kNumbersToRecognise) == kNumbersToRecognise;
  }
  // Asking for one number more than there are columns exposes a longer line: with 3 columns, "1 2
  // 3" counts 3 and is taken, "1 2 3 4" counts 4 and is not.
  return leading_numbers(line_, columns_ + 1) == columns_;
}

bool LASreaderASC::next_line() {
  if (!stream_->read_line(line_)) return false;
  if (comma_not_point_) std::ranges::replace(line_, ',', '.');
  position_ = 0;
  return true;
}

bool LASreaderASC::start_cells() {
  if (std::exchange(first_data_line_read_, false)) return true;
  // Checked before the stream is replaced, since the new one would know nothing of the failure.
  if (stream_ && stream_->failed()) return fail();
  stream_ = open_maybe_piped(file_name_, kTextBufferSize);
  if (!stream_) return fail("ERROR: cannot reopen file '%s'\n", file_name_.c_str());
  // `header_lines_` includes the first line of values, so after this loop that line is in `line_`
  // with `position_` at 0: 6 lines of keys mean 7 reads.
  for (int64_t line = 0; line < header_lines_; ++line) {
    if (!next_line()) return fail("ERROR: cannot reopen file '%s'\n", file_name_.c_str());
  }
  return true;
}

std::optional<float> LASreaderASC::next_value() {
  while (true) {
    while (position_ < line_.size() && is_blank(line_[position_])) ++position_;
    if (position_ < line_.size()) break;
    // Rows need not match lines of text, since the search for a value runs on across line ends.
    if (!next_line()) return std::nullopt;
  }
  const char* start = line_.c_str() + position_;
  char* end = nullptr;
  const float value = std::strtof(start, &end);
  while (position_ < line_.size() && !is_blank(line_[position_])) ++position_;
  // A word that is no number has been stepped over and still fills its cell, so that the cells
  // after it keep their places.
  if (end == start) return std::numeric_limits<float>::quiet_NaN();
  return value;
}

std::pair<double, double> LASreaderASC::centre(int64_t line, int64_t cell) const {
  return {x_centre_ + static_cast<double>(cell) * cell_size_,
          y_centre_ + static_cast<double>(rows_ - 1 - line) * cell_size_};
}

}  // namespace quorvel
