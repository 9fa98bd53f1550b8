#include "measure/result_file.h"

#include "lib/platform/text.h"
#include "measure/number_text.h"
#include "measure/result_thinning.h"

namespace quorvel {

std::unique_ptr<FileByteStreamOut> open_result_file(const MeasureOptions& options,
                                                    const std::vector<std::string>& header_lines) {
  if (!options.result_file_name) return nullptr;
  std::unique_ptr<FileByteStreamOut> file = FileByteStreamOut::open(*options.result_file_name);
  if (!file) {
    report("WARNING: cannot open output file '%s'.\n", options.result_file_name->c_str());
    return nullptr;
  }
  for (const std::string& line : header_lines) file->write_text(line);
  return file;
}

std::string world_text(const LASscaleOffset& scaling, const RawPoint& raw) {
  std::string text;
  for (const Axis axis : kAxes) {
    append_fixed(text, scaling.to_world(axis, raw[axis]), 2);
    text += ' ';
  }
  return text;
}

bool close_result_file(const MeasureOptions& options, std::unique_ptr<FileByteStreamOut> file,
                       uint32_t check_points, const std::vector<std::string>& header_lines) {
  if (!file) return true;
  if (!file->close()) return false;
  file.reset();
  if (options.max_number == 0 || options.max_number >= check_points) return true;
  std::string header;
  for (const std::string& line : header_lines) header += line;
  return thin_result_file(*options.result_file_name, options.max_number, check_points, header,
                          options.verbose);
}

}  // namespace quorvel
