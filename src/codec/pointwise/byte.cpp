/*
 * Codes a run of bytes per point, predicting each from the byte at the same position in the point
 * before. One pair of classes passes old and new byte to a residual coder, and the other codes
 * their difference as a symbol. A chunk opens with start_chunk, which takes the first item raw and
 * readies the models. Each later write or read then moves last_ on, so that both sides predict
 * from the same bytes.
 */
#include "codec/pointwise/byte.h"

#include <algorithm>

namespace quorvel {

ByteWriterV1::ByteWriterV1(RangeEncoder& encoder, uint32_t size)
    : bytes_(encoder, 8, size), last_(size) {}

void ByteWriterV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  bytes_.start_encoding();
  std::copy_n(item, last_.size(), last_.begin());
}

void ByteWriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  for (uint32_t i = 0; i < last_.size(); ++i) bytes_.encode(last_[i], item[i], i);
  std::copy_n(item, last_.size(), last_.begin());
}

ByteReaderV1::ByteReaderV1(RangeDecoder& decoder, uint32_t size)
    : bytes_(decoder, 8, size), last_(size) {}

void ByteReaderV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  bytes_.start_decoding();
  std::copy_n(item, last_.size(), last_.begin());
}

void ByteReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  for (uint32_t i = 0; i < last_.size(); ++i) {
    // Each position depends only on its own old value, so last_ can be overwritten in place and
    // copied out afterwards.
    last_[i] = static_cast<uint8_t>(bytes_.decode(last_[i], i));
  }
  std::ranges::copy(last_, item);
}

ByteWriterV2::ByteWriterV2(RangeEncoder& encoder, uint32_t size)
    : encoder_(encoder), models_(size, encoder.make_symbol_model(256)), last_(size) {}

void ByteWriterV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  for (SymbolModel& model : models_) model.reset();
  std::copy_n(item, last_.size(), last_.begin());
}

void ByteWriterV2::write(const uint8_t* item, uint32_t& /*context*/) {
  for (size_t i = 0; i < last_.size(); ++i) {
    // The cast wraps the difference to 0 to 255: from 250 to 3 it gives 9, and the reader's 250 +
    // 9 wraps back to 3.
    encoder_.encode_symbol(models_[i], static_cast<uint8_t>(item[i] - last_[i]));
  }
  std::copy_n(item, last_.size(), last_.begin());
}

ByteReaderV2::ByteReaderV2(RangeDecoder& decoder, uint32_t size)
    : decoder_(decoder), models_(size, decoder.make_symbol_model(256)), last_(size) {}

void ByteReaderV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  for (SymbolModel& model : models_) model.reset();
  std::copy_n(item, last_.size(), last_.begin());
}

void ByteReaderV2::read(uint8_t* item, uint32_t& /*context*/) {
  for (size_t i = 0; i < last_.size(); ++i) {
    last_[i] = static_cast<uint8_t>(last_[i] + decoder_.decode_symbol(models_[i]));
  }
  std::ranges::copy(last_, item);
}

}  // namespace quorvel
