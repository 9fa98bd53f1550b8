/*
 * Wraps system descriptors in an object that can be moved but not copied, and builds on it a file
 * that replaces its name only at the end. Factories make owned descriptors, while standard streams
 * and the handles of a pending file are borrowed, which `close` leaves open. `PendingFile::create`
 * tries a nameless file, then a temporary name, then direct writing; `target_` and `temporary_`
 * record which it was, and `publish` and the destructor act on them. The error functions read
 * `errno` when called, so ask them before another system call changes it.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/text.h"

namespace quorvel {
namespace {

// No valid descriptor is negative; this marks a file that was closed or moved from.
constexpr int kClosed = -1;
// Links followed before a name counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;
// Temporary names tried when an earlier one of the same process is taken.
constexpr int kMostTemporaryNames = 100;

// What comes before the last '/' of a name, with it; empty for a name in the working directory.
std::string directory_part(const std::string& name) { return name.substr(0, name.rfind('/') + 1); }

// The name that the links of a name lead to, which may name nothing yet. Nothing for a link into
// /proc, such as /dev/stdout: it stands for an open descriptor, not for a name that can be
// replaced; nor for a link that cannot be read or a chain of too many.
std::optional<std::string> name_behind_links(std::string name) {
  for (int link = 0; link < kMostLinks; ++link) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
      // The end of the chain may not exist yet, as for a new file or a dangling link; that name is
      // then the one to create.
      if (errno == ENOENT) return name;
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return name;
    // `readlink` cuts a long target without an error, so the buffer has one byte to spare. For a
    // link of 10 bytes it holds 11: a result of 10 is complete, while 11 may be cut short and ends
    // the search.
    std::string target(static_cast<size_t>(std::max<off_t>(status.st_size, 0)) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    // A link that grew since it was looked at is read once more.
    if (length < 0 || static_cast<size_t>(length) == target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    if (target.starts_with("/proc/")) return std::nullopt;
    if (target.starts_with('/')) {
      name = std::move(target);
    } else {
      // A relative target counts from the directory of the link, not from the working directory:
      // "out/a" pointing to "b/c" leads to "out/b/c".
      name = directory_part(name).append(target);
    }
  }
  return std::nullopt;
}

// A name beside `target` for this process: "<target>_temp<process id>", then with "_1", "_2" ...
std::string temporary_name(const std::string& target, int attempt) {
  const int process = ::getpid();
  if (attempt == 0) return format_text("%s_temp%d", target.c_str(), process);
  return format_text("%s_temp%d_%d", target.c_str(), process, attempt);
}

// Gives the open file of the descriptor, which has none, the name. False with the system's error.
bool link_descriptor(int descriptor, const std::string& name) {
#ifdef AT_EMPTY_PATH
  if (::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // A taken name is reported at once, so that `publish` can try the next one; other errors go on
  // to the second way.
  if (errno == EEXIST) return false;
#endif
  // Without the right to link a descriptor itself, through its entry in /proc.
  const std::string entry = "/proc/self/fd/" + std::to_string(descriptor);
  // The entry in /proc is itself a symbolic link, so it has to be followed to link the open file
  // rather than the entry.
  return ::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

// A caller's wish to seek is tested with a move by 0 bytes, which fails on a pipe and leaves the
// position of a file unchanged.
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
  // The result is dropped here, as in the destructor; code that must learn of a late write error
  // calls `close` itself first.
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
  // The system opens a directory for reading without complaint, so the type is checked afterwards,
  // on the descriptor rather than the name. The file closes itself on the early return.
  if (!file || ::fstat(file->descriptor_, &status) != 0 || S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  return file;
}

std::optional<File> File::open_for_writing(const std::string& name) {
  return open(name, O_WRONLY | O_CREAT | O_TRUNC);
}

std::optional<File> File::create_temporary(const std::string& name) {
  // `O_EXCL` makes sure that the name removed next belongs to the file just created and not to an
  // older one.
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
    // A read interrupted by a signal before it got any data is repeated. An empty buffer also
    // gives 0, which a caller can't tell from the end.
    const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<size_t>(count);
    if (errno != EINTR) return std::nullopt;
  }
}

bool File::write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // The system may take only part: of 1000 bytes with 600 taken, the loop goes on with the last
    // 400. On false, some bytes may already be written.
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
  // The descriptor is forgotten before it is closed, so a second call does nothing and returns
  // true, and a failed close is never repeated on a number that may by then belong to another
  // file.
  const int descriptor = std::exchange(descriptor_, kClosed);
  return descriptor == kClosed || ownership_ == Ownership::kBorrowed || ::close(descriptor) == 0;
}

std::optional<PendingFile> PendingFile::create(const std::string& name) {
  struct stat status {};
  // `stat` follows links, so this describes the file at their end, whose permissions are kept
  // below.
  const bool exists = ::stat(name.c_str(), &status) == 0;
  std::optional<std::string> target;
  if (!exists || S_ISREG(status.st_mode)) target = name_behind_links(name);
  // The links were followed by hand; unless that led to the very file the system finds, nothing is
  // replaced and the name is written directly.
  if (target && exists && !same_file(*target, name)) target.reset();
  if (target) {
    // The new file must lie in the directory of its target, because linking and renaming do not
    // work across file systems.
    const std::string before_name = directory_part(*target);
    const std::string directory = before_name.empty() ? std::string(".") : before_name;
    // A file that is replaced keeps its permissions; a new one gets those of any new file.
    const auto keep_permissions = [&](int descriptor) {
      // `fchmod` is not reduced by the process's file mode mask, unlike the 0666 given when
      // opening.
      if (exists) ::fchmod(descriptor, status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    };
#ifdef O_TMPFILE
    const int nameless = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (nameless >= 0) {
      keep_permissions(nameless);
      return PendingFile(File(nameless, name, File::Ownership::kOwned, true), *target, "");
    }
#endif
    for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
      std::string temporary = temporary_name(*target, attempt);
      const int named = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (named >= 0) {
        keep_permissions(named);
        return PendingFile(File(named, name, File::Ownership::kOwned, true), *target,
                           std::move(temporary));
      }
      // Another name helps only when this one is taken; any other error leads to direct writing.
      if (errno != EEXIST) break;
    }
  }
  // This empties an existing file at once. The empty target tells `publish` that closing is all
  // that is left to do.
  std::optional<File> direct = File::open_for_writing(name);
  if (!direct) return std::nullopt;
  return PendingFile(std::move(*direct), "", "");
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this == &other) return *this;
  // The temporary file of the object being overwritten was never published, so its name goes
  // before the members are replaced.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  file_ = std::move(other.file_);
  target_ = std::exchange(other.target_, {});
  temporary_ = std::exchange(other.temporary_, {});
  return *this;
}

PendingFile::~PendingFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

File PendingFile::handle() const {
  // The handle shares the descriptor and its position with this object, and must not be used after
  // it is published or destroyed.
  return {file_.descriptor_, file_.name_, File::Ownership::kBorrowed, true};
}

// A nameless file first gets a temporary name, since linking cannot replace an existing file; the
// rename then replaces the target in one step.
bool PendingFile::publish() {
  if (target_.empty()) return file_.close();
  for (int attempt = 0; temporary_.empty() && attempt < kMostTemporaryNames; ++attempt) {
    std::string temporary = temporary_name(target_, attempt);
    if (link_descriptor(file_.descriptor_, temporary)) {
      temporary_ = std::move(temporary);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (temporary_.empty()) return false;
  // Closing comes first, so that a late write error leaves the target untouched. On failure
  // `temporary_` stays set and the destructor removes that file.
  if (!file_.close() || ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  target_.clear();
  return true;
}

bool is_regular_file(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool file_exists(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0;
}

bool same_file(const std::string& first, const std::string& second) {
  // Device and inode number together identify a file, so hard links to one file count as the same.
  struct stat one {
  }, other{};
  return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool can_read_twice(const std::string& name) {
  if (is_regular_file(name) || !file_exists(name)) return true;
  report("ERROR: cannot read '%s' twice: it is not a regular file\n", name.c_str());
  return false;
}

std::string system_error_text() { return std::generic_category().message(errno); }

bool system_error_is_name_taken() { return errno == EEXIST; }

}  // namespace quorvel
