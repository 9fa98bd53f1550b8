#include "measure/neighbor_phase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace quorvel {
namespace {

// A sample at the origin of raw units of 1 cm, with neighbours gathered from one cell, and the
// lines of the result file that it wrote.
struct Measured {
  uint32_t check_points;
  std::vector<std::string> lines;
  bool failed;
};

Measured measure(const std::vector<RawPoint>& neighbours, const MeasureOptions& options) {
  ScratchDirectory scratch;
  MeasureOptions with_file = options;
  with_file.result_file_name = "r.txt";
  LASscaleOffset scaling;
  Measured measured{};
  {
    ResultFile result_file = ResultFile::open(with_file, {});
    NeighborPhase phase(with_file, result_file);
    TLQaccumulator cell(neighbours.at(0));
    for (size_t i = 1; i < neighbours.size(); ++i) EXPECT_TRUE(cell.add_point(neighbours[i]));
    const Sample sample{0, 0, {0, 0, 0}};
    phase.gather_block(
        sample, [&](int32_t col, int32_t row) { return col == 0 && row == 0 ? &cell : nullptr; });
    phase.measure(sample, scaling);
    measured.check_points = phase.check_points();
    measured.failed = phase.failed();
    EXPECT_TRUE(result_file.close(measured.check_points));
  }
  std::istringstream stream(read_text("r.txt"));
  for (std::string line; std::getline(stream, line);) measured.lines.push_back(line);
  return measured;
}

// Points on a jittered grid around the origin, at heights of a plane.
std::vector<RawPoint> grid(int half, double tilt_x, int32_t height) {
  std::vector<RawPoint> points;
  for (int i = -half; i <= half; ++i) {
    for (int j = -half; j <= half; ++j) {
      const int32_t x = 100 * i + (j * 7) % 13, y = 100 * j + (i * 5) % 11;
      points.push_back({x, y, static_cast<int32_t>(height + std::lround(tilt_x * x))});
    }
  }
  return points;
}

// The numbers after the sample's world coordinates.
std::vector<double> numbers_of(const std::string& line) {
  std::istringstream fields(line);
  std::vector<double> numbers;
  for (double value = 0; fields >> value;) numbers.push_back(value);
  numbers.erase(numbers.begin(), numbers.begin() + 3);
  return numbers;
}

TEST(NeighborPhase, MeasuresTheDistanceToThePlaneAbove) {
  for (const NeighborMode mode :
       {NeighborMode::kOneRingVoronoi, NeighborMode::kTwoRingVoronoi,
        NeighborMode::kOneRingDelaunay, NeighborMode::kTwoRingDelaunay, NeighborMode::kNearest}) {
    MeasureOptions options;
    options.neighbor_mode = mode;
    options.nearest = 15;
    options.neighbors_min = 5;
    const Measured measured = measure(grid(4, 0, 500), options);
    ASSERT_EQ(measured.check_points, 1U) << static_cast<int>(mode);
    ASSERT_EQ(measured.lines.size(), 1U);
    EXPECT_THAT(measured.lines[0], testing::StartsWith("0.00 0.00 0.00  0 0 1 -5 "));
    const std::vector<double> numbers = numbers_of(measured.lines[0]);
    EXPECT_EQ(numbers[10], 5);  // The distance.
    if (mode == NeighborMode::kNearest) {
      EXPECT_EQ(numbers[11], 15);
    }
  }
}

TEST(NeighborPhase, CountsTheRingsOfAGrid) {
  // On a jittered grid the sample at the origin has about six Voronoi neighbours; the other modes
  // reach farther.
  const struct {
    NeighborMode mode;
    double fewest, most;
  } kCases[] = {
      {NeighborMode::kOneRingVoronoi, 4, 8},
      {NeighborMode::kTwoRingVoronoi, 10, 24},
      {NeighborMode::kOneRingDelaunay, 8, 15},
      {NeighborMode::kTwoRingDelaunay, 20, 80},
  };
  for (const auto& [mode, fewest, most] : kCases) {
    MeasureOptions options;
    options.neighbor_mode = mode;
    options.neighbors_min = 5;
    const Measured measured = measure(grid(6, 0.1, -300), options);
    ASSERT_EQ(measured.lines.size(), 1U) << static_cast<int>(mode);
    const double count = numbers_of(measured.lines[0])[11];
    EXPECT_GE(count, fewest) << static_cast<int>(mode);
    EXPECT_LE(count, most) << static_cast<int>(mode);
  }
}

TEST(NeighborPhase, SkipsSamplesWithoutAPlaneAroundThem) {
  MeasureOptions options;
  options.neighbors_min = 3;
  std::vector<RawPoint> in_line, outside, too_few;
  for (int i = -20; i < 20; ++i) in_line.push_back({10 * i, 5 * i + 1, 3 * i});
  for (int i = 1; i < 40; ++i) outside.push_back({10 * i, 7 * (i % 5), 0});
  too_few = {{1, 2, 3}, {4, -5, 6}};
  // The nearest points need not surround the sample; a triangulation's ring must.
  const struct {
    const std::vector<RawPoint>* points;
    NeighborMode mode;
  } kCases[] = {
      {&in_line, NeighborMode::kOneRingVoronoi}, {&in_line, NeighborMode::kNearest},
      {&too_few, NeighborMode::kOneRingVoronoi}, {&too_few, NeighborMode::kNearest},
      {&outside, NeighborMode::kOneRingVoronoi}, {&outside, NeighborMode::kTwoRingDelaunay}};
  for (const auto& [points, mode] : kCases) {
    options.neighbor_mode = mode;
    options.nearest = 30;
    const Measured measured = measure(*points, options);
    EXPECT_EQ(measured.check_points, 0U) << points->size() << " " << static_cast<int>(mode);
    EXPECT_TRUE(measured.lines.empty());
  }
}

TEST(NeighborPhase, TakesOnlyTheNearestBeyondTheMaximum) {
  MeasureOptions options;
  options.neighbor_mode = NeighborMode::kNearest;
  options.nearest = 15;
  std::vector<RawPoint> points = grid(3, 0, 100);  // 49 points.
  EXPECT_EQ(numbers_of(measure(points, options).lines.at(0))[11], 15);
  points.resize(14);
  EXPECT_EQ(measure(points, options).check_points, 0U) << "fewer than 25";
}

// Neighbours that all lie on one line give the triangulation no first triangle. Up to its limit
// of waiting points that skips the sample; beyond it the run ends failed.
TEST(NeighborPhase, EndsFailedWhenTenThousandNeighboursGiveNoTriangle) {
  MeasureOptions options;
  options.neighbors_max = 20'000;
  for (const auto& [count, fails] : {std::pair{9'999, false}, std::pair{10'001, true}}) {
    std::vector<RawPoint> in_line;
    for (int i = 0; i < count; ++i) in_line.push_back({100 * (i - count / 2), 100, i});
    const Measured measured = measure(in_line, options);
    EXPECT_EQ(measured.check_points, 0U) << count;
    EXPECT_EQ(measured.failed, fails) << count;
  }
}

}  // namespace
}  // namespace quorvel
