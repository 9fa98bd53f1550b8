#include "formats/archive.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"

namespace quorvel {
namespace {

struct Decompressor {
  std::vector<std::string> command;
  bool reads_standard_input = false;
};

// The name in a form that no decompressor takes for an option or for a list of names.
std::string as_operand(const std::string& name) {
  return name.starts_with('-') || name.starts_with('@') ? "./" + name : name;
}

std::optional<Decompressor> decompressor_for(const std::string& name) {
  if (name.ends_with(".gz")) return Decompressor{{"gzip", "-d"}, true};
  if (name.ends_with(".zip")) return Decompressor{{"unzip", "-p", as_operand(name)}};
  if (name.ends_with(".7z")) return Decompressor{{"7z", "e", "-so", as_operand(name)}};
  if (name.ends_with(".rar")) return Decompressor{{"unrar", "p", "-ierr", as_operand(name)}};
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

std::unique_ptr<ByteStreamIn> open_pipe(const Decompressor& decompressor, const File& archive,
                                        int buffer_size) {
  std::optional<File::Pipe> pipe = File::create_pipe();
  if (!pipe) {
    report("could not create pipe\n");
    return nullptr;
  }
  // A child that asks for a password must not take it from this program's input.
  const std::optional<File> nothing = File::open_for_reading("/dev/null");
  const File& input = decompressor.reads_standard_input || !nothing ? archive : *nothing;
  const std::string& program = decompressor.command.front();
  std::optional<ChildProcess> child =
      ChildProcess::start(program, decompressor.command, &input, &pipe->write_end);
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
  const std::optional<Decompressor> decompressor = decompressor_for(name);
  if (!decompressor) return FileByteStreamIn::open(name, buffer_size);
  const std::optional<File> archive = File::open_for_reading(name);
  return archive ? open_pipe(*decompressor, *archive, buffer_size) : nullptr;
}

}  // namespace quorvel
