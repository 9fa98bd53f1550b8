/*
 * Keeps a cheap running median for predicting the next difference. Callers read median() first and
 * then add() the actual value, so a reader that does the same stays in step with the writer.
 */
#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The median of recent coordinate differences: five values kept in order, where each new value
// pushes out the oldest side's extreme in turn.
class MedianWindow {
 public:
  void reset() { *this = {}; }
  int32_t median() const { return values_[2]; }

  void add(int32_t value) {
    auto& v = values_;
    // The flag names the end that gives way: the largest value while it is set, the smallest
    // otherwise. It flips only when the new value lands on that end's side of the median or equals
    // it.
    if (high_) {
      if (value < v[2]) {
        v[4] = v[3];
        v[3] = v[2];
        if (value < v[0]) {
          v[2] = v[1];
          v[1] = v[0];
          v[0] = value;
        } else if (value < v[1]) {
          v[2] = v[1];
          v[1] = value;
        } else {
          v[2] = value;
        }
      } else {
        if (value < v[3]) {
          v[4] = v[3];
          v[3] = value;
        } else {
          v[4] = value;
        }
        high_ = false;
      }
    } else {
      if (v[2] < value) {
        v[0] = v[1];
        v[1] = v[2];
        if (v[4] < value) {
          v[2] = v[3];
          v[3] = v[4];
          v[4] = value;
        } else if (v[3] < value) {
          v[2] = v[3];
          v[3] = value;
        } else {
          v[2] = value;
        }
      } else {
        if (v[1] < value) {
          v[0] = v[1];
          v[1] = value;
        } else {
          v[0] = value;
        }
        high_ = true;
      }
    }
  }

 private:
  // From zeros, adding 5, 7 and 6 ends in 0 0 5 6 7, so the median becomes 5.
  std::array<int32_t, 5> values_{};
  bool high_ = true;
};

}  // namespace quorvel
