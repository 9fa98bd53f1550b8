#pragma once

#include <memory>
#include <optional>
#include <string>

#include "geometry/outline/line_writer.h"
#include "geometry/projection/projection_converter.h"

namespace quorvel {

// Turns an output file name into the writer of its format, chosen by the extension: .shp, .kml,
// .wkt or .txt, in any case (.pef is known but has no writer). The name can be edited
// first: a new directory, a suffix before the extension, characters cut before it.
class LINEoutputOpener {
 public:
  // Takes the format from the name's extension; an unknown one is printed and keeps the format
  // that was set before ("shp" at first). Then applies the directory, the cut and the suffix that
  // were set.
  void set_file_name(const std::optional<std::string>& name);
  // Nothing: the one that was set before.
  void set_directory(const std::optional<std::string>& directory = std::nullopt);
  void insert_suffix(const std::optional<std::string>& suffix = std::nullopt);
  // 0: the count that was set before.
  void cut_characters(int count = 0);

  void set_use_stdout(bool use_stdout) { use_stdout_ = use_stdout; }
  void set_ignore_z(bool ignore_z) { ignore_z_ = ignore_z; }
  void set_shp_z_attribute(bool z_attribute) { shp_z_attribute_ = z_attribute; }
  void set_shp_polygon(bool polygon) { shp_polygon_ = polygon; }
  void set_kml_clamp_to_ground(bool clamp) { kml_clamp_to_ground_ = clamp; }
  void set_kml_z_offset(float z_offset) { kml_z_offset_ = z_offset; }
  // Not owned; when set, a shapefile gets a .prj file beside it.
  void set_projection(const geoprojectionconverter* projection) { projection_ = projection; }

  // The writer of the format, open. `flag`: one placemark per polyline in KML, an attribute
  // table for a shapefile. Null, after a message, when it cannot be opened, and without one for
  // the format "pef".
  std::unique_ptr<LINEwriter> open(bool flag) const;
  // The .prj text of the projection, beside the name (or the file name), named as
  // `shapefile_companion` says.
  bool write_prj(const std::optional<std::string>& name = std::nullopt) const;

  const std::optional<std::string>& file_name() const { return file_name_; }
  const std::string& format() const { return format_; }

 private:
  std::optional<std::string> directory_, file_name_, suffix_;
  int cut_ = 0;
  std::string format_ = "shp";
  bool shp_z_attribute_ = false;
  bool use_stdout_ = false;
  bool ignore_z_ = false;
  bool kml_clamp_to_ground_ = true;
  float kml_z_offset_ = 0;
  bool shp_polygon_ = false;
  const geoprojectionconverter* projection_ = nullptr;
};

}  // namespace quorvel
