#pragma once

#include <cstdint>
#include <memory>

#include "lib/codec/compressed_item.h"
#include "lib/codec/range_decoder.h"
#include "lib/codec/range_encoder.h"
#include "lib/model/point/item.h"

// The codecs of the LAS 1.4 items in layered chunks, by item type and version.

namespace quorvel {

// Null for an item that no layered codec reads in that version.
std::unique_ptr<CompressedItemReader> make_layered_reader(const LASitem& item,
                                                          RangeDecoder& decoder,
                                                          uint32_t decompression_mask);
// Null for an item that no layered codec writes in that version.
std::unique_ptr<CompressedItemWriter> make_layered_writer(const LASitem& item,
                                                          RangeEncoder& encoder);

}  // namespace quorvel
