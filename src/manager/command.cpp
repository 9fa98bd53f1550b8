#include "manager/command.h"

#include <string_view>

namespace quorvel {
namespace {

// What the measurement program takes for the '-' of an option at the start of an argument: the
// hyphen itself, and the en dash, in the byte of Windows-1252 and the three bytes of UTF-8, that
// it gives its hyphen back.
constexpr std::string_view kLeadingDashes[] = {"-", "\x96", "\xE2\x80\x93"};

// The name by which the measurement program opens exactly the file: a relative one that begins
// with a dash would be changed, or read as an option, so "./" leads it. An absolute name begins
// with '/'.
std::string passed_on(const std::string& name) {
  for (const std::string_view dash : kLeadingDashes) {
    if (name.starts_with(dash)) return "./" + name;
  }
  return name;
}

// The name between double quotes for a POSIX shell, which reads these four characters there as
// its own unless a backslash leads them.
std::string double_quoted(const std::string& name) {
  std::string quoted = "\"";
  for (const char character : name) {
    if (std::string_view("$`\"\\").find(character) != std::string_view::npos) quoted += '\\';
    quoted += character;
  }
  return quoted + '"';
}

void append(Command& command, const Command& more) {
  command.text += more.text;
  command.arguments.insert(command.arguments.end(), more.arguments.begin(), more.arguments.end());
}

Command word(const std::string& argument) { return {argument + ' ', {argument}}; }

Command file_option(const std::string& option, const std::string& name) {
  const std::string passed = passed_on(name);
  return {option + ' ' + double_quoted(passed) + ' ', {option, passed}};
}

// Of a filter or a transform.
Command printed_back(const auto& language) {
  return {language.print_options(), language.option_arguments()};
}

}  // namespace

Command common_tail(const BatchOptions& options, const LASinputOpener& inputs) {
  Command tail;
  if (options.very_verbose) append(tail, word("-v"));
  if (inputs.filter()) append(tail, printed_back(*inputs.filter()));
  if (inputs.transform()) append(tail, printed_back(*inputs.transform()));
  for (const std::string& argument : options.pass_through) append(tail, word(argument));
  return tail;
}

Command command_for(const Run& run, const Command& tail) {
  Command command{"Quorvel ", {}};
  for (const std::string& input : run.inputs) append(command, file_option("-i", input));
  append(command, file_option("-o", run.output));
  append(command, tail);
  return command;
}

std::string result_file_of(const Command& command) {
  const Arguments& arguments = command.arguments;
  for (size_t i = arguments.size(); i-- > 0;) {
    if (arguments[i] == "-o" && i + 1 < arguments.size()) return arguments[i + 1];
  }
  return {};
}

}  // namespace quorvel
