#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel {

// An open file or pipe that closes itself. It is unbuffered and prints nothing; most code wants
// the byte streams built on it. Child processes do not inherit it.
class File {
 public:
  struct Pipe;

  // Refuses a directory.
  static std::optional<File> open_for_reading(const std::string& name);
  // Creates the file, or empties it when it exists.
  static std::optional<File> open_for_writing(const std::string& name);
  // Creates a file that must not exist yet, for reading and writing, and removes its name at once:
  // it vanishes with this object however the process ends.
  static std::optional<File> create_temporary(const std::string& name);
  static std::optional<Pipe> create_pipe();

  // The standard streams are never closed. They never seek, whatever they are joined to, except
  // the standard output with `seek_if_regular` where it is a regular file that takes each write
  // where it is put (one opened for appending takes every write at its end).
  static File standard_input();
  static File standard_output(bool seek_if_regular = false);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // Reads what is at hand, at most the buffer's size: 0 bytes at the end, nothing on an error.
  std::optional<size_t> read(std::span<uint8_t> buffer);
  [[nodiscard]] bool write(std::span<const uint8_t> bytes);

  bool can_seek() const { return can_seek_; }
  [[nodiscard]] bool seek(int64_t position);
  // Known for regular files that can seek.
  std::optional<int64_t> size() const;
  // Where the next write goes, for a file that can seek.
  std::optional<int64_t> position() const;

  // False when the system reports a write that failed late.
  bool close();

  const std::string& name() const { return name_; }
  int descriptor() const { return descriptor_; }

 private:
  enum class Ownership { kOwned, kBorrowed };

  File(int descriptor, std::string name, Ownership ownership, bool can_seek);
  static std::optional<File> open(const std::string& name, int flags);

  int descriptor_;
  std::string name_;
  Ownership ownership_;
  bool can_seek_;
};

struct File::Pipe {
  File read_end;
  File write_end;
};

// Whether the name leads, through any links, to a regular file: one that can be opened again and
// read from its start once more. A pipe, a device or a directory is none, nor is a name of nothing.
bool is_regular_file(const std::string& name);
// Whether the name leads, through any links, to anything at all.
bool file_exists(const std::string& name);
// For a reader that opens its input a second time: false, after an error that names it, for an
// input that is there but is no regular file, as a pipe or a device gives what it holds once and
// a second opening would wait for ever for a writer. A name of nothing is left to the opening.
bool can_read_twice(const std::string& name);

// Why the latest call to the system failed, in its own words.
std::string system_error_text();
// Whether it failed because the name of a file to be created is taken.
bool system_error_is_name_taken();

}  // namespace quorvel
