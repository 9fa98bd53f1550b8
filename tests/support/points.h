#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/reader.h"
#include "las/las_writer.h"

namespace quorvel {

// A header for points of this format, of the first LAS version that has it.
LASheader header_for(uint8_t point_type, uint16_t extra_bytes = 0);

// Writes `count` points, each made by `fill` from a fresh one, with a header that is true to them.
// Throws when that fails.
void write_las(const std::string& name, const LASheader& header, size_t count,
               const std::function<void(size_t, LASpointRecord&)>& fill,
               const LASwriteOptions& options = {});
// The same for points that have nothing but these world coordinates.
void write_las(const std::string& name, const std::vector<Triple>& positions,
               const LASheader& header = {});

// The remaining points. They refer to the reader's header.
std::vector<LASpointRecord> read_all(LASreader& reader);

// All that reading the first input of a command line such as "-i a.las -keep_last" gives.
struct Reading {
  bool opened = false;
  bool failed = false;
  LASheader header;
  std::vector<LASpointRecord> points;  // They refer to no header.
  std::vector<Triple> positions;       // Their world coordinates.
  std::string messages;
};
Reading read_input(const std::string& command_line);

}  // namespace quorvel
