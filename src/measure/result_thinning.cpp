#include "measure/result_thinning.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/file.h"
#include "platform/stopwatch.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

void report_not_regular(const std::string& name) {
  report("ERROR: cannot thin '%s' with '-max_number': it is not a regular file\n", name.c_str());
}

// The name of the regular file that the name leads to: the name itself, or where its links end.
std::optional<std::string> regular_file_behind(const std::string& name) {
  std::error_code error;
  std::filesystem::path file = name;
  if (std::filesystem::is_symlink(file, error)) file = std::filesystem::canonical(file, error);
  if (error || !std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
    return std::nullopt;
  }
  return file.string();
}

}  // namespace

bool can_thin_result_file(const std::string& name) {
  if (!file_exists(name) || is_regular_file(name)) return true;
  report_not_regular(name);
  return false;
}

bool thin_result_file(const std::string& result_name, uint32_t keep, uint32_t check_points,
                      std::string_view header, bool verbose) {
  Stopwatch stopwatch;
  if (verbose) report("\nkeeping only %u of %u check points.\n", keep, check_points);
  const std::optional<std::string> file = regular_file_behind(result_name);
  if (!file) {
    report_not_regular(result_name);
    return false;
  }
  const std::string& name = *file;
  const std::string temporary = name + "_temp";
  std::remove(temporary.c_str());
  if (std::rename(name.c_str(), temporary.c_str()) != 0) {
    report("ERROR: cannot move output file '%s' to '%s'.\n", name.c_str(), temporary.c_str());
    return false;
  }
  const std::unique_ptr<FileByteStreamIn> in = FileByteStreamIn::open(temporary);
  if (!in) {
    report("ERROR: cannot open moved output file '%s'.\n", temporary.c_str());
    return false;
  }
  const std::unique_ptr<FileByteStreamOut> out = FileByteStreamOut::open(name);
  if (!out) {
    report("ERROR: cannot reopen output file '%s'.\n", name.c_str());
    return false;
  }
  std::string line;
  int number = 0;
  for (size_t begin = 0; begin < header.size(); ++number) {
    const size_t end = std::min(header.find('\n', begin), header.size() - 1) + 1;
    if (!in->read_line(line)) {
      report("ERROR: cannot read header line %d from moved output file '%s'.\n", number + 1,
             temporary.c_str());
      return false;
    }
    if (!out->write_text(header.substr(begin, end - begin))) {
      report("ERROR: cannot rewrite header line %d to output file '%s'.\n", number + 1,
             name.c_str());
      return false;
    }
    begin = end;
  }
  const uint32_t gap = check_points / keep;
  uint32_t longer_gaps = check_points % keep;
  uint32_t countdown = gap;
  while (in->read_line(line)) {
    if (countdown != 1) {
      --countdown;
      continue;
    }
    if (!out->write_text(line) || !out->write_byte('\n')) {
      report("ERROR: cannot rewrite header to output file '%s'.\n", name.c_str());
      return false;
    }
    countdown = gap;
    if (longer_gaps > 0) {
      ++countdown;
      --longer_gaps;
    }
  }
  if (in->failed()) {
    report("ERROR: cannot read moved output file '%s'.\n", temporary.c_str());
    return false;
  }
  if (!out->close()) return false;
  std::remove(temporary.c_str());
  if (verbose) report("took %g secs.\n", stopwatch.lap());
  return true;
}

}  // namespace quorvel
