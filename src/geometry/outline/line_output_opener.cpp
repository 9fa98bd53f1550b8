/*
 * Keeps an output name together with the edits and settings that apply to it, and builds a writer
 * from them on request. A new name goes through the stored edits at once, in a fixed order; an
 * edit given later changes the current name directly. The format is taken from the extension
 * before the edits are applied, so they do not affect it. `open` reads the settings as they are at
 * that moment and returns a writer ready for vertices.
 */
#include "geometry/outline/line_output_opener.h"

#include <array>

#include "geometry/outline/kml_writer.h"
#include "geometry/outline/shapefile_names.h"
#include "geometry/outline/shp_writer.h"
#include "geometry/outline/txt_writer.h"
#include "geometry/outline/wkt_writer.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

namespace {

constexpr std::array<const char*, 5> kFormats{"shp", "kml", "wkt", "txt", "pef"};

// The position of the last of `characters` at a position of 1 or more.
std::optional<size_t> last_of(const std::string& name, const char* characters) {
  const size_t found = name.find_last_of(characters);
  if (found == std::string::npos || found == 0) return std::nullopt;
  return found;
}

}  // namespace

void LINEoutputOpener::set_file_name(const std::optional<std::string>& name) {
  file_name_.reset();
  if (!name) return;
  // Something has to stand before the extension, so ".shp" alone is reported as a bad name.
  if (name->size() > 4) {
    const std::string_view extension = std::string_view(*name).substr(name->size() - 4);
    bool known = false;
    for (const char* format : kFormats) {
      if (extension[0] == '.' && equals_ignoring_case(extension.substr(1), format)) {
        // The lower-case spelling from the list is stored, which lets `open` compare it exactly.
        format_ = format;
        known = true;
      }
    }
    if (!known) {
      report(
          "ERROR: unknown file format. file name '%s' must end in\n"
          "       *.shp *.kml *.wkt *.txt *.pef\n",
          name->c_str());
    }
  } else {
    report(
        "ERROR: bad file name. file name '%s' must end in\n"
        "       *.shp *.kml *.wkt *.txt *.pef\n",
        name->c_str());
  }
  file_name_ = name;
  if (directory_) set_directory();
  // Cutting comes before the suffix, so that the suffix itself is not cut: with a cut of 4 and the
  // suffix "_out", "tile_001.shp" becomes "tile.shp" and then "tile_out.shp".
  if (cut_ != 0) cut_characters();
  if (suffix_) insert_suffix();
}

void LINEoutputOpener::set_directory(const std::optional<std::string>& directory) {
  if (directory) directory_ = directory;
  if (!directory_ || !file_name_) return;
  // Either kind of slash ends the old directory, but the new one is joined with a backslash:
  // "C:\out" and "in/a.shp" give "C:\out\a.shp".
  const std::optional<size_t> separator = last_of(*file_name_, "/\\");
  const std::string file = separator ? file_name_->substr(*separator + 1) : *file_name_;
  file_name_ = format_text("%s\\%s", directory_->c_str(), file.c_str());
}

void LINEoutputOpener::insert_suffix(const std::optional<std::string>& suffix) {
  if (suffix) suffix_ = suffix;
  if (!suffix_ || !file_name_) return;
  const std::optional<size_t> found = last_of(*file_name_, "./\\");
  // If a slash comes after the last dot, that dot belongs to a directory: "run.1/lines" with "_a"
  // becomes "run.1/lines_a".
  if (found && (*file_name_)[*found] == '.') {
    file_name_->insert(*found, *suffix_);
  } else {
    *file_name_ += *suffix_;
  }
}

void LINEoutputOpener::cut_characters(int count) {
  if (count != 0) cut_ = count;
  if (cut_ <= 0 || !file_name_) return;
  const std::optional<size_t> found = last_of(*file_name_, "./\\");
  const size_t end = found && (*file_name_)[*found] == '.' ? *found : file_name_->size();
  // Capped, since `end - cut` is unsigned and would wrap below zero: a cut of 5 turns "ab.shp"
  // into ".shp".
  const size_t cut = std::min(end, static_cast<size_t>(cut_));
  file_name_->erase(end - cut, cut);
}

std::unique_ptr<LINEwriter> LINEoutputOpener::open(bool flag) const {
  // For the text formats a missing file name also means the standard output; a shapefile ignores
  // this choice and needs a real name.
  const std::optional<std::string> text_name = use_stdout_ ? std::nullopt : file_name_;
  std::unique_ptr<LINEwriter> writer;
  if (format_ == "kml") {
    auto kml = std::make_unique<KMLwriter>();
    if (!kml->open(text_name, flag)) {
      report("ERROR: cannot open KMLwriter\n");
      return nullptr;
    }
    kml->set_clamp_to_ground(kml_clamp_to_ground_);
    kml->set_z_offset(kml_z_offset_);
    writer = std::move(kml);
  } else if (format_ == "shp") {
    auto shp = std::make_unique<SHPwriter>();
    const int32_t type = shp_polygon_ ? SHPwriter::kPolygonZ : SHPwriter::kPolyLineZ;
    // With 0 vertices per record, a record ends with its polyline and not at a count.
    if (!file_name_ || !shp->open(*file_name_, type, 0, flag, shp_z_attribute_)) {
      report("ERROR: cannot open SHPwriter\n");
      return nullptr;
    }
    if (projection_) write_prj(file_name_);
    writer = std::move(shp);
  } else if (format_ == "txt") {
    auto txt = std::make_unique<TXTwriter>();
    if (!txt->open(text_name)) {
      report("ERROR: cannot open TXTwriter\n");
      return nullptr;
    }
    writer = std::move(txt);
  } else if (format_ == "wkt") {
    auto wkt = std::make_unique<WKTwriter>();
    if (!wkt->open(text_name)) {
      report("ERROR: cannot open WKTwriter\n");
      return nullptr;
    }
    writer = std::move(wkt);
  } else {
    return nullptr;
  }
  writer->set_ignore_z(ignore_z_);
  return writer;
}

bool LINEoutputOpener::write_prj(const std::optional<std::string>& name) const {
  if (!projection_) {
    report("ERROR: cannot produce prj file without geoprojectionconverter\n");
    return false;
  }
  if (!projection_->is_projection_set(true)) return false;
  const std::optional<std::string> text = projection_->get_prj_string(true);
  if (!text) {
    report("ERROR: cannot get prj string from geoprojectionconverter\n");
    return false;
  }
  const std::optional<std::string> beside = name ? name : file_name_;
  if (!beside) {
    report("ERROR: cannot produce prj file without file name\n");
    return false;
  }
  const std::string prj_name = shapefile_companion(*beside, "prj");
  std::unique_ptr<FileByteStreamOut> output = FileByteStreamOut::open(prj_name);
  if (!output) {
    report("ERROR: cannot open '%s' for write\n", prj_name.c_str());
    return false;
  }
  output->write_text(*text);
  return output->close();
}

}  // namespace quorvel
