/*
 * Turns an output name and a format into an open writer. set_file_name settles the name: it adds a
 * missing extension or takes the format from the one given, then applies the directory, cut and
 * suffix held at that moment. open chooses the writer by format, and the method for each format
 * prefers the file name over standard output. Their results pass through checked, which reports a
 * failure and returns null.
 */
#include "open/output_opener.h"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/bin.h"
#include "formats/qfit.h"
#include "formats/txt_writer.h"
#include "formats/vrml.h"
#include "platform/file_names.h"
#include "platform/text.h"

namespace quorvel {
namespace {

constexpr size_t kLongestExtension = 3;

struct Extension {
  std::string_view lower;
  FormatCode format;
};

constexpr std::array<Extension, 6> kExtensions{{
    {"laz", FormatCode::kLAZ},
    {"las", FormatCode::kLAS},
    {"bin", FormatCode::kBIN},
    {"qi", FormatCode::kQFIT},
    {"wrl", FormatCode::kVRML},
    {"txt", FormatCode::kTXT},
}};

// An extension of at most three characters holds the text of one known extension at most, so its
// case cannot change which one it is.
FormatCode format_of(std::string_view extension) {
  for (const Extension& known : kExtensions) {
    // The extension only has to contain the known text, in any case, so "LAZ" gives kLAZ. One that
    // matches nothing, such as "asc", falls through to kTXT.
    if (contains_ignoring_case(extension, known.lower)) return known.format;
  }
  return FormatCode::kTXT;
}

std::string_view extension_of(FormatCode format) {
  const auto* known = std::ranges::find(kExtensions, format, &Extension::format);
  // kNone is not in the table, so a name completed before a format is chosen gets "las".
  return known == kExtensions.end() ? "las" : known->lower;
}

// The position of the point before the extension, else the end of the name.
size_t end_of_stem(const std::string& name) {
  // The separators are searched too, so that a point in a directory name is not mistaken for the
  // one sought: in "a.b/c" the last hit is '/', and the end of the name is returned. A point at
  // position 0 does not count either.
  const size_t last = name.find_last_of("./:\\");
  return last != std::string::npos && last > 0 && name[last] == '.' ? last : name.size();
}

}  // namespace

void LASoutputOpener::set_file_name(const std::string& name) {
  std::string& own = file_name_.emplace(trim_end(name, " "));
  const std::string_view bare = bare_file_name(own);
  const size_t point = bare.rfind('.');
  // More than three characters after the point belong to the name: "tile.1234" with kLAZ becomes
  // "tile.1234.laz". The view in bare points into own, whose buffer the append may move, so it
  // must not be used after that.
  if (point == std::string_view::npos || bare.size() - point - 1 > kLongestExtension) {
    (own += '.') += extension_of(format);
  } else if (!format_specified) {
    // A format that was chosen explicitly stays, even when the extension says otherwise.
    format = format_of(bare.substr(point + 1));
  }
  // The order decides the result: from "tile_01.laz", cutting 3 and then adding "_g" gives
  // "tile_g.laz", while adding first would let the cut take the suffix and give "tile_0.laz".
  if (directory) set_directory(*directory);
  cut_characters(cut);
  insert_suffix(appendix);
}

void LASoutputOpener::set_directory(const std::string& new_directory) {
  if (file_name_) file_name_ = new_directory + '/' + std::string(bare_file_name(*file_name_));
}

void LASoutputOpener::cut_characters(size_t count) {
  if (!file_name_) return;
  const size_t end = end_of_stem(*file_name_);
  // Without this limit end - count would wrap around, as both are unsigned.
  count = std::min(count, end);
  file_name_->erase(end - count, count);
}

void LASoutputOpener::insert_suffix(const std::string& suffix) {
  if (file_name_) file_name_->insert(end_of_stem(*file_name_), suffix);
}

std::unique_ptr<LASwriter> LASoutputOpener::open(const LASheader& header) const {
  // Tested first, so it wins over a file name and standard output and needs neither. The LAS
  // writer is used whatever the format.
  if (to_nothing) {
    auto writer = std::make_unique<LASwriterLAS>();
    if (writer->open_nothing(header, las_options())) return writer;
    report("ERROR: cannot open laswriterlas to NULL\n");
    return nullptr;
  }
  if (!file_name_ && !to_stdout) {
    report("ERROR: no laswriter output specified\n");
    return nullptr;
  }
  switch (format) {
    case FormatCode::kNone:
    case FormatCode::kLAS:
    case FormatCode::kLAZ: return open_las(header);
    case FormatCode::kBIN: return open_bin(header);
    case FormatCode::kQFIT: return open_qfit(header);
    case FormatCode::kVRML: return open_vrml(header);
    case FormatCode::kTXT: return open_txt(header);
    default: report("ERROR: unknown format %d\n", static_cast<int>(format)); return nullptr;
  }
}

std::unique_ptr<LASwriter> LASoutputOpener::open_bin(const LASheader& header) const {
  constexpr char kVersion[] = "ts8";
  constexpr int kBufferSize = 262144;
  auto writer = std::make_unique<LASwriterBIN>();
  // open has already made sure that standard output was asked for when there is no file name.
  const bool opened = file_name_ ? writer->open_file(*file_name_, header, kVersion, kBufferSize)
                                 : writer->open_stdio(header, kVersion);
  return checked(std::move(writer), opened, "bin");
}

std::unique_ptr<LASwriter> LASoutputOpener::open_qfit(const LASheader& header) const {
  constexpr int kVersion = 40;
  constexpr int kBufferSize = 65536;
  auto writer = std::make_unique<LASwriterQFIT>();
  const bool opened = file_name_ ? writer->open_file(*file_name_, header, kVersion, kBufferSize)
                                 : writer->open_stdio(header, kVersion);
  return checked(std::move(writer), opened, "qfit");
}

std::unique_ptr<LASwriter> LASoutputOpener::open_vrml(const LASheader& header) const {
  auto writer = std::make_unique<LASwriterWRL>();
  const bool opened = file_name_ ? writer->open_file(*file_name_, header, parse_string)
                                 : writer->open_stdio(header, parse_string);
  return checked(std::move(writer), opened, "wrl");
}

std::unique_ptr<LASwriter> LASoutputOpener::open_txt(const LASheader& header) const {
  auto writer = std::make_unique<LASwriterTXT>();
  // pts wins when both are set.
  if (pts) {
    writer->set_pts_output(true);
  } else if (ptx) {
    writer->set_ptx_output(true);
  }
  const bool opened = file_name_ ? writer->open_file(*file_name_, header, parse_string, separator)
                                 : writer->open_stdio(header, parse_string, separator);
  if (opened && scale_rgb != 1) writer->set_rgb_scale(scale_rgb);
  return checked(std::move(writer), opened, "txt");
}

LASwriteOptions LASoutputOpener::las_options() const {
  LASwriteOptions options{.chunk_size = chunk_size, .io_buffer_size = io_obuffer_size};
  // Any other format, kNone included, keeps the default compressor of LASwriteOptions.
  if (format == FormatCode::kLAZ) {
    options.compressor =
        layered_compression ? Compressor::kLayeredChunked : Compressor::kPointwiseChunked;
  }
  return options;
}

std::unique_ptr<LASwriter> LASoutputOpener::open_las(const LASheader& header) const {
  auto writer = std::make_unique<LASwriterLAS>();
  const bool opened = file_name_ ? writer->open_file(*file_name_, header, las_options())
                                 : writer->open_stdio(header, las_options());
  return checked(std::move(writer), opened, "las");
}

std::unique_ptr<LASwriter> LASoutputOpener::checked(std::unique_ptr<LASwriter> writer, bool opened,
                                                    const char* kind) const {
  // The writer is owned here: success hands it on to the caller, and failure destroys it on
  // return.
  if (opened) return writer;
  if (file_name_) {
    report("ERROR: cannot open laswriter%s with file name '%s'\n", kind, file_name_->c_str());
  } else {
    report("ERROR: cannot open laswriter%s to stdout\n", kind);
  }
  return nullptr;
}

}  // namespace quorvel
