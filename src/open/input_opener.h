#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/reader.h"
#include "open/input_options.h"

namespace quorvel {

// Gives the reader the index that lies beside its file, if there is one that can be read.
void attach_index(LASreader& reader, const std::string& point_file_name);

// Turns a command line into readers: `parse` once, then `open` while `has_input`. All readers share
// the opener's filter and transform, so it must outlive them.
class LASinputOpener {
 public:
  InputOptions options;

  // Consumes the reader, filter and transform options. False after an error message. At a "-h" it
  // prints their usage, leaves the "-h" and everything after it alone, and succeeds.
  bool parse(Arguments& arguments);

  // Adds the files that a name or wildcard stands for.
  bool add_file_name(const std::string& pattern) {
    return options.files.add_matching(pattern, false);
  }
  size_t file_name_count() const { return options.files.names().size(); }
  const std::string& file_name_at(size_t index) const { return options.files.names()[index]; }
  std::string bare_file_name_at(size_t index) const;
  // The name opened last, else the first name, else "stdin".
  std::string current_file_name() const;

  // The fields that the caller needs; those of filter and transform are added. Call after `parse`.
  void set_decompression_mask(uint32_t mask);

  // Null when there is none.
  const LASpointFilter* filter() const { return filter_.get(); }
  const LASpointTransform* transform() const { return transform_.get(); }

  bool has_input() const { return next_file_index_ < file_name_count() || options.use_stdin; }
  // The next input. Null when none is left, or after an error message.
  std::unique_ptr<LASreader> open();
  // This input instead. With `rewind` the list of names starts over.
  std::unique_ptr<LASreader> open(const std::string& file_name, bool rewind = false);

  // Gives filter and transform the state they had when this reader was opened. Opening does that
  // itself; it is needed when several readers are opened before the first is read.
  void prepare_for(const LASreader& reader);

  // For an input opened before the one ahead of it is read: the openings from now on leave out the
  // readers that write the points on (-stored, -pipe_on) until `write_on` adds them. Its points
  // then follow those of the input ahead, and an opening that is given up writes nothing.
  void defer_writing_on() { writing_deferred_ = true; }
  // The reader opened last, wrapped as its opening would have wrapped it. Null after an error
  // message.
  std::unique_ptr<LASreader> write_on(std::unique_ptr<LASreader> reader);

 private:
  bool reads_merged() const;
  std::unique_ptr<LASreader> open_merged();
  std::unique_ptr<LASreader> open_buffered();
  std::unique_ptr<LASreader> open_current_file();
  std::unique_ptr<LASreader> open_standard_input();
  ReaderSettings settings_for_opening() const;
  std::unique_ptr<LASreader> finish(std::unique_ptr<LASreader> reader,
                                    const std::optional<Area>& area, std::string_view kind);
  std::unique_ptr<LASreader> wrap_for_writing(std::unique_ptr<LASreader> reader,
                                              std::string_view kind) const;
  uint16_t flightline_number(size_t input_index) const;

  std::unique_ptr<LASpointFilter> filter_;
  std::unique_ptr<LASpointTransform> transform_;
  size_t next_file_index_ = 0;
  std::optional<std::string> last_file_name_;
  bool writing_deferred_ = false;
  std::string_view deferred_kind_;  // Of the reader opened last while writing was deferred.
};

}  // namespace quorvel
