#pragma once

namespace quorvel {

// The format that a reader reads or a writer writes.
enum class FormatCode {
  kNone = 0,
  kLAS = 1,
  kLAZ = 2,
  kBIN = 3,
  kQFIT = 4,
  kVRML = 5,
  kTXT = 6,
  kSHP = 7,
  kPLY = 8,
  kASC = 9,
  kBIL = 10,  // DTM rasters too.
};

}  // namespace quorvel
