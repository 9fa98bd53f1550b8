#pragma once

#include <cstdint>
#include <optional>

#include "lib/codec/symbol_model.h"

namespace quorvel {

// A model that a context makes the first time it needs it, and resets with the others from then
// on.
class LazySymbolModel {
 public:
  template <class Coder>
  SymbolModel& get(const Coder& coder, uint32_t num_symbols) {
    if (!model_) [[unlikely]] {
      model_.emplace(coder.make_symbol_model(num_symbols));
      model_->reset();
    }
    return *model_;
  }
  void reset() {
    if (model_) model_->reset();
  }

 private:
  std::optional<SymbolModel> model_;
};

}  // namespace quorvel
