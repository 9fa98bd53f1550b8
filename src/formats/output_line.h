#pragma once

#include <string>

#include "platform/text.h"

namespace quorvel {

// One line of text output, built piece by piece in storage that is kept from line to line.
class OutputLine {
 public:
  void clear() { text_.clear(); }
  void put(char character) { text_ += character; }
  void print(const char* format, ...) QUORVEL_PRINTF(2);
  // A world coordinate with the decimals that its scale factor has, or else with no more than
  // it needs.
  void put_coordinate(double value, double scale_factor);
  // A number printed with "%.3f" or the like, without trailing zeros or point.
  void put_trimmed(const char* format, double value);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace quorvel
