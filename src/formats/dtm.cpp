/*
 * Reads a grid of elevations and supplies it, cell by cell, to the raster base class. open_file
 * parses the header, sets the horizontal box from the cell centres, describes the walk over the
 * grid and ends by having the base class count the cells. The overrides start_cells, next_value
 * and centre give the start of a pass, the next elevation and its position. A pass right after
 * opening goes on from where the header ended, while a later one opens the file again and skips
 * the header, so read_header must leave the stream exactly at the first elevation.
 */
#include "formats/dtm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "stream/byte_order.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

constexpr int kReadBufferSize = 524288;
// The sum of what read_header consumes: 21 signature, 61 description, 4 version, 56 for seven
// doubles, 8 for two counts, 14 for seven codes and 36 reserved. A change to one of the reads must
// keep this total.
constexpr int64_t kHeaderSize = 200;
// The length is given because the closing zero byte is part of the signature; a view made from the
// literal alone would stop before it.
constexpr std::string_view kSignature{"PLANS-PC BINARY .DTM\0", 21};
constexpr size_t kDescriptionSize = 61;
constexpr size_t kReservedSize = 36;

struct StatePlaneZone {
  int16_t zone;
  uint16_t code;
};

// Searched from the front by zone number, so the order of the entries does not matter, but the
// size in the type must cover them all.
constexpr std::array<StatePlaneZone, 122> kStatePlaneNad83{
    {{101, 26929},  {102, 26930},  {201, 26948},  {202, 26949},  {203, 26950},  {301, 26951},
     {302, 26952},  {401, 26941},  {402, 26942},  {403, 26943},  {404, 26944},  {405, 26945},
     {406, 26946},  {501, 26953},  {502, 26954},  {503, 26955},  {600, 26956},  {700, 26957},
     {901, 26958},  {902, 26959},  {903, 26960},  {1001, 26966}, {1002, 26967}, {1101, 26968},
     {1102, 26969}, {1103, 26970}, {1201, 26971}, {1202, 26972}, {1301, 26973}, {1302, 26974},
     {1401, 26975}, {1402, 26976}, {1501, 26977}, {1502, 26978}, {1601, 2205},  {1602, 2205},
     {1701, 26981}, {1702, 26982}, {1801, 26983}, {1802, 26984}, {1900, 26985}, {2001, 26986},
     {2002, 26987}, {2111, 26988}, {2112, 26989}, {2113, 26990}, {2201, 26991}, {2202, 26992},
     {2203, 26993}, {2301, 26994}, {2302, 26995}, {2401, 26996}, {2402, 26997}, {2403, 26998},
     {2500, 32100}, {2600, 32104}, {2701, 32107}, {2702, 32108}, {2703, 32109}, {2800, 32110},
     {2900, 32111}, {3001, 32112}, {3002, 32113}, {3003, 32114}, {3101, 32115}, {3102, 32116},
     {3103, 32117}, {3104, 32118}, {3200, 32119}, {3301, 32120}, {3302, 32121}, {3401, 32122},
     {3402, 32123}, {3501, 32124}, {3502, 32125}, {3601, 32126}, {3602, 32127}, {3701, 32128},
     {3702, 32129}, {3800, 32130}, {3900, 32133}, {4001, 32134}, {4002, 32135}, {4100, 32136},
     {4201, 32137}, {4202, 32138}, {4203, 32139}, {4204, 32140}, {4205, 32141}, {4301, 32142},
     {4302, 32143}, {4303, 32144}, {4400, 32145}, {4501, 32146}, {4502, 32147}, {4601, 32148},
     {4602, 32149}, {4701, 32150}, {4702, 32151}, {4801, 32152}, {4802, 32153}, {4803, 32154},
     {4901, 32155}, {4902, 32156}, {4903, 32157}, {4904, 32158}, {5001, 26931}, {5002, 26932},
     {5003, 26933}, {5004, 26934}, {5005, 26935}, {5006, 26936}, {5007, 26937}, {5008, 26938},
     {5009, 26939}, {5010, 26940}, {5101, 26961}, {5102, 26962}, {5103, 26963}, {5104, 26964},
     {5105, 26965}, {5200, 32161}}};

// The identifiers of the GeoTIFF keys, written to the key directory as they are.
enum GeoKey : uint16_t {
  kModelType = 1024,
  kProjectedCoordinateSystem = 3072,
  kProjectedUnits = 3076,
  kVerticalUnits = 4099,
  kVerticalDatum = 4096,
};

constexpr uint16_t kProjected = 1;
// EPSG codes for units of length.
constexpr uint16_t kMetre = 9001, kFoot = 9002;

// Turns system, zone and datum into an EPSG code. A zone outside the known ranges is reported,
// whereas a combination that is not handled at all, such as state plane with NAD27, gives no code
// and no message.
std::optional<uint16_t> projection_code(int16_t system, int16_t zone, int16_t datum) {
  constexpr int16_t kUtm = 2, kStatePlane = 3;
  constexpr int16_t kNad27 = 1, kNad83 = 2, kWgs84 = 3;
  if (system == kUtm && zone >= 1 && zone <= 160) {
    if (datum == kNad27) {
      if (zone >= 3 && zone <= 22) return static_cast<uint16_t>(26700 + zone);
      report("UTM zone %d for NAD27 out-of-range\n", zone);
    } else if (datum == kNad83) {
      if (zone >= 3 && zone <= 22) return static_cast<uint16_t>(26900 + zone);
      // Zones 28 to 38 take the ETRS89 codes: zone 32 gives 25832.
      if (zone >= 28 && zone <= 38) return static_cast<uint16_t>(25800 + zone);
      report("UTM zone %d for NAD83 out-of-range\n", zone);
    } else if (datum == kWgs84) {
      // Zones above 100 reach the codes of the southern hemisphere: zone 110 gives 32710, which is
      // UTM zone 10 south.
      return static_cast<uint16_t>(32600 + zone);
    }
  } else if (system == kStatePlane && datum == kNad83) {
    const auto* found = std::ranges::find(kStatePlaneNad83, zone, &StatePlaneZone::zone);
    if (found != kStatePlaneNad83.end()) return found->code;
    report("state plane NAD83 zone %d not implemented\n", zone);
  }
  return std::nullopt;
}

}  // namespace

// Collects pairs of key and value first, because the directory begins with their number. Parts
// that are unknown are simply left out, so a file with an unknown projection can still get its
// units described.
std::vector<uint16_t> dtm_geo_keys(int16_t coordinate_system, int16_t zone,
                                   int16_t horizontal_datum, int16_t horizontal_units,
                                   int16_t vertical_units, int16_t vertical_datum) {
  std::vector<std::array<uint16_t, 2>> keys;
  if (const auto code = projection_code(coordinate_system, zone, horizontal_datum)) {
    keys.push_back({kModelType, kProjected});
    keys.push_back({kProjectedCoordinateSystem, *code});
  }
  if (horizontal_units < 2)
    keys.push_back({kProjectedUnits, horizontal_units == 1 ? kMetre : kFoot});
  if (vertical_units < 2) keys.push_back({kVerticalUnits, vertical_units == 1 ? kMetre : kFoot});
  // Zero adds no key, and any other code than 1 and 2 falls to the last value.
  if (vertical_datum != 0) {
    const uint16_t datum = vertical_datum == 1 ? 5102 : (vertical_datum == 2 ? 5103 : 5030);
    keys.push_back({kVerticalDatum, datum});
  }
  // Without keys there is no directory either, by which read_header knows not to add a record.
  if (keys.empty()) return {};
  // Four numbers of heading, the last being the count of keys, then four for each key. The 0 after
  // the identifier says that the value stands in the entry itself, and the 1 that there is one
  // value. Two keys make 12 numbers.
  std::vector<uint16_t> directory{1, 1, 0, static_cast<uint16_t>(keys.size())};
  for (const auto& [id, value] : keys) directory.insert(directory.end(), {id, 0, 1, value});
  return directory;
}

bool LASreaderDTM::open_file(const std::string& file_name) {
  file_name_ = file_name;
  // Everything from an earlier file is reset, so the same reader can open another.
  first_x_ = first_y_ = 0;
  column_spacing_ = point_spacing_ = 0;
  columns_ = points_per_column_ = 0;
  data_type_ = -1;
  no_data_ = -9999;
  if (!can_read_twice(file_name)) return false;
  stream_ = FileByteStreamIn::open(file_name, kReadBufferSize);
  if (!stream_) return fail_to_open(file_name);
  begin_header("DTM", file_name);
  if (!read_header()) return false;
  // Must stay in step with next_value, whose last branch reads a double for whatever type is left.
  if (data_type_ < 0 || data_type_ > 3) return fail("ERROR: unknown data type %d\n", data_type_);
  header.min_x = first_x_;
  header.min_y = first_y_;
  // The box runs between cell centres and not cell edges: 5 columns spaced 10 apart from 105 end
  // at 145.
  header.max_x = first_x_ + (columns_ - 1) * double{column_spacing_};
  header.max_y = first_y_ + (points_per_column_ - 1) * double{point_spacing_};
  // A line of the walk is a column of the grid: lines advance in x, and the cells within one
  // advance in y.
  walk_ = {.lines = columns_, .cells_per_line = points_per_column_, .lines_are_rows = false};
  // Tells start_cells that the stream already stands at the first elevation.
  opened_for_counting_ = true;
  return count_cells("DTM");
}

bool LASreaderDTM::read_header() {
  const char* name = file_name_.c_str();
  // The type of the variable decides how many bytes are consumed, so changing the type of a member
  // such as columns_ would shift every field after it.
  const auto read = [&]<class T>(T& value, const char* failure) {
    try {
      value = stream_->read_le<T>();
      return true;
    } catch (const EndOfData&) {
      return fail(failure, name);
    }
  };
  std::string signature(kSignature.size(), '\0');
  try {
    stream_->read_bytes({reinterpret_cast<uint8_t*>(signature.data()), signature.size()});
  } catch (const EndOfData&) {
    return fail("ERROR: reading 21 byte signature for '%s'\n", name);
  }
  if (signature != kSignature) {
    return fail("ERROR: cannot open DTM file '%s', wrong signature '%21s'\n", name,
                signature.c_str());
  }
  if (!stream_->skip(kDescriptionSize)) {
    return fail("ERROR: reading 61 byte description for '%s'\n", name);
  }
  float version = 0;
  if (!read(version, "ERROR: reading 4 byte version for '%s'\n")) return false;
  if (version != 3.1F) report("WARNING: expected 3.1 but version is %1.1f\n", double{version});
  // The elevation range in entries 2 and 3 is read only to keep the place in the file.
  std::array<double, 7> reals{};  // Origin, elevation range, rotation, spacings.
  for (double& real : reals) {
    if (!read(real, "ERROR: reading the grid of '%s'\n")) return false;
  }
  if (!read(columns_, "ERROR: reading the grid of '%s'\n") ||
      !read(points_per_column_, "ERROR: reading the grid of '%s'\n")) {
    return false;
  }
  if (columns_ < 0 || points_per_column_ < 0) {
    return fail("ERROR: corrupt DTM file '%s' of %d by %d nodes\n", name, columns_,
                points_per_column_);
  }
  // A rotation is reported but not applied; the cells are placed along the axes.
  if (reals[4] != 0) report("WARNING: expected 0.0 but rotation is %g\n", reals[4]);
  column_spacing_ = static_cast<float>(reals[5]);
  point_spacing_ = static_cast<float>(reals[6]);
  for (const auto& [key, spacing] :
       {std::pair{"xdim", column_spacing_}, std::pair{"ydim", point_spacing_}}) {
    // Tested after narrowing to float, since that is the value the positions are computed from.
    if (!std::isfinite(spacing)) {
      return fail("ERROR: %s %g of '%s' is not a finite number\n", key, double{spacing}, name);
    }
  }
  // Placed by the spacings as the file gives them, even those that are replaced below.
  first_x_ = reals[0] + column_spacing_ * 0.5;
  // Half a spacing leads from the origin to the first cell centre: 100 with a spacing of 10 gives
  // 105.
  first_y_ = reals[1] + point_spacing_ * 0.5;
  std::array<int16_t, 7> codes{};
  constexpr std::array<const char*, 7> kFailures{
      "ERROR: reading 2 byte horizontal_units for '%s'\n",
      "ERROR: reading 2 byte vertical_units for '%s'\n",
      "ERROR: reading 2 byte data_type for '%s'\n",
      "ERROR: reading 2 byte coordinate_system for '%s'\n",
      "ERROR: reading 2 byte coordinate_zone for '%s'\n",
      "ERROR: reading 2 byte horizontal_datum for '%s'\n",
      "ERROR: reading 2 byte vertical_datum for '%s'\n"};
  // The messages, the codes and the names they are unpacked into below all follow the order of the
  // fields in the file.
  for (size_t i = 0; i < codes.size(); ++i) {
    if (!read(codes[i], kFailures[i])) return false;
  }
  const auto [horizontal_units, vertical_units, data_type, system, zone, datum, vertical_datum] =
      codes;
  data_type_ = data_type;
  const std::vector<uint16_t> keys =
      dtm_geo_keys(system, zone, datum, horizontal_units, vertical_units, vertical_datum);
  if (!keys.empty()) {
    std::vector<uint8_t> payload(keys.size() * sizeof(uint16_t));
    std::memcpy(payload.data(), keys.data(), payload.size());
    header.add_vlr(kGeoKeys, std::move(payload));
  }
  // Brings the stream to byte 200, where the first pass starts reading without a seek.
  if (!stream_->skip(kReservedSize)) return fail("ERROR: reading the grid of '%s'\n", name);
  // The spacing is known to be finite here, so this catches zero and negative values, before
  // open_file computes the box from them.
  if (!(column_spacing_ > 0)) {
    report("WARNING: xdim was %g. setting to 1.0\n", double{column_spacing_});
    column_spacing_ = 1;
  }
  if (!(point_spacing_ > 0)) {
    report("WARNING: ydim was %g. setting to 1.0\n", double{point_spacing_});
    point_spacing_ = 1;
  }
  return true;
}

bool LASreaderDTM::start_cells() {
  // The exchange uses the flag up, so only one pass continues on the stream from opening.
  if (std::exchange(opened_for_counting_, false)) return true;
  stream_ = FileByteStreamIn::open(file_name_, kReadBufferSize);
  if (!stream_ || !stream_->skip(kHeaderSize)) {
    return fail("ERROR: cannot reopen file '%s'\n", file_name_.c_str());
  }
  return true;
}

// Gives an empty result when the data ends before the value is complete.
std::optional<float> LASreaderDTM::next_value() {
  try {
    switch (data_type_) {
      case 0: return static_cast<float>(stream_->read_le<int16_t>());
      // A float holds whole numbers exactly only up to 16777216, so larger elevations may be
      // rounded: 16777217 becomes 16777216.
      case 1: return static_cast<float>(stream_->read_le<int32_t>());
      case 2: return stream_->read_le<float>();
      default: return static_cast<float>(stream_->read_le<double>());
    }
  } catch (const EndOfData&) {
    return std::nullopt;
  }
}

std::pair<double, double> LASreaderDTM::centre(int64_t line, int64_t cell) const {
  return {first_x_ + static_cast<double>(line) * column_spacing_,
          first_y_ + static_cast<double>(cell) * point_spacing_};
}

}  // namespace quorvel
