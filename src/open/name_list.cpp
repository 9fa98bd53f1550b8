/*
 * Gathers input file names, expanding wildcards and reading list files. Patterns that match
 * nothing are kept apart in unmatched_, so that check_every_name_found can later decide whether
 * the run may go on.
 */
#include "open/name_list.h"

#include <algorithm>

#include "platform/file_names.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

bool NameList::add_one(const std::string& name, bool unique) {
  if (unique && std::ranges::find(names_, name) != names_.end()) return false;
  names_.push_back(name);
  return true;
}

bool NameList::add_matching(const std::string& pattern, bool unique) {
  const std::vector<std::string> matches = expand_wildcard(pattern);
  if (matches.empty()) {
    report("WARNING: no file matches '%s'\n", pattern.c_str());
    unmatched_.push_back(pattern);
  }
  bool added = false;
  // The |= still calls add_one for every match, so a duplicate does not keep the names after it
  // out.
  for (const std::string& name : matches) added |= add_one(name, unique);
  return added;
}

bool is_wildcard(std::string_view name) { return name.find_first_of("*?") != name.npos; }

bool check_every_name_found(const NameList& list, bool wildcards_may_fail) {
  for (const std::string& name : list.unmatched()) {
    if (wildcards_may_fail && is_wildcard(name)) continue;
    report("ERROR: input '%s' names no file\n", name.c_str());
    return false;
  }
  return true;
}

bool read_list_of_files(const std::string& list_file, std::vector<std::string>& entries) {
  const auto stream = FileByteStreamIn::open(list_file);
  if (!stream) {
    report("ERROR: cannot open '%s'\n", list_file.c_str());
    return false;
  }
  for (std::string line; stream->read_line(line);) {
    const std::string_view entry = trim_end(line, " \t\r");
    if (!entry.empty()) entries.emplace_back(entry);
  }
  // read_line also ends the loop when reading fails, so the stream is asked here; entries read
  // before a failure stay in the vector.
  return !stream->failed();
}

}  // namespace quorvel
