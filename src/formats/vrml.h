#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/output_line.h"
#include "io/writer.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Writes the points as one VRML 97 point set. Their colours, when they have any, are kept until
// `close`, since VRML lists them after the coordinates.
class LASwriterWRL final : public LASwriter {
 public:
  ~LASwriterWRL() override;

  // A parse string with "RGB" asks for the colours, one without leaves them out.
  bool open_file(const std::string& file_name, const LASheader& header,
                 const std::optional<std::string>& parse_string);
  bool open_stdio(const LASheader& header, const std::optional<std::string>& parse_string);
  bool open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header,
            const std::optional<std::string>& parse_string);

  bool write_point(const LASpointRecord& point) override;
  std::optional<int64_t> close(bool update_point_count) override;

 private:
  std::unique_ptr<ByteStreamOut> stream_;
  LASscaleOffset scaling_;
  std::optional<std::vector<std::array<uint8_t, 3>>> colours_;
  OutputLine line_;
};

}  // namespace quorvel
