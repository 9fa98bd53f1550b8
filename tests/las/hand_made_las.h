/*
 * Builds LAS files and their records in memory as plain bytes, so that tests can check the reader
 * against input that the library's writer had no part in. A caller makes the records first and
 * passes them to las_bytes(), which derives sizes and positions from them.
 */
#pragma once

#include "support/files.h"

// LAS files laid out byte by byte, without the library.

namespace quorvel {

// The header before the payload takes 2 + 16 + 2 + 2 + 32 = 54 bytes, with the payload length at
// byte 20.
inline Bytes record_bytes(const char* user, int id, const Bytes& payload,
                          const char* description = "", int reserved = 0) {
  return Bytes()
      .put<uint16_t>(reserved)
      .text(user, 16)
      .put<uint16_t>(id, payload.size())
      .text(description, 32)
      .append(payload);
}

// The length is 64 bits wide here, which makes the header 60 bytes long.
inline Bytes extended_record_bytes(const char* user, int id, const Bytes& payload) {
  return Bytes()
      .put<uint16_t>(0)
      .text(user, 16)
      .put<uint16_t>(id)
      .put<uint64_t>(payload.size())
      .zeros(32)
      .append(payload);
}

// A file of format 0 whose point i is a first return with the raw coordinates (i, 2i, 3i).
inline Bytes las_bytes(size_t minor, size_t count, const std::vector<Bytes>& vlrs = {},
                       const std::vector<Bytes>& evlrs = {}) {
  const size_t header_size = std::array<size_t, 5>{227, 227, 227, 235, 375}[minor];
  size_t points_start = header_size;
  for (const Bytes& vlr : vlrs) points_start += vlr.size();
  // Index of the last point, from which the box maxima follow. With three points it is 2, which
  // gives 101, 202 and 303; with none it is -1, and the maxima fall below the minima.
  const auto last = static_cast<double>(count) - 1;

  Bytes file;
  file.text("LASF").zeros(20).put<uint8_t>(1, minor).zeros(68);
  file.put<uint16_t>(header_size).put<uint32_t>(points_start, vlrs.size());
  file.put<uint8_t>(0).put<uint16_t>(20).put<uint32_t>(count, count, 0, 0, 0, 0);
  file.put<double>(0.5, 0.5, 0.5, 100, 200, 300);
  file.put<double>(100 + last / 2, 100, 200 + last, 200, 300 + last * 1.5, 300);
  if (minor >= 3) file.put<uint64_t>(0);
  if (minor >= 4) {
    file.put<uint64_t>(evlrs.empty() ? 0 : points_start + 20 * count).put<uint32_t>(evlrs.size());
    file.put<uint64_t>(count, count).zeros(14 * 8);
  }
  for (const Bytes& vlr : vlrs) file.append(vlr);
  // The 9 packs return number 1 and a return count of 1, as 1 + (1 << 3).
  for (size_t i = 0; i < count; ++i) file.put<int32_t>(i, 2 * i, 3 * i).put<uint16_t>(0, 9, 0, 0);
  for (const Bytes& evlr : evlrs) file.append(evlr);
  return file;
}

}  // namespace quorvel
