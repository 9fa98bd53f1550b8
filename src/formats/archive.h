#pragma once

#include <memory>
#include <string>

#include "stream/file_byte_stream.h"

namespace quorvel {

// Opens a file, or for a name that ends in ".gz", ".zip", ".7z" or ".rar", in any letter case, the
// output of the matching decompressor on the search path, which reads exactly the file named,
// whatever characters its name holds. Such a stream cannot seek, and it has `failed()` once it was
// read to its end and the decompressor did not succeed. Closing it earlier is no error.
//
// Null without a message when the file cannot be opened, and with one when the decompressor cannot
// be started.
std::unique_ptr<ByteStreamIn> open_maybe_piped(const std::string& name,
                                               int buffer_size = kDefaultIoBufferSize);

}  // namespace quorvel
