#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "point/fixed_text.h"

namespace quorvel {

// Describes one attribute inside the extra bytes of a point, laid out exactly as in a file.
struct LASextraAttribute {
  // Data types 1 to 10 are single values of these classes, 11 to 20 pairs, 21 to 30 triples.
  enum class ValueClass { kU8, kI8, kU16, kI16, kU32, kI32, kU64, kI64, kF32, kF64 };
  static constexpr uint8_t kValueClasses = 10;

  // The bits of `options`.
  static constexpr uint8_t kHasNoData = 0x01;
  static constexpr uint8_t kHasMin = 0x02;
  static constexpr uint8_t kHasMax = 0x04;
  static constexpr uint8_t kHasScale = 0x08;
  static constexpr uint8_t kHasOffset = 0x10;

  std::array<uint8_t, 2> reserved{};
  uint8_t data_type = 0;  // 0: an untyped run of `options` bytes.
  uint8_t options = 0;
  FixedText<32> name;
  std::array<uint8_t, 4> unused{};
  // Each slot holds the bits of a U64, an I64 or an F64, as the value class asks.
  std::array<uint64_t, 3> no_data{};
  std::array<uint64_t, 3> min{};
  std::array<uint64_t, 3> max{};
  std::array<double, 3> scale{};
  std::array<double, 3> offset{};
  FixedText<32> description;

  // Only for a typed attribute.
  ValueClass value_class() const { return ValueClass((data_type - 1) % kValueClasses); }
  size_t get_size() const;

  // Both work on the first value of the `get_size` bytes, through scale and offset. An untyped
  // attribute reads as 0 and is never written. Integers are rounded half away from zero and keep
  // the low bits that fit; a negative value becomes 0 in an unsigned class.
  double decode_value(const uint8_t* bytes) const;
  void encode_value(uint8_t* bytes, double value) const;

  bool operator==(const LASextraAttribute& other) const;
};
static_assert(sizeof(LASextraAttribute) == 192);

// The attributes that share the extra bytes of a point, one after the other.
class LASextraAttributeSet {
 public:
  size_t attribute_count() const { return attributes_.size(); }
  std::span<const LASextraAttribute> attributes() const { return attributes_; }
  // For changing what a descriptor says about its values; its size must stay.
  LASextraAttribute& attribute(size_t index) { return attributes_[index]; }
  const LASextraAttribute& attribute(size_t index) const { return attributes_[index]; }

  size_t attribute_start(size_t index) const { return starts_[index]; }
  // The start of the first attribute with this name; -1 when there is none.
  int attribute_offset(std::string_view name) const;
  size_t total_size() const;

  // The new attribute's index; -1 for a descriptor of size 0.
  int add_attribute(const LASextraAttribute& descriptor);
  // Takes the descriptors from the payload of an extra-bytes record.
  void assign_attributes(std::span<const uint8_t> payload);
  std::vector<uint8_t> to_payload() const;
  void clear_attributes() { *this = {}; }

 private:
  void append(const LASextraAttribute& descriptor);

  std::vector<LASextraAttribute> attributes_;
  std::vector<size_t> starts_;
};

}  // namespace quorvel
