/*
 * Appends pieces to one string: the number methods both format through `print`, and `put_trimmed`
 * then shortens what `print` added.
 */
#include "formats/output_line.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace quorvel {

void OutputLine::print(const char* format, ...) {
  constexpr size_t kUsualLength = 63;
  const size_t start = text_.size();
  text_.resize(start + kUsualLength);
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list second_pass;
  va_copy(second_pass, arguments);
  const int length = std::vsnprintf(text_.data() + start, kUsualLength + 1, format, arguments);
  // The first pass also measures: a result of 100 characters grows the text by 100 and is
  // formatted again from the copied arguments, since a list can be walked only once.
  text_.resize(start + static_cast<size_t>(length < 0 ? 0 : length));
  if (length > static_cast<int>(kUsualLength)) {
    std::vsnprintf(text_.data() + start, static_cast<size_t>(length) + 1, format, second_pass);
  }
  va_end(second_pass);
  va_end(arguments);
}

void OutputLine::put_coordinate(double value, double scale_factor) {
  constexpr std::array<double, 9> kFactors{0.1,  0.01, 0.001, 0.0001, 0.00001,
                                           1e-6, 1e-7, 1e-8,  1e-9};
  for (size_t i = 0; i < kFactors.size(); ++i) {
    // An exact match: 0.01 is entry 1 and gives two decimals, while 0.25 goes to the trimmed form.
    if (scale_factor == kFactors[i]) {
      print("%.*f", static_cast<int>(i + 1), value);
      return;
    }
  }
  put_trimmed("%.15f", value);
}

void OutputLine::put_trimmed(const char* format, double value) {
  const size_t start = text_.size();
  print(format, value);
  // Without a point the zeros count: "100" must stay.
  if (text_.find('.', start) == std::string::npos) return;
  while (text_.back() == '0') text_.pop_back();
  if (text_.back() == '.') text_.pop_back();
}

}  // namespace quorvel
