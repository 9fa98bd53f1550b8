#pragma once

#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "options/name.h"
#include "options/option_table.h"
#include "options/transform/point_transform.h"
#include "point/layers.h"
#include "point/rounding.h"

// What the tables of the transform families share.

namespace quorvel {

// What one parse of the transform options builds into.
struct TransformParse {
  std::vector<std::unique_ptr<LAStransformOp>>& ops;
  bool& filtered;

  void add(std::unique_ptr<LAStransformOp> op) { ops.push_back(std::move(op)); }
};

using TransformOption = OptionRow<TransformParse>;

template <class Op, class... T>
TransformOption option(std::vector<std::string_view> words, Arg<T>... args) {
  return option_made<TransformParse>(
      std::move(words), [](T... values) { return std::make_unique<Op>(values...); },
      std::move(args)...);
}

template <class... T>
TransformOption option_with(std::vector<std::string_view> words, auto make, Arg<T>... args) {
  return option_made<TransformParse>(std::move(words), make, std::move(args)...);
}

inline TransformOption custom(std::vector<std::string_view> words, std::string needs,
                              TransformOption::Build build) {
  return option_custom<TransformParse>(std::move(words), std::move(needs), std::move(build));
}

// The families, each in its own file.
std::vector<TransformOption> coordinate_operations();
std::vector<TransformOption> value_operations();
std::vector<TransformOption> classification_operations();
std::vector<TransformOption> source_and_time_operations();
std::vector<TransformOption> attribute_operations();

// Stores a new world coordinate of an axis in the point's raw integer, rounded half away from its
// offset; a value beyond the 32-bit range keeps the low bits of its 64-bit integer.
inline void set_world(LASpointRecord& point, Axis axis, double world) {
  const double offset = point.scale_offset->offset(axis);
  const double quotient = (world - offset) / point.scale_offset->scale_factor(axis);
  point.raw(axis) = truncate_wrapped<int32_t>(world >= offset ? quotient + 0.5 : quotient - 0.5);
}

// Gives the point a class: the extended class, and the legacy one where it reaches.
inline void classify(LASpointRecord& point, uint8_t classification) {
  point.extended_classification = classification;
  point.classification = classification < 32 ? classification & 31U : 0U;
}

// A float parameter that prints with six decimals, as a few options print their scale.
struct DecimalFloat {
  DecimalFloat(float given) : value(given) {}  // NOLINT: stands for a float.
  operator float() const { return value; }     // NOLINT
  float value;
};
inline std::string exact_text(DecimalFloat number) { return exact_text(number.value, "%f"); }

// An operation whose parameters are the arguments of its option, kept as `Params` and printed
// back in order; `kEffect` edits the point with them.
template <Name kName, uint32_t kLayers, auto kEffect, class... Params>
class Op : public LAStransformOp {
 public:
  template <class... Given>
  explicit Op(Given... given) : params_(static_cast<Params>(given)...) {}

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    std::apply([&out](const Params&... param) { (out.add(exact_text(param)), ...); }, params_);
  }
  void transform(LASpointRecord& point) override {
    std::apply([&point](const Params&... param) { kEffect(point, param...); }, params_);
  }
  uint32_t needed_layers() const override { return kLayers; }

 private:
  std::tuple<Params...> params_;
};

}  // namespace quorvel
