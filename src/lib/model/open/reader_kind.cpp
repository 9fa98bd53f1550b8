/*
 * Picks the kind of reader for a file from its name, through a table that leads from extensions to
 * kinds. A kind carries the function that opens it, which either gives a reader or reports an
 * error and gives null.
 */
#include "lib/model/open/reader_kind.h"

#include <array>

#include "lib/model/las/rescaling_las_reader.h"

namespace quorvel {
namespace {

std::unique_ptr<LASreader> open_las(const std::string& name, const ReaderSettings& settings) {
  auto reader = make_las_reader(settings.rescaling);
  // If opening fails, the reader is destroyed on return and the caller gets null.
  return reader->open_file(name, settings.las) ? std::move(reader) : nullptr;
}

std::unique_ptr<LASreader> refuse(const std::string& name, const ReaderSettings& /*settings*/) {
  report("ERROR: the format of '%s' is not supported\n", name.c_str());
  return nullptr;
}

constexpr ReaderKind kLAS{"las", "LAS", open_las};
constexpr ReaderKind kBIN{"bin", "BIN", refuse};
constexpr ReaderKind kSHP{"shp", "SHP", refuse};
constexpr ReaderKind kASC{"asc", "ASC", refuse};
constexpr ReaderKind kBIL{"bil", "BIL", refuse};
constexpr ReaderKind kDTM{"dtm", "DTM", refuse};
constexpr ReaderKind kQFIT{"qfit", "QFIT", refuse};

constexpr ReaderKind kPLY{"ply", "PLY", refuse};
constexpr ReaderKind kTXT{"txt", "TXT", refuse};

struct Extension {
  std::string_view lower;
  std::string_view upper;
  const ReaderKind* kind;
};

// Rows are tried from top to bottom and the first match wins. The kinds are held by address, which
// stays valid because they are constants of static duration.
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

const ReaderKind& reader_kind_of(std::string_view file_name) {
  for (const Extension& extension : kExtensions) {
    if (contains(file_name, extension.lower) || contains(file_name, extension.upper)) {
      return *extension.kind;
    }
  }
  // Names that match no row count as text, which is why TXT has no row of its own.
  return kTXT;
}

}  // namespace quorvel
