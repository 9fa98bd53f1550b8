#include "lib/codec/layered/layered_codecs.h"

#include "lib/codec/layered/point14.h"

namespace quorvel {

std::unique_ptr<CompressedItemReader> make_layered_reader(const LASitem& item,
                                                          RangeDecoder& decoder,
                                                          uint32_t decompression_mask) {
  const uint16_t version = item.version;
  switch (item.type) {
    case LASitem::POINT14:
      if (version >= 2 && version <= 4) {
        return std::make_unique<Point14Reader>(decoder, decompression_mask);
      }
      break;
    default: break;
  }
  return nullptr;
}

std::unique_ptr<CompressedItemWriter> make_layered_writer(const LASitem& item,
                                                          RangeEncoder& encoder) {
  const uint16_t version = item.version;
  switch (item.type) {
    case LASitem::POINT14:
      if (version == 3 || version == 4) return std::make_unique<Point14Writer>(encoder);
      break;
    default: break;
  }
  return nullptr;
}

}  // namespace quorvel
