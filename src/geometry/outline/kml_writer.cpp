/*
 * Streams a KML document whose nested elements are opened late and closed in reverse order. The
 * first vertex or segment brings out the header, then a placemark and a line string; two flags
 * remember whether the header and a polyline are still pending, and a third whether the shared
 * placemark is open. Because of this delay, the clamping and the offsets can still be set between
 * `open` and the first vertex. `close` writes the closing tags, and the destructor calls it for a
 * writer that is still open.
 */
#include "geometry/outline/kml_writer.h"

#include "platform/text.h"

namespace quorvel {

KMLwriter::~KMLwriter() {
  if (output_) close();
}

bool KMLwriter::open(const std::optional<std::string>& name, bool placemark_per_polyline) {
  output_ = open_text_output(name);
  if (!output_) {
    // Only a named file can fail to open, so `name` holds a value here.
    report("ERROR: cannot open KML file '%s'\n", name->c_str());
    return false;
  }
  placemark_per_polyline_ = placemark_per_polyline;
  polyline_pending_ = true;
  header_pending_ = true;
  shared_placemark_open_ = false;
  return true;
}

void KMLwriter::write_header_once() {
  if (!header_pending_) return;
  output_->write_text("<kml>\n <Document>\n");
  if (placemark_per_polyline_) {
    output_->write_text(
        "  <Style id=\"no_dd\">\n"
        "    <BalloonStyle>\n"
        "      <text>$[name]<br/>$[description]</text>\n"
        "    </BalloonStyle>\n"
        "  </Style>\n");
  }
  struct LineStyle {
    const char* id;
    const char* colour;
    int width;
  };
  for (const LineStyle& style :
       {LineStyle{"yellow", "ff00ffff", 1}, LineStyle{"red", "ffff0000", 2},
        LineStyle{"green", "ff00ff00", 1}}) {
    output_->print(
        "  <Style id=\"%s\">\n"
        "   <LineStyle>\n"
        "   <color>%s</color>\n"
        "   <width>%d</width>\n"
        "   </LineStyle>\n"
        "  </Style>\n",
        style.id, style.colour, style.width);
  }
  header_pending_ = false;
}

void KMLwriter::open_placemark() {
  output_->write_text("  <Placemark>\n  <styleUrl>#yellow</styleUrl>\n   <MultiGeometry>\n");
}

void KMLwriter::close_placemark() { output_->write_text("   </MultiGeometry>\n  </Placemark>\n"); }

void KMLwriter::begin_line_string() {
  if (placemark_per_polyline_) {
    open_placemark();
  } else if (!shared_placemark_open_) {
    open_placemark();
    // The shared placemark stays open across line strings until `close`.
    shared_placemark_open_ = true;
  }
  output_->write_text("    <LineString>\n");
  if (!clamp_to_ground_) output_->write_text("    <altitudeMode>absolute</altitudeMode>\n");
  output_->write_text("     <coordinates>\n");
}

void KMLwriter::end_line_string() {
  output_->write_text("     </coordinates>\n    </LineString>\n");
  if (placemark_per_polyline_) close_placemark();
}

void KMLwriter::write_coordinates(float x, float y, float z) {
  // Widening `z_offset_` first keeps the whole sum in double precision: 1.5 + 100 + 2.25 prints as
  // 103.75.
  output_->print("%4.8f,%4.8f,%4.2f\n", x + offset_x_, y + offset_y_,
                 double{z_offset_} + offset_z_ + z);
}

bool KMLwriter::add_vertex(float x, float y, float z) {
  if (polyline_pending_) {
    write_header_once();
    begin_line_string();
    polyline_pending_ = false;
  }
  write_coordinates(x, y, z);
  return true;
}

bool KMLwriter::add_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  // A line string cannot hold another, so an open polyline ends first; the next vertex then starts
  // a new one.
  if (!polyline_pending_) end_polyline();
  write_header_once();
  begin_line_string();
  write_coordinates(x1, y1, z1);
  write_coordinates(x2, y2, z2);
  end_line_string();
  return true;
}

bool KMLwriter::end_polyline() {
  if (polyline_pending_) return true;
  end_line_string();
  polyline_pending_ = true;
  return true;
}

bool KMLwriter::close() {
  if (!output_) return true;
  end_polyline();
  // When no line was written the header is still pending; writing it here keeps the closing tags
  // matched.
  write_header_once();
  if (shared_placemark_open_) close_placemark();
  output_->write_text(" </Document>\n</kml>\n");
  const bool written = output_->close();
  output_.reset();
  return written;
}

}  // namespace quorvel
