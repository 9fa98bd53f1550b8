#include "platform/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace quorvel {
namespace {

// The en dash that word processors make of a leading '-': the byte of Windows-1252, and the three
// bytes of UTF-8 in which a terminal here passes one that was typed or pasted.
constexpr std::string_view kEnDashes[] = {"\x96", "\xE2\x80\x93"};

// Gives an argument that begins with an en dash its '-' back; the rest of the argument stays.
void restore_leading_dash(std::string& argument) {
  for (const std::string_view dash : kEnDashes) {
    if (argument.starts_with(dash)) {
      argument.replace(0, dash.size(), "-");
      return;
    }
  }
}

// A standard stream that the program was started without would leave its descriptor to the next
// file opened, and then messages or points would be written into that file. Each gets /dev/null,
// open the other way only, so that no file of the run can take it and using it fails as it would
// have: reading the standard input, writing the two outputs.
void hold_closed_standard_streams() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as those below it are held.
    ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
  }
}

int out_of_memory() {
  std::fputs("ERROR: out of memory\n", stderr);
  return kExitFailure;
}

// What a program printed on the standard output must have reached it, or the run failed. So must
// its messages, such as the commands of a dry run; where they are lost, only the exit code tells.
// An exit code that tells of a failure already stays, such as that of a stop signal.
int after_standard_output(int exit_code) {
  const int failure = exit_code == kExitSuccess ? kExitFailure : exit_code;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("ERROR: cannot write to the standard output\n", stderr);
    return failure;
  }
  return std::ferror(stderr) == 0 ? exit_code : failure;
}

}  // namespace

int run_program(int argc, char** argv, Program program) {
  hold_closed_standard_streams();
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
      restore_leading_dash(arguments.emplace_back(argv[i]));
    }
    return after_standard_output(program(argc > 0 ? argv[0] : "", std::move(arguments)));
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  } catch (const std::length_error&) {
    return out_of_memory();
  }
}

}  // namespace quorvel
