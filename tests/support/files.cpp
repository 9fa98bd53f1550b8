/*
 * Gives tests byte buffers, whole-file reading and writing, and a temporary working directory. The
 * byte versions of reading and writing go through the text ones, so both share the binary mode and
 * the error checks. While a ScratchDirectory lives it is the current directory of the whole
 * process, so relative names used by a test, and by programs it starts, resolve inside it.
 */
#include "support/files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quorvel {

namespace fs = std::filesystem;

// The width pads but never cuts: "LASF" with width 6 appends four characters and two zeros, with
// width 2 all four characters. The end is computed first because each push_back changes size().
Bytes& Bytes::text(std::string_view characters, size_t width) {
  const size_t end = size() + std::max(width, characters.size());
  for (const char character : characters) push_back(static_cast<uint8_t>(character));
  resize(end);
  return *this;
}

Bytes& Bytes::append(std::span<const uint8_t> more) {
  insert(end(), more.begin(), more.end());
  return *this;
}

ScratchDirectory::ScratchDirectory() : previous_(fs::current_path()) {
  // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards holds the
  // real path.
  std::string name = fs::temp_directory_path() / "quorvel_test_XXXXXX";
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot create " + name);
  path_ = name;
  fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // The error codes keep a destructor from throwing. The old directory is restored first, so that
  // the process does not stay in a removed one.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::names() const {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(path_)) found.push_back(entry.path().filename());
  std::ranges::sort(found);
  return found;
}

std::string test_data(const std::string& name) { return QUORVEL_TEST_DATA "/" + name; }

std::string read_text(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Bytes read_file(const std::string& name) { return Bytes().text(read_text(name)); }

void write_file(const std::string& name, std::string_view text) {
  std::ofstream file(name, std::ios::binary);
  // Without the flush, a failure to write out buffered text would appear only in the destructor,
  // which reports nothing.
  if (!(file << text << std::flush)) throw std::runtime_error("cannot write " + name);
}

void write_file(const std::string& name, std::span<const uint8_t> bytes) {
  write_file(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream stream(text);
  return {std::istream_iterator<std::string>(stream), {}};
}

}  // namespace quorvel
