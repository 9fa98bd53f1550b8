#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/projection/ellipsoids.h"
#include "geometry/projection/projection_converter.h"
#include "geometry/projection/state_plane_zones.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::HasSubstr;
using enum ProjectionKind;

geoprojectionconverter converter_to(const ProjectionDescription& projection) {
  geoprojectionconverter converter;
  converter.target.projection = projection;
  return converter;
}

// How GDAL understands the text.
std::string proj_string_of(const std::optional<std::string>& text) {
  write_file("a.prj", text.value());
  const RunResult result = run("gdalsrsinfo -o proj4 a.prj");
  EXPECT_EQ(result.exit_code, 0) << *text << result.err;
  return result.out;
}

TEST(Projection, GdalUnderstandsEveryKind) {
  ScratchDirectory scratch;
  const std::pair<ProjectionKind, const char*> cases[] = {
      {kUtm, "+proj=utm +zone=32 +south +datum=WGS84 +units=m"},
      {kLambertConformalConic, "+proj=lcc +lat_0=40 +lon_0=-9 +lat_1=41 +lat_2=43 +x_0=7 +y_0=8"},
      {kTransverseMercator, "+proj=tmerc +lat_0=40 +lon_0=-9 +k=0.99 +x_0=7 +y_0=8"},
      {kLongitudeLatitude, "+proj=longlat +datum=WGS84"},
      {kLatitudeLongitude, "+proj=longlat +datum=WGS84"},
      {kGeocentric, "+proj=geocent +datum=WGS84"},
      {kAlbersEqualArea, "+proj=aea +lat_0=40 +lon_0=-9 +lat_1=41 +lat_2=43 +x_0=7 +y_0=8"},
      {kHotineObliqueMercator, "+lat_0=40 +lonc=-9 +alpha=30 +gamma=31 +k=0.99 +x_0=7 +y_0=8"},
      {kObliqueStereographic, "+proj=sterea +lat_0=40 +lon_0=-9 +k=0.99 +x_0=7 +y_0=8"},
  };
  for (const auto& [kind, expected] : cases) {
    const auto converter =
        converter_to({kind, "Grid", 0, 7, 8, 40, -9, 0.99, 41, 43, 30, 31, 32, false});
    EXPECT_THAT(proj_string_of(converter.get_prj_string(true)), HasSubstr(expected));
  }
}

TEST(Projection, FeetLeaveTheOriginWhereItIs) {
  ScratchDirectory scratch;
  geoprojectionconverter converter;
  converter.geographic = {4267, "NAD27", 6267, "North_American_1927", 7008};
  converter.source = {{{.kind = kTransverseMercator, .name = "A", .false_easting = 3048}},
                      kInternationalFoot};
  converter.target = {{{.name = "B", .utm_zone = 15}}, kSurveyFoot};
  EXPECT_THAT(proj_string_of(converter.get_prj_string(false)),
              HasSubstr("+x_0=3048 +y_0=0 +datum=NAD27 +units=ft"));
  EXPECT_THAT(proj_string_of(converter.get_prj_string(true)),
              testing::ContainsRegex("zone=15|x_0=500000.*units=us-ft"));
}

TEST(Projection, WritesUtmAsTransverseMercatorOnItsZone) {
  EXPECT_EQ(
      converter_to({.name = "WGS 84 / UTM zone 32S", .utm_zone = 32, .northern_hemisphere = false})
          .get_prj_string(true),
      R"(PROJCS["WGS 84 / UTM zone 32S",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
      R"(SPHEROID["WGS 84",6378137,298.257223563]],PRIMEM["Greenwich",0],)"
      R"(UNIT["Degree",0.017453292519943295]],PROJECTION["Transverse_Mercator"],)"
      R"(PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",9],)"
      R"(PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",500000],)"
      R"(PARAMETER["false_northing",10000000],UNIT["Meter",1]])");
}

TEST(Projection, HeightsFollowThePositions) {
  geoprojectionconverter converter = converter_to({kLatitudeLongitude});
  converter.geographic.epsg_code = 6318;
  converter.vertical_datum_code = 5103;
  converter.target.vertical_unit = kSurveyFoot;
  EXPECT_EQ(converter.get_prj_string(true),
            R"x(GEOGCS["NAD83(2011)",DATUM["D_North_American_1983_2011",)x"
            R"(SPHEROID["GRS 1980",6378137,298.257222101]],PRIMEM["Greenwich",0],)"
            R"(UNIT["Degree",0.017453292519943295],AXIS["Latitude",NORTH],AXIS["Longitude",EAST]])"
            R"(VERT_CS["NAVD88",VERT_DATUM["North American Vertical Datum 1988",2005,)"
            R"(AUTHORITY["EPSG","5103"]],UNIT["US survey foot",0.3048006096012192],)"
            R"(AXIS["Gravity-related height",UP],AUTHORITY["EPSG","6360"]])");
}

TEST(Projection, NeedsAKnownKindAndANameOfItsOwnOrFromTheTable) {
  ScratchDirectory scratch;
  const auto text_for = [](uint16_t code) {
    geoprojectionconverter converter = converter_to({.epsg_code = code});
    converter.module_name = "bin/program";
    return converter.get_prj_string(true).value_or("none");
  };
  EXPECT_EQ(text_for(20), "none");
  std::filesystem::create_directories("bin/tovr/geo");
  write_file("bin/tovr/geo/pcs.csv", "CODE,NAME,UNIT\n200,Plain,1\r\n20,\"With, comma\",1\n7\n");
  EXPECT_THAT(text_for(200), testing::StartsWith(R"(PROJCS["Plain",GEOGCS[)"));
  EXPECT_THAT(text_for(20), testing::StartsWith(R"(PROJCS["With, comma",GEOGCS[)"));
  EXPECT_EQ(text_for(7), "none");
  EXPECT_EQ(text_for(0), "none");

  EXPECT_FALSE(converter_to({ProjectionKind{9}, "Grid"}).get_prj_string(true));
  EXPECT_FALSE(converter_to({kUtm, "Grid"}).get_prj_string(false));
}

TEST(Projection, TablesHoldThePublishedValues) {
  EXPECT_EQ(kEllipsoids[23].name, "WGS-84");
  EXPECT_NEAR(kEllipsoids[23].eccentricity_squared, 0.00669437999014, 2e-14);
  const auto& aleutians = kLambertZonesNad27[0];
  EXPECT_EQ(aleutians.epsg_code, 26740);
  EXPECT_NEAR(aleutians.false_easting, 3'000'000 * kSurveyFoot, 1e-9);
  EXPECT_NEAR(aleutians.shape.first_standard_parallel, 51 + 50 / 60.0, 1e-12);
}

}  // namespace
}  // namespace quorvel
