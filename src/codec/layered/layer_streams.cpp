/*
 * Splits a chunk's stream into separately range-coded layers and joins them again. In the stream
 * the sizes of the layers come first, then their bytes in the same order. A reader calls
 * `read_sizes` and then `start_chunk`; a writer calls `start_chunk`, codes its points, then calls
 * `write_sizes` and `write_bytes`.
 */
#include "codec/layered/layer_streams.h"

#include <limits>
#include <utility>

namespace quorvel {

LayerDecoders::LayerDecoders(RangeDecoder& chunk, const std::vector<bool>& requested)
    : chunk_(chunk), layers_(requested.size()) {
  for (size_t i = 0; i < layers_.size(); ++i) layers_[i].requested = requested[i];
}

void LayerDecoders::read_sizes() {
  ByteStreamIn& stream = chunk_.stream();
  for (Layer& layer : layers_) layer.size = stream.read_le<uint32_t>();
  sizes_read_ = true;
}

void LayerDecoders::start_chunk() {
  // The sizes serve one chunk: the flag is cleared as it is tested, and without a new `read_sizes`
  // every layer counts as absent.
  if (!std::exchange(sizes_read_, false)) {
    for (Layer& layer : layers_) layer.present = false;
    return;
  }
  ByteStreamIn& stream = chunk_.stream();
  for (Layer& layer : layers_) {
    // An unrequested layer is skipped by its size, so that the next one starts at the right byte;
    // a requested empty layer takes no bytes.
    layer.present = layer.requested && layer.size > 0;
    if (layer.present) {
      stream.read_block(layer.bytes, layer.size);
      layer.stream.assign(layer.bytes);
      layer.decoder.start(layer.stream);
    } else if (!layer.requested && !stream.skip(layer.size)) {
      throw EndOfData();
    }
  }
}

LayerEncoders::LayerEncoders(RangeEncoder& chunk, size_t count, size_t always_stored)
    : chunk_(chunk), layers_(count) {
  for (size_t i = 0; i < always_stored; ++i) layers_[i].always_stored = true;
}

void LayerEncoders::start_chunk() {
  for (Layer& layer : layers_) {
    layer.changed = false;
    layer.stream.seek(0);
    layer.encoder.start(layer.stream);
  }
}

bool LayerEncoders::write_sizes() {
  ByteStreamOut& stream = chunk_.stream();
  bool written = true;
  for (Layer& layer : layers_) {
    // The encoder must finish before the size is taken.
    layer.encoder.finish();
    const int64_t size = layer.stored_size();
    written = size <= std::numeric_limits<uint32_t>::max() && written;
    // The write stands before `&& written`, so it still runs after an earlier failure.
    written = stream.write_le(static_cast<uint32_t>(size)) && written;
  }
  return written;
}

bool LayerEncoders::write_bytes() {
  ByteStreamOut& stream = chunk_.stream();
  bool written = true;
  for (const Layer& layer : layers_) {
    const auto size = static_cast<size_t>(layer.stored_size());
    if (size > 0) written = stream.write_bytes(layer.stream.data().first(size)) && written;
  }
  return written;
}

}  // namespace quorvel
