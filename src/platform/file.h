#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace quorvel {

// An open file or pipe that closes itself. It is unbuffered and prints nothing; most code wants
// the byte streams built on it. Child processes do not inherit it.
class File {
 public:
  struct Pipe;
  friend class PendingFile;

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

// A file that takes its name only when it is complete, replacing whatever the name held: until
// `publish`, the name keeps what it held before, and a file never published vanishes. It is written
// in the directory of the name, without a name where the system allows that (it then vanishes
// however the process ends, even killed), else under a temporary name of this process beside it.
// A name that is a link is followed: the file behind it is replaced and the link stays. A name
// that leads to no regular file, such as a pipe or /dev/stdout, is written directly, and so is a
// name whose directory refuses a new file while the file itself can be written.
class PendingFile {
 public:
  // Nothing when not even the name can be opened for writing.
  static std::optional<PendingFile> create(const std::string& name);

  PendingFile(PendingFile&& other) noexcept
      : file_(std::move(other.file_)),
        target_(std::exchange(other.target_, {})),
        temporary_(std::exchange(other.temporary_, {})) {}
  PendingFile& operator=(PendingFile&& other) noexcept;
  ~PendingFile();

  // The file to write and read, under the name given, for the byte streams; it stays open until
  // `publish` or the end of this object. Reading it from the start needs a seek first.
  File handle() const;
  // Whether the name will be replaced only by `publish`; false when it is written directly.
  bool is_pending() const { return !target_.empty(); }

  // Gives the file its name once all that was written has reached the system, and closes it.
  // False, with the reason in `system_error_text`, when it cannot; the name then keeps what it
  // held.
  bool publish();

 private:
  PendingFile(File file, std::string target, std::string temporary)
      : file_(std::move(file)), target_(std::move(target)), temporary_(std::move(temporary)) {}

  File file_;
  std::string target_;     // The name replaced, behind any links; empty when written directly.
  std::string temporary_;  // The temporary name; empty while the file has none.
};

// Whether the name leads, through any links, to a regular file: one that can be opened again and
// read from its start once more. A pipe, a device or a directory is none, nor is a name of nothing.
bool is_regular_file(const std::string& name);
// Whether the name leads, through any links, to anything at all.
bool file_exists(const std::string& name);
// Whether both names lead, through any links, to one file that exists.
bool same_file(const std::string& first, const std::string& second);
// For a reader that opens its input a second time: false, after an error that names it, for an
// input that is there but is no regular file, as a pipe or a device gives what it holds once and
// a second opening would wait for ever for a writer. A name of nothing is left to the opening.
bool can_read_twice(const std::string& name);

// Why the latest call to the system failed, in its own words.
std::string system_error_text();
// Whether it failed because the name of a file to be created is taken.
bool system_error_is_name_taken();

}  // namespace quorvel
