#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stream/byte_order.h"

namespace quorvel {

// Bytes laid out by hand.
struct Bytes : std::vector<uint8_t> {
  using vector::vector;

  // Appends the values, little-endian, each as a T.
  template <class T>
  Bytes& put(auto... values) {
    (append(bytes_of(static_cast<T>(values))), ...);
    return *this;
  }
  template <class T>
  Bytes& put_big_endian(auto... values) {
    return put<T>(reverse_bytes(static_cast<T>(values))...);
  }
  // Appends a text padded with zeros to the width.
  Bytes& text(std::string_view characters, size_t width = 0);
  Bytes& zeros(size_t count) { return text("", count); }
  Bytes& append(std::span<const uint8_t> more);

  template <class T>
  T get(size_t position) const {
    static_cast<void>(at(position + sizeof(T) - 1));
    return load<T>(data() + position);
  }
  template <class T>
  Bytes& set(size_t position, auto value) {
    static_cast<void>(at(position + sizeof(T) - 1));
    store(data() + position, static_cast<T>(value));
    return *this;
  }
};

// An empty directory that is the current one for as long as the object lives.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  // The names in it, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The path of a file below tests/data.
std::string test_data(const std::string& name);

// These throw when they fail, which fails the test.
Bytes read_file(const std::string& name);
std::string read_text(const std::string& name);
void write_file(const std::string& name, std::span<const uint8_t> bytes);
void write_file(const std::string& name, std::string_view text);

std::vector<std::string> lines_of(const std::string& text);
// Splits at blanks, to write a command line as one text.
std::vector<std::string> words_of(const std::string& text);

}  // namespace quorvel
