/*
 * Decodes and encodes sequences of layered chunks in memory, and cuts the record and chunk ranges
 * out of reference files. A chunk is its first point raw, the point count, the layer sizes of all
 * items and then their layer bytes. The item codecs of one call share one range coder and run in
 * item order over each record, with a context that starts at 0 for the record and is passed along
 * by reference.
 */
#include "layered_chunks.h"

#include <memory>
#include <stdexcept>

#include "codec/item_codecs.h"
#include "stream/byte_stream_in.h"
#include "stream/byte_stream_out.h"

namespace quorvel {
namespace {

// What a caller may leave in the record between two points, which must not reach the next one.
constexpr uint8_t kScribbled = 0xA5;

}  // namespace

Bytes decode_layered_chunks(std::span<const uint8_t> chunks, std::span<const LASitem> items,
                            size_t count, uint32_t decompression_mask) {
  MemoryByteStreamIn stream(chunks);
  RangeDecoder decoder;
  std::vector<std::unique_ptr<CompressedItemReader>> readers;
  for (const LASitem& item : items) {
    readers.push_back(make_item_reader(item, decoder, decompression_mask));
    if (!readers.back()) throw std::runtime_error("no layered reader");
  }
  Bytes record(record_size(items));
  Bytes records;
  auto each_item = [&](auto operation) {
    uint32_t context = 0;
    size_t offset = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      operation(*readers[i], record.data() + offset, context);
      offset += items[i].size;
    }
  };
  // Each pass appends at least the raw point, so the loop advances even when a chunk stores a
  // count of 0.
  while (records.size() < count * record.size()) {
    stream.read_bytes(record);
    // The stream stands at the point count here, which the next line has yet to read, so this
    // start must not take bytes from it.
    decoder.start(stream, false);
    const auto points = stream.read_le<uint32_t>();
    // The sizes of all items precede the first layer byte, so no reader may start its chunk before
    // all have read theirs.
    for (auto& reader : readers) reader->read_layer_sizes();
    each_item([](CompressedItemReader& reader, uint8_t* item, uint32_t& context) {
      reader.start_chunk(item, context);
    });
    records.append(record);
    for (uint32_t i = 1; i < points; ++i) {
      std::ranges::fill(record, kScribbled);
      each_item([](CompressedItemReader& reader, uint8_t* item, uint32_t& context) {
        reader.read(item, context);
      });
      records.append(record);
    }
  }
  return records;
}

Bytes encode_layered_chunks(std::span<const uint8_t> records, std::span<const LASitem> items,
                            const std::vector<size_t>& chunk_sizes) {
  MemoryByteStreamOut stream;
  RangeEncoder encoder;
  std::vector<std::unique_ptr<CompressedItemWriter>> writers;
  for (const LASitem& item : items) {
    writers.push_back(make_item_writer(item, encoder));
    if (!writers.back()) throw std::runtime_error("no layered writer");
  }
  const size_t size = record_size(items);
  auto each_item = [&](const uint8_t* record, auto operation) {
    uint32_t context = 0;
    size_t offset = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      operation(*writers[i], record + offset, context);
      offset += items[i].size;
    }
  };
  size_t point = 0;
  for (const size_t chunk_size : chunk_sizes) {
    const uint8_t* first = records.data() + point * size;
    // A chunk size must be at least 1, since the first record is written whatever the size.
    stream.write_bytes({first, size});
    each_item(first, [](CompressedItemWriter& writer, const uint8_t* item, uint32_t& context) {
      writer.start_chunk(item, context);
    });
    encoder.start(stream);
    for (size_t i = 1; i < chunk_size; ++i) {
      each_item(first + i * size, [](CompressedItemWriter& writer, const uint8_t* item,
                                     uint32_t& context) { writer.write(item, context); });
    }
    // The count directly follows the raw point, so none of the code made above may have reached
    // the stream yet.
    stream.write_le(static_cast<uint32_t>(chunk_size));
    for (auto& writer : writers) writer->write_layer_sizes();
    for (auto& writer : writers) writer->write_layer_bytes();
    point += chunk_size;
  }
  return Bytes(stream.data().begin(), stream.data().end());
}

ReferenceFile::ReferenceFile(const std::string& name) : bytes(read_file(test_data(name))) {
  point_data = bytes.get<uint32_t>(96);
  record_length = bytes.get<uint16_t>(105);
  count = bytes.get<uint64_t>(247);
}

std::span<const uint8_t> ReferenceFile::records() const {
  return std::span(bytes).subspan(point_data, count * record_length);
}

std::span<const uint8_t> ReferenceFile::chunks() const {
  const auto table = bytes.get<int64_t>(point_data);
  // The first 8 bytes hold the table's offset in the file: point data at 375 and a table at 5000
  // give 4617 bytes from 383 on.
  const size_t first = point_data + 8;
  return std::span(bytes).subspan(first, static_cast<size_t>(table) - first);
}

}  // namespace quorvel
