/*
 * Starts child programs with posix_spawnp and collects how they ended. The id of a child moves
 * from start into one ChildProcess, and whoever collects that child sets the id to 0, because the
 * system reports each end once. wait, wait_for_any, the destructor and move assignment rely on
 * this 0 to leave a collected child alone. The waiting itself goes through wait_for, which turns
 * the raw status into an ExitStatus.
 */
#include "lib/platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <utility>
#include <vector>

#include "lib/platform/text.h"

namespace quorvel {
namespace {

constexpr pid_t kAnyChild = -1;
// The number is -1 and not 0, so that succeeded() is false for a child whose end could not be
// learned.
constexpr ExitStatus kLostChild{.killed = false, .number = -1};

// The id of the child that ended, negative when there is none to wait for.
pid_t wait_for(pid_t id, ExitStatus& status) {
  int raw = 0;
  pid_t ended = 0;
  // A signal handler that runs during the wait makes waitpid fail with EINTR although the child is
  // still there, so the call is repeated.
  do {
    ended = ::waitpid(id, &raw, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended < 0) {
    status = kLostChild;
  } else if (WIFSIGNALED(raw)) {
    status = {.killed = true, .number = WTERMSIG(raw)};
  } else {
    // With no options waitpid returns only for children that have ended, so one that no signal
    // killed has exited. Only the low eight bits of its exit code arrive: exit(256) reads as 0.
    status = {.killed = false, .number = WEXITSTATUS(raw)};
  }
  return ended;
}

}  // namespace

std::string ExitStatus::describe() const {
  return format_text(killed ? "signal %d" : "exit code %d", number);
}

std::optional<ChildProcess> ChildProcess::start(const std::string& program,
                                                std::span<const std::string> arguments,
                                                const File* input, const File* output) {
  // posix_spawnp takes pointers to writable characters, so the arguments are copied. The pointers
  // in argv lead into these strings, which must stay unchanged until the spawn is done.
  std::vector<std::string> words(arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A process that inherited an ignored SIGCHLD would never learn how its children ended.
  std::signal(SIGCHLD, SIG_DFL);

  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  // No file means nothing to redirect, which counts as success and leaves the child with the
  // parent's stream.
  const auto redirect = [&actions](const File* file, int target) {
    return !file || ::posix_spawn_file_actions_adddup2(&actions, file->descriptor(), target) == 0;
  };
  pid_t id = 0;
  // The chain stops at the first step that fails, so no child starts with only half of its
  // redirections. The actions are destroyed on either path.
  const bool started =
      redirect(input, STDIN_FILENO) && redirect(output, STDOUT_FILENO) &&
      ::posix_spawnp(&id, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  ::posix_spawn_file_actions_destroy(&actions);
  if (!started) return std::nullopt;
  return ChildProcess(id);
}

ChildProcess::Finished ChildProcess::wait_for_any(std::span<ChildProcess> children) {
  while (true) {
    ExitStatus status;
    const pid_t ended = wait_for(kAnyChild, status);
    // When there is nothing left to wait for, the first child is answered as lost; looking for a
    // negative id would find none and repeat the loop forever. This is why the span must not be
    // empty.
    const auto child =
        ended < 0 ? children.begin() : std::ranges::find(children, ended, &ChildProcess::id_);
    // The child belongs to nobody in the span. Its end is collected all the same and cannot be
    // waited for again.
    if (child == children.end()) continue;
    // The system may give a collected id to a new process, so it must not be waited for again. The
    // stored status answers later calls of wait().
    child->id_ = 0;
    child->status_ = status;
    return {static_cast<size_t>(child - children.begin()), status};
  }
}

// The source is left with id 0, so its destructor does not wait for a child that it no longer
// holds.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  // Blocks until the child held so far has ended; overwriting its id would leave it uncollected.
  wait();
  id_ = std::exchange(other.id_, 0);
  status_ = other.status_;
  return *this;
}

ChildProcess::~ChildProcess() { wait(); }

ExitStatus ChildProcess::wait() {
  // The id is cleared as the wait begins, so a second call skips it and returns the stored status.
  if (id_ != 0) wait_for(std::exchange(id_, 0), status_);
  return status_;
}

int current_process_id() { return ::getpid(); }

std::string executable_directory() {
  std::error_code error;
  // The link leads to the program's file: for "/opt/q/Brendox" the answer is "/opt/q/", as joining
  // an empty name adds the closing slash.
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "./" : (path.parent_path() / "").string();
}

}  // namespace quorvel
