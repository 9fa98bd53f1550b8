// One libFuzzer program of the entry point named by QUORVEL_FUZZ_ENTRY.
#include "targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::QUORVEL_FUZZ_ENTRY(std::span(data, size));
  return 0;
}
