#include "measure/quorvel.h"
#include "platform/program.h"
#include "platform/stop_request.h"

int main(int argc, char** argv) {
  const int exit_code = quorvel::run_program(argc, argv, quorvel::run_quorvel);
  // A run that a stop signal ended has cleaned up; the process now ends as the signal asked.
  quorvel::end_if_stop_requested();
  return exit_code;
}
