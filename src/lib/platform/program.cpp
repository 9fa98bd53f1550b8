#include "lib/platform/program.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

namespace quorvel {
namespace {

constexpr char kEnDash = '\x96';

int out_of_memory() {
  std::fputs("ERROR: out of memory\n", stderr);
  return kExitFailure;
}

// What a program printed on the standard output must have reached it, or the run failed. So must
// its messages, such as the commands of a dry run; where they are lost, only the exit code tells.
int after_standard_output(int exit_code) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("ERROR: cannot write to the standard output\n", stderr);
    return kExitFailure;
  }
  return std::ferror(stderr) == 0 ? exit_code : kExitFailure;
}

}  // namespace

int run_program(int argc, char** argv, Program program) {
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
      std::string& argument = arguments.emplace_back(argv[i]);
      if (argument.starts_with(kEnDash)) argument.front() = '-';
    }
    return after_standard_output(program(argc > 0 ? argv[0] : "", std::move(arguments)));
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  } catch (const std::length_error&) {
    return out_of_memory();
  }
}

}  // namespace quorvel
