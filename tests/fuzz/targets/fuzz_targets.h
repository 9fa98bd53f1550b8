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
// The same for a LAZ file, of LAS 1.4 points also read with only some of the layers wanted.
void fuzz_laz(std::span<const uint8_t> data);
// The other formats, each read from a file of its extension as the programs read it. For BIL the
// bytes before the first zero byte are the .hdr file, the others the .bil file; text and PLY are
// also read twice to populate the header, text with the columns that its first line names.
void fuzz_text(std::span<const uint8_t> data);
void fuzz_bin(std::span<const uint8_t> data);
void fuzz_qfit(std::span<const uint8_t> data);
void fuzz_shp(std::span<const uint8_t> data);
void fuzz_asc(std::span<const uint8_t> data);
void fuzz_bil(std::span<const uint8_t> data);
void fuzz_dtm(std::span<const uint8_t> data);
void fuzz_ply(std::span<const uint8_t> data);
// A spatial index, read from memory and walked for several areas.
void fuzz_index(std::span<const uint8_t> data);
// Filter and transform options, one argument a line, parsed, printed back and applied to points
// made of the same bytes.
void fuzz_options(std::span<const uint8_t> data);

struct FuzzTarget {
  std::string_view name;  // Also the folder of its findings below tests/data/fuzz.
  FuzzEntry entry;
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"las", fuzz_las},   {"laz", fuzz_laz}, {"text", fuzz_text},   {"bin", fuzz_bin},
    {"qfit", fuzz_qfit}, {"shp", fuzz_shp}, {"asc", fuzz_asc},     {"bil", fuzz_bil},
    {"dtm", fuzz_dtm},   {"ply", fuzz_ply}, {"index", fuzz_index}, {"options", fuzz_options},
};

}  // namespace quorvel
