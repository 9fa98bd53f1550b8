/*
 * Picks the reader options out of the command line and stores them in `InputOptions`. A table
 * pairs each word with the arguments it needs at least, the text for its error, and a function
 * that takes the values. Words and values are blanked in place as they are taken, so the loop
 * passes over them as empty words and the parsers that run next find just the rest. A bad number
 * or a missing argument ends the parse with a message, while words the table lacks are mostly left
 * alone. Rules that join several options are checked at the end, as the options may come in any
 * order.
 */
#include "open/input_options.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <span>
#include <utility>

namespace quorvel {
namespace {

// Flightline numbers end up in the 16 bits of a point source ID, so 65535 is the highest that
// survives.
constexpr int64_t kHighestPointSource = std::numeric_limits<uint16_t>::max();

// The arguments after an option word. Taking one blanks it. A number must be the argument whole:
// the first that is not ends the option, after its message.
class Values {
 public:
  // `needs` completes "ERROR: '<word>' needs ".
  Values(const std::string& word, const char* needs, std::span<std::string> rest)
      : word_(word), needs_(needs), rest_(rest) {}

  // The next argument; empty when there is none.
  std::string peek() const { return rest_.empty() ? "" : rest_.front(); }

  // There must be an argument left. The table's count sees to that for the required ones; whatever
  // takes more has to `peek` first. The exchange blanks the caller's own string, as the span only
  // views it.
  std::string text() {
    std::string value = std::exchange(rest_.front(), "");
    rest_ = rest_.subspan(1);
    return value;
  }
  int integer() { return number<int32_t>(); }
  float single() { return number<float>(); }
  double real() { return number<double>(); }

  // The next argument as a number, or 0 after the message for a text without one; `message` has
  // the word, then the text.
  template <class T>
  T number(const char* message = nullptr) {
    const std::string given = text();
    const std::optional<T> value = whole_number<T>(given);
    // After a first bad number the later ones give 0 in silence, so an option prints one message.
    // Their arguments are still taken, which keeps the count right.
    if (value || rejected_) return value.value_or(T{0});
    if (message) {
      report(message, word_.c_str(), given.c_str());
    } else {
      report("ERROR: '%s' needs %s but '%s' is no valid number\n", word_.c_str(), needs_,
             given.c_str());
    }
    reject();
    return T{0};
  }

  // Marks the option as failed, after its message.
  void reject() { rejected_ = true; }
  bool rejected() const { return rejected_; }

 private:
  // A copy, because `parse_option` blanks the word in the arguments before the option runs, and
  // the messages still have to name it.
  std::string word_;
  const char* needs_;
  std::span<std::string> rest_;
  bool rejected_ = false;
};

// The first name is taken whatever it looks like; after it, names go on until a word with a dash,
// a blanked argument or the end. `-i a.las b.las -merged` takes two. `unique` is read when the
// option is met, so `-unique` affects the `-i` options that come after it.
void take_names(Values& values, NameList& list, bool unique) {
  do {
    list.add_matching(values.text(), unique);
  } while (!values.peek().empty() && !values.peek().starts_with('-'));
}

void take_list_of_files(InputOptions& options, Values& values) {
  const std::string list_file = values.text();
  std::vector<std::string> patterns;
  // The names in the list are patterns too, and are expanded like those of `-i`.
  if (!read_list_of_files(list_file, patterns)) {
    report("ERROR: cannot load list of files '%s'\n", list_file.c_str());
    values.reject();
  }
  for (const std::string& pattern : patterns) options.files.add_matching(pattern, false);
}

void take_list_of_neighbors(InputOptions& options, Values& values) {
  std::vector<std::string> names;
  if (!read_list_of_files(values.text(), names)) values.reject();
  for (const std::string& name : names) options.neighbors.add_one(name, false);
}

void warn_of_high_flightline(int start, int64_t index) {
  // The sum is made in 64 bits. 65530 plus 6 is 65536 and brings the warning, but the values are
  // kept.
  if (start + index > kHighestPointSource) {
    report("WARNING: files_are_flightlines start value %d plus index %" PRId64 " is too large\n",
           start, index);
  }
}

void take_flightline_start(InputOptions& options, Values& values) {
  // The start value is optional: an argument that begins with a digit from 1 on is one.
  const char first = values.peek()[0];
  const int start = first >= '1' && first <= '9'
                        ? values.number<int32_t>(
                              "ERROR: '%s' takes start as argument but '%s' is no valid start\n")
                        : 1;
  if (values.rejected()) return;
  options.files_are_flightlines = start;
  if (start > kHighestPointSource) {
    report("WARNING: files_are_flightlines start value %d is too large\n", start);
  } else {
    warn_of_high_flightline(start, int64_t{options.files_are_flightlines_index} - 1);
  }
}

void take_flightline_index(InputOptions& options, Values& values) {
  const int index = values.integer();
  if (values.rejected()) return;
  options.files_are_flightlines_index = index;
  if (index > kHighestPointSource) {
    report("WARNING: files_are_flightlines_index index value %d is too large\n", index);
  } else {
    // Each of the two options checks itself against what the other has stored so far, so the one
    // that comes second sees both values.
    warn_of_high_flightline(options.files_are_flightlines, index);
  }
}

void take_attribute(InputOptions& options, Values& values) {
  // Tested before anything is added, so the list never grows past the limit.
  if (options.text.attributes.size() == TextSettings::kMostAttributes) {
    report("ERROR: cannot add more than %zu attributes\n", TextSettings::kMostAttributes);
    values.reject();
    return;
  }
  // The braces matter: they evaluate from left to right, so type, name and description are taken
  // in the order they were typed. The arguments of a plain function call would have no fixed
  // order.
  AttributeDeclaration& attribute = options.text.attributes.emplace_back(
      AttributeDeclaration{values.integer(), values.text(), values.text()});
  // Up to five numbers may follow. Any word begins with 0 when read as a number, so a 0 counts only
  // when it is spelt out; a number that is taken must be the argument whole.
  const auto take = [&values](double& target, bool may_be_zero) {
    const std::string next = values.peek();
    const bool is_zero = next == "0" || next == "0.0";
    // Leaves an argument that is not meant for the attribute untouched. After `0.01 0 -merged` the
    // scale is 0.01 and the offset 0, and `-merged` reads as 0 without being spelt so, which ends
    // the attribute. `2x` begins with a number, so it is taken and then rejected.
    if (leading_number<double>(next) == 0 && !(may_be_zero && is_zero)) return false;
    target = values.real();
    return !values.rejected();
  };
  // Each value is tried only if the one before it was taken, so a pre-scale cannot be given
  // without a scale and an offset.
  if (take(attribute.scale, false) && take(attribute.offset, true) &&
      take(attribute.pre_scale, false) && take(attribute.pre_offset, true)) {
    take(attribute.no_data, true);
  }
}

void take_rectangle(InputOptions& options, Values& values) {
  // Here too the braces fix the order in which the four numbers are taken.
  options.inside_rectangle = {values.real(), values.real(), values.real(), values.real()};
}

struct Option {
  std::string_view word;
  // A minimum: the function may take more, as `-i` does with its names.
  size_t required;    // Arguments.
  const char* needs;  // Completes "ERROR: '<word>' needs ".
  // A plain function pointer, so lambdas in the table cannot capture and reach everything through
  // the two parameters. It runs after the count of arguments has been checked.
  void (*apply)(InputOptions& o, Values& v);
};

// For words that need no argument. As `needs` is empty, a function that still takes an optional
// number has to bring its own message.
constexpr Option flag(std::string_view word, void (*apply)(InputOptions&, Values&)) {
  return {word, 0, "", apply};
}

constexpr const char* kNeedsNames = "at least 1 argument: file_name or wild_card";
constexpr const char* kNeedsRectangle = "4 arguments: min_x, min_y, max_x, max_y";
constexpr const char* kNeedsAttribute = "3 arguments: data_type name description";

// clang-format off
constexpr Option kOptions[] = {
    {"-i", 1, kNeedsNames, [](auto& o, auto& v) { take_names(v, o.files, o.unique); }},
    {"-lof", 1, "1 argument: list_of_files", take_list_of_files},
    flag("-unique", [](auto& o, auto&) { o.unique = true; }),
    flag("-stdin", [](auto& o, auto&) { o.use_stdin = true; }),
    {"-io_ibuffer", 1, "1 argument: size",
     [](auto& o, auto& v) { o.las.io_buffer_size = v.integer(); }},

    {"-inside", 4, kNeedsRectangle, take_rectangle},
    {"-inside_rectangle", 4, kNeedsRectangle, take_rectangle},
    {"-inside_tile", 3, "3 arguments: ll_x, ll_y, size",
     [](auto& o, auto& v) { o.inside_tile = TileArea{v.single(), v.single(), v.single()}; }},
    {"-inside_circle", 3, "3 arguments: center_x, center_y, radius",
     [](auto& o, auto& v) { o.inside_circle = CircleArea{v.real(), v.real(), v.real()}; }},

    {"-rescale", 3, "3 arguments: rescale_x rescale_y rescale_z",
     [](auto& o, auto& v) { o.rescaling.scale_factors = Triple{v.real(), v.real(), v.real()}; }},
    {"-rescale_xy", 2, "2 argument: rescale_x rescale_y",
     [](auto& o, auto& v) { o.rescaling.scale_factors = Triple{v.real(), v.real(), 0}; }},
    {"-rescale_z", 1, "1 argument: scale",
     [](auto& o, auto& v) { o.rescaling.scale_factors = Triple{0, 0, v.real()}; }},
    {"-reoffset", 3, "3 arguments: reoffset_x, reoffset_y, reoffset_z",
     [](auto& o, auto& v) { o.rescaling.offsets = Triple{v.real(), v.real(), v.real()}; }},
    flag("-auto_reoffset", [](auto& o, auto&) { o.rescaling.auto_reoffset = true; }),

    flag("-files_are_flightlines", take_flightline_start),
    flag("-faf", take_flightline_start),
    {"-faf_index", 1, "1 argument: index", take_flightline_index},
    flag("-apply_file_source_ID", [](auto& o, auto&) { o.apply_file_source_ID = true; }),

    flag("-itxt", [](auto& o, auto&) { o.itxt = true; }),
    flag("-ipts", [](auto& o, auto&) { o.itxt = o.text.ipts = true; }),
    flag("-iptx", [](auto& o, auto&) { o.itxt = o.text.iptx = true; }),
    {"-iparse", 1, "1 argument: string", [](auto& o, auto& v) { o.text.parse_string = v.text(); }},
    {"-iskip", 1, "1 argument: number_of_lines",
     [](auto& o, auto& v) { o.text.skip_lines = v.integer(); }},
    flag("-populate", [](auto& o, auto&) { o.text.populate_header = true; }),
    flag("-do_not_populate", [](auto& o, auto&) { o.text.populate_header = false; }),
    flag("-comma_not_point", [](auto& o, auto&) { o.text.comma_not_point = true; }),
    {"-itranslate_intensity", 1, "1 argument: offset",
     [](auto& o, auto& v) { o.text.translate_intensity = v.single(); }},
    {"-iscale_intensity", 1, "1 argument: scale",
     [](auto& o, auto& v) { o.text.scale_intensity = v.single(); }},
    {"-itranslate_scan_angle", 1, "1 argument: offset",
     [](auto& o, auto& v) { o.text.translate_scan_angle = v.single(); }},
    {"-iscale_scan_angle", 1, "1 argument: scale",
     [](auto& o, auto& v) { o.text.scale_scan_angle = v.single(); }},
    {"-iadd_extra", 3, kNeedsAttribute, take_attribute},
    {"-iadd_attribute", 3, kNeedsAttribute, take_attribute},

    flag("-merged", [](auto& o, auto&) { o.merged = true; }),
    {"-buffered", 1, "1 argument: size", [](auto& o, auto& v) { o.buffered = v.single(); }},
    {"-neighbors", 1, kNeedsNames, [](auto& o, auto& v) { take_names(v, o.neighbors, false); }},
    {"-neighbors_lof", 1, "at least 1 argument: file_name", take_list_of_neighbors},
    flag("-stored", [](auto& o, auto&) { o.stored = true; }),
    flag("-pipe_on", [](auto& o, auto&) { o.pipe_on = true; }),
    // Accepted, although no reader makes temporary files.
    {"-temp_files", 1, "1 argument: base name", [](auto&, auto& v) { v.text(); }},
};
// clang-format on

// `arguments` begins with the word in question, which need not be a reader option.
bool parse_option(std::span<std::string> arguments, InputOptions& options) {
  std::string& word = arguments.front();
  // The word has to match exactly, upper and lower case included. Blanked arguments match nothing
  // and pass as words of others.
  const Option* option = std::ranges::find(kOptions, word, &Option::word);
  if (option == std::end(kOptions)) {
    // An unknown word may belong to another parser, but one such as `-inside_box` fails here, as
    // the whole `-inside` family is handled by this table.
    if (!word.starts_with("-inside")) return true;
    report("ERROR: unknown '-inside' option '%s'\n", word.c_str());
    return false;
  }
  // The span includes the word itself, so four arguments need a size of five: `-inside 0 0 10` has
  // four and fails. All that follows counts, other options too, so `-iskip -merged` passes here
  // and fails later, when `-merged` is no number.
  if (arguments.size() <= option->required) {
    report("ERROR: '%s' needs %s\n", word.c_str(), option->needs);
    return false;
  }
  Values values(word, option->needs, arguments.subspan(1));
  // Marks the word as taken. It follows the making of `values`, which copies the word, and the
  // error returns above, which print it.
  word.clear();
  option->apply(options, values);
  return !values.rejected();
}

bool check_neighbors(const InputOptions& options) {
  if (options.neighbors.names().empty()) return true;
  // Counts the names after wildcards and lists were expanded, so a single `-i *.las` can be too
  // many.
  if (options.files.names().size() > 1) {
    report("ERROR: neighbors only supported for one buffered input file, not for %zu\n",
           options.files.names().size());
    return false;
  }
  if (options.buffered == 0) {
    report("ERROR: neighbors only make sense when used with '-buffered 50' or similar\n");
    return false;
  }
  return true;
}

}  // namespace

ParseOutcome parse_input_options(Arguments& arguments, InputOptions& options) {
  // Goes on by one position even after an option with values, as those are empty by now. The span
  // runs from the word to the end, so an option can reach all arguments behind it.
  for (size_t i = 0; i < arguments.size(); ++i) {
    // What stood before the `-h` has already been applied and blanked, and the check on neighbours
    // is skipped. A `-h` that an option took as its value is not seen here.
    if (arguments[i] == "-h") return ParseOutcome::kHelpWanted;
    if (!parse_option(std::span(arguments).subspan(i), options)) return ParseOutcome::kFailed;
  }
  return check_neighbors(options) ? ParseOutcome::kParsed : ParseOutcome::kFailed;
}

// Fixed text that is not made from `kOptions`: a new option in the table shows up here only if a
// line is added by hand.
void print_input_usage() {
  report(
      "Supported LAS Inputs\n"
      "  -i lidar.las\n"
      "  -i lidar.laz\n"
      "  -i lidar1.las lidar2.las lidar3.las -merged\n"
      "  -i *.las - merged\n"
      "  -i flight0??.laz flight1??.laz\n"
      "  -i terrasolid.bin\n"
      "  -i esri.shp\n"
      "  -i nasa.qi\n"
      "  -i lidar.txt -iparse xyzti -iskip 2 (on-the-fly from ASCII)\n"
      "  -i lidar.txt -iparse xyzi -itranslate_intensity 1024\n"
      "  -lof file_list.txt\n"
      "  -stdin (pipe from stdin)\n"
      "  -rescale 0.01 0.01 0.001\n"
      "  -rescale_xy 0.01 0.01\n"
      "  -rescale_z 0.01\n"
      "  -reoffset 600000 4000000 0\n"
      "Fast AOI Queries for LAS/LAZ with spatial indexing LAX files\n"
      "  -inside min_x min_y max_x max_y\n"
      "  -inside_tile ll_x ll_y size\n"
      "  -inside_circle center_x center_y radius\n");
}

}  // namespace quorvel
