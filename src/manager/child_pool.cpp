/*
 * Keeps up to a fixed number of child programs running and judges each by its exit and its result
 * file. start fills a free slot or waits for one, drain collects what is left, and both collect
 * through finish_one and finished, which count the failures. children_ and started_ are parallel
 * by slot and must change together. A stop signal is looked for before each start and ends in
 * stop_all.
 */
#include "manager/child_pool.h"

#include <utility>

#include "platform/file.h"
#include "platform/text.h"

namespace quorvel {

// The path is built from program_name_, so that member must stay declared before program_path_, as
// members are initialised in the order of their declaration.
ChildPool::ChildPool(const BatchOptions& options)
    : program_name_(options.cpu64 ? "Quorvel64" : "Quorvel"),
      program_path_(executable_directory() + program_name_),
      cores_(static_cast<size_t>(options.cores)),
      verbose_(options.verbose) {}

bool ChildPool::start(const Command& command, const std::string& output_name) {
  if (stop_signal() != 0) return false;
  // Until all slots are taken the next one is the end of the list; after that, the slot of a child
  // that has ended is used again. With two cores the first runs get slots 0 and 1, and the third
  // waits and gets, say, slot 0 if that run ends first.
  const std::optional<size_t> free_slot =
      children_.size() < cores_ ? children_.size() : finish_one(cores_);
  if (!free_slot) return false;
  const size_t slot = *free_slot;
  if (verbose_) report("starting %zu of %zu\n%s\n", slot + 1, cores_, command.text.c_str());
  // That message may have raised SIGPIPE, its reader having ended.
  if (stop_signal() != 0) {
    // The slot still holds a child that finish_one has already reported. Left there, drain would
    // report it, and count its failure, a second time.
    if (slot < children_.size()) vacate(slot);
    return false;
  }

  // The result file comes from the command and not from output_name, because a passed-on "-o" may
  // name another file.
  Started started{output_name, result_file_of(command), std::nullopt};
  // Must be read before the child starts, else the file of a quick run could be taken for one that
  // was there already.
  started.result_before = regular_file_version(started.result_file);
  Arguments arguments{program_name_};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  // A run that meets a bad option waits for ENTER, which must not stall the batch.
  const std::optional<File> no_input = File::open_for_reading("/dev/null");
  std::optional<ChildProcess> child =
      ChildProcess::start(program_path_, arguments, no_input ? &*no_input : nullptr);

  if (!child) {
    report("ERROR: cannot run '%s': %s\n", program_path_.c_str(), system_error_text().c_str());
    report("ERROR: call %zu of %zu failed. exiting ...\n", slot, cores_);
    if (slot < children_.size()) vacate(slot);
    return false;
  }
  // A slot inside the list belongs to a child that has ended and been reported, so both of its
  // entries are replaced.
  if (slot < children_.size()) {
    children_[slot] = std::move(*child);
    started_[slot] = std::move(started);
  } else {
    children_.push_back(std::move(*child));
    started_.push_back(std::move(started));
  }
  return true;
}

void ChildPool::drain() {
  while (!children_.empty() && stop_signal() == 0) {
    // Nothing is vacated when a stop signal cut the wait short; the loop condition then ends the
    // loop and stop_all takes over.
    if (const std::optional<size_t> slot = finish_one(children_.size())) vacate(*slot);
  }
  stop_all();
}

std::optional<size_t> ChildPool::finish_one(size_t slots) {
  const std::optional<ChildProcess::Finished> ended = ChildProcess::wait_for_any(children_);
  if (!ended) return std::nullopt;
  // Reports while started_ still holds the entry of this slot. The entry stays until the caller
  // vacates or refills it.
  finished(ended->index, ended->status, slots);
  return ended->index;
}

void ChildPool::finished(size_t slot, const ExitStatus& status, size_t slots) {
  if (verbose_) report("finished %zu of %zu\n", slot + 1, slots);
  const Started& run = started_[slot];
  if (!status.succeeded()) {
    report("ERROR: run for '%s' failed (%s)\n", run.output_name.c_str(), status.describe().c_str());
    // The exit is judged first, so a run that failed and also wrote no file counts once.
    ++failed_runs_;
  } else if (!wrote_result_file(run)) {
    report("ERROR: run for '%s' wrote no result file\n", run.output_name.c_str());
    ++failed_runs_;
  }
}

void ChildPool::stop_all() {
  // Every child gets the signal before the first wait, so they wind down side by side and not one
  // after another. After a normal drain the list is empty and nothing is sent.
  for (const ChildProcess& child : children_) child.send_signal(stop_signal());
  for (size_t slot = 0; slot < children_.size(); ++slot) {
    finished(slot, children_[slot].wait(), children_.size());
  }
  children_.clear();
  started_.clear();
}

// A file that was there before the run counts only where the run has written it anew.
bool ChildPool::wrote_result_file(const Started& run) {
  // Without a file now the run has failed. Without one before, result_before is empty and differs
  // from every version, so a new file counts.
  const std::optional<FileVersion> now = regular_file_version(run.result_file);
  return now && now != run.result_before;
}

// Swapping with the last entry avoids shifting the others, but gives the last child a new slot
// number. A slot remembered from before may then mean another run.
void ChildPool::vacate(size_t slot) {
  std::swap(children_[slot], children_.back());
  std::swap(started_[slot], started_.back());
  children_.pop_back();
  started_.pop_back();
}

}  // namespace quorvel
