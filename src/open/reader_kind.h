#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "io/reader.h"
#include "io/text_settings.h"
#include "las/las_reader.h"
#include "point/rescaling.h"

namespace quorvel {

// Everything that decides how a file of any format is opened.
struct ReaderSettings {
  Rescaling rescaling;
  LASreadOptions las;
  TextSettings text;
};

// One of the formats that points are read from.
struct ReaderKind {
  const char* name;   // As in "lasreaderlas".
  const char* title;  // As in "cannot mix LAS with TXT".
  // The open reader; null after the reader's own error message.
  std::unique_ptr<LASreader> (*open)(const std::string& file_name, const ReaderSettings& settings);

  bool is(std::string_view other) const { return name == other; }
};

// The first kind whose extension, in lower or in upper case, occurs anywhere in the name; failing
// that, the first whose extension occurs in any case; text when there is none.
const ReaderKind& reader_kind_of(std::string_view file_name);
const ReaderKind& text_reader_kind();

}  // namespace quorvel
