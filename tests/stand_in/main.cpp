// Stands in for the measurement program where the tests of the batch manager start it. It reads
// every input it is given, as a run would, and leaves a record of how it was called:
//   <output>           each argument as it arrived, followed by a zero byte
//   <output>.lifetime  when it started and ended, in nanoseconds of the system's steady clock
// These options of its own make it behave as asked, in their order, each only when the input it
// names is one of its own:
//   -stand_in_sleep_for <input> <ms>     stays alive that much longer
//   -stand_in_remove_for <input> <file>  removes the file
//   -stand_in_print_for <input> <text>   prints the text and a line break on the standard output
//   -stand_in_exit_for <input> <code>    ends at once with the exit code
//   -stand_in_quit_for <input>           ends at once with exit code 0, writing nothing
//   -stand_in_kill_for <input>           kills itself
// The input "*" stands for any.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "open/input_opener.h"

namespace {

long long now() {
  using std::chrono::steady_clock, std::chrono::nanoseconds, std::chrono::duration_cast;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool read_completely(const std::string& name) {
  quorvel::LASinputOpener opener;
  opener.add_file_name(name);
  const std::unique_ptr<quorvel::LASreader> reader = opener.open();
  if (!reader) return false;
  while (reader->read_point()) {
  }
  return !reader->failed();
}

}  // namespace

int main(int argc, char** argv) {
  const long long started = now();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::vector<std::string> inputs;
  std::string output;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-i") inputs.push_back(arguments[i + 1]);
    if (arguments[i] == "-o") output = arguments[i + 1];
  }
  const auto is_input = [&](const std::string& name) {
    return name == "*" || std::find(inputs.begin(), inputs.end(), name) != inputs.end();
  };

  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (!option.starts_with("-stand_in_") || !is_input(arguments[i + 1])) continue;
    const std::string value = i + 2 < arguments.size() ? arguments[i + 2] : "";
    if (option == "-stand_in_sleep_for") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
    } else if (option == "-stand_in_remove_for") {
      std::remove(value.c_str());
    } else if (option == "-stand_in_print_for") {
      std::printf("%s\n", value.c_str());
      std::fflush(stdout);
    } else if (option == "-stand_in_exit_for") {
      return std::atoi(value.c_str());
    } else if (option == "-stand_in_quit_for") {
      return 0;
    } else if (option == "-stand_in_kill_for") {
      std::raise(SIGKILL);
    }
  }
  for (const std::string& input : inputs) {
    if (!read_completely(input)) return 1;
  }

  if (output.empty()) return 0;
  std::ofstream record(output, std::ios::binary);
  for (const std::string& argument : arguments) record << argument << '\0';
  std::ofstream(output + ".lifetime") << started << ' ' << now() << '\n';
  return record.flush() ? 0 : 1;
}
