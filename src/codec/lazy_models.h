#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "codec/symbol_model.h"

namespace quorvel {

// A family of symbol models chosen by a small context, such as the previous value of a field. Each
// is made and reset the first time it is used; afterwards `reset` only resets, so a model made in
// one chunk starts the next one fresh.
class LazySymbolModels {
 public:
  LazySymbolModels(size_t count, uint32_t num_symbols, bool decoder_side)
      : models_(count), num_symbols_(num_symbols), decoder_side_(decoder_side) {}

  SymbolModel& operator[](size_t index) {
    std::optional<SymbolModel>& model = models_[index];
    if (!model) {
      model.emplace(num_symbols_, decoder_side_);
      model->reset();
    }
    return *model;
  }

  void reset() {
    for (std::optional<SymbolModel>& model : models_) {
      if (model) model->reset();
    }
  }

 private:
  std::vector<std::optional<SymbolModel>> models_;
  uint32_t num_symbols_;
  bool decoder_side_;
};

}  // namespace quorvel
