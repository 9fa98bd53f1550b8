#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "codec/gps_time_sequences.h"
#include "codec/layered/layer_streams.h"
#include "codec/lazy_models.h"
#include "codec/median_window.h"
#include "codec/residual_coder.h"
#include "point/raw_items.h"

// What the POINT14 codec keeps for one scanner channel, on either side.

namespace quorvel {

// The layers of a POINT14 item, in the order a chunk stores them.
enum Point14Layer : size_t {
  kReturnsXY,  // Also the scanner channel and which fields changed.
  kZLayer,
  kClassificationLayer,
  kFlagsLayer,
  kIntensityLayer,
  kScanAngleLayer,
  kUserDataLayer,
  kPointSourceLayer,
  kGpsTimeLayer,
  kPoint14Layers
};

// The context of a point's coordinates and intensity, by number of returns and return number.
inline constexpr uint8_t kReturnContext16[16][16] = {
    {0, 1, 2, 3, 4, 5, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5},
    {1, 0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {2, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3},
    {3, 3, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {5, 3, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {3, 3, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4},
    {4, 3, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4},
    {5, 3, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4},
    {5, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5},
    {5, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5},
};

// The level of a point's height prediction: how far its return lies from the last one.
constexpr unsigned return_distance16(unsigned count, unsigned number) {
  return std::min(count > number ? count - number : number - count, 7U);
}

// The edge of flight line and scan direction bits and the four classification flags, as the
// flags layer codes them.
constexpr unsigned point14_flags(const Point14Item& point) {
  return point.edge_of_flight_line << 5 | point.scan_direction_flag << 4 |
         point.classification_flags;
}

// The time as the integer with its bytes. The item is packed: the time is copied out, not bound.
inline int64_t time_bits(const Point14Item& item) {
  const double time = item.gps_time;
  return std::bit_cast<int64_t>(time);
}

template <class Coder>
struct Point14Context {
  static constexpr size_t kReturnContexts = 6;
  static constexpr size_t kWindows = 2 * kReturnContexts;  // Also by whether the time changed.
  static constexpr size_t kLevels = 8;
  static constexpr uint32_t kReturnSymbols = 16;
  static constexpr uint32_t kChangedSymbols = 128;  // The seven changed-field bits.
  static constexpr uint32_t kChannelSymbols = 3;    // The steps to the other channels.
  static constexpr uint32_t kReturnStepSymbols = 13;
  static constexpr uint32_t kByteSymbols = 256;
  static constexpr uint32_t kFlagsSymbols = 64;  // Six flag bits.
  static constexpr size_t kSmallContexts = 64;   // Of the class, flags and user data models.
  static constexpr bool kDecoding = std::is_same_v<Coder, RangeDecoder>;

  explicit Point14Context(LayersOf<Coder>& layers)
      : returns_coder(layer_coder(layers, kReturnsXY)),
        channel(returns_coder.make_symbol_model(kChannelSymbols)),
        number_of_returns(kReturnSymbols, kReturnSymbols, kDecoding),
        return_number(kReturnSymbols, kReturnSymbols, kDecoding),
        return_step(returns_coder.make_symbol_model(kReturnStepSymbols)),
        dx(returns_coder, 32, 2),
        dy(returns_coder, 32, 22),
        z(layer_coder(layers, kZLayer), 32, 20),
        classification_coder(layer_coder(layers, kClassificationLayer)),
        classification(kSmallContexts, kByteSymbols, kDecoding),
        flags_coder(layer_coder(layers, kFlagsLayer)),
        flags(kSmallContexts, kFlagsSymbols, kDecoding),
        intensity(layer_coder(layers, kIntensityLayer), 16, 4),
        scan_angle(layer_coder(layers, kScanAngleLayer), 16, 2),
        user_data_coder(layer_coder(layers, kUserDataLayer)),
        user_data(kSmallContexts, kByteSymbols, kDecoding),
        point_source(layer_coder(layers, kPointSourceLayer), 16, 1),
        time(layer_coder(layers, kGpsTimeLayer), false) {
    changed.reserve(kChangedModels);
    for (size_t i = 0; i < kChangedModels; ++i) {
      changed.push_back(returns_coder.make_symbol_model(kChangedSymbols));
    }
  }

  // The start of a chunk, or the first point of this channel in it.
  void set_up(const Point14Item& item) {
    for (SymbolModel& model : changed) model.reset();
    channel.reset();
    number_of_returns.reset();
    return_number.reset();
    return_step.reset();
    dx.start();
    dy.start();
    for (MedianWindow& window : x_windows) window.reset();
    for (MedianWindow& window : y_windows) window.reset();
    z.start();
    classification.reset();
    flags.reset();
    intensity.start();
    scan_angle.start();
    user_data.reset();
    point_source.start();
    time.start(time_bits(item));

    last_z.fill(item.Z);
    last_intensity.fill(item.intensity);
    last = item;
    gps_time_changed = false;
  }

  // The changed-fields model, from the last item's returns and whether its time changed.
  SymbolModel& changed_model() {
    const unsigned index = (last.return_number == 1 ? 1U : 0U) |
                           (last.return_number >= last.number_of_returns ? 2U : 0U) |
                           (gps_time_changed ? 4U : 0U);
    return changed[index];
  }

  Point14Item last{};
  bool gps_time_changed = false;

  // Layer 1: the channel, the returns, X and Y.
  Coder& returns_coder;
  static constexpr size_t kChangedModels = 8;  // By the last point's returns and time change.
  std::vector<SymbolModel> changed;
  SymbolModel channel;
  LazySymbolModels number_of_returns;  // By the last number of returns.
  LazySymbolModels return_number;      // By the last return number.
  SymbolModel return_step;
  ResidualCoder dx, dy;
  std::array<MedianWindow, kWindows> x_windows, y_windows;

  ResidualCoder z;
  std::array<int32_t, kLevels> last_z{};

  Coder& classification_coder;
  LazySymbolModels classification;  // By the last class and whether first and last return.

  Coder& flags_coder;
  LazySymbolModels flags;  // By the last flags.

  ResidualCoder intensity;
  std::array<uint16_t, 2 * 4> last_intensity{};  // By first and last return, and time change.

  ResidualCoder scan_angle;

  Coder& user_data_coder;
  LazySymbolModels user_data;  // By a quarter of the last user data.

  ResidualCoder point_source;

  std::conditional_t<kDecoding, GpsTimeDecoder, GpsTimeEncoder> time;  // Only changed times.
};

}  // namespace quorvel
