#pragma once

namespace quorvel {

// The version that the programs announce and that generated files carry.
inline constexpr int kBuildNumber = 190319;

// The system identifier of headers that the library builds itself.
inline constexpr char kSystemIdentifier[] = "Quorvel by Vantorix";

// The description of the records that the library adds to a header.
inline constexpr char kRecordDescription[] = "by Quorvel of Vantorix";

// Follows an error that the user cannot mend alone.
inline constexpr char kSupportLine[] = "       or contact Vantorix support for help\n";

}  // namespace quorvel
