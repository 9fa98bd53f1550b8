/*
 * Builds the text of a .prj file for one side of a conversion. get_prj_string picks the side,
 * horizontal_text chooses between geocentric, geographic and projected text, and projection_text
 * lists the parameters that method_of selects. A piece that cannot be made travels up as nullopt
 * and voids the whole text; the vertical part alone may be left out.
 */
#include "geometry/projection/projection_converter.h"

#include <utility>
#include <vector>

#include "geometry/projection/crs_names.h"
#include "geometry/projection/datum_text.h"
#include "platform/text.h"

namespace quorvel {
namespace {

using enum ProjectionKind;

// The parameters are printed in the order in which they stand here.
struct Method {
  const char* name;
  std::vector<std::pair<const char*, double>> parameters;
};

// Zone 32 gets the central meridian 6 * 32 - 183 = 9 degrees, and zone 1 gets -177. The southern
// false northing keeps northings below the equator positive. The latitude stays at its default of
// 0, the equator; the name is not carried over, since horizontal_text takes it from the original
// description.
ProjectionDescription as_transverse_mercator(const ProjectionDescription& utm) {
  return {.kind = kTransverseMercator,
          .false_easting = 500'000,
          .false_northing = utm.northern_hemisphere ? 0.0 : 10'000'000.0,
          .longitude = 6.0 * utm.utm_zone - 183,
          .scale_factor = 0.9996};
}

// Latitude and longitude each come under two names, because the methods call them by different
// ones. Kinds that have no projection method fall to the default.
std::optional<Method> method_of(const ProjectionDescription& p) {
  const std::pair origin{"latitude_of_origin", p.latitude};
  const std::pair meridian{"central_meridian", p.longitude};
  const std::pair latitude{"latitude_of_center", p.latitude};
  const std::pair longitude{"longitude_of_center", p.longitude};
  const std::pair first{"standard_parallel_1", p.first_standard_parallel};
  const std::pair second{"standard_parallel_2", p.second_standard_parallel};
  const std::pair azimuth{"azimuth", p.azimuth};
  const std::pair grid{"rectified_grid_angle", p.rectified_grid_angle};
  const std::pair scale{"scale_factor", p.scale_factor};
  switch (p.kind) {
    case kLambertConformalConic:
      return Method{"Lambert_Conformal_Conic_2SP", {first, second, origin, meridian}};
    case kTransverseMercator: return Method{"Transverse_Mercator", {origin, meridian, scale}};
    case kAlbersEqualArea:
      return Method{"Albers_Conic_Equal_Area", {first, second, latitude, longitude}};
    case kHotineObliqueMercator:
      return Method{"Hotine_Oblique_Mercator", {latitude, longitude, azimuth, grid, scale}};
    case kObliqueStereographic: return Method{"Oblique_Stereographic", {origin, meridian, scale}};
    default: return std::nullopt;
  }
}

// The false easting and northing are written in the system's own unit.
std::optional<std::string> projection_text(const ProjectionDescription& p, double unit) {
  // Recurs just once, as the converted description is of another kind.
  if (p.kind == kUtm) return projection_text(as_transverse_mercator(p), unit);
  auto method = method_of(p);
  if (!method) return std::nullopt;
  // The description is in metres, so 500000 in international feet becomes 500000 / 0.3048, printed
  // as 1640419.94750656.
  method->parameters.emplace_back("false_easting", p.false_easting / unit);
  method->parameters.emplace_back("false_northing", p.false_northing / unit);
  std::string text = format_text(R"(PROJECTION["%s"],)", method->name);
  for (const auto& [name, value] : method->parameters) {
    // The comma after each parameter also separates the last one from the unit.
    text += format_text(R"(PARAMETER["%s",%.15g],)", name, value);
  }
  return text + unit_text(unit, R"(UNIT["Meter",1])");
}

std::optional<std::string> horizontal_text(const geoprojectionconverter& converter,
                                           const ProjectionDescription& p, double unit) {
  // Each axis begins with a comma because it follows the unit inside GEOGCS; the order of the two
  // tells the order of the coordinates.
  const std::string east = R"(,AXIS["Longitude",EAST])", north = R"(,AXIS["Latitude",NORTH])";
  if (p.kind == kGeocentric) return geocentric_text();
  if (p.kind == kLongitudeLatitude) return geographic_text(converter.geographic, east + north);
  if (p.kind == kLatitudeLongitude) return geographic_text(converter.geographic, north + east);

  // The table is opened only when the description has no name of its own.
  const auto name = p.name.empty() ? lookup_crs_name(converter.module_name, p.epsg_code) : p.name;
  const auto projection = projection_text(p, unit);
  if (!name || !projection) return std::nullopt;
  return format_text(R"(PROJCS["%s",%s,%s])", name->c_str(),
                     geographic_text(converter.geographic).c_str(), projection->c_str());
}

}  // namespace

std::optional<std::string> geoprojectionconverter::get_prj_string(bool of_target) const {
  const auto& [projection, horizontal_unit, vertical_unit] = side(of_target);
  if (!projection) return std::nullopt;
  const auto horizontal = horizontal_text(*this, *projection, horizontal_unit);
  if (!horizontal) return std::nullopt;
  // Heights have their own unit, so positions in feet can go with heights in metres.
  return *horizontal + vertical_text(vertical_datum_code, vertical_unit);
}

}  // namespace quorvel
