#pragma once

#include <optional>
#include <string>

#include "io/area.h"
#include "open/name_list.h"
#include "open/reader_kind.h"
#include "options/arguments.h"

namespace quorvel {

// What the reader options of a command line ask for.
struct InputOptions : ReaderSettings {
  NameList files;
  NameList neighbors;
  bool unique = false;  // Applies to the names that follow it.
  bool use_stdin = false;
  bool itxt = false;  // The standard input is text.

  bool merged = false;
  float buffered = 0;  // The width of the band of neighbour points; 0 for none.
  bool stored = false;
  bool pipe_on = false;

  int files_are_flightlines = 0;  // The point source ID of the first file; 0 for no numbering.
  int files_are_flightlines_index = 0;  // Added to it.
  bool apply_file_source_ID = false;

  std::optional<TileArea> inside_tile;
  std::optional<CircleArea> inside_circle;
  std::optional<RectangleArea> inside_rectangle;
};

enum class ParseOutcome { kParsed, kHelpWanted, kFailed };

// Consumes the reader options, up to a "-h". Prints its errors.
ParseOutcome parse_input_options(Arguments& arguments, InputOptions& options);

void print_input_usage();

}  // namespace quorvel
