/*
 * The writing counterpart of `FieldReader`: the same visitors call it, so both directions share
 * one field order. The stream reports failure by its result, and the first failure is printed and
 * ends the visit.
 */
#pragma once

#include <span>
#include <string>

#include "las/header_fields.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Writes little-endian fields, and names the one that fails: "ERROR: <action> <prefix><name>".
struct FieldWriter {
  ByteStreamOut& stream;
  std::string prefix;
  const char* action = "writing";

  template <class T>
  bool operator()(const std::string& name, const T& value) {
    if (stream.write_le(value)) return true;
    report("ERROR: %s %s%s\n", action, prefix.c_str(), name.c_str());
    return false;
  }

  bool block(const char* name, std::span<const uint8_t> bytes) {
    if (stream.write_bytes(bytes)) return true;
    report("ERROR: %s %zu bytes of data from %s%s\n", action, bytes.size(), prefix.c_str(), name);
    return false;
  }

  // A list of variable-length records, extended or not.
  template <class Record>
  bool records(const char* name, const std::vector<Record>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      // Names the record in messages: prefix "header.", name "vlrs" and index 2 give
      // "header.vlrs[2].user_id".
      FieldWriter field{stream, format_text("%s%s[%zu].", prefix.c_str(), name, i), action};
      // The type of this length sets how many bytes its field takes, which differs between plain
      // and extended records.
      const auto length = list[i].record_length_after_header();
      if (!visit_record_header(field, list[i], length) || !field.block("data", list[i].data)) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace quorvel
