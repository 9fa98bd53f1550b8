#include "manager/command.h"

namespace quorvel {
namespace {

void append(Command& command, const Command& more) {
  command.text += more.text;
  command.arguments.insert(command.arguments.end(), more.arguments.begin(), more.arguments.end());
}

Command word(const std::string& argument) { return {argument + ' ', {argument}}; }

Command file_option(const std::string& option, const std::string& name) {
  return {option + " \"" + name + "\" ", {option, name}};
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
