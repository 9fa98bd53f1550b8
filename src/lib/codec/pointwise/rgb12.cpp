/*
 * Codes the three 16-bit channels of a colour against the colour before it. Version 1 treats them
 * as six bytes, codes which of them changed as one symbol and then a residual for each changed
 * byte; version 2 leaves this to the shared colour coder. In both, start_chunk must set last_
 * first and each point must then replace it, or the two sides would predict from different
 * colours.
 */
#include "lib/codec/pointwise/rgb12.h"

#include "lib/model/stream/byte_order.h"

namespace quorvel {
namespace {

constexpr uint32_t kColourBytes = 6;

// Byte i of a colour: the low and the high byte of red, green and blue.
int byte_of(const Rgb& colour, uint32_t i) {
  return i % 2 == 0 ? colour[i / 2] & 0xFF : colour[i / 2] >> 8;
}

void set_byte(Rgb& colour, uint32_t i, int value) {
  const auto byte = static_cast<uint16_t>(value & 0xFF);
  uint16_t& channel = colour[i / 2];
  // The other half of the channel is kept: setting byte 1 to 0xAB in a red of 0x1234 gives 0xAB34.
  channel = i % 2 == 0 ? static_cast<uint16_t>((channel & 0xFF00) | byte)
                       : static_cast<uint16_t>((channel & 0x00FF) | byte << 8);
}

}  // namespace

Rgb12WriterV1::Rgb12WriterV1(RangeEncoder& encoder)
    : encoder_(encoder), changed_(encoder.make_symbol_model(64)), bytes_(encoder, 8, 6) {}

void Rgb12WriterV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  changed_.reset();
  bytes_.start_encoding();
  last_ = load<Rgb>(item);
}

void Rgb12WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto colour = load<Rgb>(item);
  const uint32_t changed = changed_colour_bytes(last_, colour);
  encoder_.encode_symbol(changed_, changed);
  for (uint32_t i = 0; i < kColourBytes; ++i) {
    // The byte index serves as the context, so the statistics of the six bytes stay apart.
    if ((changed >> i & 1) != 0) bytes_.encode(byte_of(last_, i), byte_of(colour, i), i);
  }
  last_ = colour;
}

Rgb12ReaderV1::Rgb12ReaderV1(RangeDecoder& decoder)
    : decoder_(decoder), changed_(decoder.make_symbol_model(64)), bytes_(decoder, 8, 6) {}

void Rgb12ReaderV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  changed_.reset();
  bytes_.start_decoding();
  last_ = load<Rgb>(item);
}

void Rgb12ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  const uint32_t changed = decoder_.decode_symbol(changed_);
  for (uint32_t i = 0; i < kColourBytes; ++i) {
    // last_ can be updated in place, because each byte is predicted from its own old value alone.
    if ((changed >> i & 1) != 0) set_byte(last_, i, bytes_.decode(byte_of(last_, i), i));
  }
  store(item, last_);
}

void Rgb12WriterV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  models_.reset();
  last_ = load<Rgb>(item);
}

void Rgb12WriterV2::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto colour = load<Rgb>(item);
  encode_colour(encoder_, models_, last_, colour);
  last_ = colour;
}

void Rgb12ReaderV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  models_.reset();
  last_ = load<Rgb>(item);
}

void Rgb12ReaderV2::read(uint8_t* item, uint32_t& /*context*/) {
  last_ = decode_colour(decoder_, models_, last_);
  store(item, last_);
}

}  // namespace quorvel
