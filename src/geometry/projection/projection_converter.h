#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// Units of length, in metres. Any other value is named the US survey foot.
inline constexpr double kMetre = 1;
inline constexpr double kInternationalFoot = 0.3048;
inline constexpr double kSurveyFoot = 1200.0 / 3937;

enum class ProjectionKind {
  kUtm,
  kLambertConformalConic,
  kTransverseMercator,
  kLongitudeLatitude,
  kLatitudeLongitude,
  kGeocentric,
  kAlbersEqualArea,
  kHotineObliqueMercator,
  kObliqueStereographic,
};

// In metres and degrees. Each kind reads the parameters that it has.
struct ProjectionDescription {
  ProjectionKind kind = ProjectionKind::kUtm;
  std::string name{};  // When empty, it is looked up by the code.
  uint16_t epsg_code = 0;
  double false_easting = 0;
  double false_northing = 0;
  double latitude = 0;   // Of the origin or the centre.
  double longitude = 0;  // Of the central meridian or the centre.
  double scale_factor = 1;
  double first_standard_parallel = 0;
  double second_standard_parallel = 0;
  double azimuth = 0;
  double rectified_grid_angle = 0;
  int utm_zone = 0;
  bool northern_hemisphere = true;
};

struct GeographicSystem {
  int epsg_code = 4326;
  // Needed for systems other than WGS 84 and those of NAD83.
  std::string name{};
  int datum_code = 0;
  std::string datum_name{};
  int ellipsoid_code = 0;
};

// Describes the coordinate reference systems of a source and of a target, for .prj files.
struct geoprojectionconverter {
  struct Side {
    std::optional<ProjectionDescription> projection;
    double horizontal_unit = kMetre;
    double vertical_unit = kMetre;
  };

  std::string module_name;  // Tells where the names are; see crs_names.h.
  GeographicSystem geographic;
  Side source;
  Side target;
  int vertical_datum_code = 0;  // An unknown one is left out.

  bool is_projection_set(bool of_target) const { return side(of_target).projection.has_value(); }

  // The well-known text. Nothing when the projection is absent, of no known kind, or nameless.
  std::optional<std::string> get_prj_string(bool of_target) const;

 private:
  const Side& side(bool of_target) const { return of_target ? target : source; }
};

}  // namespace quorvel
