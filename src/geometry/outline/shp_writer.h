#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/outline/dbf_writer.h"
#include "geometry/outline/line_writer.h"

namespace quorvel {

// Writes an ESRI shapefile: the shapes (.shp), their index (.shx) and an attribute table (.dbf),
// either one empty record per shape or, on request, one field "z" with the middle of each
// shape's z range. The vertices of each polyline become one shape when it ends.
class SHPwriter final : public LINEwriter {
 public:
  enum ShapeType : int32_t {
    kPointZ = 11,  // Accepted, but its vertices are never written.
    kPolyLineZ = 13,
    kPolygonZ = 15,
    kMultiPointZ = 18,
    kMultiPatch = 31,  // Every three vertices of a shape make one triangle.
  };

  ~SHPwriter() override;

  // The name must end in ".shp", in any case; the ".shx" and ".dbf" beside it are named as
  // `shapefile_companion` says. With `vertices_per_record` above 0, polyline and polygon shapes
  // are written as soon as they have that many vertices. False after a message.
  bool open(const std::string& name, int32_t shape_type, int32_t vertices_per_record = 0,
            bool with_attribute_table = false, bool z_attribute = false);

  bool add_vertex(float x, float y, float z) override;
  // Does nothing: a shapefile holds one kind of shape.
  bool add_segment(float, float, float, float, float, float) override { return true; }
  bool end_polyline() override;
  bool close() override;

 private:
  using Vertex = std::array<float, 3>;
  using Box = std::array<double, 6>;  // xmin, ymin, xmax, ymax, zmin, zmax.

  bool write_record();
  bool write_shape_record(std::span<const Vertex> vertices, int32_t parts);
  void write_file_header(ByteStreamOut& output);
  bool patch_file_header(ByteStreamOut& output, int32_t length_in_words);
  double z_of(float z) const { return ignore_z_ ? 0.0 : z + offset_z_; }

  int32_t shape_type_ = 0;
  int32_t vertices_per_record_ = 0;
  int32_t file_length_ = 0;  // In 16-bit words.
  int32_t record_count_ = 0;
  std::vector<Vertex> vertices_;  // Of the shape being built.
  std::unique_ptr<ByteStreamOut> shp_, shx_, dbf_;
  std::optional<Box> file_box_;
  bool z_attribute_ = false;
  std::unique_ptr<DBFwriter> attribute_table_;
};

}  // namespace quorvel
