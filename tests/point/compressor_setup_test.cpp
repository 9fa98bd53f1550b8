/*
 * Checks how a QuenzaSetup settles the compressor, chunk size and item versions for a list of
 * point items. setup() comes first: it takes the items and may replace the compressor and chunk
 * size asked for, and set_chunk_size() and request_version() then work on what it stored. The
 * tests also call those two too early, and tell a refusal with an error text from one without.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "point/quenza_setup.h"

namespace quorvel {
namespace {

using enum LASitem::Type;

const std::vector<LASitem> kLegacyItems{{POINT10, 20}, {GPSTIME11, 8}, {WAVEPACKET13, 29}};
const std::vector<LASitem> kExtendedItems{{POINT14, 30}, {RGB14, 6}, {BYTE14, 2}};

TEST(CompressorSetup, ChoosesTheCompressorThatSuitsTheItems) {
  struct Case {
    const std::vector<LASitem>* items;
    Compressor requested;
    uint32_t chunk_size;
    std::optional<Compressor> chosen;  // None when the items refuse it.
    uint32_t chunk_size_after;
  };
  // Legacy items turn a layered request into a pointwise chunked one, while extended items refuse
  // the pointwise one. A chunk size of 0 becomes 50000 where there are chunks, but a size already
  // set, such as 77, stays.
  const Case cases[] = {
      {&kLegacyItems, Compressor::kLayeredChunked, 0, Compressor::kPointwiseChunked, 50000},
      {&kLegacyItems, Compressor::kPointwise, 0, Compressor::kPointwise, 0},
      {&kLegacyItems, Compressor::kNone, 0, Compressor::kNone, 0},
      {&kLegacyItems, Compressor::kPointwiseChunked, 77, Compressor::kPointwiseChunked, 77},
      {&kExtendedItems, Compressor::kPointwiseChunked, 0, std::nullopt, 0},
      {&kExtendedItems, Compressor::kLayeredChunked, 0, Compressor::kLayeredChunked, 50000},
  };
  for (const Case& c : cases) {
    QuenzaSetup setup;
    setup.chunk_size = c.chunk_size;
    EXPECT_EQ(setup.setup(*c.items, c.requested), c.chosen.has_value());
    // Even a refused combination leaves the error text empty, so callers must look at the result.
    EXPECT_EQ(setup.get_error(), "");
    if (!c.chosen) continue;
    EXPECT_EQ(setup.compressor, *c.chosen);
    EXPECT_EQ(setup.chunk_size, c.chunk_size_after);
    EXPECT_EQ(setup.items, *c.items);
  }
}

TEST(CompressorSetup, ChunkSizeNeedsItemsAndChunks) {
  QuenzaSetup setup;
  EXPECT_FALSE(setup.set_chunk_size(10));
  EXPECT_EQ(setup.get_error(), "call setup() before setting chunk size (Quenza v3.3r1)");
  // Points compressed one by one have no chunks; that is no error.
  QuenzaSetup unchunked;
  ASSERT_TRUE(unchunked.setup(kLegacyItems, Compressor::kPointwise));
  EXPECT_FALSE(unchunked.set_chunk_size(10));
  EXPECT_EQ(unchunked.get_error(), "");
  ASSERT_TRUE(setup.setup(kLegacyItems, Compressor::kPointwiseChunked));
  // Unlike in setup(), an explicit 0 is kept here and not replaced by the default.
  EXPECT_TRUE(setup.set_chunk_size(0));
  EXPECT_EQ(setup.chunk_size, 0U);
}

TEST(CompressorSetup, RequestedVersionIsThatOfTheOlderItems) {
  QuenzaSetup setup;
  EXPECT_FALSE(setup.request_version(2));
  EXPECT_EQ(setup.get_error(), "call setup() before requesting version (Quenza v3.3r1)");

  ASSERT_TRUE(setup.setup(kLegacyItems, Compressor::kPointwiseChunked));
  ASSERT_TRUE(setup.request_version(2));
  // The wave packet item stays at version 1 though 2 was requested.
  EXPECT_THAT(setup.items, testing::ElementsAre(LASitem{POINT10, 20, 2}, LASitem{GPSTIME11, 8, 2},
                                                LASitem{WAVEPACKET13, 29, 1}));
  for (const auto& [version, error] : {std::pair{0, "with compression version is at least 1"},
                                       std::pair{3, "version larger than 2 not supported"}}) {
    EXPECT_FALSE(setup.request_version(static_cast<uint16_t>(version)));
    EXPECT_EQ(setup.get_error(), std::string(error) + " (Quenza v3.3r1)");
  }

  ASSERT_TRUE(setup.setup(kExtendedItems, Compressor::kLayeredChunked));
  ASSERT_TRUE(setup.request_version(2));
  // Extended items take version 3 for the same request.
  for (const LASitem& item : setup.items) EXPECT_EQ(item.version, 3);

  ASSERT_TRUE(setup.setup(kExtendedItems, Compressor::kNone));
  EXPECT_FALSE(setup.request_version(1));
  EXPECT_EQ(setup.get_error(), "without compression version is always 0 (Quenza v3.3r1)");
  EXPECT_TRUE(setup.request_version(0));
}

}  // namespace
}  // namespace quorvel
