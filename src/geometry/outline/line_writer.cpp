/*
 * Gives the text writers one kind of stream, whether a file or the standard output is behind it.
 */
#include "geometry/outline/line_writer.h"

#include "stream/file_byte_stream.h"

namespace quorvel {

std::unique_ptr<ByteStreamOut> open_text_output(const std::optional<std::string>& name) {
  if (!name) return std::make_unique<FileByteStreamOut>(File::standard_output());
  return FileByteStreamOut::open(*name);
}

}  // namespace quorvel
