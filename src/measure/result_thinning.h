#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// Keeps `keep` of the `check_points` lines that follow the header of a result file, spread
// evenly: of k = check_points / keep lines, the k-th is kept, the first gaps one line longer while
// the remainder lasts, and the last line always. `header` is the text that the file begins with,
// as it was written: its lines, however many the input names in it make, are passed over and
// written again as they are. The original stays as "<name>_temp" until the thinned file has been
// written in full. False after an error message.
bool thin_result_file(const std::string& name, uint32_t keep, uint32_t check_points,
                      std::string_view header, bool verbose);

}  // namespace quorvel
