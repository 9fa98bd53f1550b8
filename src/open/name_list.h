#pragma once

#include <string>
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

 private:
  std::vector<std::string> names_;
};

// Appends the lines of a list of files that are not blank, without their trailing blanks. False
// after an error message.
bool read_list_of_files(const std::string& list_file, std::vector<std::string>& entries);

}  // namespace quorvel
