/*
 * Turns each point into a symbol of changed fields plus the residuals and values that it calls
 * for, and back. Reader and writer mirror each other: both pick every model from state that the
 * other side has at the same step, so a change of order or context on one side must be made on the
 * other. The first layer settles the channel, the returns, X and Y; the other layers take their
 * contexts from it and from their own past values, which lets them be skipped independently.
 * `start_chunk` must come before the points, and when writing, the sizes go out before the bytes.
 */
#include "codec/layered/point14.h"

#include <bit>
#include <vector>

namespace quorvel {
namespace {

// The bits of the changed-fields symbol; the two lowest tell how the return number moved.
constexpr uint32_t kChannelChanged = 64, kPointSourceChanged = 32, kTimeChanged = 16,
                   kScanAngleChanged = 8, kReturnCountChanged = 4, kReturnMoved = 3;
constexpr uint32_t kReturnUp = 1, kReturnDown = 2, kReturnJumped = 3;

// Both caps are even and leave room for `single`: 20 + 1 is the last of the 22 contexts of `dy`,
// 18 + 1 the last of the 20 of `z`.
constexpr uint32_t kLastXClasses = 20, kLastXYClasses = 18;

std::vector<bool> requested_layers(uint32_t decompression_mask) {
  std::vector<bool> requested(kPoint14Layers);
  requested[kReturnsXY] = true;
  // The mask's bits follow the layers from the second on.
  for (size_t layer = kZLayer; layer < kPoint14Layers; ++layer) {
    // Bit 0 stands for the Z layer, so a mask of 5 requests Z and the flags.
    requested[layer] = (decompression_mask >> (layer - kZLayer) & 1) != 0;
  }
  return requested;
}

// Unsigned arithmetic wraps where signed overflow would be undefined. From 2147483647 to
// -2147483648 the difference is 1, and adding 1 leads back.
int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapping_difference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Numbers are four bits wide and wrap: 15 to 0 is a move up, 0 to 15 a move down.
uint32_t return_move(unsigned number, unsigned last_number) {
  if (number == last_number) return 0;
  if (number == ((last_number + 1) & 15)) return kReturnUp;
  if (number == ((last_number + 15) & 15)) return kReturnDown;
  return kReturnJumped;
}

// The context of Y: the class of X's residual, even classes only, capped.
uint32_t y_context(uint32_t single, uint32_t x_class) {
  // Clearing the low bit frees it for `single`: class 7 gives 6, or 7 for a single return; class
  // 25 gives 20 or 21.
  return single + (x_class < kLastXClasses ? x_class & ~1U : kLastXClasses);
}
// Takes the mean of the classes of X and Y: 5 and 10 give 7, hence context 6 or 7.
uint32_t z_context(uint32_t single, uint32_t xy_class) {
  return single + (xy_class < kLastXYClasses ? xy_class & ~1U : kLastXYClasses);
}

// Whether the point is a first return (2) and whether it is a last one (1).
unsigned first_last(unsigned count, unsigned number) {
  // `>=` also makes a return number beyond the count a last return. Return 1 of 1 gives 3, 1 of 3
  // gives 2, 2 of 3 gives 0.
  return (number == 1 ? 2U : 0U) + (number >= count ? 1U : 0U);
}
constexpr unsigned kFirstAndLast = 3;

// Five bits of the class and one for a single return stay within the 64 models; classes 2 and 34
// share one.
unsigned classification_model(const Point14Item& last, unsigned returns) {
  return (last.classification & 31U) << 1 | (returns == kFirstAndLast ? 1U : 0U);
}

}  // namespace

// The contexts keep references to the decoders inside `layers_`, so `layers_` has to be
// constructed first.
Point14Reader::Point14Reader(RangeDecoder& chunk, uint32_t decompression_mask)
    : layers_(chunk, requested_layers(decompression_mask)), contexts_(layers_) {}

bool Point14Reader::read_layer_sizes() {
  layers_.read_sizes();
  return true;
}

void Point14Reader::start_chunk(const uint8_t* item, uint32_t& context) {
  layers_.start_chunk();
  // Every encoder stores the first layer; without it (as in a chunk that is not layered) there is
  // nothing to decode the points from.
  if (!layers_.present(kReturnsXY)) throw CorruptData();
  const auto first = load<Point14Item>(item);
  contexts_.start_chunk(first.scanner_channel, first);
  context = first.scanner_channel;
}

void Point14Reader::read(uint8_t* item, uint32_t& context) {
  Context* current = &contexts_.current();
  // The contexts of all channels refer to the same decoder for this layer, so `returns` outlives a
  // switch of channel; `current` has to be fetched again.
  RangeDecoder& returns = current->returns_coder;
  const uint32_t changed = returns.decode_symbol(current->changed_model());
  if ((changed & kChannelChanged) != 0) {
    const uint32_t step = returns.decode_symbol(current->channel);
    // The step counts from the next channel, so its three values never name the current one: from
    // channel 3, step 0 leads to 0 and step 1 to 1.
    const uint32_t channel = (contexts_.current_channel() + step + 1) & 3;
    // No later step writes the channel field, so the item of the new context is stamped here.
    contexts_.switch_to(channel, LayeredVersion::k4).scanner_channel = channel & 3;
    current = &contexts_.current();
  }
  context = contexts_.current_channel();
  Context& c = *current;
  // The point is built in place over the last one; whatever is not decoded below keeps its old
  // value.
  Point14Item& last = c.last;
  const bool time_changed = (changed & kTimeChanged) != 0;

  if ((changed & kReturnCountChanged) != 0) {
    last.number_of_returns =
        returns.decode_symbol(c.number_of_returns[last.number_of_returns]) & 15;
  }
  switch (changed & kReturnMoved) {
    case kReturnUp: last.return_number = (last.return_number + 1) & 15; break;
    case kReturnDown: last.return_number = (last.return_number + 15) & 15; break;
    case kReturnJumped:
      if (time_changed) {
        last.return_number = returns.decode_symbol(c.return_number[last.return_number]) & 15;
      } else {
        // Moves of 1 up or down have their own symbols, so the 13 steps stand for +2 to +14 modulo
        // 16. From 14 to 2 the step is 2: 14 + 2 + 2 wraps to 2.
        last.return_number = (last.return_number + returns.decode_symbol(c.return_step) + 2) & 15;
      }
      break;
    default: break;
  }
  const unsigned count = last.number_of_returns;
  const unsigned number = last.return_number;
  // Return 1 of 2 has context 1, hence window 2, or 3 when the time changed.
  const unsigned window = kReturnContext16[count][number] << 1 | (time_changed ? 1U : 0U);
  const uint32_t single = count == 1 ? 1 : 0;

  // The median of recent differences predicts the next difference, not the coordinate. Y must
  // follow X, since its context is the class that decoding `dx` leaves behind.
  const int32_t dx = c.dx.decode(c.x_windows[window].median(), single);
  c.x_windows[window].add(dx);
  last.X = wrapping_add(last.X, dx);
  const int32_t dy =
      c.dy.decode(c.y_windows[window].median(), y_context(single, c.dx.last_class()));
  c.y_windows[window].add(dy);
  last.Y = wrapping_add(last.Y, dy);

  if (layers_.present(kZLayer)) {
    const unsigned level = return_distance16(count, number);
    // The prediction is the last height at the same distance from the last return, not `last.Z`:
    // return 1 of 3 uses level 2.
    last.Z =
        c.z.decode(c.last_z[level], z_context(single, (c.dx.last_class() + c.dy.last_class()) / 2));
    c.last_z[level] = last.Z;
  }
  const unsigned returns_kind = first_last(count, number);
  // An absent layer was either not requested or not changed by a point of the chunk. In the second
  // case the value kept in `last` is exact.
  if (layers_.present(kClassificationLayer)) {
    SymbolModel& model = c.classification[classification_model(last, returns_kind)];
    last.classification = static_cast<uint8_t>(c.classification_coder.decode_symbol(model));
  }
  if (layers_.present(kFlagsLayer)) {
    SymbolModel& model = c.flags[point14_flags(last)];
    const uint32_t flags = c.flags_coder.decode_symbol(model);
    // Undoes `point14_flags`: 37 is the edge bit (32), no scan direction, and classification flags
    // 5.
    last.classification_flags = flags & 15;
    last.scan_direction_flag = flags >> 4 & 1;
    last.edge_of_flight_line = flags >> 5 & 1;
  }
  if (layers_.present(kIntensityLayer)) {
    uint16_t& prediction = c.last_intensity[returns_kind << 1 | (time_changed ? 1U : 0U)];
    prediction = static_cast<uint16_t>(c.intensity.decode(prediction, returns_kind));
    last.intensity = prediction;
  }
  // Scan angle, point source and time have symbols only for points whose changed bit is set, so
  // presence alone is not enough: decoding without the bit would put the layer out of step.
  if ((changed & kScanAngleChanged) != 0 && layers_.present(kScanAngleLayer)) {
    last.scan_angle =
        static_cast<int16_t>(c.scan_angle.decode(last.scan_angle, time_changed ? 1 : 0));
  }
  if (layers_.present(kUserDataLayer)) {
    SymbolModel& model = c.user_data[last.user_data / 4];
    last.user_data = static_cast<uint8_t>(c.user_data_coder.decode_symbol(model));
  }
  if ((changed & kPointSourceChanged) != 0 && layers_.present(kPointSourceLayer)) {
    last.point_source_ID = static_cast<uint16_t>(c.point_source.decode(last.point_source_ID));
  }
  if (time_changed && layers_.present(kGpsTimeLayer)) {
    last.gps_time = std::bit_cast<double>(c.time.decode());
  }
  // Known from the first layer even when the times are skipped; the next changed-fields model of
  // this channel depends on it.
  c.gps_time_changed = time_changed;
  store(item, last);
}

// The bound keeps the two layers below classification, the first and Z, in every chunk.
Point14Writer::Point14Writer(RangeEncoder& chunk)
    : layers_(chunk, kPoint14Layers, kClassificationLayer), contexts_(layers_) {}

void Point14Writer::start_chunk(const uint8_t* item, uint32_t& context) {
  layers_.start_chunk();
  const auto first = load<Point14Item>(item);
  contexts_.start_chunk(first.scanner_channel, first);
  context = first.scanner_channel;
}

bool Point14Writer::write_layer_sizes() { return layers_.write_sizes(); }

bool Point14Writer::write_layer_bytes() { return layers_.write_bytes(); }

void Point14Writer::write(const uint8_t* item, uint32_t& context) {
  const auto point = load<Point14Item>(item);
  const uint32_t from = contexts_.current_channel();
  const uint32_t channel = point.scanner_channel;
  // The changed fields and the channel are coded with the models of the context left.
  Context& left = contexts_.current();
  SymbolModel& changed_model = left.changed_model();
  SymbolModel& channel_model = left.channel;
  // Changes are measured against the last point of the new channel although their symbol uses the
  // old channel's models, because the reader learns the channel only from that symbol.
  Point14Item& last = contexts_.switch_to(channel, LayeredVersion::k4);
  Context& c = contexts_.current();
  RangeEncoder& returns = c.returns_coder;

  // Times compare by their bits, so that a -0 after a +0 is kept.
  const bool time_changed = time_bits(point) != time_bits(last);
  uint32_t changed = return_move(point.return_number, last.return_number);
  if (channel != from) changed |= kChannelChanged;
  if (point.point_source_ID != last.point_source_ID) changed |= kPointSourceChanged;
  if (time_changed) changed |= kTimeChanged;
  if (point.scan_angle != last.scan_angle) changed |= kScanAngleChanged;
  if (point.number_of_returns != last.number_of_returns) changed |= kReturnCountChanged;
  returns.encode_symbol(changed_model, changed);
  if (channel != from) returns.encode_symbol(channel_model, (channel - from - 1) & 3);
  context = channel;

  if ((changed & kReturnCountChanged) != 0) {
    returns.encode_symbol(c.number_of_returns[last.number_of_returns], point.number_of_returns);
  }
  if ((changed & kReturnMoved) == kReturnJumped) {
    if (time_changed) {
      returns.encode_symbol(c.return_number[last.return_number], point.return_number);
    } else {
      returns.encode_symbol(c.return_step, (point.return_number - last.return_number - 2U) & 15);
    }
  }
  const unsigned count = point.number_of_returns;
  const unsigned number = point.return_number;
  const unsigned window = kReturnContext16[count][number] << 1 | (time_changed ? 1U : 0U);
  const uint32_t single = count == 1 ? 1 : 0;

  const int32_t dx = wrapping_difference(point.X, last.X);
  c.dx.encode(c.x_windows[window].median(), dx, single);
  c.x_windows[window].add(dx);
  const int32_t dy = wrapping_difference(point.Y, last.Y);
  c.dy.encode(c.y_windows[window].median(), dy, y_context(single, c.dx.last_class()));
  c.y_windows[window].add(dy);

  const unsigned level = return_distance16(count, number);
  c.z.encode(c.last_z[level], point.Z,
             z_context(single, (c.dx.last_class() + c.dy.last_class()) / 2));
  c.last_z[level] = point.Z;

  const unsigned returns_kind = first_last(count, number);
  // The class is coded even when it is unchanged: a later point may cause the layer to be stored,
  // and the reader then expects a class for every point. Flags, intensity and user data work the
  // same way.
  if (point.classification != last.classification) layers_.mark_changed(kClassificationLayer);
  c.classification_coder.encode_symbol(c.classification[classification_model(last, returns_kind)],
                                       point.classification);

  const unsigned flags = point14_flags(point);
  if (flags != point14_flags(last)) layers_.mark_changed(kFlagsLayer);
  c.flags_coder.encode_symbol(c.flags[point14_flags(last)], flags);

  // Compared with `last.intensity`, which is what a reader keeps without the layer, and not with
  // the prediction below.
  if (point.intensity != last.intensity) layers_.mark_changed(kIntensityLayer);
  uint16_t& intensity = c.last_intensity[returns_kind << 1 | (time_changed ? 1U : 0U)];
  c.intensity.encode(intensity, point.intensity, returns_kind);
  intensity = point.intensity;

  if ((changed & kScanAngleChanged) != 0) {
    c.scan_angle.encode(last.scan_angle, point.scan_angle, time_changed ? 1 : 0);
    layers_.mark_changed(kScanAngleLayer);
  }
  if (point.user_data != last.user_data) layers_.mark_changed(kUserDataLayer);
  c.user_data_coder.encode_symbol(c.user_data[last.user_data / 4], point.user_data);

  if ((changed & kPointSourceChanged) != 0) {
    c.point_source.encode(last.point_source_ID, point.point_source_ID);
    layers_.mark_changed(kPointSourceLayer);
  }
  if (time_changed) {
    c.time.encode(time_bits(point));
    layers_.mark_changed(kGpsTimeLayer);
  }
  // Has to wait until here, since the models and predictions above are chosen by the old values.
  last = point;
  c.gps_time_changed = time_changed;
}

}  // namespace quorvel
