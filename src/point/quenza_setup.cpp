/*
 * Turns point formats into item lists and back, and checks lists, compressors and coders before a
 * setup takes them. `setup_for_point_type` only builds a list; `setup` stores one, and
 * `set_chunk_size` and `request_version` refuse to work until it has. The validators hand their
 * complaint to `fail`, which keeps it in `error_`, and they are chained so that the first failure
 * ends the check. Building, sizing and recognising a format all rest on `standard_types`.
 */
#include "point/quenza_setup.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace quorvel {
namespace {

using enum LASitem::Type;

// What `validate_item` accepts for one item type. The complaint completes the message "has
// version" and must be kept in step with the bits.
struct ItemRule {
  LASitem::Type type;
  const char* name;
  unsigned accepted_versions;  // Bit v stands for version v.
  const char* version_complaint;
};

constexpr const char* kNotLayered = "!= 0 and != 2 and != 3 and != 4";

// Rows are found by type, so their order is free, but a type without a row is reported as unknown.
// 0b11101 accepts versions 0, 2, 3 and 4 and refuses 1.
constexpr std::array<ItemRule, 10> kItemRules{{
    {BYTE, "BYTE", 0b00111, "> 2"},
    {POINT10, "POINT10", 0b00111, "> 2"},
    {GPSTIME11, "GPSTIME11", 0b00111, "> 2"},
    {RGB12, "RGB12", 0b00111, "> 2"},
    {WAVEPACKET13, "WAVEPACKET13", 0b00011, "> 1"},
    {POINT14, "POINT14", 0b11101, kNotLayered},
    {RGB14, "RGB14", 0b11101, kNotLayered},
    {RGBNIR14, "RGBNIR14", 0b11101, kNotLayered},
    {WAVEPACKET14, "WAVEPACKET14", 0b11001, "!= 0 and != 3 and != 4"},
    {BYTE14, "BYTE14", 0b11101, kNotLayered},
}};

// Bounds the shift in `validate_item`; it has to rise with the highest bit used in the table.
constexpr uint16_t kHighestItemVersion = 4;
// Format 5 has the longest list, four items, and extra bytes make a fifth.
constexpr size_t kMostStandardItems = 5;

// The item types of a point data format, without extra bytes; none for an unknown format.
std::vector<LASitem::Type> standard_types(uint8_t point_type) {
  switch (point_type) {
    case 0: return {POINT10};
    case 1: return {POINT10, GPSTIME11};
    case 2: return {POINT10, RGB12};
    case 3: return {POINT10, GPSTIME11, RGB12};
    case 4: return {POINT10, GPSTIME11, WAVEPACKET13};
    case 5: return {POINT10, GPSTIME11, RGB12, WAVEPACKET13};
    case 6: return {POINT14};
    case 7: return {POINT14, RGB14};
    case 8: return {POINT14, RGBNIR14};
    case 9: return {POINT14, WAVEPACKET14};
    case 10: return {POINT14, RGBNIR14, WAVEPACKET14};
    default: return {};
  }
}

// The items keep version 0, which means uncompressed, until `request_version` sets another.
std::vector<LASitem> standard_items(uint8_t point_type) {
  std::vector<LASitem> items;
  for (const LASitem::Type type : standard_types(point_type)) {
    items.push_back({type, LASitem::standard_size(type)});
  }
  return items;
}

// The older format that stands in for one of LAS 1.4, and the extra bytes that hold the rest.
struct CompatibleLayout {
  uint8_t point_type;
  int added_bytes;
};
// Indexed by the point type less `kFirstExtendedPointType`, so the order of the entries matters.
constexpr std::array<CompatibleLayout, 5> kCompatibleLayouts{
    {{1, 5}, {3, 5}, {3, 7}, {4, 5}, {5, 7}}};

}  // namespace

// 0 for an unknown format, which callers use as the test for one. Format 3 gives 20 + 8 + 6 = 34.
uint16_t base_point_size(uint8_t point_type) {
  return static_cast<uint16_t>(record_size(standard_items(point_type)));
}

// Returns false so that a check can end in `return fail(...)` or `|| fail(...)`. The version in
// the message is that of a fresh setup, since this one's fields may hold other numbers.
bool QuenzaSetup::fail(const std::string& message) {
  const QuenzaSetup own;
  error_ = format_text("%s (Quenza v%d.%dr%d)", message.c_str(), own.version_major,
                       own.version_minor, own.version_revision);
  return false;
}

bool QuenzaSetup::validate_compressor(Compressor candidate) {
  return candidate <= Compressor::kLayeredChunked ||
         fail(format_text("compressor %d not supported", static_cast<int>(candidate)));
}

bool QuenzaSetup::validate_coder(uint16_t candidate) {
  return candidate == 0 || fail(format_text("coder %d not supported", candidate));
}

bool QuenzaSetup::validate_item(const LASitem& item) {
  // The type comes first, because the size and version checks both read the rule found here.
  const auto* rule = std::ranges::find(kItemRules, item.type, &ItemRule::type);
  if (rule == kItemRules.end()) {
    return fail(format_text("item unknown (%d,%d,%d)", item.type, item.size, item.version));
  }
  if (!item.matches_type(item.type)) {
    const int size = LASitem::standard_size(item.type);
    return fail(size == 0 ? format_text("%s has size < 1", rule->name)
                          : format_text("%s has size != %d", rule->name, size));
  }
  // The shift binds tighter than the `&`. Version 2 of WAVEPACKET13 gives 0b00011 >> 2 = 0 and is
  // refused.
  if (item.version > kHighestItemVersion || (rule->accepted_versions >> item.version & 1) == 0) {
    return fail(format_text("%s has version %s", rule->name, rule->version_complaint));
  }
  return true;
}

bool QuenzaSetup::validate_items(std::span<const LASitem> list, uint16_t point_size) {
  if (list.empty()) return fail("number of items cannot be zero");
  for (const LASitem& item : list) {
    if (!validate_item(item)) return false;
  }
  // A `point_size` of 0 means that the caller has no size to compare with.
  if (point_size != 0 && point_size != record_size(list)) {
    return fail(format_text("point has size of %d but items only add up to %zu bytes", point_size,
                            record_size(list)));
  }
  return true;
}

bool QuenzaSetup::check(uint16_t point_size) {
  return validate_compressor(compressor) && validate_coder(coder) &&
         validate_items(items, point_size);
}

bool QuenzaSetup::setup(std::span<const LASitem> list, Compressor requested) {
  // Everything is checked before the first member changes, so a refused call leaves the
  // compressor, chunk size and items as they were.
  if (!validate_compressor(requested) || !validate_items(list, 0)) return false;
  if (list.front().type != POINT14) {
    // Layered compression needs POINT14 in front; other lists are lowered to the chunked pointwise
    // form instead of being refused.
    compressor = std::min(requested, Compressor::kPointwiseChunked);
  } else if (requested == Compressor::kNone || requested == Compressor::kLayeredChunked) {
    compressor = requested;
  } else {
    return false;
  }
  // A chunk size that was set earlier is kept.
  if (compressor >= Compressor::kPointwiseChunked && chunk_size == 0) {
    chunk_size = kDefaultChunkSize;
  }
  // The copy is complete before `items` is replaced, so `list` may view `items` itself.
  items = std::vector(list.begin(), list.end());
  return true;
}

bool QuenzaSetup::set_chunk_size(uint32_t points) {
  if (items.empty()) return fail("call setup() before setting chunk size");
  // This compressor has no chunks whose size could be set.
  if (compressor == Compressor::kPointwise) return false;
  chunk_size = points;
  return true;
}

bool QuenzaSetup::request_version(uint16_t version) {
  if (items.empty()) return fail("call setup() before requesting version");
  if (compressor == Compressor::kNone) {
    if (version > 0) return fail("without compression version is always 0");
  } else {
    if (version < 1) return fail("with compression version is at least 1");
    if (version > 2) return fail("version larger than 2 not supported");
  }
  // Only the four types of the first group follow the request; the others have one fixed version.
  // Compressed POINT10, GPSTIME11 and WAVEPACKET13 asked for version 2 get 2, 2 and 1. A later
  // `setup` replaces these versions with those of its list.
  for (LASitem& item : items) {
    switch (item.type) {
      case BYTE:
      case POINT10:
      case GPSTIME11:
      case RGB12: item.version = version; break;
      case WAVEPACKET13: item.version = 1; break;
      case POINT14:
      case RGB14:
      case RGBNIR14:
      case WAVEPACKET14:
      case BYTE14: item.version = 3; break;
      default: return fail("item type not supported");
    }
  }
  return true;
}

std::optional<std::vector<LASitem>> QuenzaSetup::setup_for_point_type(uint8_t point_type,
                                                                      uint16_t point_size) {
  const int base_size = base_point_size(point_type);
  if (base_size == 0) {
    fail(format_text("point type %d unknown", point_type));
    return std::nullopt;
  }
  // Signed, so that a short record shows as a negative number: format 3 with size 30 gives -4 and
  // is treated as 34, while size 40 leaves 6 extra bytes.
  int extra_bytes = point_size - base_size;
  if (extra_bytes < 0) {
    report(
        "WARNING: point size %d too small by %d bytes for point type %d. assuming point_size of "
        "%d\n",
        point_size, -extra_bytes, point_type, base_size);
    extra_bytes = 0;
  }
  // Unknown formats were turned away above, which keeps the index inside the table. Format 7 with
  // 2 extra bytes becomes format 3 with 2 + 5 = 7.
  if ((options & kCompatibilityLayout) != 0 && point_type >= kFirstExtendedPointType) {
    const CompatibleLayout older = kCompatibleLayouts[point_type - kFirstExtendedPointType];
    point_type = older.point_type;
    extra_bytes += older.added_bytes;
  }
  std::vector<LASitem> list = standard_items(point_type);
  if (extra_bytes > 0) {
    // Looks at the list and not at the requested format, so a compatible layout gets BYTE.
    list.push_back({list[0].type == POINT14 ? BYTE14 : BYTE, static_cast<uint16_t>(extra_bytes)});
  }
  return list;
}

uint8_t QuenzaSetup::standard_point_type(std::span<const LASitem> list) {
  const auto unknown = [this](const char* reason) {
    fail(reason);
    return kUnknownPointType;
  };
  if (list.empty()) return unknown("less than one LASitem entries");
  if (list.size() > kMostStandardItems) return unknown("more than five LASitem entries");
  // This compares the size too, so a POINT14 of another size is not recognised.
  const bool extended = list.front().matches_type(POINT14);
  if (!extended && !list.front().matches_type(POINT10)) {
    return unknown("first LASitem is neither POINT10 nor POINT14");
  }
  // Extra bytes belong to no format and are dropped before the comparison. The first item is a
  // point item, so the list cannot become empty.
  if (list.back().matches_type(BYTE) || (extended && list.back().matches_type(BYTE14))) {
    list = list.first(list.size() - 1);
  }
  const auto serves_as = [](const LASitem& item, LASitem::Type type) {
    // Both wave packet types have 29 bytes, and an extended list may carry the older one.
    return item.matches_type(type) || (type == WAVEPACKET14 && item.matches_type(WAVEPACKET13));
  };
  // Stops at the first number without items, so the formats in `standard_types` must stay without
  // gaps. Lists of different length are unequal, so format 1 is not taken for format 0.
  for (uint8_t point_type = 0; base_point_size(point_type) != 0; ++point_type) {
    if (std::ranges::equal(list, standard_types(point_type), serves_as)) return point_type;
  }
  return unknown("LASitem array does not match LAS specification 1.4");
}

}  // namespace quorvel
