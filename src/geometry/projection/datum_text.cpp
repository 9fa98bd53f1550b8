/*
 * Assembles well-known text from constant tables and format strings, without any state between
 * calls. row_of looks a code up in whichever table it is given; geographic_text and vertical_text
 * put the row it finds into their templates. unit_text serves the heights here and the projected
 * positions elsewhere, which is why its caller supplies the spelling of the metre.
 */
#include "geometry/projection/datum_text.h"

#include <algorithm>
#include <iterator>

#include "platform/text.h"

namespace quorvel {
namespace {

// The text goes into the DATUM as it stands, so a row holds a complete SPHEROID with the
// semi-major axis in metres and the inverse flattening.
struct Spheroid {
  int code;
  const char* text;
};

constexpr Spheroid kSpheroids[] = {
    {7001, R"(SPHEROID["Airy 1830",6377563.396,299.3249646])"},
    {7004, R"(SPHEROID["Bessel 1841",6377397.155,299.1528128])"},
    {7008, R"(SPHEROID["Clarke 1866",6378206.4,294.9786982139006])"},
    {7019, R"(SPHEROID["GRS 1980",6378137,298.257222101])"},
    {7022, R"(SPHEROID["International 1924",6378388,297])"},
    {7030, R"(SPHEROID["WGS 84",6378137,298.257223563])"},
    {7036, R"(SPHEROID["GRS 1967",6378160,298.247167427])"},
    {7043, R"(SPHEROID["WGS 72",6378135,298.26])"},
};

// A row takes precedence over the name, datum and ellipsoid that the caller supplied for the same
// code. The datum name stands without its "D_", which geographic_text puts in front.
struct NamedSystem {
  int code;
  const char* name;
  const char* datum_name;
  int ellipsoid_code;
};

constexpr NamedSystem kCommonSystems[] = {
    {4326, "GCS_WGS_1984", "WGS_1984", 7030},
    {4269, "GCS_North_American_1983", "North_American_1983", 7019},
    {4152, "NAD83(HARN)", "North_American_1983_HARN", 7019},
    {4617, "NAD83(CSRS)", "NAD83_Canadian_Spatial_Reference_System", 7019},
    {6318, "NAD83(2011)", "North_American_1983_2011", 7019},
};

// Callers search by code, but datum_authority is what gets printed for the datum. The two can
// differ: code 5776 prints 5174, and 5941 prints 1096.
struct VerticalSystem {
  int code;
  const char* name;
  const char* datum_name;
  int datum_authority;
  int authority_in_metres;
  int authority_in_feet;
};

constexpr VerticalSystem kVerticalSystems[] = {
    {1127, "CGVD2013", "Canadian Geodetic Vertical Datum of 2013", 1127, 6647, 6647},
    {5102, "NGVD29", "National Geodetic Vertical Datum 1929", 5102, 5702, 5702},
    {5103, "NAVD88", "North American Vertical Datum 1988", 5103, 5703, 6360},
    {5114, "CGVD28", "Canadian Geodetic Vertical Datum of 1928", 5114, 5713, 5713},
    {5206, "DVR90", "Dansk Vertikal Reference 1990", 5206, 5799, 5799},
    {5215, "EVRF2007", "European Vertical Reference Frame 2007", 5215, 5621, 5621},
    {5776, "NN54", "Norway Normal Null 1954", 5174, 5776, 5776},
    {5783, "DHHN92", "Deutsches Haupthoehennetz 1992", 5783, 5783, 5783},
    {5941, "NN2000", "Norway Normal Null 2000", 1096, 5941, 5941},
};

// Returns a copy of the first row with this code, so a table needs a member named code and should
// not repeat one.
template <class Row, size_t N>
std::optional<Row> row_of(const Row (&table)[N], int code) {
  const Row* row = std::ranges::find(table, code, &Row::code);
  return row != std::end(table) ? std::optional(*row) : std::nullopt;
}

}  // namespace

std::string geographic_text(const GeographicSystem& system, const std::string& axes) {
  constexpr int kWgs84Datum = 6326;
  const char* datum_name =
      system.datum_code == kWgs84Datum ? "WGS_1984" : system.datum_name.c_str();
  // The fallback row borrows its strings from the argument and must not outlive this call.
  const NamedSystem named =
      row_of(kCommonSystems, system.epsg_code)
          .value_or(NamedSystem{0, system.name.c_str(), datum_name, system.ellipsoid_code});
  const auto spheroid = row_of(kSpheroids, named.ellipsoid_code);
  return format_text(R"(GEOGCS["%s",DATUM["D_%s",%s],PRIMEM["Greenwich",0],)"
                     R"(UNIT["Degree",0.017453292519943295]%s])",
                     named.name, named.datum_name, spheroid ? spheroid->text : "", axes.c_str());
}

std::string geocentric_text() {
  return R"(GEOCCS["WGS 84",DATUM["World Geodetic System 1984",)"
         R"(SPHEROID["WGS 84",6378137.0,298.257223563,AUTHORITY["EPSG","7030"]],)"
         R"(AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0.0,AUTHORITY["EPSG","8901"]],)"
         R"(UNIT["m",1.0],AXIS["Geocentric X",OTHER],AXIS["Geocentric Y",EAST],)"
         R"(AXIS["Geocentric Z",NORTH],AUTHORITY["EPSG","4978"]])";
}

std::string vertical_text(int datum_code, double unit) {
  const auto system = row_of(kVerticalSystems, datum_code);
  // The empty text lets get_prj_string append the result without testing it.
  if (!system) return "";
  // Any unit other than the metre takes the column for feet: datum 5103 prints 5703 in metres and
  // 6360 in feet.
  return format_text(R"(VERT_CS["%s",VERT_DATUM["%s",2005,AUTHORITY["EPSG","%d"]],%s,)"
                     R"(AXIS["Gravity-related height",UP],AUTHORITY["EPSG","%d"]])",
                     system->name, system->datum_name, system->datum_authority,
                     unit_text(unit, R"(UNIT["metre",1.0])").c_str(),
                     unit == kMetre ? system->authority_in_metres : system->authority_in_feet);
}

std::string unit_text(double unit, const std::string& metre) {
  // These comparisons are exact, so callers have to pass the named constants; a foot that was
  // computed and differs in its last bit would be labelled as a survey foot.
  if (unit == kMetre) return metre;
  if (unit == kInternationalFoot) return R"(UNIT["foot",0.3048])";
  return R"(UNIT["US survey foot",0.3048006096012192])";
}

}  // namespace quorvel
