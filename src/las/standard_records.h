#pragma once

#include <cstdint>
#include <set>
#include <span>

#include "point/header.h"

namespace quorvel {

// Looks at the records that the LAS standard defines, in the order of a file. It warns of those
// that are malformed or repeated, and gives the header the attributes of an extra-bytes record.
class StandardRecords {
 public:
  explicit StandardRecords(LASheader& header) : header_(header) {}

  void interpret(const LASvlrRecord& record);
  void interpret(const LASevlrRecord& record);

 private:
  struct Record {
    RecordKind kind;
    std::span<const uint8_t> payload;
    bool extended;

    const char* list_name() const {
      return extended ? "extended variable length records" : "variable length records";
    }
  };

  void interpret(const Record& record);
  void interpret_projection(const Record& record);
  void interpret_attributes(const Record& record);
  void warn_if_repeated(const Record& record, const char* title);
  bool is_repeated(const Record& record);

  LASheader& header_;
  // The two standard users have no record ID in common.
  std::set<uint16_t> seen_ids_;
};

}  // namespace quorvel
