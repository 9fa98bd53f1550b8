/*
 * Reads and writes point attributes whose type, scale and offset are known only at run time, and
 * keeps an ordered set of their descriptors. Sizing, decoding and encoding all go through
 * `with_type`, which turns the run-time class into a C++ type. In the set, `starts_` runs parallel
 * to `attributes_` and holds the byte at which each one begins.
 */
#include "point/extra_attribute.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "point/rounding.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

// Calls `visit` with a value of the class's type.
template <class Visit>
auto with_type(LASextraAttribute::ValueClass value_class, Visit visit) {
  using enum LASextraAttribute::ValueClass;
  // The value passed only carries its type. Every branch must return the same type, as `auto` is
  // deduced from them all.
  switch (value_class) {
    case kU8: return visit(uint8_t{});
    case kI8: return visit(int8_t{});
    case kU16: return visit(uint16_t{});
    case kI16: return visit(int16_t{});
    case kU32: return visit(uint32_t{});
    case kI32: return visit(int32_t{});
    case kU64: return visit(uint64_t{});
    case kI64: return visit(int64_t{});
    case kF32: return visit(float{});
    default: return visit(double{});
  }
}

}  // namespace

size_t LASextraAttribute::get_size() const {
  // Without a data type, `options` holds the size in bytes instead of flags.
  if (data_type == 0) return options;
  // Types 1 to kValueClasses hold one value, the next kValueClasses hold two, and so on.
  const size_t values = (data_type - 1U) / kValueClasses + 1;
  return values * with_type(value_class(), [](auto value) { return sizeof value; });
}

double LASextraAttribute::decode_value(const uint8_t* bytes) const {
  if (data_type == 0) return 0;
  // Unsigned 64-bit values are read as signed, so one with its top bit set decodes as negative.
  const ValueClass read_as = value_class() == ValueClass::kU64 ? ValueClass::kI64 : value_class();
  double value =
      with_type(read_as, [bytes]<class T>(T) { return static_cast<double>(load<T>(bytes)); });
  // Scale before offset; encoding undoes them in reverse. With scale 0.5 and offset 100, a stored
  // 5 decodes to 102.5, and 102.5 encodes to 2.5 / 0.5 = 5.
  if ((options & kHasScale) != 0) value *= scale[0];
  if ((options & kHasOffset) != 0) value += offset[0];
  return value;
}

void LASextraAttribute::encode_value(uint8_t* bytes, double value) const {
  if (data_type == 0) return;
  if ((options & kHasOffset) != 0) value -= offset[0];
  if ((options & kHasScale) != 0) value /= scale[0];
  with_type(value_class(), [bytes, value]<class T>(T) {
    if constexpr (std::is_same_v<T, float>) {
      // A value beyond the floats' range is stored as infinite; converting it would be undefined.
      constexpr float kInfinity = std::numeric_limits<float>::infinity();
      const bool beyond = std::fabs(value) > std::numeric_limits<float>::max();
      store(bytes, beyond ? (value < 0 ? -kInfinity : kInfinity) : static_cast<float>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      store(bytes, static_cast<T>(value));
    } else if constexpr (std::is_unsigned_v<T>) {
      // The cast keeps the low bits, so 300 is stored in one byte as 44.
      store(bytes, static_cast<T>(round_clamped<uint64_t>(value)));
    } else {
      store(bytes, round_wrapped<T>(value));
    }
  });
}

bool LASextraAttribute::operator==(const LASextraAttribute& other) const {
  return std::ranges::equal(bytes_of(*this), bytes_of(other));
}

int LASextraAttributeSet::attribute_offset(std::string_view name) const {
  for (size_t i = 0; i < attributes_.size(); ++i) {
    if (attributes_[i].name == name) return static_cast<int>(starts_[i]);
  }
  return -1;
}

size_t LASextraAttributeSet::total_size() const {
  return attributes_.empty() ? 0 : starts_.back() + attributes_.back().get_size();
}

int LASextraAttributeSet::add_attribute(const LASextraAttribute& descriptor) {
  // Refuses a descriptor that takes no bytes; `assign_attributes` keeps such ones, so that indexes
  // agree with the payload's records.
  if (descriptor.get_size() == 0) return -1;
  append(descriptor);
  return static_cast<int>(attributes_.size()) - 1;
}

void LASextraAttributeSet::assign_attributes(std::span<const uint8_t> payload) {
  clear_attributes();
  constexpr size_t kSize = sizeof(LASextraAttribute);
  // Trailing bytes too few for a whole descriptor are ignored.
  for (; payload.size() >= kSize; payload = payload.subspan(kSize)) {
    append(load<LASextraAttribute>(payload.data()));
  }
}

std::vector<uint8_t> LASextraAttributeSet::to_payload() const {
  std::vector<uint8_t> payload(attributes_.size() * sizeof(LASextraAttribute));
  for (size_t i = 0; i < attributes_.size(); ++i) {
    store(&payload[i * sizeof(LASextraAttribute)], attributes_[i]);
  }
  return payload;
}

void LASextraAttributeSet::append(const LASextraAttribute& descriptor) {
  // Must come before the descriptor is added, as `total_size` pairs the last start with the last
  // attribute. Sizes 2 and 4 start at 0 and 2, and the next at 6.
  starts_.push_back(total_size());
  attributes_.push_back(descriptor);
}

}  // namespace quorvel
