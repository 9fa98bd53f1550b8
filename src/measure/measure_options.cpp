#include "measure/measure_options.h"

#include "lib/platform/text.h"

namespace quorvel {
namespace {

// Reads the value of the option at `position`, which moves to it. Prints why it cannot.
class ValueReader {
 public:
  ValueReader(const Arguments& arguments, size_t& position)
      : arguments_(arguments), position_(position), word_(arguments[position]) {}

  // The text after the option, or nothing after "ERROR: '<option>' needs 1 argument: <what>".
  const std::string* text(const char* what) {
    if (position_ + 1 >= arguments_.size()) {
      report("ERROR: '%s' needs 1 argument: %s\n", word_.c_str(), what);
      return nullptr;
    }
    return &arguments_[++position_];
  }

  template <class T>
  std::optional<T> number(const char* what, const char* kind) {
    const std::string* value = text(what);
    if (!value) return std::nullopt;
    const std::optional<T> number = scan_number<T>(*value);
    if (!number) {
      report("ERROR: '%s' needs %s number as argument, not '%s'\n", word_.c_str(), kind,
             value->c_str());
    }
    return number;
  }

  // Above 0.
  std::optional<uint32_t> count(const char* what) {
    const std::optional<uint32_t> value = number<uint32_t>(what, "positive");
    if (value && *value == 0) {
      report("ERROR: '%s' needs positive number as argument, not '%u'\n", word_.c_str(), *value);
      return std::nullopt;
    }
    return value;
  }

  // At least 0. The first message of "-eigen_ratio" asks for a positive number.
  std::optional<double> threshold(const char* what, const char* kind) {
    const std::optional<double> value = number<double>(what, kind);
    if (value && *value < 0) {
      report("ERROR: '%s' needs non-negative number as argument, not '%g'\n", word_.c_str(),
             *value);
      return std::nullopt;
    }
    return value;
  }

 private:
  const Arguments& arguments_;
  size_t& position_;
  const std::string& word_;
};

template <class T>
bool assign(std::optional<T> value, T& field) {
  if (value) field = *value;
  return value.has_value();
}

bool assign_name(const std::string* value, std::optional<std::string>& field) {
  if (value) field = *value;
  return value != nullptr;
}

// False after the message of a refused value.
bool parse_value_option(const std::string& word, ValueReader& reader, MeasureOptions& options,
                        bool& known) {
  known = true;
  if (word == "-step") {
    const std::optional<float> step = reader.number<float>("value", "positive");
    if (step && !(*step > 0)) {
      report("ERROR: '%s' needs positive number as argument, not '%g'\n", word.c_str(), *step);
      return false;
    }
    return assign(step, options.step);
  }
  if (word == "-neighbors_min") return assign(reader.count("min"), options.neighbors_min);
  if (word == "-neighbors_max") return assign(reader.count("max"), options.neighbors_max);
  if (word == "-nearest") {
    if (!assign(reader.count("num"), options.nearest)) return false;
    options.neighbor_mode = NeighborMode::kNearest;
    return true;
  }
  if (word == "-eigen_ratio") {
    return assign(reader.threshold("min", "positive"), options.eigen_ratio);
  }
  if (word == "-other_eigen_min") {
    return assign(reader.threshold("min", "non-negative"), options.other_eigen_min);
  }
  if (word == "-small_eigen_max") {
    return assign(reader.threshold("max", "non-negative"), options.small_eigen_max);
  }
  if (word == "-max_number") return assign(reader.count("max"), options.max_number);
  if (word == "-o") return assign_name(reader.text("file_name"), options.result_file_name);
  if (word == "-opoly") return assign_name(reader.text("file_name"), options.outline_file_name);
  if (word == "-osamp") return assign_name(reader.text("file_name"), options.sample_file_name);
  if (word == "-output_start") {
    return assign(reader.number<uint32_t>("start_sample", "non-negative"), options.output_start);
  }
  if (word == "-output_number") {
    return assign(reader.count("number_samples"), options.output_number);
  }
  if (word == "-oneighbors") {
    return assign_name(reader.text("file_base_name"), options.neighbor_file_base);
  }
  known = false;
  return true;
}

}  // namespace

OptionsOutcome parse_measure_options(const Arguments& arguments, MeasureOptions& options,
                                     LASinputOpener& inputs) {
  for (size_t position = 0; position < arguments.size(); ++position) {
    const std::string& word = arguments[position];
    if (word.empty()) continue;
    if (word == "-h" || word == "-help") return OptionsOutcome::kHelpShown;
    if (word == "-version") return OptionsOutcome::kVersionShown;
    if (word == "-v" || word == "-verbose") {
      options.verbose = true;
    } else if (word == "-vv" || word == "-very_verbose") {
      options.verbose = options.very_verbose = true;
    } else if (word == "-two_ring") {
      options.neighbor_mode = NeighborMode::kTwoRingVoronoi;
    } else if (word == "-all_returns") {
      options.all_returns = true;
    } else if (word == "-allow_half_rings") {
      // Accepted for old command lines: a ring must always be complete.
    } else {
      ValueReader reader(arguments, position);
      bool known = false;
      if (!parse_value_option(word, reader, options, known)) return OptionsOutcome::kBadValue;
      if (known) continue;
      if (word.starts_with('-')) {
        report("ERROR: cannot understand argument '%s'\n", word.c_str());
        return OptionsOutcome::kUnknown;
      }
      inputs.add_file_name(word);
    }
  }
  return OptionsOutcome::kParsed;
}

void print_measure_usage() {
  report(
      "usage:\n"
      "Quorvel -i in1.las -i in2.las -step 3.0 -o tlq_1_2.txt\n"
      "Quorvel -h\n"
      "\n"
      "options:\n"
      "   -all_returns\n"
      "   -step 3 [default %g]\n"
      "   -two_ring\n"
      "   -nearest 15\n"
      "   -eigen_ratio 0.1        [default %g]\n"
      "   -small_eigen_max 0.0001 [default 0.0 (= not used)]\n"
      "   -other_eigen_min 0.02   [default 0.0 (= not used)]\n"
      "   -neighbors_min 40       [default %d]\n"
      "   -neighbors_max 60       [default %d]\n"
      "   -max_number 1000        [default <adaptive>]\n"
      "   -allow_half_rings  [allow incomplete vertex rings along boundary]\n"
      "   -opoly overlap.shp [output shape file describing the overlap region]\n"
      "   -osamp samples.laz [output sample points from strip 1 considered as check points]\n"
      "   -output_start 100  [output details starting at point 100]\n"
      "   -output_number 20  [output details for 20 samples]\n"
      "   -oneighbors sample [output neighbors for the samples into 'sampleXXXX.txt' files]\n",
      5.0, 0.01, 25, 100);
}

}  // namespace quorvel
