/*
 * Chooses the codec class for an item from its type and version, once for reading and once for
 * writing. Both functions accept the same pairs of type and version, so a new codec needs a case
 * in each to keep files readable that were written here. Any other pair yields null, which the
 * caller has to check.
 */
#include "lib/codec/item_codecs.h"

#include "lib/codec/pointwise/byte.h"
#include "lib/codec/pointwise/gps_time11.h"
#include "lib/codec/pointwise/point10.h"
#include "lib/codec/pointwise/rgb12.h"
#include "lib/codec/pointwise/wavepacket13.h"

namespace quorvel {

// The mask is left unnamed because no codec made here takes it; the parameter only completes the
// signature. A known type with an unknown version leaves the switch and reaches the null at the
// end.
std::unique_ptr<CompressedItemReader> make_item_reader(const LASitem& item, RangeDecoder& decoder,
                                                       uint32_t /*decompression_mask*/) {
  const uint16_t v = item.version;
  switch (item.type) {
    case LASitem::POINT10:
      if (v == 1) return std::make_unique<Point10ReaderV1>(decoder);
      if (v == 2) return std::make_unique<Point10ReaderV2>(decoder);
      break;
    case LASitem::GPSTIME11:
      if (v == 1) return std::make_unique<GpsTime11ReaderV1>(decoder);
      if (v == 2) return std::make_unique<GpsTime11ReaderV2>(decoder);
      break;
    case LASitem::RGB12:
      if (v == 1) return std::make_unique<Rgb12ReaderV1>(decoder);
      if (v == 2) return std::make_unique<Rgb12ReaderV2>(decoder);
      break;
    // Only this item passes its size on, since the number of extra bytes differs between files.
    case LASitem::BYTE:
      if (v == 1) return std::make_unique<ByteReaderV1>(decoder, item.size);
      if (v == 2) return std::make_unique<ByteReaderV2>(decoder, item.size);
      break;
    case LASitem::WAVEPACKET13:
      if (v == 1) return std::make_unique<Wavepacket13ReaderV1>(decoder);
      break;
    // The item types of the layered codecs, such as `POINT14`, end here as well.
    default: break;
  }
  return nullptr;
}

// All writers for a file are given the same encoder, so their symbols form one sequence, and the
// reading side must take the items in the same order.
std::unique_ptr<CompressedItemWriter> make_item_writer(const LASitem& item, RangeEncoder& encoder) {
  const uint16_t v = item.version;
  switch (item.type) {
    case LASitem::POINT10:
      if (v == 1) return std::make_unique<Point10WriterV1>(encoder);
      if (v == 2) return std::make_unique<Point10WriterV2>(encoder);
      break;
    case LASitem::GPSTIME11:
      if (v == 1) return std::make_unique<GpsTime11WriterV1>(encoder);
      if (v == 2) return std::make_unique<GpsTime11WriterV2>(encoder);
      break;
    case LASitem::RGB12:
      if (v == 1) return std::make_unique<Rgb12WriterV1>(encoder);
      if (v == 2) return std::make_unique<Rgb12WriterV2>(encoder);
      break;
    case LASitem::BYTE:
      if (v == 1) return std::make_unique<ByteWriterV1>(encoder, item.size);
      if (v == 2) return std::make_unique<ByteWriterV2>(encoder, item.size);
      break;
    // Exists in version 1 only; version 2 gives null.
    case LASitem::WAVEPACKET13:
      if (v == 1) return std::make_unique<Wavepacket13WriterV1>(encoder);
      break;
    default: break;
  }
  return nullptr;
}

}  // namespace quorvel
