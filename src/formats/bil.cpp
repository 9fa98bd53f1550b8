#include "formats/bil.h"

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "options/arguments.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

constexpr int kReadBufferSize = 524288;

bool has_key(const std::string& line, std::string_view lower, std::string_view upper) {
  return contains(line, lower) || contains(line, upper);
}

// The words of a line of a side file.
std::vector<std::string> words_of_line(const std::string& line) {
  std::vector<std::string> words;
  size_t start = line.find_first_not_of(" \t\r");
  while (start != std::string::npos) {
    const size_t end = line.find_first_of(" \t\r", start);
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(" \t\r", end);
  }
  return words;
}

template <class T>
void read_second_word(const std::vector<std::string>& words, T& field) {
  if (words.size() < 2) return;
  if (const std::optional<T> value = scan_number<T>(words[1])) field = *value;
}

// The side file with this extension in lower or upper case, and the name without extension.
struct SideFile {
  std::unique_ptr<FileByteStreamIn> stream;
  std::string stem;
};

std::optional<SideFile> open_side_file(const std::string& raster, std::string_view lower,
                                       std::string_view upper, bool& no_extension) {
  const size_t search_from = raster.size() >= 3 ? raster.size() - 3 : 0;
  const size_t dot = raster.rfind('.', search_from);
  no_extension = dot == std::string::npos;
  if (no_extension) return std::nullopt;
  const std::string stem = raster.substr(0, dot);
  for (const std::string_view extension : {lower, upper}) {
    auto stream = FileByteStreamIn::open(stem + '.' + std::string(extension));
    if (stream) return SideFile{std::move(stream), stem};
  }
  return SideFile{nullptr, stem};
}

}  // namespace

bool LASreaderBIL::open_file(const std::string& file_name) {
  stream_.reset();
  file_name_ = file_name;
  columns_ = rows_ = bands_ = bits_ = 0;
  floating_ = signed_ = false;
  order_ = std::endian::little;
  x_centre_ = y_centre_ = kUnsetBound;
  width_ = height_ = 0;
  no_data_ = -9999;
  if (!can_read_twice(file_name)) return false;
  if (!parse_hdr_file(file_name)) {
    return fail("ERROR: reading the *.hdr file for '%s'\n", file_name.c_str());
  }
  if (!parse_world_file(file_name)) {
    report("WARNING: reading the *.blw file for '%s'\n", file_name.c_str());
  }
  if (bits_ != 8 && bits_ != 16 && bits_ != 32) {
    return fail("ERROR: BIL cells of %d bits are not supported\n", bits_);
  }
  if (bits_ != 8 && bands_ != 1) {
    return fail("ERROR: BIL cells of %d bands of %d bits are not supported\n", bands_, bits_);
  }
  if (!(width_ > 0)) {
    width_ = 1;
    report("WARNING: xdim was not set. setting to %g\n", double{width_});
  }
  if (!(height_ > 0)) {
    height_ = 1;
    report("WARNING: ydim was not set. setting to %g\n", double{height_});
  }
  if (x_centre_ == kUnsetBound) {
    x_centre_ = width_ * 0.5;
    report("WARNING: ulxcenter was not set. setting to %g\n", x_centre_);
  }
  if (y_centre_ == kUnsetBound) {
    y_centre_ = (rows_ - 0.5) * height_;
    report("WARNING: ulycenter was not set. setting to %g\n", y_centre_);
  }
  stream_ = FileByteStreamIn::open(file_name, kReadBufferSize);
  if (!stream_) return fail_to_open(file_name);
  const std::optional<int64_t> size = stream_->size();
  if (size && bands_ > *size) {
    return fail("ERROR: BIL cells of %d bands do not fit the %lld bytes of '%s'\n", bands_,
                static_cast<long long>(*size), file_name.c_str());
  }
  begin_header("BIL", file_name);
  header.min_x = x_centre_;
  header.max_x = x_centre_ + (columns_ - 1) * double{width_};
  header.max_y = y_centre_;
  header.min_y = y_centre_ - (rows_ - 1) * double{height_};
  walk_ = {.lines = rows_, .cells_per_line = columns_};
  opened_for_counting_ = true;
  return count_cells("BIL");
}

bool LASreaderBIL::parse_hdr_file(const std::string& file_name) {
  bool no_extension = false;
  std::optional<SideFile> side = open_side_file(file_name, "hdr", "HDR", no_extension);
  if (no_extension) {
    report("ERROR: file name '%s' is not a valid BIL file\n", file_name.c_str());
    return false;
  }
  if (!side->stream) {
    report("ERROR: cannot open files '%s.hdr' or '%s.HDR'\n", side->stem.c_str(),
           side->stem.c_str());
    return false;
  }
  std::string line;
  while (side->stream->read_line(line)) {
    if (line.starts_with('#')) continue;
    const std::vector<std::string> words = words_of_line(line);
    if (has_key(line, "ncols", "NCOLS")) {
      read_second_word(words, columns_);
    } else if (has_key(line, "nrows", "NROWS")) {
      read_second_word(words, rows_);
    } else if (has_key(line, "nbands", "NBANDS")) {
      read_second_word(words, bands_);
    } else if (has_key(line, "nbits", "NBITS")) {
      read_second_word(words, bits_);
    } else if (has_key(line, "layout", "LAYOUT")) {
      if (words.size() < 2) {
        report("WARNING: argument of %s missing for LASreader_bil\n", words[0].c_str());
      } else if (words[1] != "bil" && words[1] != "BIL") {
        report("WARNING: %s '%s' not recognized by LASreader_bil\n", words[0].c_str(),
               words[1].c_str());
      }
    } else if (has_key(line, "pixeltype", "PIXELTYPE")) {
      const std::string type = words.size() < 2 ? "" : words[1];
      if (type == "float" || type == "FLOAT") {
        floating_ = true;
      } else if (type == "signedint" || type == "SIGNEDINT") {
        signed_ = true;
      } else {
        report("WARNING: pixeltype '%s' not recognized by LASreader_bil\n", type.c_str());
      }
    } else if (has_key(line, "nodata", "NODATA")) {
      read_second_word(words, no_data_);
    } else if (has_key(line, "byteorder", "BYTEORDER")) {
      const std::string order = words.size() < 2 ? "" : words[1];
      if (order == "m" || order == "M") {
        order_ = std::endian::big;
      } else if (order != "i" && order != "I") {
        report("WARNING: byteorder '%s' not recognized by LASreader_bil\n", order.c_str());
      }
    } else if (has_key(line, "ulxmap", "ULXMAP")) {
      read_second_word(words, x_centre_);
    } else if (has_key(line, "ulymap", "ULYMAP")) {
      read_second_word(words, y_centre_);
    } else if (has_key(line, "xdim", "XDIM")) {
      read_second_word(words, width_);
    } else if (has_key(line, "ydim", "YDIM")) {
      read_second_word(words, height_);
    }
  }
  if (columns_ > 0 && rows_ > 0 && bands_ > 0 && bits_ > 0) return true;
  report(
      "WARNING: not able to find all entries in HDR file\n"
      "       ncols  = %d\n"
      "       nrows  = %d\n"
      "       nbands = %d\n"
      "       nbits  = %d\n",
      columns_, rows_, bands_, bits_);
  return false;
}

bool LASreaderBIL::parse_world_file(const std::string& file_name) {
  bool no_extension = false;
  std::optional<SideFile> side = open_side_file(file_name, "blw", "BLW", no_extension);
  if (no_extension) return false;
  if (!side->stream) {
    report("WARNING: cannot open files '%s.blw' or '%s.BLW'\n", side->stem.c_str(),
           side->stem.c_str());
    return false;
  }
  std::string line;
  for (int number = 1; number <= 6; ++number) {
    if (!side->stream->read_line(line)) {
      report("WARNING: corrupt world file\n");
      return false;
    }
    const std::vector<std::string> words = {"", line};
    if (number == 1) read_second_word(words, width_);
    if (number == 4) {
      float negated = -height_;
      read_second_word(words, negated);
      height_ = -negated;
    }
    if (number == 5) read_second_word(words, x_centre_);
    if (number == 6) read_second_word(words, y_centre_);
  }
  return true;
}

bool LASreaderBIL::start_cells() {
  if (std::exchange(opened_for_counting_, false)) return true;
  stream_ = FileByteStreamIn::open(file_name_, kReadBufferSize);
  if (!stream_) return fail("ERROR: cannot reopen file '%s'\n", file_name_.c_str());
  return true;
}

std::optional<float> LASreaderBIL::next_value() {
  try {
    if (bits_ == 32) {
      return floating_ ? stream_->read<float>(order_)
                       : static_cast<float>(stream_->read<int32_t>(order_));
    }
    if (bits_ == 16) {
      return signed_ ? static_cast<float>(stream_->read<int16_t>(order_))
                     : static_cast<float>(stream_->read<uint16_t>(order_));
    }
    const uint8_t* cell = stream_->take(static_cast<size_t>(bands_));
    return signed_ ? static_cast<float>(static_cast<int8_t>(cell[0])) : static_cast<float>(cell[0]);
  } catch (const EndOfData&) {
    return std::nullopt;
  }
}

std::pair<double, double> LASreaderBIL::centre(int64_t line, int64_t cell) const {
  return {x_centre_ + static_cast<double>(cell) * width_,
          y_centre_ - static_cast<double>(line) * height_};
}

Triple LASreaderBIL::automatic_scale_factors() const {
  if (is_geographic()) return {1e-7, 1e-7, 0.01};
  return {width_ >= 0.5F ? 0.01 : 0.001, height_ >= 0.5F ? 0.01 : 0.001, 0.01};
}

}  // namespace quorvel
