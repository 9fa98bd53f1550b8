#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Names of files in the order in which they were added. With `unique`, a name that is in the list
// already is left out. Each operation answers whether it added a name.
class NameList {
 public:
  bool add_one(const std::string& name, bool unique);
  // Adds the files that a name or wildcard stands for, and warns when there is none.
  bool add_matching(const std::string& pattern, bool unique);

  const std::vector<std::string>& names() const { return names_; }
  // The names and wildcards given to `add_matching` that stood for no file, in their order.
  const std::vector<std::string>& unmatched() const { return unmatched_; }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> unmatched_;
};

// Whether a name holds a wildcard character, '*' or '?'.
bool is_wildcard(std::string_view name);

// False after an error for the first name given to the list that stood for no file, after its
// warning: a run that was meant to read it must not go on without it. With `wildcards_may_fail`, a
// wildcard that matched nothing is let pass, as its warning said all there is to say.
bool check_every_name_found(const NameList& list, bool wildcards_may_fail);

// Appends the lines of a list of files that are not blank, without their trailing blanks. False
// after an error message.
bool read_list_of_files(const std::string& list_file, std::vector<std::string>& entries);

}  // namespace quorvel
