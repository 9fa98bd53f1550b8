#include "formats/archive.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"

namespace quorvel {
namespace {

// Each decompressor reads the archive that this program opened, on its standard input. Those that
// seek in it open it again by this name, which leads to that very file: no name of the user's
// reaches them, to be taken for a pattern, a list of names or an option. A password prompt that
// reads the standard input reads the archive's bytes, never this program's input.
constexpr const char* kArchiveOnInput = "/dev/stdin";

std::optional<std::vector<std::string>> decompressor_for(const std::string& name) {
  using Command = std::vector<std::string>;
  if (ends_ignoring_case(name, ".gz")) return Command{"gzip", "-d"};
  if (ends_ignoring_case(name, ".zip")) return Command{"unzip", "-p", kArchiveOnInput};
  if (ends_ignoring_case(name, ".7z")) return Command{"7z", "e", "-so", kArchiveOnInput};
  if (ends_ignoring_case(name, ".rar")) return Command{"unrar", "p", "-ierr", kArchiveOnInput};
  return std::nullopt;
}

struct RunningDecompressor {
  ChildProcess child;
  std::string program;
  std::string archive;
};

// The order of the bases closes the pipe before the child is waited for, which ends a child whose
// output is no longer wanted.
class DecompressedStream final : private RunningDecompressor, public FileByteStreamIn {
 public:
  DecompressedStream(RunningDecompressor running, File pipe, int buffer_size)
      : RunningDecompressor(std::move(running)), FileByteStreamIn(std::move(pipe), buffer_size) {}

  bool failed() const override { return child_failed_ || FileByteStreamIn::failed(); }

 private:
  bool refill(size_t count) override {
    if (FileByteStreamIn::refill(count)) return true;
    if (!failed() && !child.wait().succeeded()) {
      report("ERROR: '%s' failed on '%s' (%s)\n", program.c_str(), archive.c_str(),
             child.wait().describe().c_str());
      child_failed_ = true;
    }
    return false;
  }

  bool child_failed_ = false;
};

std::unique_ptr<ByteStreamIn> open_pipe(const std::vector<std::string>& command,
                                        const File& archive, int buffer_size) {
  std::optional<File::Pipe> pipe = File::create_pipe();
  if (!pipe) {
    report("could not create pipe\n");
    return nullptr;
  }
  const std::string& program = command.front();
  std::optional<ChildProcess> child =
      ChildProcess::start(program, command, &archive, &pipe->write_end);
  if (!child) {
    report("ERROR: cannot start '%s' to read '%s'\n", program.c_str(), archive.name().c_str());
    return nullptr;
  }
  return std::make_unique<DecompressedStream>(
      RunningDecompressor{std::move(*child), program, archive.name()}, std::move(pipe->read_end),
      buffer_size);
}

}  // namespace

std::unique_ptr<ByteStreamIn> open_maybe_piped(const std::string& name, int buffer_size) {
  const std::optional<std::vector<std::string>> decompressor = decompressor_for(name);
  if (!decompressor) return FileByteStreamIn::open(name, buffer_size);
  const std::optional<File> archive = File::open_for_reading(name);
  return archive ? open_pipe(*decompressor, *archive, buffer_size) : nullptr;
}

}  // namespace quorvel
