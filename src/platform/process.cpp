#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/caught_signals.h"
#include "platform/text.h"

namespace {

// The first stop signal that arrived while a StopSignals lives; 0 for none.
volatile std::sig_atomic_t stop_signal_received = 0;
// Whether a SIGPIPE arrived among them, first or not.
volatile std::sig_atomic_t pipe_without_reader = 0;

}  // namespace

// Signal handlers, of C linkage as the system calls them. They do nothing that is unsafe there.
extern "C" {
static void record_stop_signal(int signal) {
  if (stop_signal_received == 0) stop_signal_received = signal;
  if (signal == SIGPIPE) pipe_without_reader = 1;
}
// Only wakes the waiting for a child's end.
static void note_child_end(int /*signal*/) {}
}

namespace quorvel {
namespace {

constexpr pid_t kAnyChild = -1;
constexpr ExitStatus kLostChild{.killed = false, .number = -1};
constexpr std::array kStopSignals{SIGHUP, SIGINT, SIGPIPE, SIGTERM};
constexpr int kExitCodeOfSignalBase = 128;

// The id of the child that ended, negative when there is none to wait for, 0 when `options` has
// WNOHANG and none has ended yet.
pid_t wait_for(pid_t id, ExitStatus& status, int options = 0) {
  int raw = 0;
  pid_t ended = 0;
  do {
    ended = ::waitpid(id, &raw, options);
  } while (ended < 0 && errno == EINTR);
  if (ended == 0) return ended;
  if (ended < 0) {
    status = kLostChild;
  } else if (WIFSIGNALED(raw)) {
    status = {.killed = true, .number = WTERMSIG(raw)};
  } else {
    status = {.killed = false, .number = WEXITSTATUS(raw)};
  }
  return ended;
}

// Nothing, with the reason where system_error_text() finds it.
std::optional<ChildProcess> failed_to_start(int error) {
  errno = error;
  return std::nullopt;
}

// While it lives, the end of a child and the stop signals are held back, so that the waiting can
// look for an ended child and a stop signal, and only then sleep until one of them comes: one that
// comes in between is not missed.
class HeldSignals {
 public:
  HeldSignals() {
    struct sigaction on_child_end {};
    on_child_end.sa_handler = note_child_end;
    sigemptyset(&on_child_end.sa_mask);
    ::sigaction(SIGCHLD, &on_child_end, &child_end_before_);

    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGCHLD);
    for (const int signal : kStopSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &mask_before_);
    sleeping_mask_ = mask_before_;
    sigdelset(&sleeping_mask_, SIGCHLD);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  ~HeldSignals() {
    ::sigprocmask(SIG_SETMASK, &mask_before_, nullptr);
    ::sigaction(SIGCHLD, &child_end_before_, nullptr);
  }

  // Until a signal that was held back has been handled.
  void sleep() const { ::sigsuspend(&sleeping_mask_); }

 private:
  struct sigaction child_end_before_ {};
  sigset_t mask_before_{};
  sigset_t sleeping_mask_{};
};

}  // namespace

std::string ExitStatus::describe() const {
  return format_text(killed ? "signal %d" : "exit code %d", number);
}

std::optional<ChildProcess> ChildProcess::start(const std::string& program,
                                                std::span<const std::string> arguments,
                                                const File* input, const File* output) {
  std::vector<std::string> words(arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A process that inherited an ignored SIGCHLD would never learn how its children ended.
  std::signal(SIGCHLD, SIG_DFL);

  // Each step answers an error number, 0 for none; the spawning's tells of a failed exec too.
  posix_spawn_file_actions_t actions;
  int error = ::posix_spawn_file_actions_init(&actions);
  if (error != 0) return failed_to_start(error);
  const auto redirect = [&actions](const File* file, int target) {
    return file ? ::posix_spawn_file_actions_adddup2(&actions, file->descriptor(), target) : 0;
  };
  pid_t id = 0;
  error = redirect(input, STDIN_FILENO);
  if (error == 0) error = redirect(output, STDOUT_FILENO);
  if (error == 0) {
    error = ::posix_spawnp(&id, program.c_str(), &actions, nullptr, argv.data(), environ);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return failed_to_start(error);
  return ChildProcess(id);
}

std::optional<ChildProcess::Finished> ChildProcess::wait_for_any(std::span<ChildProcess> children) {
  const HeldSignals held;
  while (stop_signal_received == 0) {
    ExitStatus status;
    const pid_t ended = wait_for(kAnyChild, status, WNOHANG);
    if (ended == 0) {
      held.sleep();
      continue;
    }
    const auto child =
        ended < 0 ? children.begin() : std::ranges::find(children, ended, &ChildProcess::id_);
    if (child == children.end()) continue;
    child->id_ = 0;
    child->status_ = status;
    return Finished{static_cast<size_t>(child - children.begin()), status};
  }
  return std::nullopt;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  wait();
  id_ = std::exchange(other.id_, 0);
  status_ = other.status_;
  return *this;
}

ChildProcess::~ChildProcess() { wait(); }

ExitStatus ChildProcess::wait() {
  if (id_ != 0) wait_for(std::exchange(id_, 0), status_);
  return status_;
}

void ChildProcess::send_signal(int signal) const {
  if (id_ != 0) ::kill(id_, signal);
}

StopSignals::StopSignals() {
  stop_signal_received = 0;
  pipe_without_reader = 0;
  // Whatever the program was doing goes on; it looks for the signal where it waits.
  caught_ = std::make_unique<CaughtSignals>(kStopSignals, record_stop_signal, SA_RESTART);
}

StopSignals::~StopSignals() {
  caught_.reset();
  if (pipe_without_reader != 0) std::signal(SIGPIPE, SIG_IGN);
  stop_signal_received = 0;
  pipe_without_reader = 0;
}

int StopSignals::received() const { return stop_signal_received; }

int exit_code_for_signal(int signal) { return kExitCodeOfSignalBase + signal; }

int current_process_id() { return ::getpid(); }

std::string executable_directory() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "./" : (path.parent_path() / "").string();
}

}  // namespace quorvel
