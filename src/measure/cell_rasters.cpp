/*
 * Wraps LASraster in three types that differ in the operation they set: samples, numbers and
 * occupancy. Each create builds the raster, lets set_up give it its step and operation, and
 * returns nothing after an error. SampleRaster also turns the stored unsigned values back into
 * signed coordinates.
 */
#include "measure/cell_rasters.h"

#include "platform/text.h"

namespace quorvel {
namespace {

// Stops at the first setting that the raster refuses and reports it with the name, which serves
// only the messages.
bool set_up(LASraster& raster, const RasterSetup& setup, const char* operation, const char* name) {
  if (!raster.set_step(setup.step)) {
    report("ERROR: could not set step size %g for %s\n", static_cast<double>(setup.step), name);
    return false;
  }
  if (!raster.set_operation(operation)) {
    report("ERROR: could not set operation '%s' for %s\n", operation, name);
    return false;
  }
  return true;
}

// On the memory of the setup, or with a budget of its own.
LASraster raster_for(const RasterSetup& setup) {
  // Rasters made from setups with the same memory are all built on that one object.
  return setup.memory != nullptr ? LASraster(*setup.memory) : LASraster();
}

}  // namespace

// The constructors only choose the memory. A raster has no step or operation from here until
// create has run set_up.
SampleRaster::SampleRaster(const RasterSetup& setup) : raster_(raster_for(setup)) {}
NumberRaster::NumberRaster(const RasterSetup& setup) : raster_(raster_for(setup)) {}
OccupancyRaster::OccupancyRaster(const RasterSetup& setup) : raster_(raster_for(setup)) {}

std::optional<SampleRaster> SampleRaster::create(const RasterSetup& setup, const char* name) {
  // Built as a local object first, so that a failed set_up drops it and the caller never gets a
  // half-prepared raster.
  SampleRaster samples(setup);
  if (!set_up(samples.raster_, setup, "xyz_random", name)) return std::nullopt;
  return samples;
}

// Reads the three layers of the cell, x, y and z in turn. One missing value makes the whole sample
// missing, so no partly filled point gets out.
std::optional<RawPoint> SampleRaster::sample_at(Cell cell) {
  RawPoint sample{};
  for (int k = 0; k < 3; ++k) {
    const std::optional<uint32_t> value = raster_.get_cell(cell.col, cell.row, k);
    if (!value) return std::nullopt;
    // The cells hold the bits of signed numbers as unsigned ones, and the cast restores the sign:
    // 4294967295 becomes -1.
    sample[static_cast<size_t>(k)] = static_cast<int32_t>(*value);
  }
  return sample;
}

// Reads layer 2 alone, the same value that sample_at puts in the third place, and so saves two
// lookups where only the height matters.
std::optional<int32_t> SampleRaster::height_at(Cell cell) {
  const std::optional<uint32_t> z = raster_.get_cell(cell.col, cell.row, 2);
  if (!z) return std::nullopt;
  return static_cast<int32_t>(*z);
}

std::optional<NumberRaster> NumberRaster::create(const RasterSetup& setup, const char* name) {
  NumberRaster numbers(setup);
  // The operation fits what the type holds, so the text must change together with the way its
  // cells are read.
  if (!set_up(numbers.raster_, setup, "value", name)) return std::nullopt;
  return numbers;
}

std::optional<OccupancyRaster> OccupancyRaster::create(const RasterSetup& setup, const char* name) {
  OccupancyRaster cells(setup);
  if (!set_up(cells.raster_, setup, "occupancy", name)) return std::nullopt;
  return cells;
}

}  // namespace quorvel
