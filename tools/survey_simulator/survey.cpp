/*
 * Checks a survey's settings, then writes its strips one after another, either all into one output
 * or each into its own. Every output gets its own header, blank point and writer, and a fresh
 * Scanner for each strip sends its points to that writer. The first failure ends the whole run,
 * and outputs finished before it stay in place.
 */
#include "survey_simulator/survey.h"

#include <cmath>
#include <utility>

#include "open/output_opener.h"
#include "platform/text.h"
#include "point/quenza_setup.h"
#include "survey_simulator/scanner.h"

namespace quorvel {
namespace {

// Reports only the first unmet demand. Infinities and NaN fail too, the latter because every
// comparison with NaN is false. The upper limit on strips lets strip + 1 fit the 16-bit source ID.
bool is_possible(const Survey& survey, int files) {
  const auto is_positive = [](double value) { return std::isfinite(value) && value > 0; };
  const std::pair<bool, const char*> demands[] = {
      {survey.strips >= 1 && survey.strips <= 65535, "from 1 to 65535 strips"},
      {files == 1 || files == survey.strips, "one output name, or one for each strip"},
      {is_positive(survey.length) && is_positive(survey.width), "a positive length and width"},
      {is_positive(survey.density), "a positive density"},
      {is_positive(survey.scale_factor), "a positive scale factor"},
      {survey.overlap >= 0 && survey.overlap <= 1, "an overlap from 0 to 1"},
      {survey.point_format >= 0 && survey.point_format <= 10, "a point format from 0 to 10"},
  };
  for (const auto& [met, demand] : demands) {
    if (met) continue;
    report("ERROR: a survey needs %s\n", demand);
    return false;
  }
  return true;
}

LASheader header_of(const Survey& survey) {
  constexpr uint16_t kAdjustedStandardTime = 1;
  LASheader header;
  header.generating_software = FixedText<32>("simulate_survey");
  header.global_encoding = kAdjustedStandardTime;
  header.point_data_format = static_cast<uint8_t>(survey.point_format);
  header.point_data_record_length = base_point_size(header.point_data_format);
  if (survey.point_format >= 4) {
    header.version_minor = survey.point_format >= kFirstExtendedPointType ? 4 : 3;
  }
  header.set_scale_factors({survey.scale_factor, survey.scale_factor, survey.scale_factor});
  // Coordinates are stored as 32-bit integers relative to these offsets. Without them, a northing
  // of 4,000,000 at a scale of 0.001 would need 4,000,000,000 steps, which is out of range.
  header.set_offsets({Survey::kEasting, Survey::kNorthing, 0});
  return header;
}

bool write_strips(const Survey& survey, int first, int count, const std::string& name) {
  LASheader header = header_of(survey);
  // A tile of several strips has no single source, so its ID keeps the default.
  if (count == 1) header.file_source_ID = static_cast<uint16_t>(first + 1);
  LASpointRecord blank;
  LASoutputOpener opener;
  opener.set_file_name(name);
  const auto writer = header.init_point(blank) ? opener.open(header) : nullptr;
  if (!writer) return false;
  for (int strip = first; strip < first + count; ++strip) {
    if (!Scanner(survey, strip, blank, *writer).fly()) return false;
  }
  return writer->finalize_header(header, true, false) && writer->close(true);
}

}  // namespace

bool write_survey(const Survey& survey, std::span<const std::string> file_names) {
  const auto files = static_cast<int>(file_names.size());
  if (!is_possible(survey, files)) return false;
  // The check above rules out zero files and uneven shares: 6 strips give 6 for one name, or 1
  // each for six names, where `first` runs from 0 to 5.
  const int strips_in_a_file = survey.strips / files;
  int first = 0;
  for (const std::string& name : file_names) {
    if (!write_strips(survey, first++, strips_in_a_file, name)) return false;
  }
  return true;
}

}  // namespace quorvel
