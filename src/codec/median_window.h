#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The median of the last five coordinate differences, kept sorted. Each new value replaces one
// from the low or the high side in turn, so that the window forgets its extremes evenly.
class MedianWindow {
 public:
  void reset() { *this = {}; }

  int32_t median() const { return values_[2]; }

  void add(int32_t v) {
    auto& [a, b, c, d, e] = values_;
    if (high_) {
      if (v < c) {
        e = d;
        d = c;
        if (v < a) {
          c = b;
          b = a;
          a = v;
        } else if (v < b) {
          c = b;
          b = v;
        } else {
          c = v;
        }
      } else {
        if (v < d) {
          e = d;
          d = v;
        } else {
          e = v;
        }
        high_ = false;
      }
    } else {
      if (c < v) {
        a = b;
        b = c;
        if (e < v) {
          c = d;
          d = e;
          e = v;
        } else if (d < v) {
          c = d;
          d = v;
        } else {
          c = v;
        }
      } else {
        if (b < v) {
          a = b;
          b = v;
        } else {
          a = v;
        }
        high_ = true;
      }
    }
  }

 private:
  std::array<int32_t, 5> values_{};
  bool high_ = true;
};

}  // namespace quorvel
