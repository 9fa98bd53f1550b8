#pragma once

#include <cstdint>
#include <memory>

#include "codec/compressed_item.h"
#include "codec/range_decoder.h"
#include "codec/range_encoder.h"
#include "point/item.h"

namespace quorvel {

// The codec of an item type in a version; null where none exists. A codec keeps a reference to
// its range coder. `decompression_mask` tells the layered readers which layers to decode.
std::unique_ptr<CompressedItemReader> make_item_reader(const LASitem& item, RangeDecoder& decoder,
                                                       uint32_t decompression_mask);
std::unique_ptr<CompressedItemWriter> make_item_writer(const LASitem& item, RangeEncoder& encoder);

}  // namespace quorvel
