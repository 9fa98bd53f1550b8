/*
 * Chooses the layered codec for an item from its type and version. Two templates hold the version
 * rules, so that each case of the switches only names its pair of classes; points are the
 * exception, with one class for all their versions. Reading accepts more than writing: some items
 * of version 2 can be read, but none can be written. A pair that is not supported yields null.
 */
#include "lib/codec/layered/layered_codecs.h"

#include "lib/codec/layered/byte14.h"
#include "lib/codec/layered/point14.h"
#include "lib/codec/layered/rgb14.h"
#include "lib/codec/layered/wavepacket14.h"

namespace quorvel {
namespace {

// Versions 2 of RGB14, RGBNIR14 and BYTE14 are read as version 3.
template <class V3, class V4>
std::unique_ptr<CompressedItemReader> reader_of(uint16_t version, bool has_version_2,
                                                RangeDecoder& decoder, uint32_t mask,
                                                size_t size) {
  // With `has_version_2` set, versions 2 and 3 both make a `V3`; without it, version 2 falls
  // through to null. Both classes need a constructor that takes the decoder, the mask and the
  // size.
  if (version == 3 || (version == 2 && has_version_2)) {
    return std::make_unique<V3>(decoder, mask, size);
  }
  if (version == 4) return std::make_unique<V4>(decoder, mask, size);
  return nullptr;
}

// Takes no flag for version 2, because output is of version 3 or 4 only.
template <class V3, class V4>
std::unique_ptr<CompressedItemWriter> writer_of(uint16_t version, RangeEncoder& encoder,
                                                size_t size) {
  if (version == 3) return std::make_unique<V3>(encoder, size);
  if (version == 4) return std::make_unique<V4>(encoder, size);
  return nullptr;
}

}  // namespace

// Hands the mask on to each codec it makes. The item types of the pointwise codecs, such as
// `POINT10`, yield null.
std::unique_ptr<CompressedItemReader> make_layered_reader(const LASitem& item,
                                                          RangeDecoder& decoder,
                                                          uint32_t decompression_mask) {
  const uint16_t version = item.version;
  switch (item.type) {
    case LASitem::POINT14:
      // One class reads versions 2 to 4 and is not told which of them it has.
      if (version >= 2 && version <= 4) {
        return std::make_unique<Point14Reader>(decoder, decompression_mask);
      }
      break;
    case LASitem::RGB14:
      return reader_of<Rgb14ReaderV3, Rgb14ReaderV4>(version, true, decoder, decompression_mask,
                                                     item.size);
    case LASitem::RGBNIR14:
      return reader_of<RgbNir14ReaderV3, RgbNir14ReaderV4>(version, true, decoder,
                                                           decompression_mask, item.size);
    // The only item here whose version 2 is refused, hence the false.
    case LASitem::WAVEPACKET14:
      return reader_of<Wavepacket14ReaderV3, Wavepacket14ReaderV4>(version, false, decoder,
                                                                   decompression_mask, item.size);
    case LASitem::BYTE14:
      return reader_of<Byte14ReaderV3, Byte14ReaderV4>(version, true, decoder, decompression_mask,
                                                       item.size);
    default: break;
  }
  return nullptr;
}

// An item description taken from a file of version 2 gives null here although
// `make_layered_reader` may accept it, so its version has to be 3 or 4 before it is used for
// writing.
std::unique_ptr<CompressedItemWriter> make_layered_writer(const LASitem& item,
                                                          RangeEncoder& encoder) {
  const uint16_t version = item.version;
  switch (item.type) {
    case LASitem::POINT14:
      // As in reading, the version is checked but not passed on: 3 and 4 make the same writer.
      if (version == 3 || version == 4) return std::make_unique<Point14Writer>(encoder);
      break;
    case LASitem::RGB14: return writer_of<Rgb14WriterV3, Rgb14WriterV4>(version, encoder, item.size);
    case LASitem::RGBNIR14:
      return writer_of<RgbNir14WriterV3, RgbNir14WriterV4>(version, encoder, item.size);
    case LASitem::WAVEPACKET14:
      return writer_of<Wavepacket14WriterV3, Wavepacket14WriterV4>(version, encoder, item.size);
    case LASitem::BYTE14:
      return writer_of<Byte14WriterV3, Byte14WriterV4>(version, encoder, item.size);
    default: break;
  }
  return nullptr;
}

}  // namespace quorvel
