/*
 * Adapts a byte stream to the `field(name, value)` calls of the header field visitors. The end of
 * the data becomes a printed message and false, which stops the visitor, so callers need not catch
 * `EndOfData`.
 */
#pragma once

#include <cinttypes>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/text.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Reads little-endian fields, and names the one at which the data ends:
// "ERROR: reading <prefix><name>[ <the value it still has>]<suffix>".
struct FieldReader {
  ByteStreamIn& stream;
  std::string prefix;
  bool show_value = false;
  std::string suffix{};

  template <class T>
  bool operator()(const std::string& name, T& value) {
    try {
      // Assigned only if the read succeeds; after a failure the message shows what the value held
      // before.
      value = stream.read_le<T>();
      return true;
    } catch (const EndOfData&) {
      report("ERROR: reading %s%s%s%s\n", prefix.c_str(), name.c_str(), shown(value).c_str(),
             suffix.c_str());
      return false;
    }
  }

  bool block(const char* name, std::vector<uint8_t>& bytes, uint64_t count) {
    try {
      stream.read_block(bytes, count);
      return true;
    } catch (const EndOfData&) {
      report("ERROR: reading %" PRIu64 " bytes of data into %s%s\n", count, prefix.c_str(), name);
      return false;
    }
  }

 private:
  template <class T>
  std::string shown(const T& value) const {
    // Text and other class types yield an empty string even with `show_value`, as they have no
    // conversion to a number here.
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      if (show_value) return format_text(" %g", static_cast<double>(value));
    }
    return {};
  }
};

}  // namespace quorvel
