#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "index/index_bytes.h"
#include "index/spatial_index.h"
#include "las/hand_made_las.h"
#include "las/las_reader.h"
#include "open/input_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Enough that the runs of cells that do not touch lie further apart than the index bridges.
constexpr size_t kPoints = 65536;

// The cell of a place in [0, 1024) x [0, 1024): the upper right quarter is one cell of level 1,
// the rest is cut into cells of level 3, 128 wide.
int32_t cell_of(const Triple& position) {
  if (position[kX] >= 512 && position[kY] >= 512) return 1 + 3;
  const auto column = static_cast<uint32_t>(position[kX] / 128);
  const auto row = static_cast<uint32_t>(position[kY] / 128);
  uint32_t index = 0;
  for (int bit = 2; bit >= 0; --bit) index = 4 * index + (row >> bit & 1) * 2 + (column >> bit & 1);
  return static_cast<int32_t>(1 + 4 + 16 + index);
}

// Places that look random, grouped by cell as an indexed file holds them.
std::vector<Triple> survey_positions() {
  std::vector<Triple> positions;
  uint32_t state = 7;
  const auto draw = [&state] {
    state = state * 1664525 + 1013904223;
    return (state >> 8) % 1024000 / 1000.0;
  };
  for (size_t i = 0; i < kPoints; ++i) positions.push_back({draw(), draw(), draw() / 10});
  std::ranges::stable_sort(positions, {}, cell_of);
  return positions;
}

// The first and the last point of each cell.
std::map<int32_t, std::pair<uint32_t, uint32_t>> cell_extents(
    const std::vector<Triple>& positions) {
  std::map<int32_t, std::pair<uint32_t, uint32_t>> extents;
  for (uint32_t i = 0; i < positions.size(); ++i) {
    const auto [entry, added] = extents.try_emplace(cell_of(positions[i]), i, i);
    entry->second.second = i;
  }
  return extents;
}

enum class Runs { kApart, kRepeated };

// Each cell's points in two runs, to be joined again by a query of several cells; repeated, the
// cell lists them backwards and then once more as one run over both. An index made before the file
// lost points at its end lists them too.
Bytes survey_index(const std::vector<Triple>& positions, uint32_t points_lost = 0,
                   Runs runs = Runs::kApart) {
  std::vector<IndexCell> cells;
  for (const auto& [cell, extent] : cell_extents(positions)) {
    const auto [first, file_last] = extent;
    const uint32_t last = file_last + 1 == positions.size() ? file_last + points_lost : file_last;
    const uint32_t middle = (first + last) / 2;
    if (runs == Runs::kRepeated) {
      cells.push_back(
          {cell, last - first + 1, {{middle + 1, last}, {first, middle}, {first, last}}});
    } else {
      cells.push_back({cell, last - first + 1, {{first, middle}, {middle + 1, last}}});
    }
  }
  return index_bytes(3, {0, 1024, 0, 1024}, cells);
}

// Counts the records that it decodes.
class CountingReader final : public LASreaderLAS {
 public:
  int64_t decoded = 0;

 protected:
  bool read_next_point() override {
    ++decoded;
    return LASreaderLAS::read_next_point();
  }
};

struct AreaRead {
  std::vector<Triple> positions;
  int64_t decoded = 0;
  bool failed = false;
};

AreaRead read_area(const std::string& name, const Area& area, bool indexed) {
  CountingReader reader;
  EXPECT_TRUE(reader.open_file(name));
  if (indexed) attach_index(reader, name);
  EXPECT_EQ(reader.index() != nullptr, indexed);
  reader.set_area(area);
  AreaRead read;
  while (reader.read_point()) read.positions.push_back(reader.point.world());
  read.decoded = reader.decoded;
  read.failed = reader.failed();
  return read;
}

class SpatialIndex : public testing::Test {
 protected:
  void SetUp() override {
    LASheader header;
    header.scale_offset() = {0.001, 0.001, 0.001, 0, 0, 0};
    write_las("survey.las", positions_, header);
    write_las("plain.las", positions_, header);
    write_file("survey.lax", survey_index(positions_));
    // Chunks smaller than the cells, so that seeking pays.
    write_las("survey.laz", header, positions_.size(),
              [&](size_t i, LASpointRecord& point) {
                for (const Axis axis : kAxes) {
                  point.raw(axis) = header.to_raw(axis, positions_[i][axis]).value();
                }
              },
              {.compressor = Compressor::kPointwiseChunked, .chunk_size = 500});
  }

  ScratchDirectory scratch_;
  std::vector<Triple> positions_ = survey_positions();
};

TEST_F(SpatialIndex, GivesThePointsOfAPlainReadAndDecodesFewOthers) {
  const Area areas[] = {
      RectangleArea{100, 100, 300, 250},
      RectangleArea{128, 256, 256, 384},
      TileArea{384, 0, 128},
      TileArea{600, 600, 100},
      CircleArea{200, 700, 90},
      CircleArea{512, 512, 30},
  };
  LASreaderLAS compressed;
  ASSERT_TRUE(compressed.open_file("survey.laz"));
  EXPECT_EQ(compressed.format_code(), FormatCode::kLAZ);
  for (const char* name : {"survey.las", "survey.laz"}) {
    for (const Area& area : areas) {
      const AreaRead plain = read_area("plain.las", area, false);
      const AreaRead indexed = read_area(name, area, true);
      EXPECT_FALSE(plain.positions.empty());
      EXPECT_EQ(indexed.positions, plain.positions) << name << " " << area.index();
      EXPECT_FALSE(indexed.failed);
      EXPECT_EQ(plain.decoded, kPoints + 1);
      // No area reaches more than a quarter of the cells' points.
      EXPECT_LT(indexed.decoded, kPoints / 4 + kPoints / 16) << name << " " << area.index();
    }
  }
}

TEST_F(SpatialIndex, WhoseRunsOverlapDeliversEachPointOnce) {
  write_file("survey.lax", survey_index(positions_, 0, Runs::kRepeated));
  // Areas within one cell and across several.
  for (const char* area :
       {"-inside 1 1 100 100", "-inside_tile 600 600 100", "-inside_circle 60 60 50",
        "-inside 100 100 300 250", "-inside_circle 512 512 30", "-inside -1 -1 2000 2000"}) {
    const Reading indexed = read_input(std::string("-i survey.las ") + area);
    const Reading plain = read_input(std::string("-i plain.las ") + area);
    EXPECT_EQ(indexed.messages, "");
    EXPECT_FALSE(plain.positions.empty());
    EXPECT_EQ(indexed.positions, plain.positions) << area;
    EXPECT_FALSE(indexed.failed);
  }
}

// The cells above a cell of `cell_of`, from the root down, and the cell itself.
std::vector<int32_t> path_to(int32_t cell) {
  if (cell == 1 + 3) return {0, cell};
  const int32_t index = cell - (1 + 4 + 16);
  return {0, 1 + (index >> 4), 1 + 4 + (index >> 2), cell};
}

// Indices that list points in cells that have listed cells below them.
enum class Nesting {
  // The root lists the first half of the points, the cells of `cell_of` the rest.
  kRootAndLeaves,
  // Each cell's points in as many parts as its path has cells, each part listed by one of them, the
  // cell itself first: cells come before those above them, and all but the leaves are listed many
  // times.
  kAlongEachPath,
};

Bytes nested_index(const std::vector<Triple>& positions, Nesting nesting) {
  const auto half = static_cast<uint32_t>(positions.size() / 2);
  std::vector<IndexCell> cells;
  if (nesting == Nesting::kRootAndLeaves) cells.push_back({0, half, {{0, half - 1}}});
  for (const auto& [cell, extent] : cell_extents(positions)) {
    const auto [first, last] = extent;
    if (nesting == Nesting::kRootAndLeaves) {
      if (last >= half) {
        const uint32_t start = std::max(first, half);
        cells.push_back({cell, last - start + 1, {{start, last}}});
      }
      continue;
    }
    const std::vector<int32_t> path = path_to(cell);
    const auto parts = static_cast<uint32_t>(path.size());
    const uint32_t count = last - first + 1;
    for (uint32_t part = parts; part-- > 0;) {
      const uint32_t start = first + count * part / parts;
      const uint32_t end = first + count * (part + 1) / parts - 1;
      cells.push_back({path[part], end - start + 1, {{start, end}}});
    }
  }
  return index_bytes(3, {0, 1024, 0, 1024}, cells);
}

TEST_F(SpatialIndex, ThatListsACellAndCellsBelowItDeliversEachPointOnce) {
  for (const Nesting nesting : {Nesting::kRootAndLeaves, Nesting::kAlongEachPath}) {
    write_file("survey.lax", nested_index(positions_, nesting));
    for (const char* area :
         {"-inside -1 -1 2000 2000", "-inside 1 1 100 100", "-inside 100 100 300 250",
          "-inside_tile 600 600 100", "-inside_tile 384 0 128", "-inside_circle 512 512 30",
          "-inside_circle 200 700 90", "-inside 2000 0 2100 10"}) {
      SCOPED_TRACE(std::string(area) + (nesting == Nesting::kRootAndLeaves ? " root" : " paths"));
      const Reading indexed = read_input(std::string("-i survey.las ") + area);
      const Reading plain = read_input(std::string("-i plain.las ") + area);
      EXPECT_EQ(indexed.messages, "");
      EXPECT_EQ(indexed.positions, plain.positions);
      EXPECT_FALSE(indexed.failed);
    }
    const AreaRead all = read_area("survey.las", RectangleArea{-1, -1, 2000, 2000}, true);
    EXPECT_EQ(all.positions.size(), kPoints);
    EXPECT_EQ(all.decoded, kPoints);
  }
}

TEST_F(SpatialIndex, ThatTheOpenerFindsServesEveryArea) {
  for (const char* area : {"-inside 100 100 300 250", "-inside_tile 384 0 128",
                           "-inside_circle 200 700 90", "-inside 2000 0 2100 10"}) {
    const Reading indexed = read_input(std::string("-i survey.laz ") + area);
    const Reading plain = read_input(std::string("-i plain.las ") + area);
    EXPECT_EQ(indexed.messages, "");
    EXPECT_EQ(indexed.positions, plain.positions) << area;
    EXPECT_FALSE(indexed.failed);
  }
}

TEST_F(SpatialIndex, ThatReachesNoListedCellDeliversNothing) {
  // Only the cell of level 3 in the lower left corner and the upper right quarter are listed.
  write_file("survey.lax",
             index_bytes(3, {0, 1024, 0, 1024}, {{21, 1, {{0, 0}}}, {4, 1, {{5, 5}}}}));
  EXPECT_TRUE(read_area("survey.las", RectangleArea{300, 0, 400, 100}, true).positions.empty());
  const AreaRead corner = read_area("survey.las", RectangleArea{0, 0, 10, 10}, true);
  EXPECT_EQ(corner.decoded, 1);
  EXPECT_EQ(corner.positions.size(), positions_[0][kX] < 10 && positions_[0][kY] < 10 ? 1U : 0U);

  // The deepest tree there may be, without a cell.
  write_file("survey.lax", index_bytes(15, {0, 1024, 0, 1024}, {}));
  const AreaRead none = read_area("survey.las", RectangleArea{-1, -1, 2000, 2000}, true);
  EXPECT_TRUE(none.positions.empty());
  EXPECT_EQ(none.decoded, 0);
}

TEST_F(SpatialIndex, ThatIsDamagedIsLeftOutAndTheFileReadWithoutIt) {
  const Bytes good = survey_index(positions_);
  const auto with = [&](size_t position, auto value) {
    return Bytes(good).set<decltype(value)>(position, value);
  };
  const Bytes truncated(good.begin(), good.end() - 3);
  const std::pair<Bytes, const char*> cases[] = {
      {with(0, uint8_t{'X'}), "ERROR (LASindex): wrong signature XASX instead of 'LASX'\n"},
      // A signature is printed four wide, up to its first zero byte.
      {with(0, uint16_t{0}), "ERROR (LASindex): wrong signature      instead of 'LASX'\n"},
      {with(8, uint8_t{'Q'}),
       "ERROR (LASquadtree): wrong LASspatial signature QASS instead of 'LASS'\n"},
      {with(12, uint32_t{1}), "ERROR (LASquadtree): unknown LASspatial type 1\n"},
      {with(24, uint32_t{40}), "ERROR (LASquadtree): 40 levels are more than 15\n"},
      {with(64, int32_t{-1}), "ERROR (LASindex): cell -1 is not one of a quadtree of 3 levels\n"},
      {with(64, int32_t{85}), "ERROR (LASindex): cell 85 is not one of a quadtree of 3 levels\n"},
      {with(76, uint32_t{0xFFFFFFF0}), "ERROR (LASinterval): interval 0 of cell 4 ends at"},
      {with(60, uint32_t{0xFFFFFFFF}), "ERROR (LASinterval): reading cell index\n"},
      {with(68, uint32_t{0xFFFFFFFF}), "ERROR (LASinterval): "},
      {truncated, "ERROR (LASinterval): reading end 0 of interval\n"},
  };
  const Reading plain = read_input("-i plain.las -inside 100 100 300 250");
  for (const auto& [bytes, message] : cases) {
    write_file("survey.lax", bytes);
    const Reading read = read_input("-i survey.las -inside 100 100 300 250");
    EXPECT_THAT(read.messages, HasSubstr(message));
    EXPECT_THAT(read.messages, HasSubstr("ERROR (LASindex): cannot read 'survey.lax'\n"));
    EXPECT_EQ(read.positions, plain.positions) << message;
    EXPECT_FALSE(read.failed);
  }
}

TEST_F(SpatialIndex, WhoseRunsTheFileLacksEndsThePointsWithAnError) {
  write_file("survey.lax",
             index_bytes(3, {0, 1024, 0, 1024},
                         {{21, 1, {{0, 0}}}, {22, 10, {{kPoints + 5, kPoints + 9}}}}));
  const AreaRead beyond = read_area("survey.las", RectangleArea{0, 0, 256, 100}, true);
  EXPECT_TRUE(beyond.failed);
  EXPECT_EQ(beyond.decoded, 1);

  // The header promises all points, the file holds half of them.
  Bytes file = read_file("plain.las");
  file.resize(file.size() - kPoints / 2 * 20);
  write_file("cut.las", file);
  write_file("cut.lax", survey_index(positions_));
  std::string messages = messages_of([&] {
    const AreaRead cut = read_area("cut.las", RectangleArea{300, 900, 500, 1000}, true);
    EXPECT_TRUE(cut.failed);
  });
  EXPECT_THAT(messages, HasSubstr("ERROR (LASindex): cannot seek to point"));
}

TEST_F(SpatialIndex, WhoseLastRunGoesPastThePointsIsStaleAndReadAsFarAsTheyGo) {
  write_file("survey.lax", survey_index(positions_, 50));
  for (const char* name : {"survey.las", "survey.laz"}) {
    for (const char* area : {"", " -inside -1 -1 2000 2000", " -inside 100 100 300 250"}) {
      SCOPED_TRACE(std::string(name) + area);
      const Reading indexed = read_input(std::string("-i ") + name + area);
      const Reading plain = read_input(std::string("-i plain.las") + area);
      EXPECT_EQ(indexed.messages,
                "WARNING: index 'survey.lax' is stale: its last interval ends at point 65585, but "
                "the file has 65536 points\n");
      EXPECT_EQ(indexed.positions, plain.positions);
      EXPECT_FALSE(indexed.failed);
    }
  }
  // An index of as many points as the file holds is not.
  write_file("survey.lax", survey_index(positions_));
  EXPECT_EQ(read_input("-i survey.las").messages, "");
}

TEST(SpatialIndexBeside, ABinaryFileIsReadThroughIt) {
  const ScratchDirectory scratch;
  // A terrasolid file of 40 short records, point i at raw (i, 2i, 3i).
  Bytes file = Bytes().put<int32_t>(56, 20010712, 970401).text("CXYZ", 4).put<int32_t>(40, 100);
  file.put<double>(1000, 2000, 0).put<int32_t>(0, 0);
  for (int32_t i = 0; i < 40; ++i) {
    file.put<uint8_t>(2, 7).put<uint16_t>(9).put<int32_t>(i, 2 * i, 3 * i);
  }
  write_file("p.bin", file);
  const std::string command_line = "-i p.bin -inside -1000 -1000 1000 1000";
  const Reading plain = read_input(command_line);
  write_file("p.lax", index_bytes(0, {-1e5, 1e5, -1e5, 1e5}, {{0, 10, {{10, 19}}}}));
  const Reading indexed = read_input(command_line);
  ASSERT_EQ(plain.positions.size(), 40U) << plain.messages;
  EXPECT_EQ(indexed.messages, "");
  EXPECT_EQ(indexed.positions,
            std::vector<Triple>(plain.positions.begin() + 10, plain.positions.begin() + 20));
}

TEST(SpatialIndexName, ReplacesTheLastCharactersByTheCaseOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.las", "a.lax"}, {"B.LAZ", "B.LAX"},         {"c.bin", "c.lax"},
      {"d.qi", "dlax"},   {"e.las.txt", "e.las.txx"}, {"F.LAS.laz", "F.LAS.lax"},
  };
  for (const auto& [point_file, index_file] : cases) {
    EXPECT_EQ(LASindex::file_name_for(point_file), index_file);
  }
}

// A tree of the deepest levels but without a cell lists no empty cells: a few bytes would make it
// list a billion.
TEST(SpatialIndexEmpty, QueryReachesNoCellBelowTheRoot) {
  const Bytes bytes = index_bytes(LASquadtree::kMostLevels, {0, 1024, 0, 1024}, {});
  MemoryByteStreamIn stream(bytes);
  LASindex index;
  ASSERT_TRUE(index.read(stream));
  EXPECT_FALSE(index.query_rectangle(-1e30, -1e30, 1e30, 1e30));
  EXPECT_LE(index.cells(), 1U);
  EXPECT_EQ(index.next_point(0), std::nullopt);
}

// The 20-byte points of a file, eight of them, then records of which the second holds this index.
// A compressor record leaves the points as they are, and points to the records after them.
// Point i lies at (100 + i / 2, 200 + i).
constexpr size_t kIndexInsideStart = 227 + 54 + 34 + 6 + 20 * 8;
Bytes file_with_index_inside(const Bytes& index) {
  const Bytes setup = Bytes()
                          .put<uint16_t>(0, 0)
                          .put<uint8_t>(3, 3)
                          .put<uint16_t>(1)
                          .put<uint32_t>(0, 50000)
                          .put<int64_t>(2, kIndexInsideStart)
                          .put<uint16_t>(1)
                          .put<uint16_t>(6, 20, 2);
  Bytes file = las_bytes(2, 8, {record_bytes("quenza encoded", 22204, setup)});
  EXPECT_EQ(file.size(), kIndexInsideStart);
  file.append(extended_record_bytes("other", 1, Bytes().zeros(10)));
  file.append(extended_record_bytes("Vantorix", 30, index));
  return file;
}

TEST(SpatialIndexInside, AFileIsFoundAfterItsPoints) {
  const ScratchDirectory scratch;
  const size_t index_start = kIndexInsideStart;
  // The index lists points 2 to 5 alone.
  Bytes file = file_with_index_inside(index_bytes(0, {100, 104, 200, 208}, {{0, 4, {{2, 5}}}}));
  write_file("inside.las", file);
  LASreaderLAS reader;
  ASSERT_TRUE(reader.open_file("inside.las"));
  ASSERT_NE(reader.index(), nullptr);
  reader.inside_rectangle(0, 0, 1000, 1000);
  std::vector<int32_t> raw_x;
  while (reader.read_point()) raw_x.push_back(reader.point.X);
  EXPECT_THAT(raw_x, testing::ElementsAre(2, 3, 4, 5));

  file.resize(index_start + 30);
  write_file("cut.las", file);
  LASreaderLAS cut;
  EXPECT_EQ(messages_of([&] { EXPECT_TRUE(cut.open_file("cut.las")); }),
            "ERROR: trying to read 2 internal EVLRs. ignoring ...\n");
  EXPECT_EQ(cut.index(), nullptr);
  EXPECT_EQ(read_all(cut).size(), 8U);
}

TEST(SpatialIndexInside, WhoseLastRunGoesPastThePointsIsStale) {
  const ScratchDirectory scratch;
  write_file("inside.las",
             file_with_index_inside(index_bytes(0, {100, 104, 200, 208}, {{0, 8, {{2, 9}}}})));
  const Reading read = read_input("-i inside.las -inside 0 0 1000 1000");
  EXPECT_EQ(read.messages,
            "WARNING: index inside 'inside.las' is stale: its last interval ends at point 9, but "
            "the file has 8 points\n");
  ASSERT_EQ(read.points.size(), 6U);
  EXPECT_EQ(read.points.front().X, 2);
  EXPECT_FALSE(read.failed);
}

}  // namespace
}  // namespace quorvel
