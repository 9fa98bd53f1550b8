#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "options/arguments.h"
#include "platform/text.h"

// What the filter, the transform and the programs' own options share: a table of options, each a
// row of words, arguments, messages and what it builds, and the one parser that reads a command
// line through such a table.

namespace quorvel {

// The arguments after one option word. Taking one changes nothing, so that an option that turns out
// not to be ours leaves everything as it was; the parse goes on after what a built option used.
class OptionArguments {
 public:
  // `from_word` begins with the option word.
  explicit OptionArguments(std::span<const std::string> from_word) : all_(from_word) {}

  const std::string& word() const { return all_.front(); }
  size_t left() const { return all_.size() - 1 - taken_; }
  // The next argument, or an empty one after the last.
  const std::string& peek() const { return left() > 0 ? all_[1 + taken_] : kNone; }
  const std::string& take() { return all_[1 + taken_++]; }
  // The argument taken at `index`, from 0 on.
  const std::string& taken(size_t index) const { return all_[1 + index]; }
  // The word and all that was taken.
  size_t used() const { return 1 + taken_; }

 private:
  static inline const std::string kNone;
  std::span<const std::string> all_;
  size_t taken_ = 0;
};

// How an argument is turned into a number: as scanf reads "%lf", "%f", "%d" or "%u", failing on a
// text without a number, or as atoi and atof do, reading it as 0. A text stays as it is.
// Whichever way, an argument is taken only when it is the number whole (see `NumberReading`).
enum class Conversion { kReal, kSingle, kInteger, kNatural, kAtoi, kAtof, kText };

// A double as the nearest float, infinite beyond the floats' range.
inline float to_float(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return std::signbit(value) ? -std::numeric_limits<float>::infinity()
                               : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// An argument as a value of type T: the value that its conversion reads, which the range checks
// and their messages see, and whether the argument is that value whole.
template <class T>
struct Converted {
  std::optional<T> value;
  bool whole = false;
};

// Floating-point values take the floating conversions, integers the integer ones; a text is taken
// as it stands.
template <class T>
Converted<T> convert(const std::string& text, Conversion conversion) {
  if constexpr (std::is_same_v<T, std::string>) {
    return {text, true};
  } else if constexpr (std::is_floating_point_v<T>) {
    if (conversion == Conversion::kSingle) {
      const NumberReading<float> reading = read_number<float>(text);
      if (!reading.leading) return {};
      return {static_cast<T>(*reading.leading), reading.whole};
    }
    const NumberReading<double> reading = read_number<double>(text);
    if (!reading.leading && conversion == Conversion::kReal) return {};
    const double value = reading.leading.value_or(0);
    if constexpr (std::is_same_v<T, float>) {
      const float narrowed = to_float(value);
      return {narrowed, reading.whole && std::isfinite(narrowed)};
    }
    return {value, reading.whole};
  } else {
    if (conversion == Conversion::kNatural) {
      const NumberReading<uint32_t> reading = read_number<uint32_t>(text);
      if (!reading.leading) return {};
      return {static_cast<T>(*reading.leading), reading.whole};
    }
    const NumberReading<int32_t> reading = read_number<int32_t>(text);
    if (!reading.leading && conversion == Conversion::kInteger) return {};
    return {static_cast<T>(reading.leading.value_or(0)), reading.whole};
  }
}

// One argument of an option: its name in the messages, its conversion, and a range check that
// prints its own message.
template <class T>
struct Arg {
  using Value = T;
  using Check = std::function<bool(T value, const std::string& word, const std::string& text)>;

  std::string name;
  Conversion conversion;
  std::string what;     // Completes "is no valid ..."; the name unless given.
  std::string invalid;  // The whole message for a text without a number, when it is no other.
  Check check;
  // Where the option keeps the value in a type of its own, a value beyond that type is no number.
  bool (*fits)(T value) = nullptr;

  // The value must be at most `limit`; the message gets the value, then the limit.
  Arg at_most(uint32_t limit, std::string message) && {
    check = [limit, message = std::move(message)](T value, const std::string&, const std::string&) {
      if (static_cast<uint32_t>(value) <= limit) return true;
      report(message.c_str(), static_cast<uint32_t>(value), limit);
      return false;
    };
    return std::move(*this);
  }
  Arg checked(Check test) && {
    check = std::move(test);
    return std::move(*this);
  }
  Arg no_valid(std::string text) && {
    what = std::move(text);
    return std::move(*this);
  }
  Arg message(std::string text) && {
    invalid = std::move(text);
    return std::move(*this);
  }
  // For an integer that the option keeps as a `Kept`.
  template <class Kept>
  Arg kept_as() && {
    fits = [](T value) { return std::in_range<Kept>(value); };
    return std::move(*this);
  }

  // Whether the argument is a number whole that the option can keep.
  bool takes(const Converted<T>& number) const {
    return number.whole && (!fits || fits(*number.value));
  }
};

// The argument kinds, by the type they give.
inline Arg<double> real(const std::string& name) { return {name, Conversion::kReal, name, {}, {}}; }
inline Arg<float> single(const std::string& name) {
  return {name, Conversion::kSingle, name, {}, {}};
}
inline Arg<int32_t> integer(const std::string& name) {
  return {name, Conversion::kInteger, name, {}, {}};
}
inline Arg<uint32_t> natural(const std::string& name) {
  return {name, Conversion::kNatural, name, {}, {}};
}
inline Arg<int32_t> any_integer(const std::string& name) {
  return {name, Conversion::kAtoi, name, {}, {}};
}
inline Arg<double> any_real(const std::string& name) {
  return {name, Conversion::kAtof, name, {}, {}};
}
inline Arg<float> any_single(const std::string& name) {
  return {name, Conversion::kAtof, name, {}, {}};
}
// Any text, such as a file name.
inline Arg<std::string> text(const std::string& name) {
  return {name, Conversion::kText, name, {}, {}};
}

// kEnds: the option is built, and nothing after it is parsed.
enum class Outcome { kBuilt, kFailed, kNotMine, kEnds };

// One row of a table. `Context` is what the parse builds into.
template <class Context>
struct OptionRow {
  using Build = std::function<Outcome(const OptionRow&, OptionArguments&, Context&)>;

  std::vector<std::string_view> words;
  std::string needs;  // Completes "ERROR: '<word>' needs " when arguments are missing.
  Build build;
  bool by_beginning = false;  // Any word that begins with one of `words` is this option.
  std::string missing;        // The whole message for missing arguments, when it is no other.
  bool checks_last = false;   // The ranges are checked once all arguments have been read.

  // Prints the message for missing arguments unless `count` are left.
  bool has(OptionArguments& arguments, size_t count) const {
    if (arguments.left() >= count) return true;
    if (missing.empty()) {
      report("ERROR: '%s' needs %s\n", arguments.word().c_str(), needs.c_str());
    } else {
      report(missing.c_str(), arguments.word().c_str());
    }
    return false;
  }

  // Reads and checks one argument, with its messages: the value that its conversion reads, then
  // its range, then that the argument is that value whole, which fails with the message for a text
  // without a number. Without `check` the range is left to the caller, and so is wholeness.
  template <class T>
  std::optional<T> read(OptionArguments& arguments, const Arg<T>& arg, bool check = true) const {
    const std::string& text = arguments.take();
    const Converted<T> number = convert<T>(text, arg.conversion);
    if (!number.value) {
      refuse(arguments.word(), text, arg);
      return std::nullopt;
    }
    if (!check) return number.value;
    if (arg.check && !arg.check(*number.value, arguments.word(), text)) return std::nullopt;
    if (arg.takes(number)) return number.value;
    refuse(arguments.word(), text, arg);
    return std::nullopt;
  }

  // False after the message for a text without a number, unless `text` is a number whole.
  template <class T>
  bool whole(const std::string& word, const std::string& text, const Arg<T>& arg) const {
    if (arg.takes(convert<T>(text, arg.conversion))) return true;
    refuse(word, text, arg);
    return false;
  }

  // The message for a text without a number.
  template <class T>
  void refuse(const std::string& word, const std::string& text, const Arg<T>& arg) const {
    if (arg.invalid.empty()) {
      report("ERROR: '%s' needs %s but '%s' is no valid %s\n", word.c_str(), needs.c_str(),
             text.c_str(), arg.what.c_str());
    } else {
      report(arg.invalid.c_str(), word.c_str(), text.c_str());
    }
  }

  // Rows that differ from the usual messages say so.
  OptionRow needing(std::string text) && {
    needs = std::move(text);
    return std::move(*this);
  }
  OptionRow missing_message(std::string text) && {
    missing = std::move(text);
    return std::move(*this);
  }
  OptionRow checking_last() && {
    checks_last = true;
    return std::move(*this);
  }
  // For words that are this option however they go on.
  OptionRow beginning() && {
    by_beginning = true;
    return std::move(*this);
  }
};

// "2 arguments: min max".
template <class... T>
std::string needs_text(const Arg<T>&... args) {
  std::string text =
      std::to_string(sizeof...(T)) + (sizeof...(T) == 1 ? " argument:" : " arguments:");
  ((text += ' ', text += args.name), ...);
  return text;
}

// A row that reads its arguments in order, each checked as soon as it is read (or all after the
// last with `checking_last`), and hands the context and them to `apply`.
template <class Context, class Apply, class... T>
OptionRow<Context> option_applied(std::vector<std::string_view> words, Apply apply,
                                  Arg<T>... args) {
  std::string needs = needs_text(args...);
  auto build = [apply, args...](const OptionRow<Context>& row, OptionArguments& arguments,
                                Context& context) {
    if (!row.has(arguments, sizeof...(T))) return Outcome::kFailed;
    std::tuple<std::optional<T>...> values;
    bool ok = true;
    [&]<size_t... I>(std::index_sequence<I...>) {
      const size_t first = arguments.used() - 1;  // Arguments taken before.
      ((ok = ok && (std::get<I>(values) = row.read(arguments, args, !row.checks_last)).has_value()),
       ...);
      if (row.checks_last) {
        const std::string& word = arguments.word();
        ((ok = ok && (!args.check || args.check(*std::get<I>(values), word, ""))), ...);
        ((ok = ok && row.whole(word, arguments.taken(first + I), args)), ...);
      }
    }
    (std::index_sequence_for<T...>{});
    if (!ok) return Outcome::kFailed;
    std::apply([&](auto&... value) { apply(context, *value...); }, values);
    return Outcome::kBuilt;
  };
  return {std::move(words), std::move(needs), std::move(build), false, {}, false};
}

// The same for a context that takes products with `add`: `make` answers the product.
template <class Context, class Make, class... T>
OptionRow<Context> option_made(std::vector<std::string_view> words, Make make, Arg<T>... args) {
  return option_applied<Context>(
      std::move(words), [make](Context& context, T&... values) { context.add(make(values...)); },
      std::move(args)...);
}

// A row whose building is its own.
template <class Context>
OptionRow<Context> option_custom(std::vector<std::string_view> words, std::string needs,
                                 typename OptionRow<Context>::Build build) {
  return {std::move(words), std::move(needs), std::move(build), false, {}, false};
}

// A row whose word ends the parse, as "-version" does.
template <class Context>
OptionRow<Context> option_ending(std::vector<std::string_view> words) {
  return option_custom<Context>(
      std::move(words), "",
      [](const OptionRow<Context>&, OptionArguments&, Context&) { return Outcome::kEnds; });
}

// The row of every word that no other row knows; it stands last in its table.
template <class Context>
OptionRow<Context> any_other_word(typename OptionRow<Context>::Build build) {
  return option_custom<Context>({""}, "", std::move(build)).beginning();
}

// The row that knows the word: one that is the word, else the first that begins it. Null for none.
template <class Context>
const OptionRow<Context>* row_of(std::span<const OptionRow<Context>> table,
                                 const std::string& word) {
  for (const bool by_beginning : {false, true}) {
    for (const OptionRow<Context>& row : table) {
      if (row.by_beginning != by_beginning) continue;
      for (std::string_view known : row.words) {
        if (by_beginning ? word.starts_with(known) : word == known) return &row;
      }
    }
  }
  return nullptr;
}

// kEnded: an option that ends the parse was built.
enum class ParseEnd { kDone, kHelp, kFailed, kEnded };

// Goes over every argument that no earlier parser took and builds what the table's rows recognise;
// the parse goes on after the arguments that an option used. `Words` is `Arguments`, whose words
// and arguments of every option built are blanked for the parsers that follow, or `const
// Arguments`, which stays as it is. "-h" or "-help" ends the parse after `usage`; a failure ends it
// after an error message.
template <class Context, class Words>
ParseEnd parse_with_table(std::span<const OptionRow<Context>> table, Words& arguments,
                          Context& context, void (*usage)()) {
  static_assert(std::is_same_v<std::remove_const_t<Words>, Arguments>);
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word.empty()) continue;
    if (word == "-h" || word == "-help") {
      usage();
      return ParseEnd::kHelp;
    }
    const OptionRow<Context>* found = row_of(table, word);
    if (!found) continue;
    OptionArguments option{std::span<const std::string>(arguments).subspan(i)};
    const Outcome outcome = found->build(*found, option, context);
    if (outcome == Outcome::kFailed) return ParseEnd::kFailed;
    if (outcome == Outcome::kNotMine) continue;
    if constexpr (!std::is_const_v<Words>) {
      for (size_t used = i; used < i + option.used(); ++used) arguments[used].clear();
    }
    if (outcome == Outcome::kEnds) return ParseEnd::kEnded;
    i += option.used() - 1;
  }
  return ParseEnd::kDone;
}

// The option text that rebuilds a filter or a transform, gathered one option after the other.
class PrintBack {
 public:
  // Starts an option.
  void word(std::string_view name) {
    std::string option(1, '-');
    option += name;
    add(std::move(option));
    last_name_ = name;
  }
  void add(std::string argument, bool quoted = false) {
    arguments_.push_back(std::move(argument));
    quoted_.push_back(quoted);
  }
  // The name of the option printed last: a following list of the same kind would merge with it.
  std::string_view last_name() const { return last_name_; }
  void set_last_name(std::string_view name) { last_name_ = name; }

  const Arguments& arguments() const { return arguments_; }
  // Every argument followed by one blank; a quoted one in double quotes.
  std::string text() const;

 private:
  Arguments arguments_;
  std::vector<bool> quoted_;
  std::string_view last_name_;
};

// The number in the given printf format when that reads back as the same value, otherwise in the
// fewest digits that do.
std::string exact_text(double value, const char* format = "%lf");
std::string exact_text(float value, const char* format = "%g");
// Narrower integers, signed or not, promote to this one and print as signed numbers.
inline std::string exact_text(int32_t value) { return std::to_string(value); }
inline std::string exact_text(uint32_t value) { return std::to_string(value); }

}  // namespace quorvel
