#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace quorvel {

// Keeps `keep` of the `check_points` lines that follow the header of a result, spread evenly.
// With k = check_points / keep and r = check_points % keep, line k is the first kept, and from each
// kept line to the next it is k + 1 lines for the first r steps and k lines after them, so that
// the last line is the last kept: of 10 lines, 3 keeps lines 3, 7 and 10. `header` is the text
// that the result begins with, as it was written: its lines, however many the input names in it
// make, are passed over and written again as they are. The thinned result is read from `result`,
// which is still to get the name `name`, from its start, and replaces the file `name` when it is
// complete (see PendingFile): a link is followed and stays a link. A result that is written
// directly, no regular file, cannot be thinned. False after an error message; `name` then holds
// what it held.
bool thin_result(const PendingFile& result, const std::string& name, uint32_t keep,
                 uint32_t check_points, std::string_view header, bool verbose);

// The same for the result already in the file `name`, which must be a regular file.
bool thin_result_file(const std::string& name, uint32_t keep, uint32_t check_points,
                      std::string_view header, bool verbose);

// Whether the result file of this name can be thinned, asked before anything is measured: a name of
// nothing becomes a regular file, but a pipe or a device cannot be replaced and read once more.
// False after an error message.
bool can_thin_result_file(const std::string& name);

// Gives a complete result its name. False after an error message.
bool publish_result(PendingFile& result, const std::string& name);

}  // namespace quorvel
