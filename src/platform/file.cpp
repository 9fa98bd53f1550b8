#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/text.h"

namespace quorvel {
namespace {

constexpr int kClosed = -1;

}  // namespace

File::File(int descriptor, std::string name, Ownership ownership, bool can_seek)
    : descriptor_(descriptor),
      name_(std::move(name)),
      ownership_(ownership),
      can_seek_(can_seek && ::lseek(descriptor, 0, SEEK_CUR) >= 0) {}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, kClosed)),
      name_(std::move(other.name_)),
      ownership_(other.ownership_),
      can_seek_(other.can_seek_) {}

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  close();
  descriptor_ = std::exchange(other.descriptor_, kClosed);
  name_ = std::move(other.name_);
  ownership_ = other.ownership_;
  can_seek_ = other.can_seek_;
  return *this;
}

File::~File() { close(); }

std::optional<File> File::open(const std::string& name, int flags) {
  const int descriptor = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) return std::nullopt;
  return File(descriptor, name, Ownership::kOwned, true);
}

std::optional<File> File::open_for_reading(const std::string& name) {
  std::optional<File> file = open(name, O_RDONLY);
  struct stat status {};
  if (!file || ::fstat(file->descriptor_, &status) != 0 || S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  return file;
}

std::optional<File> File::open_for_writing(const std::string& name) {
  return open(name, O_WRONLY | O_CREAT | O_TRUNC);
}

std::optional<File> File::create_temporary(const std::string& name) {
  std::optional<File> file = open(name, O_RDWR | O_CREAT | O_EXCL);
  if (file) ::unlink(name.c_str());
  return file;
}

std::optional<File::Pipe> File::create_pipe() {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) return std::nullopt;
  for (const int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
  return Pipe{File(ends[0], "pipe", Ownership::kOwned, false),
              File(ends[1], "pipe", Ownership::kOwned, false)};
}

File File::standard_input() { return {STDIN_FILENO, "stdin", Ownership::kBorrowed, false}; }

File File::standard_output(bool seek_if_regular) {
  struct stat status {};
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  const bool seeks = seek_if_regular && ::fstat(STDOUT_FILENO, &status) == 0 &&
                     S_ISREG(status.st_mode) && flags >= 0 && (flags & O_APPEND) == 0;
  return {STDOUT_FILENO, "stdout", Ownership::kBorrowed, seeks};
}

std::optional<size_t> File::read(std::span<uint8_t> buffer) {
  while (true) {
    const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<size_t>(count);
    if (errno != EINTR) return std::nullopt;
  }
}

bool File::write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(count));
  }
  return true;
}

bool File::seek(int64_t position) {
  return can_seek_ && ::lseek(descriptor_, position, SEEK_SET) >= 0;
}

std::optional<int64_t> File::size() const {
  struct stat status {};
  if (!can_seek_ || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return status.st_size;
}

std::optional<int64_t> File::position() const {
  const off_t position = can_seek_ ? ::lseek(descriptor_, 0, SEEK_CUR) : -1;
  if (position < 0) return std::nullopt;
  return position;
}

bool File::close() {
  const int descriptor = std::exchange(descriptor_, kClosed);
  return descriptor == kClosed || ownership_ == Ownership::kBorrowed || ::close(descriptor) == 0;
}

bool is_regular_file(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool file_exists(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0;
}

bool can_read_twice(const std::string& name) {
  if (is_regular_file(name) || !file_exists(name)) return true;
  report("ERROR: cannot read '%s' twice: it is not a regular file\n", name.c_str());
  return false;
}

std::string system_error_text() { return std::generic_category().message(errno); }

bool system_error_is_name_taken() { return errno == EEXIST; }

}  // namespace quorvel
