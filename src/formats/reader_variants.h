#pragma once

#include <memory>
#include <string>

#include "formats/foreign_reader.h"
#include "point/rescaling.h"

namespace quorvel {

// A reader of the family that delivers its points under other scale factors, other offsets, or
// both, in the way that the family's `kRescales` names.
template <class Family>
class WithRescaleReoffset : public Family {
 public:
  WithRescaleReoffset(const std::optional<Triple>& scale_factors,
                      const std::optional<Triple>& offsets)
      : new_factors_(scale_factors), new_offsets_(offsets) {}

  template <class... Arguments>
  bool open_file(const std::string& file_name, const Arguments&... arguments) {
    if constexpr (Family::kRescales == Rescales::kThroughPresets) {
      this->preset_scale_factors(new_factors_);
      this->preset_offsets(new_offsets_);
    }
    as_opened_.reset();  // The family reads a sample of its records while it opens.
    if (!Family::open_file(file_name, arguments...)) return false;
    as_opened_ = this->header.scale_offset();
    if (new_factors_) this->header.set_scale_factors(*new_factors_);
    if (new_offsets_) this->header.set_offsets(*new_offsets_);
    return true;
  }

 protected:
  bool read_next_point() override {
    return Family::read_next_point() && (Family::kRescales != Rescales::kByRequantizing ||
                                         !as_opened_ || this->requantize_point(*as_opened_));
  }

 private:
  std::optional<Triple> new_factors_;
  std::optional<Triple> new_offsets_;
  std::optional<LASscaleOffset> as_opened_;  // What the family's own points are under.
};

template <class Family>
class WithRescale final : public WithRescaleReoffset<Family> {
 public:
  explicit WithRescale(const Triple& scale_factors)
      : WithRescaleReoffset<Family>(scale_factors, std::nullopt) {}
};

template <class Family>
class WithReoffset final : public WithRescaleReoffset<Family> {
 public:
  explicit WithReoffset(const Triple& offsets)
      : WithRescaleReoffset<Family>(std::nullopt, offsets) {}
};

// Opens the file with the plain reader, or with the variant that the rescaling calls for. Null
// after the reader's error message.
template <class Family, class... Arguments>
std::unique_ptr<LASreader> open_variant(const Rescaling& rescaling, const std::string& file_name,
                                        const Arguments&... arguments) {
  const auto open = [&](auto reader) -> std::unique_ptr<LASreader> {
    return reader->open_file(file_name, arguments...) ? std::move(reader) : nullptr;
  };
  const auto& factors = rescaling.scale_factors;
  const auto& offsets = rescaling.offsets;
  if (factors && offsets) {
    return open(std::make_unique<WithRescaleReoffset<Family>>(factors, offsets));
  }
  if (factors) return open(std::make_unique<WithRescale<Family>>(*factors));
  if (offsets) return open(std::make_unique<WithReoffset<Family>>(*offsets));
  return open(std::make_unique<Family>());
}

}  // namespace quorvel
