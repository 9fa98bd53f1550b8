#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "options/filter/point_filter.h"
#include "options/name.h"

// The templates behind most rules: a test of one field of the point against bounds.

namespace quorvel {

// A field is a struct with `static Value of(const LASpointRecord&)` and `kLayers`; a field that a
// point may lack also has `static bool present(const LASpointRecord&)`, and a rule never rejects
// a point without it.
//
// A test is a struct with `kBounds`, `static bool holds(value, bounds)` and its opposite
// `static bool fails(value, bounds)`, written as its own comparisons so that a value or a bound
// that is not a number makes both false: a keep rule then rejects only what lies beyond a bound.

struct Below {  // Lower than the bound.
  static constexpr size_t kBounds = 1;
  static constexpr bool kSorted = false;
  static bool holds(auto value, const auto& b) { return value < b[0]; }
  static bool fails(auto value, const auto& b) { return value >= b[0]; }
};
struct Above {  // Higher than the bound.
  static constexpr size_t kBounds = 1;
  static constexpr bool kSorted = false;
  static bool holds(auto value, const auto& b) { return value > b[0]; }
  static bool fails(auto value, const auto& b) { return value <= b[0]; }
};
struct AtOrAbove {
  static constexpr size_t kBounds = 1;
  static constexpr bool kSorted = false;
  static bool holds(auto value, const auto& b) { return value >= b[0]; }
  static bool fails(auto value, const auto& b) { return value < b[0]; }
};
struct Equal {
  static constexpr size_t kBounds = 1;
  static constexpr bool kSorted = false;
  static bool holds(auto value, const auto& b) { return value == b[0]; }
  static bool fails(auto value, const auto& b) { return value != b[0]; }
};
struct Between {  // Both bounds included, in the order given.
  static constexpr size_t kBounds = 2;
  static constexpr bool kSorted = false;
  static bool holds(auto value, const auto& b) { return b[0] <= value && value <= b[1]; }
  static bool fails(auto value, const auto& b) { return value < b[0] || value > b[1]; }
};
struct SortedBetween : Between {  // The smaller bound first, whatever the order given.
  static constexpr bool kSorted = true;
};
struct HalfOpen {  // From the first bound, up to but without the second.
  static constexpr size_t kBounds = 2;
  static constexpr bool kSorted = false;
  static bool holds(auto value, const auto& b) { return b[0] <= value && value < b[1]; }
  static bool fails(auto value, const auto& b) { return value < b[0] || value >= b[1]; }
};

template <class Field>
constexpr bool may_lack = requires(const LASpointRecord& point) {
  Field::present(point);
};

// Rejects the points for which the test holds (`Drop`) or fails (`Keep`). The bounds are kept as
// `Bound`, so that an 8- or 16-bit bound keeps the low bits of the number given.
template <bool kKeep, class Field, class Test, Name kName, class Bound>
class FieldRule : public LASfilterRule {
 public:
  template <class... Given>
  explicit FieldRule(Given... given) : bounds_{static_cast<Bound>(given)...} {
    static_assert(sizeof...(Given) == Test::kBounds);
    if constexpr (Test::kSorted) {
      if (bounds_[1] < bounds_[0]) std::swap(bounds_[0], bounds_[1]);
    }
  }

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    for (const Bound bound : bounds_) out.add(exact_text(bound));
  }
  bool rejects(const LASpointRecord& point) override {
    if constexpr (may_lack<Field>) {
      if (!Field::present(point)) return false;
    }
    using Value = decltype(Field::of(point));
    std::array<Value, Test::kBounds> bounds;
    for (size_t i = 0; i < bounds.size(); ++i) bounds[i] = static_cast<Value>(bounds_[i]);
    return kKeep ? Test::fails(Field::of(point), bounds) : Test::holds(Field::of(point), bounds);
  }
  uint32_t needed_layers() const override { return Field::kLayers; }

 private:
  std::array<Bound, Test::kBounds> bounds_;
};

template <class Field, class Test, Name kName, class Bound = typename Field::Bound>
using Keep = FieldRule<true, Field, Test, kName, Bound>;
template <class Field, class Test, Name kName, class Bound = typename Field::Bound>
using Drop = FieldRule<false, Field, Test, kName, Bound>;

// A rule without parameters: it rejects the points for which `kRejects` holds.
template <Name kName, auto kRejects, uint32_t kLayers = 0>
class PointTest : public LASfilterRule {
 public:
  std::string_view name() const override { return kName.view(); }
  bool rejects(const LASpointRecord& point) override { return kRejects(point); }
  uint32_t needed_layers() const override { return kLayers; }
};

}  // namespace quorvel
