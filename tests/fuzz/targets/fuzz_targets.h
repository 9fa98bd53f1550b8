#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel {

// The entry points of the fuzz targets: each hands arbitrary bytes to one reader or parser and does
// with the result what a program would. Both the fuzzers and the replay of their findings in the
// ordinary tests call them, so that a fault found once stays found. Each must end cleanly on any
// input: no crash, no hang, no allocation beyond what the size of the input justifies.
using FuzzEntry = void (*)(std::span<const uint8_t> data);

// A LAS file, read through from memory and seeked in.
void fuzz_las(std::span<const uint8_t> data);
// The same for a LAZ file, also read with only some of the layers wanted.
void fuzz_laz(std::span<const uint8_t> data);

struct FuzzTarget {
  std::string_view name;  // Also the folder of its findings below tests/data/fuzz.
  FuzzEntry entry;
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"las", fuzz_las},
    {"laz", fuzz_laz},
};

}  // namespace quorvel
