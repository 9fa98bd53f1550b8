/*
 * Reduces a finished result to a given number of evenly spaced lines by copying them to a second
 * pending file, which then takes the name. The result comes either from a pending file through its
 * handle or from a file that already has the name; both ways join in thin_stream. Each failure
 * returns before the publishing step succeeds, so the name keeps its old content.
 */
#include "measure/result_thinning.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/stopwatch.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

void report_not_regular(const std::string& name) {
  report("ERROR: cannot thin '%s' with '-max_number': it is not a regular file\n", name.c_str());
}

// Copies the header and the kept lines from `in` to `out`. False after an error message.
bool copy_kept_lines(ByteStreamIn& in, ByteStreamOut& out, const std::string& name, uint32_t keep,
                     uint32_t check_points, std::string_view header) {
  std::string line;
  int number = 0;
  // Each round reads one line to pass over it and writes the matching piece of the header text,
  // which keeps the reader in step. For "ab\ncd\n" the pieces end at 3 and 6. A last piece without
  // a line break ends at the header's size, and an empty header skips the loop.
  for (size_t begin = 0; begin < header.size(); ++number) {
    const size_t end = std::min(header.find('\n', begin), header.size() - 1) + 1;
    if (!in.read_line(line)) {
      report("ERROR: cannot read header line %d of output file '%s'.\n", number + 1, name.c_str());
      return false;
    }
    if (!out.write_text(header.substr(begin, end - begin))) {
      report("ERROR: cannot rewrite header line %d to output file '%s'.\n", number + 1,
             name.c_str());
      return false;
    }
    begin = end;
  }
  const uint32_t gap = check_points / keep;
  uint32_t longer_gaps = check_points % keep;
  uint32_t countdown = gap;
  while (in.read_line(line)) {
    if (countdown != 1) {
      --countdown;
      continue;
    }
    if (!out.write_text(line) || !out.write_byte('\n')) {
      report("ERROR: cannot rewrite header to output file '%s'.\n", name.c_str());
      return false;
    }
    // The remainder is smaller than keep, so the steps after the first kept line are enough to use
    // up every longer gap.
    countdown = gap;
    if (longer_gaps > 0) {
      ++countdown;
      --longer_gaps;
    }
  }
  // Reading stops in the same way at the end and at an error. Without this question a result cut
  // short would be published as complete.
  if (in.failed()) {
    report("ERROR: cannot read output file '%s'.\n", name.c_str());
    return false;
  }
  return true;
}

// Thins the result that `result` reads from its start, as thin_result does.
bool thin_stream(ByteStreamIn& result, const std::string& name, uint32_t keep,
                 uint32_t check_points, std::string_view header, bool verbose) {
  Stopwatch stopwatch;
  if (verbose) report("\nkeeping only %u of %u check points.\n", keep, check_points);
  // Asked again although run_quorvel asks before measuring, because what stands under the name may
  // have changed during the run.
  if (!can_thin_result_file(name)) return false;
  std::optional<PendingFile> thinned = PendingFile::create(name);
  // A file that is not pending would write straight to the name, and a failure halfway could no
  // longer leave the old content in place.
  if (!thinned || !thinned->is_pending()) {
    report("ERROR: cannot create the thinned output file for '%s'.\n", name.c_str());
    return false;
  }
  FileByteStreamOut out(thinned->handle());
  // The order matters: the copy has to be complete and the stream closed without error before the
  // new file may take the name.
  if (!copy_kept_lines(result, out, name, keep, check_points, header) || !out.close() ||
      !publish_result(*thinned, name)) {
    return false;
  }
  if (verbose) report("took %g secs.\n", stopwatch.lap());
  return true;
}

}  // namespace

bool can_thin_result_file(const std::string& name) {
  if (!file_exists(name) || is_regular_file(name)) return true;
  report_not_regular(name);
  return false;
}

bool publish_result(PendingFile& result, const std::string& name) {
  if (result.publish()) return true;
  report("ERROR: cannot give the result its name '%s' (%s)\n", name.c_str(),
         system_error_text().c_str());
  return false;
}

// Only reads the full result and never publishes it; the file that gets the name is the thinned
// one made in thin_stream.
bool thin_result(const PendingFile& result, const std::string& name, uint32_t keep,
                 uint32_t check_points, std::string_view header, bool verbose) {
  File whole = result.handle();
  // The reading has to begin at the header, whatever position the writing left behind.
  if (!result.is_pending() || !whole.seek(0)) {
    report_not_regular(name);
    return false;
  }
  FileByteStreamIn in(std::move(whole));
  return thin_stream(in, name, keep, check_points, header, verbose);
}

bool thin_result_file(const std::string& name, uint32_t keep, uint32_t check_points,
                      std::string_view header, bool verbose) {
  // The kind of file is asked before opening, since opening a pipe for reading can block until
  // something writes to it.
  const std::unique_ptr<FileByteStreamIn> in =
      is_regular_file(name) ? FileByteStreamIn::open(name) : nullptr;
  if (!in) {
    // Prints the line that thin_stream would have begun with, so that the error follows the same
    // progress text.
    if (verbose) report("\nkeeping only %u of %u check points.\n", keep, check_points);
    report_not_regular(name);
    return false;
  }
  return thin_stream(*in, name, keep, check_points, header, verbose);
}

}  // namespace quorvel
