#pragma once

#include <array>
#include <cstdint>
#include <memory>

// Every layered item codec keeps four sets of state, one per scanner channel, and switches between
// them as the channel of the points changes.

namespace quorvel {

// The two versions of the layered codecs differ in one thing: the last item from which the first
// point after a switch to a context already in use is predicted. Data must be read with the
// version it was written with.
enum class LayeredVersion {
  k3,  // The last item of the context that was left, which that point then replaces.
  k4,  // The context's own last item.
};

// The four contexts of one codec. `Context` is made the first time its channel occurs, from the
// codec's layers, and kept for the life of the codec; it has a public `last` item and
// `set_up(item)`, which resets its models and takes the item as its last one.
template <class Context, class Layers>
class ContextSet {
 public:
  static constexpr uint32_t kCount = 4;
  using Item = decltype(Context::last);

  explicit ContextSet(Layers& layers) : layers_(layers) {}

  // Every context is unused again, and the first point's one is set up from it.
  void start_chunk(uint32_t channel, const Item& first) {
    used_ = {};
    current_ = channel % kCount;
    set_up(current_, first);
  }

  Context& current() { return *contexts_[current_]; }
  uint32_t current_channel() const { return current_; }

  // Makes the context of `channel` the current one, and answers the last item from which its
  // next point is predicted and into which that point goes. A context that this chunk has not
  // used yet starts from the last item of the one in use before it.
  Item& switch_to(uint32_t channel, LayeredVersion version) {
    channel %= kCount;
    Context& left = *contexts_[current_];
    if (channel == current_) return left.last;
    current_ = channel;
    if (!used_[channel]) {
      set_up(channel, left.last);
      return contexts_[channel]->last;
    }
    return version == LayeredVersion::k4 ? contexts_[channel]->last : left.last;
  }

 private:
  void set_up(uint32_t channel, const Item& item) {
    if (!contexts_[channel]) contexts_[channel] = std::make_unique<Context>(layers_);
    contexts_[channel]->set_up(item);
    used_[channel] = true;
  }

  Layers& layers_;
  std::array<std::unique_ptr<Context>, kCount> contexts_;
  std::array<bool, kCount> used_{};
  uint32_t current_ = 0;
};

}  // namespace quorvel
