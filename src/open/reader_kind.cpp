/*
 * Picks, from a file name, the function that opens it as a source of points. A constant ReaderKind
 * pairs a format's names with its open function, and a table of extensions points at these
 * constants. reader_kind_of searches that table and returns a reference to a constant, which stays
 * valid for the whole run. Nothing is opened until the caller calls open on it with the name and
 * the settings.
 */
#include "open/reader_kind.h"

#include <array>

#include "formats/asc.h"
#include "formats/bil.h"
#include "formats/bin.h"
#include "formats/dtm.h"
#include "formats/ply.h"
#include "formats/qfit.h"
#include "formats/reader_variants.h"
#include "formats/shp.h"
#include "formats/txt_reader.h"
#include "las/rescaling_las_reader.h"
#include "platform/text.h"

namespace quorvel {
namespace {

std::unique_ptr<LASreader> open_las(const std::string& name, const ReaderSettings& settings) {
  auto reader = make_las_reader(settings.rescaling);
  // When opening fails, the local still owns the reader and destroys it on return, so the caller
  // gets null and has nothing to release.
  return reader->open_file(name, settings.las) ? std::move(reader) : nullptr;
}

// The plain reader of a format whose files hold integers or cells, or a variant of it.
template <class Family>
std::unique_ptr<LASreader> open_family(const std::string& name, const ReaderSettings& settings) {
  return open_variant<Family>(settings.rescaling, name);
}

std::unique_ptr<LASreader> open_asc(const std::string& name, const ReaderSettings& settings) {
  return open_variant<LASreaderASC>(settings.rescaling, name, settings.text.comma_not_point);
}

// The readers of text take new scale factors and offsets as presets.
std::unique_ptr<LASreader> open_ply(const std::string& name, const ReaderSettings& settings) {
  auto reader = std::make_unique<LASreaderPLY>();
  // With the neutral values, 0 to add and 1 to multiply by, the setters are not called and the
  // reader stays as it was made.
  if (settings.text.translate_intensity != 0) {
    reader->set_intensity_translation(settings.text.translate_intensity);
  }
  if (settings.text.scale_intensity != 1)
    reader->set_intensity_scale(settings.text.scale_intensity);
  reader->preset_scale_factors(settings.rescaling.scale_factors);
  reader->preset_offsets(settings.rescaling.offsets);
  return reader->open_file(name, settings.text.populate_header) ? std::move(reader) : nullptr;
}

std::unique_ptr<LASreader> open_txt(const std::string& name, const ReaderSettings& settings) {
  auto reader = std::make_unique<LASreaderTXT>();
  reader->preset_scale_factors(settings.rescaling.scale_factors);
  reader->preset_offsets(settings.rescaling.offsets);
  return reader->open_file(name, settings.text) ? std::move(reader) : nullptr;
}

constexpr ReaderKind kLAS{"las", "LAS", open_las};
constexpr ReaderKind kBIN{"bin", "BIN", open_family<LASreaderBIN>};
constexpr ReaderKind kSHP{"shp", "SHP", open_family<LASreaderSHP>};
constexpr ReaderKind kASC{"asc", "ASC", open_asc};
constexpr ReaderKind kBIL{"bil", "BIL", open_family<LASreaderBIL>};
constexpr ReaderKind kDTM{"dtm", "DTM", open_family<LASreaderDTM>};
constexpr ReaderKind kQFIT{"qfit", "QFIT", open_family<LASreaderQFIT>};

constexpr ReaderKind kPLY{"ply", "PLY", open_ply};
constexpr ReaderKind kTXT{"txt", "TXT", open_txt};

struct Extension {
  std::string_view lower;
  std::string_view upper;
  const ReaderKind* kind;
};

// The order of the rows decides when a name holds several extensions: "a.las.bin" opens as LAS.
// The size must equal the number of rows, since a missing row would leave an entry with an empty
// extension and a null kind.
constexpr std::array<Extension, 9> kExtensions{{
    {".las", ".LAS", &kLAS},
    {".laz", ".LAZ", &kLAS},
    {".bin", ".BIN", &kBIN},
    {".shp", ".SHP", &kSHP},
    {".asc", ".ASC", &kASC},
    {".bil", ".BIL", &kBIL},
    {".dtm", ".DTM", &kDTM},
    {".ply", ".PLY", &kPLY},
    {".qi", ".QI", &kQFIT},
}};

}  // namespace

const ReaderKind& text_reader_kind() { return kTXT; }

// The pass in lower and upper case comes first, so that a name whose extensions differ in their
// case (as "a.Las.bin") keeps the reader that it has always had.
const ReaderKind& reader_kind_of(std::string_view file_name) {
  // For "a.Las.bin" this pass misses ".Las" and finds ".bin", so the answer is BIN; the second
  // pass alone would answer LAS.
  for (const Extension& extension : kExtensions) {
    if (contains(file_name, extension.lower) || contains(file_name, extension.upper)) {
      return *extension.kind;
    }
  }
  for (const Extension& extension : kExtensions) {
    if (contains_ignoring_case(file_name, extension.lower)) return *extension.kind;
  }
  return kTXT;
}

}  // namespace quorvel
