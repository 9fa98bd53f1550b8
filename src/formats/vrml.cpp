/*
 * Writes a VRML point set in three stages that must follow each other. `open` writes the start of
 * the scene and leaves its brackets open, `write_point` adds a coordinate line and stores the
 * colour, and `close` ends the coordinates, writes the stored colours and closes the remaining
 * brackets. Whether `colours_` holds a list decides in all three stages if the scene is coloured.
 */
#include "formats/vrml.h"

#include "formats/foreign_writer.h"
#include "platform/file.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

constexpr std::string_view kFileStart = "#VRML V2.0 utf8\n";

bool has_rgb_format(uint8_t point_type) {
  return point_type == 2 || point_type == 3 || point_type == 5;
}

// Values up to 255 are taken as eight-bit already, larger ones lose their low byte: 200 stays 200
// and 65280 becomes 255.
uint8_t eight_bits(uint16_t channel) {
  return static_cast<uint8_t>(channel > 255 ? channel >> 8 : channel);
}

}  // namespace

// Without `close` the text would end inside the coordinate list and the stored colours would be
// lost.
LASwriterWRL::~LASwriterWRL() {
  if (stream_) static_cast<void>(close(true));
}

bool LASwriterWRL::open_file(const std::string& file_name, const LASheader& header,
                             const std::optional<std::string>& parse_string) {
  std::unique_ptr<FileByteStreamOut> stream = FileByteStreamOut::open(file_name);
  if (!stream) {
    report("ERROR: cannot open file '%s'\n", file_name.c_str());
    return false;
  }
  return open(std::move(stream), header, parse_string);
}

bool LASwriterWRL::open_stdio(const LASheader& header,
                              const std::optional<std::string>& parse_string) {
  return open(std::make_unique<FileByteStreamOut>(File::standard_output()), header, parse_string);
}

bool LASwriterWRL::open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header,
                        const std::optional<std::string>& parse_string) {
  stream_ = std::move(stream);
  scaling_ = header.scale_offset();
  const bool colours_wanted = !parse_string || contains(*parse_string, "RGB");
  if (colours_wanted) {
    if (has_rgb_format(header.point_data_format)) {
      if (!colours_) colours_.emplace();
    } else {
      // Warns only if the parse string asked for colours; without one they are optional, and their
      // absence is no surprise.
      if (parse_string) report("WARNING: points do not have RGB colors\n");
      colours_.reset();
    }
  }
  stream_->write_text(kFileStart);
  stream_->write_text("Shape {\n");
  // VRML draws a point set without colours of its own in the emissive colour of its material.
  if (!colours_) {
    stream_->write_text(
        "\tappearance Appearance {\n"
        "\t\tmaterial Material {\n"
        "\t\t\temissiveColor .5 .2 .7\n"
        "\t\t}\n"
        "\t}\n");
  }
  // Leaves four brackets and braces nested inside each other; `close` has to end them in reverse
  // order.
  return stream_->write_text(
      "\tgeometry PointSet {\n"
      "\t\tcoord Coordinate {\n"
      "\t\t\tpoint [\n");
}

bool LASwriterWRL::write_point(const LASpointRecord& point) {
  line_.clear();
  for (const Axis axis : kAxes) {
    line_.put_coordinate(scaling_.to_world(axis, point.raw(axis)), scaling_.scale_factor(axis));
    line_.put(axis == kZ ? '\n' : ' ');
  }
  if (colours_) {
    // VRML pairs colours with coordinates by position, so each point must add exactly one entry,
    // in the order of the coordinate lines.
    colours_->push_back(
        {eight_bits(point.rgb[0]), eight_bits(point.rgb[1]), eight_bits(point.rgb[2])});
  }
  ++points_written;
  return stream_->write_text(line_.text());
}

std::optional<int64_t> LASwriterWRL::close(bool /*update_point_count*/) {
  if (!stream_) return std::nullopt;
  stream_->write_text("\t\t\t]\n\t\t}\n");
  if (colours_) {
    stream_->write_text("\t\tcolor Color {\n\t\t\tcolor [\n");
    // VRML colours run from 0 to 1: 255 is printed as 1.00 and 128 as 0.50.
    constexpr float kByteToUnit = 1.0F / 255.0F;
    for (const auto& [red, green, blue] : *colours_) {
      line_.clear();
      line_.print("%.2f %.2f %.2f\n", double{red * kByteToUnit}, double{green * kByteToUnit},
                  double{blue * kByteToUnit});
      stream_->write_text(line_.text());
    }
    stream_->write_text("\t\t\t]\n\t\t}\n");
    // Empties the list but keeps it in place, so that `open` can use it again without old colours
    // in it.
    colours_->clear();
  }
  stream_->write_text("\t}\n}\n");
  return close_output(*this, stream_);
}

}  // namespace quorvel
