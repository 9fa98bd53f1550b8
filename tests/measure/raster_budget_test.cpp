#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "measure/swath_mode.h"
#include "measure/tile_mode.h"
#include "point/random.h"
#include "support/console.h"
#include "support/files.h"

// The bytes that the program holds on its heap, and the most it held since `heap_peak` was
// last reset: every allocation of these tests passes here.
namespace {
size_t heap_bytes = 0;
size_t heap_peak = 0;
}  // namespace

void* operator new(size_t size) {
  void* memory = std::malloc(std::max<size_t>(size, 1));
  if (memory == nullptr) throw std::bad_alloc();
  heap_bytes += malloc_usable_size(memory);
  heap_peak = std::max(heap_peak, heap_bytes);
  return memory;
}
void operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  heap_bytes -= malloc_usable_size(memory);
  std::free(memory);
}
void operator delete(void* memory, size_t /*size*/) noexcept { operator delete(memory); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* memory) noexcept { operator delete(memory); }
void operator delete[](void* memory, size_t /*size*/) noexcept { operator delete(memory); }

namespace quorvel {
namespace {

// Room for two tiles of samples, six of numbers: far fewer than a run of this size touches.
constexpr uint32_t kSmallBudget = 2 * 140'000;

struct Outcome {
  Bytes results;        // The result file, then the sample file.
  size_t most_bytes{};  // That the run held on the heap beyond what it found there.
};

Outcome run_of(const std::string& inputs, uint32_t budget, float step = 1) {
  ProcessRandom::seed(ProcessRandom::kInitialState);
  LASinputOpener opener;
  Arguments arguments = words_of(inputs);
  EXPECT_TRUE(opener.parse(arguments));
  for (const std::string& name : arguments) {
    if (!name.empty()) opener.add_file_name(name);
  }
  MeasureOptions options;
  options.step = step;
  options.result_file_name = "r.txt";
  options.sample_file_name = "s.las";
  options.raster_memory_budget = budget;
  const size_t found = heap_peak = heap_bytes;
  const RunEnd end = opener.file_name_count() == 2 ? measure_swaths(options, opener)
                                                   : measure_tile(options, opener);
  const size_t most_bytes = heap_peak - found;
  Outcome outcome{read_file("r.txt"), most_bytes};
  EXPECT_EQ(end, RunEnd::kCompleted);
  outcome.results.append(read_file("s.las"));
  return outcome;
}

TEST(RasterBudget, ARunThatSwapsTilesGivesTheSameResults) {
  ScratchDirectory scratch;
  const std::string survey = "simulate_survey -length 500 -width 150 -density 8 -strips 2 ";
  ASSERT_EQ(run(survey + "a.las b.las && " + survey + "tile.las").exit_code, 0);
  for (const char* inputs : {"a.las b.las", "tile.las"}) {
    const Bytes in_memory = run_of(inputs, 0x20000000).results;
    EXPECT_GT(in_memory.size(), 10'000U);
    EXPECT_EQ(run_of(inputs, kSmallBudget).results, in_memory) << inputs;
  }
  EXPECT_EQ(scratch.names(),
            (std::vector<std::string>{"a.las", "b.las", "r.txt", "s.las", "tile.las"}));
}

// All rasters of a run share its budget: at a fine step, where every raster would fill one of
// its own, raising the budget raises the peak of the heap by that much, however many
// flightlines the run has.
TEST(RasterBudget, TheRastersOfARunShareOneBudget) {
  ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 100 -width 20 -density 2 -strips 8 tile.las && "
                "simulate_survey -length 300 -width 60 a.las b.las")
                .exit_code,
            0);
  constexpr uint32_t kLow = 4 << 20, kHigh = 12 << 20;
  for (const char* inputs : {"tile.las", "a.las b.las"}) {
    const Outcome low = run_of(inputs, kLow, 0.05F);
    const Outcome high = run_of(inputs, kHigh, 0.05F);
    EXPECT_EQ(high.results, low.results) << inputs;
    EXPECT_GT(high.most_bytes, low.most_bytes) << inputs;
    EXPECT_LT(high.most_bytes - low.most_bytes, (kHigh - kLow) * 5 / 4) << inputs;
  }
}

}  // namespace
}  // namespace quorvel
