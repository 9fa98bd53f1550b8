/*
 * Codes the core point record field by field against the state left by earlier points, in two
 * versions. Version 1 codes the coordinates first and then a symbol of flags that tells which
 * other fields follow. Version 2 sends the flags and those fields first, because the return byte
 * chooses the contexts of the coordinates. Each reader repeats its writer's steps in the same
 * order and updates the state at the same places; a step moved on one side only would make the two
 * drift apart. A chunk begins with reset, which takes its first point raw.
 */
#include "codec/pointwise/point10.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "stream/byte_order.h"

namespace quorvel {
namespace {

// Bits of the changed-field symbol of version 1.
constexpr uint32_t kV1Intensity = 32, kV1Returns = 16, kV1Classification = 8, kV1ScanAngle = 4,
                   kV1UserData = 2, kV1PointSource = 1;
// Of version 2.
constexpr uint32_t kV2Returns = 32, kV2Intensity = 16, kV2Classification = 8, kV2ScanAngle = 4,
                   kV2UserData = 2, kV2PointSource = 1;

// Selects one of the two scan angle models in version 2.
constexpr uint8_t kScanDirectionBit = 0x40;

// The context of the coordinate and intensity predictions, by number of returns and return number.
constexpr uint8_t kReturnContext[8][8] = {
    {15, 14, 13, 12, 11, 10, 9, 8},  {14, 0, 1, 3, 6, 10, 10, 9},
    {13, 1, 2, 4, 7, 11, 11, 10},    {12, 3, 4, 5, 8, 12, 12, 11},
    {11, 6, 7, 8, 9, 13, 13, 12},    {10, 10, 11, 12, 13, 14, 14, 13},
    {9, 10, 11, 12, 13, 14, 15, 14}, {8, 9, 10, 11, 12, 13, 14, 15},
};

// Tells the lazily made models which side they serve, as they are built without a coder at hand.
template <class Coder>
constexpr bool kDecoding = std::is_same_v<Coder, RangeDecoder>;

// Coordinates may lie further apart than an int32_t can hold. The unsigned difference wraps, and
// plus() undoes it exactly.
int32_t minus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t plus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Takes the larger of the lower of a and b, and of c capped by the higher: for 5, 1, 3 that is
// max(1, min(5, 3)) = 3.
int32_t median_of_three(const std::array<int32_t, 3>& values) {
  const auto [a, b, c] = values;
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// A clear bit means that the field is not written at all and the reader keeps the last value. If
// only intensity and user data differ, the symbol is 32 + 2 = 34.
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
  // For a return byte of 17, the return number is 1 and the number of returns 2, so m is
  // kReturnContext[2][1] = 1 and l is 1. The masks keep both numbers within 0 to 7, so the table
  // and the eight heights cannot be overrun.
  uint32_t m;   // Of the coordinate and intensity predictions.
  uint32_t l;   // Of the height.
  bool single;  // One return.

  explicit ReturnContext(uint8_t returns) {
    const int r = returns & 7;
    const int n = (returns >> 3) & 7;
    m = kReturnContext[n][r];
    l = static_cast<uint32_t>(std::abs(n - r));
    single = n == 1;
  }

  uint32_t x_context() const { return single ? 1 : 0; }
  // Clearing the low bit pairs neighbouring classes and leaves room for the single-return flag.
  // Class 7 gives 6, or 7 for a single return; from 20 on it gives 20 or 21, the last of the 22
  // contexts of dy.
  uint32_t y_context(uint32_t x_class) const {
    return x_context() + (x_class < 20 ? x_class & ~1U : 20);
  }
  // Built like y_context but capped at 18, so the highest result is 19, which fits the 20 contexts
  // of z.
  uint32_t z_context(uint32_t xy_class) const {
    return x_context() + (xy_class < 18 ? xy_class & ~1U : 18);
  }
  // The intensity coder has four contexts, so every m from 3 up shares the last one, although each
  // m keeps its own last intensity.
  uint32_t intensity_context() const { return std::min(m, 3U); }
};

}  // namespace

// The 64 symbols of the changed model cover every mix of six flags. The lazy families hold a model
// for each possible previous byte value, and most of the cost of 256 models is avoided until a
// value occurs.
template <class Coder>
Point10StateV1<Coder>::Point10StateV1(Coder& coder)
    : dx(coder, 32, 1),
      dy(coder, 32, 20),
      z(coder, 32, 20),
      intensity(coder, 16, 1),
      scan_angle(coder, 8, 2),
      point_source(coder, 16, 1),
      changed(coder.make_symbol_model(64)),
      returns(256, 256, kDecoding<Coder>),
      classification(256, 256, kDecoding<Coder>),
      user_data(256, 256, kDecoding<Coder>) {}

template <class Coder>
void Point10StateV1<Coder>::reset(const uint8_t* item) {
  for (ResidualCoder* coder : {&dx, &dy, &z, &intensity, &scan_angle, &point_source}) {
    coder->start();
  }
  changed.reset();
  returns.reset();
  classification.reset();
  user_data.reset();
  // With all three differences at 0, the first prediction of a chunk is that the point has not
  // moved.
  last_dx = {};
  last_dy = {};
  ring = 0;
  last = load<Point10>(item);
}

template struct Point10StateV1<RangeEncoder>;
template struct Point10StateV1<RangeDecoder>;

void Point10WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  Point10StateV1<RangeEncoder>& s = state_;
  const auto point = load<Point10>(item);
  const int32_t dx = minus(point.x, s.last.x);
  s.dx.encode(median_of_three(s.last_dx), dx);
  // The class left by coding x serves as context for y, so it has to be fetched after x is coded.
  // The reader knows it at the same moment.
  const uint32_t k = s.dx.last_class();
  const int32_t dy = minus(point.y, s.last.y);
  // The cap keeps the class inside the 20 contexts given to dy.
  s.dy.encode(median_of_three(s.last_dy), dy, std::min(k, 19U));
  // The mean of the x and y classes, rounded down, is the context for z: classes 7 and 4 give 5.
  // It also picks the scan angle context below.
  const uint32_t k2 = (k + s.dy.last_class()) / 2;
  s.z.encode(s.last.z, point.z, std::min(k2, 19U));

  const uint32_t changed = changed_bits_v1(s.last, point);
  encoder_.encode_symbol(s.changed, changed);
  if ((changed & kV1Intensity) != 0) s.intensity.encode(s.last.intensity, point.intensity);
  // The previous return byte picks the model, so s.last must stay untouched until all fields are
  // coded.
  if ((changed & kV1Returns) != 0) encoder_.encode_symbol(s.returns[s.last.returns], point.returns);
  if ((changed & kV1Classification) != 0) {
    encoder_.encode_symbol(s.classification[s.last.classification], point.classification);
  }
  if ((changed & kV1ScanAngle) != 0) {
    s.scan_angle.encode(s.last.scan_angle_rank, point.scan_angle_rank, k2 < 3 ? 1 : 0);
  }
  if ((changed & kV1UserData) != 0) {
    encoder_.encode_symbol(s.user_data[s.last.user_data], point.user_data);
  }
  if ((changed & kV1PointSource) != 0) {
    s.point_source.encode(s.last.point_source_ID, point.point_source_ID);
  }
  // The new differences replace the oldest of the three. The raw difference is kept, not the
  // residual, since the median is taken over differences.
  s.last_dx[s.ring] = dx;
  s.last_dy[s.ring] = dy;
  s.ring = (s.ring + 1) % s.last_dx.size();
  s.last = point;
}

void Point10ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  Point10StateV1<RangeDecoder>& s = state_;
  // Starting from the last point leaves every field whose flag is clear at its old value.
  Point10 point = s.last;
  const int32_t dx = s.dx.decode(median_of_three(s.last_dx));
  point.x = plus(s.last.x, dx);
  const uint32_t k = s.dx.last_class();
  const int32_t dy = s.dy.decode(median_of_three(s.last_dy), std::min(k, 19U));
  point.y = plus(s.last.y, dy);
  const uint32_t k2 = (k + s.dy.last_class()) / 2;
  // Height is predicted directly from the last height, without a median of differences.
  point.z = s.z.decode(s.last.z, std::min(k2, 19U));

  const uint32_t changed = decoder_.decode_symbol(s.changed);
  if ((changed & kV1Intensity) != 0) {
    point.intensity = static_cast<uint16_t>(s.intensity.decode(s.last.intensity));
  }
  if ((changed & kV1Returns) != 0) {
    point.returns = static_cast<uint8_t>(decoder_.decode_symbol(s.returns[s.last.returns]));
  }
  if ((changed & kV1Classification) != 0) {
    point.classification =
        static_cast<uint8_t>(decoder_.decode_symbol(s.classification[s.last.classification]));
  }
  if ((changed & kV1ScanAngle) != 0) {
    point.scan_angle_rank =
        static_cast<uint8_t>(s.scan_angle.decode(s.last.scan_angle_rank, k2 < 3 ? 1 : 0));
  }
  if ((changed & kV1UserData) != 0) {
    point.user_data = static_cast<uint8_t>(decoder_.decode_symbol(s.user_data[s.last.user_data]));
  }
  if ((changed & kV1PointSource) != 0) {
    point.point_source_ID = static_cast<uint16_t>(s.point_source.decode(s.last.point_source_ID));
  }
  // Has to match the writer's ring step for step, or the next medians differ and the coordinates
  // go wrong from there on.
  s.last_dx[s.ring] = dx;
  s.last_dy[s.ring] = dy;
  s.ring = (s.ring + 1) % s.last_dx.size();
  s.last = point;
  store(item, point);
}

// The context counts match what ReturnContext can yield: 2 for x, 22 for y, 20 for z and 4 for
// intensity.
template <class Coder>
Point10StateV2<Coder>::Point10StateV2(Coder& coder)
    : changed(coder.make_symbol_model(64)),
      intensity(coder, 16, 4),
      scan_angle{{coder.make_symbol_model(256), coder.make_symbol_model(256)}},
      point_source(coder, 16, 1),
      returns(256, 256, kDecoding<Coder>),
      classification(256, 256, kDecoding<Coder>),
      user_data(256, 256, kDecoding<Coder>),
      dx(coder, 32, 2),
      dy(coder, 32, 22),
      z(coder, 32, 20) {}

template <class Coder>
void Point10StateV2<Coder>::reset(const uint8_t* item) {
  changed.reset();
  for (ResidualCoder* coder : {&intensity, &point_source, &dx, &dy, &z}) coder->start();
  for (SymbolModel& model : scan_angle) model.reset();
  returns.reset();
  classification.reset();
  user_data.reset();
  for (MedianWindow& window : x_windows) window.reset();
  for (MedianWindow& window : y_windows) window.reset();
  // Intensities and heights start at 0 in each context, not at the values of the chunk's first
  // point, so the first point of a context is predicted from 0.
  last_intensity = {};
  last_height = {};
  last = load<Point10>(item);
}

template struct Point10StateV2<RangeEncoder>;
template struct Point10StateV2<RangeDecoder>;

void Point10WriterV2::write(const uint8_t* item, uint32_t& /*context*/) {
  Point10StateV2<RangeEncoder>& s = state_;
  const auto point = load<Point10>(item);
  // Uses the return byte of the new point, not of the last one; the reader can do the same because
  // it decodes that byte first.
  const ReturnContext returns(point.returns);
  // Intensity is compared with the last one of the same context. If that was 50 and the point
  // before, in another context, had 80, a new 50 leaves the flag clear.
  uint16_t& last_intensity = s.last_intensity[returns.m];
  const uint32_t changed = (point.returns != s.last.returns ? kV2Returns : 0) |
                           (point.intensity != last_intensity ? kV2Intensity : 0) |
                           (point.classification != s.last.classification ? kV2Classification : 0) |
                           (point.scan_angle_rank != s.last.scan_angle_rank ? kV2ScanAngle : 0) |
                           (point.user_data != s.last.user_data ? kV2UserData : 0) |
                           (point.point_source_ID != s.last.point_source_ID ? kV2PointSource : 0);
  encoder_.encode_symbol(s.changed, changed);
  if ((changed & kV2Returns) != 0) encoder_.encode_symbol(s.returns[s.last.returns], point.returns);
  if ((changed & kV2Intensity) != 0) {
    s.intensity.encode(last_intensity, point.intensity, returns.intensity_context());
    last_intensity = point.intensity;
  }
  if ((changed & kV2Classification) != 0) {
    encoder_.encode_symbol(s.classification[s.last.classification], point.classification);
  }
  if ((changed & kV2ScanAngle) != 0) {
    // The change wraps to 8 bits: from 255 to 1 it is -254, sent as 2, and the reader's 255 + 2
    // wraps to 1.
    encoder_.encode_symbol(s.scan_angle[(point.returns & kScanDirectionBit) != 0 ? 1 : 0],
                           (point.scan_angle_rank - s.last.scan_angle_rank) & 0xFFU);
  }
  if ((changed & kV2UserData) != 0) {
    encoder_.encode_symbol(s.user_data[s.last.user_data], point.user_data);
  }
  if ((changed & kV2PointSource) != 0) {
    s.point_source.encode(s.last.point_source_ID, point.point_source_ID);
  }

  const int32_t dx = minus(point.x, s.last.x);
  s.dx.encode(s.x_windows[returns.m].median(), dx, returns.x_context());
  // The window takes the difference only after it has been coded, since the reader cannot know it
  // any earlier.
  s.x_windows[returns.m].add(dx);
  const int32_t dy = minus(point.y, s.last.y);
  s.dy.encode(s.y_windows[returns.m].median(), dy, returns.y_context(s.dx.last_class()));
  s.y_windows[returns.m].add(dy);
  // Height is predicted from the last point with the same gap between number of returns and return
  // number: the first of three returns uses entry 2. The reference lets the assignment below
  // update the state.
  int32_t& last_height = s.last_height[returns.l];
  s.z.encode(last_height, point.z, returns.z_context((s.dx.last_class() + s.dy.last_class()) / 2));
  last_height = point.z;
  s.last = point;
}

void Point10ReaderV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  state_.reset(item);
  // The intensity is predicted from that of its context, which starts at 0.
  state_.last.intensity = 0;
}

void Point10ReaderV2::read(uint8_t* item, uint32_t& /*context*/) {
  Point10StateV2<RangeDecoder>& s = state_;
  Point10 point = s.last;
  const uint32_t changed = decoder_.decode_symbol(s.changed);
  if ((changed & kV2Returns) != 0) {
    point.returns = static_cast<uint8_t>(decoder_.decode_symbol(s.returns[s.last.returns]));
  }
  // Can only be built here, once the return byte is known, whether decoded or carried over from
  // the last point.
  const ReturnContext returns(point.returns);
  uint16_t& last_intensity = s.last_intensity[returns.m];
  if ((changed & kV2Intensity) != 0) {
    last_intensity =
        static_cast<uint16_t>(s.intensity.decode(last_intensity, returns.intensity_context()));
  }
  // Also needed when the flag is clear: the copy of the last point may hold the intensity of
  // another context.
  point.intensity = last_intensity;
  if ((changed & kV2Classification) != 0) {
    point.classification =
        static_cast<uint8_t>(decoder_.decode_symbol(s.classification[s.last.classification]));
  }
  if ((changed & kV2ScanAngle) != 0) {
    const uint32_t step =
        decoder_.decode_symbol(s.scan_angle[(point.returns & kScanDirectionBit) != 0 ? 1 : 0]);
    point.scan_angle_rank = static_cast<uint8_t>(s.last.scan_angle_rank + step);
  }
  if ((changed & kV2UserData) != 0) {
    point.user_data = static_cast<uint8_t>(decoder_.decode_symbol(s.user_data[s.last.user_data]));
  }
  if ((changed & kV2PointSource) != 0) {
    point.point_source_ID = static_cast<uint16_t>(s.point_source.decode(s.last.point_source_ID));
  }

  const int32_t dx = s.dx.decode(s.x_windows[returns.m].median(), returns.x_context());
  s.x_windows[returns.m].add(dx);
  point.x = plus(s.last.x, dx);
  const int32_t dy =
      s.dy.decode(s.y_windows[returns.m].median(), returns.y_context(s.dx.last_class()));
  s.y_windows[returns.m].add(dy);
  point.y = plus(s.last.y, dy);
  int32_t& last_height = s.last_height[returns.l];
  // The classes of x and y are those of the residuals just decoded, so z has to come last, as in
  // the writer.
  last_height =
      s.z.decode(last_height, returns.z_context((s.dx.last_class() + s.dy.last_class()) / 2));
  point.z = last_height;
  s.last = point;
  store(item, point);
}

}  // namespace quorvel
