/*
 * Codes the 20-byte point core field by field. Coordinates go as residuals from a median of recent
 * differences (x, y) or an earlier height (z), and a six-bit symbol tells which other fields
 * changed, so unchanged ones cost nothing more. Version 1 codes the coordinates first; version 2
 * codes them last, after the return byte that chooses their contexts. Within a version the reader
 * repeats the writer's order of calls and state updates exactly, since the models adapt as they go
 * and one swapped call would put the rest of the chunk out of step.
 */
#include "lib/codec/pointwise/point10.h"

#include <algorithm>
#include <cstdlib>

#include "lib/model/stream/byte_order.h"

namespace quorvel {
namespace {

// Bits of the changed-field symbol of version 1.
constexpr uint32_t kV1Intensity = 32, kV1Returns = 16, kV1Classification = 8, kV1ScanAngle = 4,
                   kV1UserData = 2, kV1PointSource = 1;
// Of version 2.
constexpr uint32_t kV2Returns = 32, kV2Intensity = 16, kV2Classification = 8, kV2ScanAngle = 4,
                   kV2UserData = 2, kV2PointSource = 1;

constexpr uint8_t kScanDirectionBit = 0x40;

// The context of the coordinate and intensity predictions, by number of returns and return number.
constexpr uint8_t kReturnContext[8][8] = {
    {15, 14, 13, 12, 11, 10, 9, 8},  {14, 0, 1, 3, 6, 10, 10, 9},
    {13, 1, 2, 4, 7, 11, 11, 10},    {12, 3, 4, 5, 8, 12, 12, 11},
    {11, 6, 7, 8, 9, 13, 13, 12},    {10, 10, 11, 12, 13, 14, 14, 13},
    {9, 10, 11, 12, 13, 14, 15, 14}, {8, 9, 10, 11, 12, 13, 14, 15},
};

// Wraps where int32_t would overflow, which is undefined; plus() undoes it. From 2147483647 to
// -2147483648 the difference is 1.
int32_t minus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t plus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// For 4, 9 and 6 this is max(4, min(9, 6)) = 6.
int32_t median_of_three(const std::array<int32_t, 3>& values) {
  const auto [a, b, c] = values;
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Six bits make 64 symbols, the size of the changed_ model. A point that differs only in its
// return byte and source ID gives 16 + 1 = 17.
uint32_t changed_bits_v1(const Point10& last, const Point10& point) {
  return (point.intensity != last.intensity ? kV1Intensity : 0) |
         (point.returns != last.returns ? kV1Returns : 0) |
         (point.classification != last.classification ? kV1Classification : 0) |
         (point.scan_angle_rank != last.scan_angle_rank ? kV1ScanAngle : 0) |
         (point.user_data != last.user_data ? kV1UserData : 0) |
         (point.point_source_ID != last.point_source_ID ? kV1PointSource : 0);
}

// What the return byte of a point chooses in version 2.
struct ReturnContext {
  uint32_t m;   // Of the coordinate and intensity predictions.
  uint32_t l;   // Of the height.
  bool single;  // One return.

  // A return byte of 0x11 is return 1 of 2, so m is 1, l is 1 and single is false. Both numbers
  // are masked to 0-7, which keeps the table lookup in range, m within the 16 return contexts and
  // l within the 8 height levels.
  explicit ReturnContext(uint8_t returns) {
    const int r = returns & 7;
    const int n = (returns >> 3) & 7;
    m = kReturnContext[n][r];
    l = static_cast<uint32_t>(std::abs(n - r));
    single = n == 1;
  }

  uint32_t x_context() const { return single ? 1 : 0; }
  // Clearing the low bit of the class makes room for the single-return flag: class 7 gives 6, or 7
  // for a single return. Classes from 20 up share 20 and 21, which makes the 22 contexts of dy_.
  uint32_t y_context(uint32_t x_class) const {
    return x_context() + (x_class < 20 ? x_class & ~1U : 20);
  }
  // The same scheme with a cap of 18, for the 20 contexts of z_.
  uint32_t z_context(uint32_t xy_class) const {
    return x_context() + (xy_class < 18 ? xy_class & ~1U : 18);
  }
  // Values of m from 3 up share the last of the four contexts, though each m keeps its own last
  // intensity.
  uint32_t intensity_context() const { return std::min(m, 3U); }
};

}  // namespace

Point10WriterV1::Point10WriterV1(RangeEncoder& encoder)
    : encoder_(encoder),
      dx_(encoder, 32, 1),
      dy_(encoder, 32, 20),
      z_(encoder, 32, 20),
      intensity_(encoder, 16, 1),
      scan_angle_(encoder, 8, 2),
      point_source_(encoder, 16, 1),
      changed_(encoder.make_symbol_model(64)),
      returns_(256, 256, false),
      classification_(256, 256, false),
      user_data_(256, 256, false) {}

// Everything that adapts returns to its initial state, so a chunk can be decoded without those
// before it. The given point seeds last_ and is not coded here.
void Point10WriterV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  for (ResidualCoder* coder : {&dx_, &dy_, &z_, &intensity_, &scan_angle_, &point_source_}) {
    coder->start_encoding();
  }
  changed_.reset();
  returns_.reset();
  classification_.reset();
  user_data_.reset();
  last_dx_ = {};
  last_dy_ = {};
  ring_ = 0;
  last_ = load<Point10>(item);
}

void Point10WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto point = load<Point10>(item);
  const int32_t dx = minus(point.x, last_.x);
  dx_.encode(median_of_three(last_dx_), dx);
  // last_class() reports on the latest call, so it is read once x is coded and then picks the
  // context for y; z uses the mean of the two classes. The caps at 19 keep both within their 20
  // contexts.
  const uint32_t k = dx_.last_class();
  const int32_t dy = minus(point.y, last_.y);
  dy_.encode(median_of_three(last_dy_), dy, std::min(k, 19U));
  const uint32_t k2 = (k + dy_.last_class()) / 2;
  z_.encode(last_.z, point.z, std::min(k2, 19U));

  const uint32_t changed = changed_bits_v1(last_, point);
  encoder_.encode_symbol(changed_, changed);
  if ((changed & kV1Intensity) != 0) intensity_.encode(last_.intensity, point.intensity);
  // The previous return byte selects one of 256 models, one for each value a byte can take.
  // Classification and user data work the same way.
  if ((changed & kV1Returns) != 0) encoder_.encode_symbol(returns_[last_.returns], point.returns);
  if ((changed & kV1Classification) != 0) {
    encoder_.encode_symbol(classification_[last_.classification], point.classification);
  }
  if ((changed & kV1ScanAngle) != 0) {
    scan_angle_.encode(last_.scan_angle_rank, point.scan_angle_rank, k2 < 3 ? 1 : 0);
  }
  if ((changed & kV1UserData) != 0) {
    encoder_.encode_symbol(user_data_[last_.user_data], point.user_data);
  }
  if ((changed & kV1PointSource) != 0) {
    point_source_.encode(last_.point_source_ID, point.point_source_ID);
  }
  // Overwrites the oldest of the three differences; their order doesn't matter to the median.
  last_dx_[ring_] = dx;
  last_dy_[ring_] = dy;
  ring_ = (ring_ + 1) % last_dx_.size();
  last_ = point;
}

Point10ReaderV1::Point10ReaderV1(RangeDecoder& decoder)
    : decoder_(decoder),
      dx_(decoder, 32, 1),
      dy_(decoder, 32, 20),
      z_(decoder, 32, 20),
      intensity_(decoder, 16, 1),
      scan_angle_(decoder, 8, 2),
      point_source_(decoder, 16, 1),
      changed_(decoder.make_symbol_model(64)),
      returns_(256, 256, true),
      classification_(256, 256, true),
      user_data_(256, 256, true) {}

void Point10ReaderV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  for (ResidualCoder* coder : {&dx_, &dy_, &z_, &intensity_, &scan_angle_, &point_source_}) {
    coder->start_decoding();
  }
  changed_.reset();
  returns_.reset();
  classification_.reset();
  user_data_.reset();
  last_dx_ = {};
  last_dy_ = {};
  ring_ = 0;
  last_ = load<Point10>(item);
}

void Point10ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  // Starting from the previous point carries over each field whose changed bit is clear.
  Point10 point = last_;
  const int32_t dx = dx_.decode(median_of_three(last_dx_));
  point.x = plus(last_.x, dx);
  const uint32_t k = dx_.last_class();
  const int32_t dy = dy_.decode(median_of_three(last_dy_), std::min(k, 19U));
  point.y = plus(last_.y, dy);
  const uint32_t k2 = (k + dy_.last_class()) / 2;
  point.z = z_.decode(last_.z, std::min(k2, 19U));

  const uint32_t changed = decoder_.decode_symbol(changed_);
  if ((changed & kV1Intensity) != 0) {
    point.intensity = static_cast<uint16_t>(intensity_.decode(last_.intensity));
  }
  if ((changed & kV1Returns) != 0) {
    point.returns = static_cast<uint8_t>(decoder_.decode_symbol(returns_[last_.returns]));
  }
  if ((changed & kV1Classification) != 0) {
    point.classification =
        static_cast<uint8_t>(decoder_.decode_symbol(classification_[last_.classification]));
  }
  if ((changed & kV1ScanAngle) != 0) {
    point.scan_angle_rank =
        static_cast<uint8_t>(scan_angle_.decode(last_.scan_angle_rank, k2 < 3 ? 1 : 0));
  }
  if ((changed & kV1UserData) != 0) {
    point.user_data = static_cast<uint8_t>(decoder_.decode_symbol(user_data_[last_.user_data]));
  }
  if ((changed & kV1PointSource) != 0) {
    point.point_source_ID = static_cast<uint16_t>(point_source_.decode(last_.point_source_ID));
  }
  last_dx_[ring_] = dx;
  last_dy_[ring_] = dy;
  ring_ = (ring_ + 1) % last_dx_.size();
  last_ = point;
  store(item, point);
}

Point10WriterV2::Point10WriterV2(RangeEncoder& encoder)
    : encoder_(encoder),
      changed_(encoder.make_symbol_model(64)),
      intensity_(encoder, 16, 4),
      scan_angle_{{encoder.make_symbol_model(256), encoder.make_symbol_model(256)}},
      point_source_(encoder, 16, 1),
      returns_(256, 256, false),
      classification_(256, 256, false),
      user_data_(256, 256, false),
      dx_(encoder, 32, 2),
      dy_(encoder, 32, 22),
      z_(encoder, 32, 20) {}

void Point10WriterV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  changed_.reset();
  for (ResidualCoder* coder : {&intensity_, &point_source_, &dx_, &dy_, &z_}) {
    coder->start_encoding();
  }
  for (SymbolModel& model : scan_angle_) model.reset();
  returns_.reset();
  classification_.reset();
  user_data_.reset();
  // Heights and intensities return to 0, not to those of the given point, so the first z of each
  // height level is predicted from 0.
  contexts_.reset();
  last_ = load<Point10>(item);
}

void Point10WriterV2::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto point = load<Point10>(item);
  const ReturnContext returns(point.returns);
  // The intensity is compared with the last one of the same return context, not with the previous
  // point, so its bit can be set even when two successive points have equal intensities.
  uint16_t& last_intensity = contexts_.last_intensity[returns.m];
  const uint32_t changed = (point.returns != last_.returns ? kV2Returns : 0) |
                           (point.intensity != last_intensity ? kV2Intensity : 0) |
                           (point.classification != last_.classification ? kV2Classification : 0) |
                           (point.scan_angle_rank != last_.scan_angle_rank ? kV2ScanAngle : 0) |
                           (point.user_data != last_.user_data ? kV2UserData : 0) |
                           (point.point_source_ID != last_.point_source_ID ? kV2PointSource : 0);
  encoder_.encode_symbol(changed_, changed);
  // The return byte goes first, because the reader needs the new value to choose the contexts of
  // intensity, scan angle and coordinates.
  if ((changed & kV2Returns) != 0) encoder_.encode_symbol(returns_[last_.returns], point.returns);
  if ((changed & kV2Intensity) != 0) {
    intensity_.encode(last_intensity, point.intensity, returns.intensity_context());
    last_intensity = point.intensity;
  }
  if ((changed & kV2Classification) != 0) {
    encoder_.encode_symbol(classification_[last_.classification], point.classification);
  }
  if ((changed & kV2ScanAngle) != 0) {
    // The step is taken modulo 256 to fit the 256 symbols of the model: from 250 to 3 it is 9, and
    // the reader's cast to uint8_t turns 250 + 9 back into 3.
    encoder_.encode_symbol(scan_angle_[(point.returns & kScanDirectionBit) != 0 ? 1 : 0],
                           (point.scan_angle_rank - last_.scan_angle_rank) & 0xFFU);
  }
  if ((changed & kV2UserData) != 0) {
    encoder_.encode_symbol(user_data_[last_.user_data], point.user_data);
  }
  if ((changed & kV2PointSource) != 0) {
    point_source_.encode(last_.point_source_ID, point.point_source_ID);
  }

  const int32_t dx = minus(point.x, last_.x);
  // The median is read before the new difference is added, since the reader has only the earlier
  // ones when it decodes this one.
  dx_.encode(contexts_.x_windows[returns.m].median(), dx, returns.x_context());
  contexts_.x_windows[returns.m].add(dx);
  const int32_t dy = minus(point.y, last_.y);
  dy_.encode(contexts_.y_windows[returns.m].median(), dy, returns.y_context(dx_.last_class()));
  contexts_.y_windows[returns.m].add(dy);
  // Heights are remembered by the distance between the number of returns and the return number. A
  // last return (level 0) is thus predicted from the last return before it, even if other returns
  // came between.
  int32_t& last_height = contexts_.last_height[returns.l];
  z_.encode(last_height, point.z, returns.z_context((dx_.last_class() + dy_.last_class()) / 2));
  last_height = point.z;
  last_ = point;
}

Point10ReaderV2::Point10ReaderV2(RangeDecoder& decoder)
    : decoder_(decoder),
      changed_(decoder.make_symbol_model(64)),
      intensity_(decoder, 16, 4),
      scan_angle_{{decoder.make_symbol_model(256), decoder.make_symbol_model(256)}},
      point_source_(decoder, 16, 1),
      returns_(256, 256, true),
      classification_(256, 256, true),
      user_data_(256, 256, true),
      dx_(decoder, 32, 2),
      dy_(decoder, 32, 22),
      z_(decoder, 32, 20) {}

void Point10ReaderV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  changed_.reset();
  for (ResidualCoder* coder : {&intensity_, &point_source_, &dx_, &dy_, &z_}) {
    coder->start_decoding();
  }
  for (SymbolModel& model : scan_angle_) model.reset();
  returns_.reset();
  classification_.reset();
  user_data_.reset();
  contexts_.reset();
  last_ = load<Point10>(item);
  // The intensity is predicted from that of its context, which starts at 0.
  last_.intensity = 0;
}

void Point10ReaderV2::read(uint8_t* item, uint32_t& /*context*/) {
  Point10 point = last_;
  const uint32_t changed = decoder_.decode_symbol(changed_);
  if ((changed & kV2Returns) != 0) {
    point.returns = static_cast<uint8_t>(decoder_.decode_symbol(returns_[last_.returns]));
  }
  // Built from the return byte just decoded, or from the carried-over one if its bit is clear, so
  // it equals the writer's.
  const ReturnContext returns(point.returns);
  uint16_t& last_intensity = contexts_.last_intensity[returns.m];
  if ((changed & kV2Intensity) != 0) {
    last_intensity =
        static_cast<uint16_t>(intensity_.decode(last_intensity, returns.intensity_context()));
  }
  // Assigned whether or not the bit is set: when it is clear, the intensity is the last one of
  // this context, which may differ from the previous point's.
  point.intensity = last_intensity;
  if ((changed & kV2Classification) != 0) {
    point.classification =
        static_cast<uint8_t>(decoder_.decode_symbol(classification_[last_.classification]));
  }
  if ((changed & kV2ScanAngle) != 0) {
    const uint32_t step =
        decoder_.decode_symbol(scan_angle_[(point.returns & kScanDirectionBit) != 0 ? 1 : 0]);
    point.scan_angle_rank = static_cast<uint8_t>(last_.scan_angle_rank + step);
  }
  if ((changed & kV2UserData) != 0) {
    point.user_data = static_cast<uint8_t>(decoder_.decode_symbol(user_data_[last_.user_data]));
  }
  if ((changed & kV2PointSource) != 0) {
    point.point_source_ID = static_cast<uint16_t>(point_source_.decode(last_.point_source_ID));
  }

  const int32_t dx = dx_.decode(contexts_.x_windows[returns.m].median(), returns.x_context());
  contexts_.x_windows[returns.m].add(dx);
  point.x = plus(last_.x, dx);
  const int32_t dy =
      dy_.decode(contexts_.y_windows[returns.m].median(), returns.y_context(dx_.last_class()));
  contexts_.y_windows[returns.m].add(dy);
  point.y = plus(last_.y, dy);
  int32_t& last_height = contexts_.last_height[returns.l];
  // Assigning through the reference also updates the level for later points. The context needs the
  // classes of this point's dx and dy, so z must come after both.
  last_height =
      z_.decode(last_height, returns.z_context((dx_.last_class() + dy_.last_class()) / 2));
  point.z = last_height;
  last_ = point;
  store(item, point);
}

}  // namespace quorvel
