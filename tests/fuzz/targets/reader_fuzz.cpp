#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "las/las_reader.h"
#include "open/reader_kind.h"
#include "stream/byte_stream_in.h"
#include "targets/fuzz_targets.h"

namespace quorvel {
namespace {

// Compressed data may hold this many points in a few bytes, rightly: a pass stops there, so that
// only a true hang takes long.
constexpr int64_t kMostPointsPerPass = 4096;

// Reads what a program would read, then seeks back and forth where the format can.
int64_t drain(LASreader& reader) {
  int64_t delivered = 0;
  while (delivered < kMostPointsPerPass && reader.read_point()) ++delivered;
  for (const int64_t target : {reader.point_count - 1, delivered / 2, int64_t{0}, delivered - 1}) {
    if (reader.seek(target)) reader.read_point();
  }
  return delivered;
}

// Whether the points are of the LAS 1.4 kinds, whose layers a mask may pass over.
bool read_las(std::span<const uint8_t> data, uint32_t decompression_mask) {
  LASreaderLAS reader;
  LASreadOptions options;
  options.decompression_mask = decompression_mask;
  if (!reader.open(std::make_unique<MemoryByteStreamIn>(data), options)) return false;
  const int64_t delivered = drain(reader);
  // Points that end early must end with an error, never silently.
  if (delivered < kMostPointsPerPass && delivered < reader.point_count && !reader.failed()) {
    std::abort();
  }
  return reader.point.extended_point_type;
}

// A folder of this process's own, for inputs that are read by their file names.
class Scratch {
 public:
  Scratch()
      : path_(std::filesystem::temp_directory_path() /
              ("quorvel_fuzz_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { std::filesystem::remove_all(path_); }

  std::string write(const std::string& name, std::span<const uint8_t> bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

const Scratch& scratch() {
  static const Scratch folder;
  return folder;
}

// The input as a file of this name, opened by the reader that the name chooses, as the programs
// open their inputs.
void read_file_named(std::span<const uint8_t> data, const std::string& name,
                     const ReaderSettings& settings = {}) {
  const std::string file = scratch().write(name, data);
  std::unique_ptr<LASreader> reader = reader_kind_of(file).open(file, settings);
  if (reader) drain(*reader);
}

}  // namespace

void fuzz_las(std::span<const uint8_t> data) { read_las(data, LAYER_ALL); }

void fuzz_laz(std::span<const uint8_t> data) {
  // Layered data skips the layers that are not wanted.
  if (read_las(data, LAYER_ALL)) read_las(data, LAYER_Z | LAYER_GPS_TIME);
}

void fuzz_text(std::span<const uint8_t> data) {
  ReaderSettings settings;
  read_file_named(data, "input.txt", settings);
  // The columns are those that a short first line names.
  constexpr size_t kLongestParseString = 16;
  const auto end_of_line = std::ranges::find(data, uint8_t{'\n'});
  const std::string first_line(data.begin(), end_of_line);
  settings.text.parse_string = first_line.size() <= kLongestParseString ? first_line : "txyzirnac";
  settings.text.populate_header = true;
  read_file_named(data, "input.txt", settings);
}

void fuzz_bin(std::span<const uint8_t> data) { read_file_named(data, "input.bin"); }
void fuzz_qfit(std::span<const uint8_t> data) { read_file_named(data, "input.qi"); }
void fuzz_shp(std::span<const uint8_t> data) { read_file_named(data, "input.shp"); }
void fuzz_asc(std::span<const uint8_t> data) { read_file_named(data, "input.asc"); }
void fuzz_dtm(std::span<const uint8_t> data) { read_file_named(data, "input.dtm"); }

void fuzz_ply(std::span<const uint8_t> data) {
  ReaderSettings settings;
  read_file_named(data, "input.ply", settings);
  settings.text.populate_header = true;
  read_file_named(data, "input.ply", settings);
}

void fuzz_bil(std::span<const uint8_t> data) {
  const auto header_size = static_cast<size_t>(std::ranges::find(data, uint8_t{0}) - data.begin());
  scratch().write("input.hdr", data.first(header_size));
  read_file_named(data.subspan(std::min(header_size + 1, data.size())), "input.bil");
}

}  // namespace quorvel
