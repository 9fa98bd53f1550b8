#pragma once

#include <cstdint>

namespace quorvel {

// The bits of a decompression mask: the fields that a reader of layered data must decode. X, Y and
// the return fields have no bit and are always decoded, as are extra bytes beyond the sixteenth.
inline constexpr uint32_t LAYER_Z = 0x1;
inline constexpr uint32_t LAYER_CLASSIFICATION = 0x2;
inline constexpr uint32_t LAYER_FLAGS = 0x4;
inline constexpr uint32_t LAYER_INTENSITY = 0x8;
inline constexpr uint32_t LAYER_SCAN_ANGLE = 0x10;
inline constexpr uint32_t LAYER_USER_DATA = 0x20;
inline constexpr uint32_t LAYER_POINT_SOURCE = 0x40;
inline constexpr uint32_t LAYER_GPS_TIME = 0x80;
inline constexpr uint32_t LAYER_RGB = 0x100;
inline constexpr uint32_t LAYER_NIR = 0x200;
inline constexpr uint32_t LAYER_WAVEPACKET = 0x400;
inline constexpr uint32_t LAYER_EXTRA_BYTE0 = 0x10000;  // Shifted left by i for extra byte i.
inline constexpr uint32_t LAYER_EXTRA_BYTES = 0xFFFF0000;
inline constexpr uint32_t LAYER_ALL = 0xFFFFFFFF;

}  // namespace quorvel
