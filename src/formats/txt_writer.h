#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/output_line.h"
#include "formats/text_symbols.h"
#include "io/writer.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Writes one line of text per point, one column per symbol of a parse string, each as the table of
// text symbols writes it. With PTS or PTX output it first writes the header of those formats, from
// the records that text input of them left in the LAS header.
class LASwriterTXT final : public LASwriter {
 public:
  ~LASwriterTXT() override;

  void set_pts_output(bool on) { pts_ = on; }
  void set_ptx_output(bool on) { ptx_ = on; }
  void set_rgb_scale(float scale) { rgb_scale_ = scale; }

  // Without a parse string, the point format chooses one; "original" takes that of the PTS or
  // PTX record. The separator is named: "comma", "tab", "space" and the like.
  bool open_file(const std::string& file_name, const LASheader& header,
                 const std::optional<std::string>& parse_string,
                 const std::optional<std::string>& separator);
  bool open_stdio(const LASheader& header, const std::optional<std::string>& parse_string,
                  const std::optional<std::string>& separator);
  bool open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header,
            const std::optional<std::string>& parse_string,
            const std::optional<std::string>& separator);

  bool write_point(const LASpointRecord& point) override;
  std::optional<int64_t> close(bool update_point_count) override;

 private:
  void write_pts_header();
  void write_ptx_header();
  void write_count_line();
  void warn_of_scanner_layout(const char* format_name) const;
  // Finds the symbol of each column, or prints why one has none.
  bool validate_parse_string();

  // A column of the parse string.
  struct Column {
    const TextSymbol* symbol = nullptr;
    size_t attribute = 0, attribute_start = 0;  // For an attribute.
  };

  std::unique_ptr<ByteStreamOut> stream_;
  LASheader header_;
  std::optional<std::string> parse_string_;
  std::string separator_name_ = "space";
  char separator_ = ' ';
  bool pts_ = false, ptx_ = false;
  float rgb_scale_ = 1;
  std::vector<Column> columns_;
  OutputLine line_;
};

}  // namespace quorvel
