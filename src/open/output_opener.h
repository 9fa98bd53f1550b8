#pragma once

#include <memory>
#include <optional>
#include <string>

#include "io/format_code.h"
#include "io/writer.h"
#include "las/las_writer.h"

namespace quorvel {

// Turns an output name into a writer of the format that its extension tells, in any case.
class LASoutputOpener {
 public:
  FormatCode format = FormatCode::kNone;
  bool format_specified = false;  // The extension then does not change `format`.
  bool to_stdout = false;         // When there is no name.
  bool to_nothing = false;        // Only count the bytes; overrides all else.

  // `set_file_name` applies these to every name.
  std::optional<std::string> directory;
  size_t cut = 0;
  std::string appendix;

  // For LAS and LAZ.
  int io_obuffer_size = kDefaultIoBufferSize;
  bool layered_compression = true;
  uint32_t chunk_size = QuenzaSetup::kDefaultChunkSize;

  // For text; the parse string for VRML too.
  std::optional<std::string> parse_string;
  std::optional<std::string> separator;
  bool pts = false;
  bool ptx = false;
  float scale_rgb = 1;

  // A name without an extension gets that of `format`, or ".las" while no format is known.
  void set_file_name(const std::string& name);
  const std::optional<std::string>& file_name() const { return file_name_; }

  // Each rewrites the name, if there is one.
  void set_directory(const std::string& new_directory);
  void cut_characters(size_t count);
  void insert_suffix(const std::string& suffix);

  // Null after an error message.
  std::unique_ptr<LASwriter> open(const LASheader& header) const;

 private:
  LASwriteOptions las_options() const;
  std::unique_ptr<LASwriter> open_las(const LASheader& header) const;
  std::unique_ptr<LASwriter> open_bin(const LASheader& header) const;
  std::unique_ptr<LASwriter> open_qfit(const LASheader& header) const;
  std::unique_ptr<LASwriter> open_vrml(const LASheader& header) const;
  std::unique_ptr<LASwriter> open_txt(const LASheader& header) const;
  std::unique_ptr<LASwriter> checked(std::unique_ptr<LASwriter> writer, bool opened,
                                     const char* kind) const;

  std::optional<std::string> file_name_;
};

}  // namespace quorvel
