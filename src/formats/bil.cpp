/*
 * Turns a block of binary raster cells into a run of values and the coordinates of their centres,
 * guided by a text header beside it. Opening gathers the header's settings, lets a complete world
 * file override the placing and cell sizes, works out the byte strides of band 1, and fills what
 * is still unset with defaults before the raster itself is opened. From then on `start_cells` sets
 * the offsets to the first cell, and each `next_value` returns one cell while moving them on,
 * skipping forward over padding and other bands. `start_cells` must therefore run before
 * `next_value`, and the placement must be known before either.
 */
#include "formats/bil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "options/arguments.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

constexpr int kReadBufferSize = 524288;
constexpr int kBitsPerByte = 8;

bool has_key(const std::string& line, std::string_view lower, std::string_view upper) {
  return contains(line, lower) || contains(line, upper);
}

// The words of a line of a side file.
std::vector<std::string> words_of_line(const std::string& line) {
  std::vector<std::string> words;
  size_t start = line.find_first_not_of(" \t\r");
  while (start != std::string::npos) {
    // For the last word `end` can be npos: `substr` then takes the rest, and the search below
    // finds nothing and ends the loop.
    const size_t end = line.find_first_of(" \t\r", start);
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(" \t\r", end);
  }
  return words;
}

// A missing or unreadable word leaves the field as it was, so the value set in `open_file` stands.
template <class T>
void read_second_word(const std::vector<std::string>& words, T& field) {
  if (words.size() < 2) return;
  if (const std::optional<T> value = scan_number<T>(words[1])) field = *value;
}

// A count of bytes of the header: the second word, a whole number of no fewer than 0. Prints its
// error.
bool read_byte_count(const std::vector<std::string>& words, std::optional<int64_t>& field) {
  const std::string word = words.size() < 2 ? "" : words[1];
  int64_t count = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
  // The number must fill the whole word: "12" passes, while "12a", "+12", "-3" and a number too
  // large for 64 bits are refused. `words[0]` exists because the caller found a key in the line.
  if (word.empty() || error != std::errc{} || end != word.data() + word.size() || count < 0) {
    report("ERROR: %s '%s' is no count of bytes\n", words[0].c_str(), word.c_str());
    return false;
  }
  field = count;
  return true;
}

// The side file named as the raster but for this extension, in lower or upper case, else in any
// other case (the first of those names in their order), and the name without extension.
struct SideFile {
  std::unique_ptr<FileByteStreamIn> stream;
  std::string stem;
};

// Searches the directory for names equal to the wanted one but for case, stem included, so that
// "Dem.Hdr" serves "dem.bil". A directory that cannot be listed gives no names instead of throwing
// a filesystem error.
std::unique_ptr<FileByteStreamIn> open_in_any_case(const std::string& stem,
                                                   std::string_view lower) {
  const std::filesystem::path wanted(stem + '.' + std::string(lower));
  const std::string wanted_name = wanted.filename().string();
  const std::filesystem::path directory =
      wanted.has_parent_path() ? wanted.parent_path() : std::filesystem::path(".");
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (equals_ignoring_case(name, wanted_name)) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the choice repeatable.
  std::ranges::sort(names);
  for (const std::string& name : names) {
    auto stream = FileByteStreamIn::open((wanted.parent_path() / name).string());
    if (stream) return stream;
  }
  return nullptr;
}

// Callers must test `no_extension` before they use the result, which is empty only then. If no
// side file opens, the result still carries the stem for their messages, with a null stream.
std::optional<SideFile> open_side_file(const std::string& raster, std::string_view lower,
                                       std::string_view upper, bool& no_extension) {
  // In "dem.bil" the search begins at index 4 and finds the dot at 3, leaving the stem "dem"; a
  // dot followed by a single character, as in "dem.b", is passed over.
  const size_t search_from = raster.size() >= 3 ? raster.size() - 3 : 0;
  const size_t dot = raster.rfind('.', search_from);
  no_extension = dot == std::string::npos;
  if (no_extension) return std::nullopt;
  const std::string stem = raster.substr(0, dot);
  for (const std::string_view extension : {lower, upper}) {
    auto stream = FileByteStreamIn::open(stem + '.' + std::string(extension));
    if (stream) return SideFile{std::move(stream), stem};
  }
  return SideFile{open_in_any_case(stem, lower), stem};
}

// How the bands of a raster of several bands follow one another.
enum class Interleaving { kByLine, kByPixel, kByBand };

// Nothing for a layout that is not known. Cells of several bands without a layout are read by
// pixel, as they always were.
std::optional<Interleaving> interleaving_of(const std::string& layout) {
  if (layout.empty() || layout == "bip" || layout == "BIP") return Interleaving::kByPixel;
  if (layout == "bil" || layout == "BIL") return Interleaving::kByLine;
  if (layout == "bsq" || layout == "BSQ") return Interleaving::kByBand;
  return std::nullopt;
}

// a * b + c, nothing where that leaves the range of int64_t.
std::optional<int64_t> times_plus(int64_t a, int64_t b, int64_t c) {
  int64_t product = 0, sum = 0;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) {
    return std::nullopt;
  }
  return sum;
}

}  // namespace

// The fields are reset first because the header sets only those it names. A failure of the header
// is final, while one of the world file leaves the header's placing in force and costs only a
// warning.
bool LASreaderBIL::open_file(const std::string& file_name) {
  stream_.reset();
  file_name_ = file_name;
  columns_ = rows_ = bands_ = bits_ = 0;
  floating_ = signed_ = false;
  order_ = std::endian::little;
  x_centre_ = y_centre_ = kUnsetBound;
  width_ = height_ = 0;
  no_data_ = -9999;
  layout_.clear();
  skip_bytes_ = band_row_bytes_ = total_row_bytes_ = band_gap_bytes_ = std::nullopt;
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
  if (!place_band_one()) return false;
  // Checked before the defaults below: an infinite size would pass for one greater than 0, and a
  // NaN would be replaced by 1 as if it had not been set.
  for (const auto& [name, size] : {std::pair{"xdim", width_}, std::pair{"ydim", height_}}) {
    if (!std::isfinite(size)) {
      return fail("ERROR: %s %g of '%s' is not a finite number\n", name, double{size},
                  file_name.c_str());
    }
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
    // Puts the lower edge at 0: with 4 rows of height 10 the top centre is 35, so the lowest is 35
    // - 30 = 5, half a cell above it.
    y_centre_ = (rows_ - 0.5) * height_;
    report("WARNING: ulycenter was not set. setting to %g\n", y_centre_);
  }
  stream_ = FileByteStreamIn::open(file_name, kReadBufferSize);
  if (!stream_) return fail_to_open(file_name);
  const std::optional<int64_t> size = stream_->size();
  // A cell takes at least one byte in each band, so a file with fewer bytes than bands cannot hold
  // even one cell. A stream of unknown size skips the test.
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
  // Lets the next `start_cells` use the stream just opened, which still stands at its first byte.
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
      } else {
        // Kept even when unknown, since `place_band_one` needs the layout only for several bands
        // and refuses an unknown one then.
        layout_ = words[1];
        if (!interleaving_of(layout_)) {
          report("WARNING: %s '%s' not recognized by LASreader_bil\n", words[0].c_str(),
                 words[1].c_str());
        }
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
    } else if (has_key(line, "skipbytes", "SKIPBYTES")) {
      // A bad byte count ends the parse, because it would shift the cells read, whereas an
      // unreadable number for the keys above keeps its default.
      if (!read_byte_count(words, skip_bytes_)) return false;
    } else if (has_key(line, "bandrowbytes", "BANDROWBYTES")) {
      if (!read_byte_count(words, band_row_bytes_)) return false;
    } else if (has_key(line, "totalrowbytes", "TOTALROWBYTES")) {
      if (!read_byte_count(words, total_row_bytes_)) return false;
    } else if (has_key(line, "bandgapbytes", "BANDGAPBYTES")) {
      if (!read_byte_count(words, band_gap_bytes_)) return false;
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
  // The cell width, two terms of rotation, the negated cell height, and the centre of the
  // upper-left cell. Only a whole file is used.
  constexpr int kLines = 6;
  std::optional<float> width, negated_height;
  std::optional<double> x_centre, y_centre;
  std::string line;
  for (int number = 1; number <= kLines; ++number) {
    if (!side->stream->read_line(line)) break;
    if (number == 1) width = scan_number<float>(line);
    if (number == 4) negated_height = scan_number<float>(line);
    if (number == 5) x_centre = scan_number<double>(line);
    if (number == 6) y_centre = scan_number<double>(line);
  }
  if (!width || !negated_height || !x_centre || !y_centre) {
    report("WARNING: corrupt world file\n");
    return false;
  }
  // Assigned only once all four are known, so a bad file never mixes with the header's values. A
  // fourth line of -30 gives a height of 30.
  width_ = *width;
  height_ = -*negated_height;
  x_centre_ = *x_centre;
  y_centre_ = *y_centre;
  return true;
}

// Works out the strides from the layout, then the end of the data. For 100 columns, 50 rows and 3
// bands of 8 bits, without padding, rows of band 1 lie 300 bytes apart by line and by pixel but
// 100 by band, and its cells lie 1, 3 and 1 bytes apart.
bool LASreaderBIL::place_band_one() {
  const int64_t cell = bits_ / kBitsPerByte;
  const int64_t row = columns_ * cell;  // Of one band, without anything after it.
  // With one band, every layout lays the cells out alike.
  const std::optional<Interleaving> interleaving =
      bands_ == 1 ? Interleaving::kByLine : interleaving_of(layout_);
  if (!interleaving) {
    return fail("ERROR: BIL layout '%s' of %d bands is not supported\n", layout_.c_str(), bands_);
  }
  const auto cannot_honour = [this](const char* key, int64_t count) {
    return fail(
        "ERROR: BIL %s %lld cannot be honoured for rows of %d cols of %d bits in %d bands "
        "of layout %s\n",
        key, static_cast<long long>(count), columns_, bits_, bands_,
        layout_.empty() ? "none" : layout_.c_str());
  };
  const auto exactly_a_row = [&](const char* key, const std::optional<int64_t>& given) {
    return !given || *given == row || cannot_honour(key, *given);
  };
  int64_t all_bands = row;  // The bytes of a row of every band.
  switch (*interleaving) {
    case Interleaving::kByLine: {
      // Rows of a band may be padded but not shorter than their cells: 100 cells of a byte with
      // `bandrowbytes` 104 and 3 bands give 312 bytes for all bands.
      const int64_t band_row = band_row_bytes_.value_or(row);
      const std::optional<int64_t> bands = times_plus(band_row, bands_, 0);
      if (band_row < row || !bands) return cannot_honour("bandrowbytes", band_row);
      all_bands = *bands;
      band_one_.cell_stride = cell;
      break;
    }
    case Interleaving::kByPixel:
      if (!exactly_a_row("bandrowbytes", band_row_bytes_)) return false;
      all_bands = row * bands_;  // Fits: the cells of several bands are bytes.
      band_one_.cell_stride = cell * bands_;
      break;
    case Interleaving::kByBand:
      if (!exactly_a_row("bandrowbytes", band_row_bytes_) ||
          !exactly_a_row("totalrowbytes", total_row_bytes_)) {
        return false;
      }
      band_one_.cell_stride = cell;
      break;
  }
  band_one_.row_stride = total_row_bytes_.value_or(all_bands);
  // A longer row is padding after the last band; a shorter one would make rows overlap.
  if (band_one_.row_stride < all_bands) return cannot_honour("totalrowbytes", band_one_.row_stride);
  band_one_.skip = skip_bytes_.value_or(0);
  // The data of all bands ends after their rows, and by band after the gap behind each but the
  // last too.
  std::optional<int64_t> end = times_plus(rows_, band_one_.row_stride, band_one_.skip);
  if (*interleaving == Interleaving::kByBand) {
    const std::optional<int64_t> band = times_plus(rows_, row, band_gap_bytes_.value_or(0));
    // With 50 rows of 100 bytes, 3 bands, a gap of 20 and nothing skipped, each further band adds
    // 5020 to the 5000 of the first, so the data ends at 15040.
    end = band && end ? times_plus(bands_ - 1, *band, *end) : std::nullopt;
  }
  // `end` is empty when a sum overflowed. Past this test the offsets of the cells of band 1, which
  // lie below `end`, fit in 64 bits.
  if (!end) return fail("ERROR: BIL cells of '%s' lie beyond any file\n", file_name_.c_str());
  band_one_.end = *end;
  return true;
}

bool LASreaderBIL::start_cells() {
  row_ = column_ = 0;
  row_start_ = next_ = band_one_.skip;
  if (std::exchange(opened_for_counting_, false)) return true;
  stream_ = FileByteStreamIn::open(file_name_, kReadBufferSize);
  if (!stream_) return fail("ERROR: cannot reopen file '%s'\n", file_name_.c_str());
  return true;
}

std::optional<float> LASreaderBIL::next_value() {
  const int64_t at = next_;
  // After the last cell of band 1, whatever follows the data of all bands is values beyond them.
  if (row_ == rows_) {
    next_ += bits_ / kBitsPerByte;
  } else if (++column_ < columns_) {
    next_ += band_one_.cell_stride;
  } else {
    column_ = 0;
    row_start_ += band_one_.row_stride;
    // After the last row this jumps to the end of all bands, so that cells of the other bands are
    // not taken for surplus values of band 1.
    next_ = ++row_ < rows_ ? row_start_ : band_one_.end;
  }
  try {
    // The offsets only grow, so skipping forward is enough and the stream need not seek. A skip
    // that fails ends the values, as the end of the data does.
    if (at > stream_->tell() && !stream_->skip(static_cast<uint64_t>(at - stream_->tell()))) {
      return std::nullopt;
    }
    if (bits_ == 32) {
      return floating_ ? stream_->read<float>(order_)
                       : static_cast<float>(stream_->read<int32_t>(order_));
    }
    if (bits_ == 16) {
      return signed_ ? static_cast<float>(stream_->read<int16_t>(order_))
                     : static_cast<float>(stream_->read<uint16_t>(order_));
    }
    const uint8_t cell = stream_->read_byte();
    // The byte 0xFF becomes -1 when signed and 255 otherwise.
    return signed_ ? static_cast<float>(static_cast<int8_t>(cell)) : static_cast<float>(cell);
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
  // Each axis follows its own cell size: width 1 with height 0.25 gives 0.01 in x and 0.001 in y.
  return {width_ >= 0.5F ? 0.01 : 0.001, height_ >= 0.5F ? 0.01 : 0.001, 0.01};
}

}  // namespace quorvel
