/*
 * Picks the codec class for an item by its type and then its version. The reader and writer
 * switches are separate and accept different versions: older layered data can be read in cases
 * where it cannot be written. A type or version without a codec falls through to a null result,
 * which the caller has to check before using the codec. A new codec needs its case in both
 * switches if it is to work in both directions.
 */
#include "codec/item_codecs.h"

#include "codec/layered/byte14.h"
#include "codec/layered/point14.h"
#include "codec/layered/rgb14.h"
#include "codec/layered/wavepacket14.h"
#include "codec/pointwise/byte.h"
#include "codec/pointwise/gps_time11.h"
#include "codec/pointwise/point10.h"
#include "codec/pointwise/rgb12.h"
#include "codec/pointwise/wavepacket13.h"

namespace quorvel {
namespace {

// Versions 2 of RGB14, RGBNIR14 and BYTE14 are read as version 3.
template <class V3, class V4>
std::unique_ptr<CompressedItemReader> reader_of(uint16_t version, bool has_version_2,
                                                RangeDecoder& decoder, uint32_t mask, size_t size) {
  // `has_version_2` is set per item type by the caller; where it is false, version 2 ends in null
  // like an unknown version.
  if (version == 3 || (version == 2 && has_version_2)) {
    return std::make_unique<V3>(decoder, mask, size);
  }
  if (version == 4) return std::make_unique<V4>(decoder, mask, size);
  return nullptr;
}

template <class V3, class V4>
std::unique_ptr<CompressedItemWriter> writer_of(uint16_t version, RangeEncoder& encoder,
                                                size_t size) {
  // Version 2 has no writer here: an RGB14 item of version 2 gets the version 3 reader from
  // `make_item_reader`, but null from `make_item_writer`.
  if (version == 3) return std::make_unique<V3>(encoder, size);
  if (version == 4) return std::make_unique<V4>(encoder, size);
  return nullptr;
}

}  // namespace

// The mask is passed on to the layered readers alone; the point-wise ones are made without it.
std::unique_ptr<CompressedItemReader> make_item_reader(const LASitem& item, RangeDecoder& decoder,
                                                       uint32_t decompression_mask) {
  const uint16_t v = item.version;
  switch (item.type) {
    case LASitem::POINT10:
      if (v == 1) return std::make_unique<Point10ReaderV1>(decoder);
      if (v == 2) return std::make_unique<Point10ReaderV2>(decoder);
      // A known type with an unknown version leaves the switch here and reaches the null at the
      // end.
      break;
    case LASitem::GPSTIME11:
      if (v == 1) return std::make_unique<GpsTime11ReaderV1>(decoder);
      if (v == 2) return std::make_unique<GpsTime11ReaderV2>(decoder);
      break;
    case LASitem::RGB12:
      if (v == 1) return std::make_unique<Rgb12ReaderV1>(decoder);
      if (v == 2) return std::make_unique<Rgb12ReaderV2>(decoder);
      break;
    case LASitem::BYTE:
      // The byte codecs need the size from the item, because the number of extra bytes is not
      // fixed by the type.
      if (v == 1) return std::make_unique<ByteReaderV1>(decoder, item.size);
      if (v == 2) return std::make_unique<ByteReaderV2>(decoder, item.size);
      break;
    case LASitem::WAVEPACKET13:
      if (v == 1) return std::make_unique<Wavepacket13ReaderV1>(decoder);
      break;
    case LASitem::POINT14:
      // One class reads versions 2 to 4 and is not told which, unlike the other layered items,
      // whose versions 3 and 4 have separate classes.
      if (v >= 2 && v <= 4) return std::make_unique<Point14Reader>(decoder, decompression_mask);
      break;
    case LASitem::RGB14:
      return reader_of<Rgb14ReaderV3, Rgb14ReaderV4>(v, true, decoder, decompression_mask,
                                                     item.size);
    case LASitem::RGBNIR14:
      return reader_of<RgbNir14ReaderV3, RgbNir14ReaderV4>(v, true, decoder, decompression_mask,
                                                           item.size);
    case LASitem::WAVEPACKET14:
      // With false here, version 2 of this item gives null, while RGB14, RGBNIR14 and BYTE14
      // accept it.
      return reader_of<Wavepacket14ReaderV3, Wavepacket14ReaderV4>(v, false, decoder,
                                                                   decompression_mask, item.size);
    case LASitem::BYTE14:
      return reader_of<Byte14ReaderV3, Byte14ReaderV4>(v, true, decoder, decompression_mask,
                                                       item.size);
    default: break;
  }
  return nullptr;
}

// Should accept a version only if `make_item_reader` does too, or the written data could not be
// read back; at present each version accepted here has its reader above.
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
    case LASitem::WAVEPACKET13:
      if (v == 1) return std::make_unique<Wavepacket13WriterV1>(encoder);
      break;
    case LASitem::POINT14:
      // Narrower than the reader, which also takes version 2; the version is not passed to the
      // writer either.
      if (v == 3 || v == 4) return std::make_unique<Point14Writer>(encoder);
      break;
    case LASitem::RGB14: return writer_of<Rgb14WriterV3, Rgb14WriterV4>(v, encoder, item.size);
    case LASitem::RGBNIR14:
      return writer_of<RgbNir14WriterV3, RgbNir14WriterV4>(v, encoder, item.size);
    case LASitem::WAVEPACKET14:
      return writer_of<Wavepacket14WriterV3, Wavepacket14WriterV4>(v, encoder, item.size);
    case LASitem::BYTE14: return writer_of<Byte14WriterV3, Byte14WriterV4>(v, encoder, item.size);
    default: break;
  }
  return nullptr;
}

}  // namespace quorvel
