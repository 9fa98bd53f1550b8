/*
 * Turns the parsed options into readers that are ready to be read. An opening takes the standard
 * input, merges the listed files, or opens one file, with its neighbours when a buffer is asked
 * for. These ways meet in `finish`, which resets the shared filter and transform, hands them over
 * with the chosen area, and adds the writing readers unless that is deferred. `next_file_index_`
 * stands one past the file taken from the list, and both flightline numbers and the choice of
 * neighbours count back from it. `last_file_name_` must be set before `open_current_file`, which
 * finds its name through it.
 */
#include "open/input_opener.h"

#include <cinttypes>
#include <utility>

#include "formats/txt_reader.h"
#include "las/rescaling_las_reader.h"
#include "open/buffered_reader.h"
#include "open/merged_reader.h"
#include "open/writing_reader.h"
#include "platform/file_names.h"
#include "platform/text.h"

namespace quorvel {
namespace {

// The rules or operations among the arguments; `parsed` stays null when there are none.
template <class Language>
bool parse_language(Arguments& arguments, std::unique_ptr<Language>& parsed) {
  // Cleared first, so a failed parse leaves null rather than the result of an earlier one. An
  // empty language stays null as well, so callers need to test the pointer alone.
  parsed.reset();
  auto language = std::make_unique<Language>();
  if (!language->parse(arguments)) return false;
  if (!language->empty()) parsed = std::move(language);
  return true;
}

// Of several areas the rectangle wins. A LAS file then prefers the tile, all else the circle.
std::optional<Area> choose_area(const InputOptions& options, bool prefer_tile) {
  if (options.inside_rectangle) return *options.inside_rectangle;
  if (options.inside_tile && (prefer_tile || !options.inside_circle)) return *options.inside_tile;
  if (options.inside_circle) return *options.inside_circle;
  return std::nullopt;
}

}  // namespace

// An index beside the file replaces one inside it. One that cannot be read is left out. One whose
// runs go on past the last point was made for another state of its file: it is used all the same,
// its runs read as far as the points go.
void attach_index(LASreader& reader, const std::string& point_file_name) {
  auto index = std::make_unique<LASindex>();
  const bool beside = index->read_for_file(point_file_name);
  // The reader may already hold an index from inside its file; it keeps that one when nothing
  // readable lies beside it.
  if (beside) reader.set_index(std::move(index));
  if (!reader.index()) return;
  const std::optional<uint32_t> last = reader.index()->last_point();
  // Points count from 0: in a file of 1000, a last interval that ends at 999 fits and one that
  // ends at 1000 is reported.
  if (!last || *last < reader.point_count) return;
  const std::string index_name =
      beside ? format_text("'%s'", LASindex::file_name_for(point_file_name).c_str())
             : format_text("inside '%s'", point_file_name.c_str());
  report("WARNING: index %s is stale: its last interval ends at point %u, but the file has %" PRId64
         " points\n",
         index_name.c_str(), *last, reader.point_count);
}

bool LASinputOpener::parse(Arguments& arguments) {
  const ParseOutcome outcome = parse_input_options(arguments, options);
  if (outcome == ParseOutcome::kHelpWanted) {
    LASpointFilter::usage();
    LASpointTransform::usage();
    print_input_usage();
    return true;
  }
  if (outcome == ParseOutcome::kFailed || !parse_language(arguments, filter_) ||
      !parse_language(arguments, transform_)) {
    return false;
  }
  // A transform that works on filtered points takes the filter over. `filter_` is null from then
  // on, so the readers get no filter and go on delivering the points that it rejects.
  if (transform_ && transform_->filtered()) transform_->set_filter(std::move(filter_));
  if (options.files_are_flightlines != 0 || options.apply_file_source_ID) {
    // Setting the point source is a transform's work, so one is made even if the arguments named
    // none. The 0 holds the place until `prepare_for` puts in the number of the reader at hand.
    if (!transform_) transform_ = std::make_unique<LASpointTransform>();
    transform_->set_point_source(0);
  }
  return true;
}

std::string LASinputOpener::bare_file_name_at(size_t index) const {
  return std::string(bare_file_name(file_name_at(index)));
}

std::string LASinputOpener::current_file_name() const {
  // The argument of `value_or` is worked out even when a name is set, so the count has to be
  // tested before the first name is touched.
  return last_file_name_.value_or(file_name_count() > 0 ? file_name_at(0) : "stdin");
}

void LASinputOpener::set_decompression_mask(uint32_t mask) {
  // Adds the fields that the filter and transform look at, as they would otherwise work on fields
  // that were not decoded.
  if (filter_) mask |= filter_->needed_layers();
  if (transform_) mask |= transform_->needed_layers();
  options.las.decompression_mask = mask;
}

std::unique_ptr<LASreader> LASinputOpener::open() {
  // The flag is used up here, even when listed files take precedence. `has_input` would otherwise
  // stay true after the standard input was read.
  const bool use_stdin = std::exchange(options.use_stdin, false);
  if (file_name_count() == 0) return use_stdin ? open_standard_input() : nullptr;
  if (next_file_index_ == file_name_count()) return nullptr;
  if (reads_merged()) return open_merged();
  last_file_name_ = file_name_at(next_file_index_++);
  return open_current_file();
}

std::unique_ptr<LASreader> LASinputOpener::open(const std::string& file_name, bool rewind) {
  options.use_stdin = false;
  if (reads_merged()) return open_merged();
  last_file_name_ = file_name;
  // Without `rewind` the place in the list stays as it was, and a later `open()` carries on from
  // there.
  if (rewind) next_file_index_ = 0;
  return open_current_file();
}

// A single name is read the normal way.
bool LASinputOpener::reads_merged() const { return options.merged && file_name_count() >= 2; }

std::unique_ptr<LASreader> LASinputOpener::open_merged() {
  auto merged = std::make_unique<LASreaderMerged>(settings_for_opening());
  for (const std::string& name : options.files.names()) merged->add_file_name(name);
  // Merging uses up the whole list. The index moves before the opening is tried, so a failure is
  // not met again by a caller that loops on `has_input`.
  next_file_index_ = file_name_count();
  if (!merged->open()) {
    report("ERROR: cannot open lasreadermerged with %zu file names\n", file_name_count());
    return nullptr;
  }
  if (options.files_are_flightlines != 0) {
    merged->set_files_are_flightlines(options.files_are_flightlines);
  }
  if (options.apply_file_source_ID) merged->set_apply_file_source_ID(true);
  return finish(std::move(merged), choose_area(options, false), "merged");
}

// The neighbours are the other inputs, the current one excepted, and those named as neighbours.
std::unique_ptr<LASreader> LASinputOpener::open_buffered() {
  const std::string name = current_file_name();
  auto buffered = std::make_unique<LASreaderBuffered>(settings_for_opening(), options.buffered);
  // The result can be ignored: a name that is refused leaves the main name empty, and `open` fails
  // on that. A refused neighbour is reported and left out.
  buffered->add_main_file_name(name);
  const std::vector<std::string>& files = options.files.names();
  // Tells whether the current file is the list entry taken last. It is then skipped by position:
  // with a, b and c listed and an index of 2, b is the file, and a and c are its neighbours.
  const bool listed = next_file_index_ > 0 && next_file_index_ <= files.size() &&
                      files[next_file_index_ - 1] == name;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!(listed && i == next_file_index_ - 1)) buffered->add_neighbor_file_name(files[i]);
  }
  for (const std::string& neighbor : options.neighbors.names()) {
    // Compared by name, since a file that also turns up among its own neighbours would deliver
    // points twice.
    if (neighbor != name) buffered->add_neighbor_file_name(neighbor);
  }
  // Needed before `open`, which already reads the neighbours through both. `finish` resets them
  // before the file's own points are read.
  buffered->set_filter(filter_.get());
  buffered->set_transform(transform_.get());
  if (!buffered->open()) {
    report("ERROR: cannot open lasreaderbuffered with %zu file names\n",
           options.neighbors.names().size() + file_name_count());
    return nullptr;
  }
  return finish(std::move(buffered), choose_area(options, false), "buffered");
}

std::unique_ptr<LASreader> LASinputOpener::open_current_file() {
  // A buffer needs something to take points from. With one file and no named neighbours the size
  // is ignored and the file is read the normal way.
  if (options.buffered > 0 && (file_name_count() >= 2 || !options.neighbors.names().empty())) {
    return open_buffered();
  }
  const std::string name = current_file_name();
  const ReaderKind& kind = reader_kind_of(name);
  std::unique_ptr<LASreader> reader = kind.open(name, settings_for_opening());
  if (!reader) {
    report("ERROR: cannot open lasreader%s with file name '%s'\n", kind.name, name.c_str());
    return nullptr;
  }
  if (kind.is("las") || kind.is("bin") || kind.is("qfit")) attach_index(*reader, name);
  if (options.files_are_flightlines != 0) {
    // Must come before `finish`, where `prepare_for` passes the stamp to the transform. With a
    // start of 5 and an index of 0, the third file gets 5 + 0 + 2 = 7.
    reader->point_source_stamp = reader->header.file_source_ID =
        flightline_number(next_file_index_ - 1);
  } else if (options.apply_file_source_ID && kind.is("las")) {
    reader->point_source_stamp = reader->header.file_source_ID;
  }
  return finish(std::move(reader), choose_area(options, kind.is("las")), kind.name);
}

// Points that are written on must be whole: every layer is decoded.
ReaderSettings LASinputOpener::settings_for_opening() const {
  // Copies just the settings part of the options, so that asking for all layers does not overwrite
  // the mask the caller set.
  ReaderSettings settings = static_cast<const ReaderSettings&>(options);
  if (options.stored || options.pipe_on) settings.las.decompression_mask = LAYER_ALL;
  return settings;
}

std::unique_ptr<LASreader> LASinputOpener::open_standard_input() {
  if (options.itxt) {
    auto reader = std::make_unique<LASreaderTXT>();
    reader->preset_scale_factors(options.rescaling.scale_factors);
    reader->preset_offsets(options.rescaling.offsets);
    TextSettings text = options.text;
    // Turned off in the copy for this stream, whatever `-populate` said; text files opened by name
    // keep the option.
    text.populate_header = false;
    if (!reader->open_stdio(text)) {
      report("ERROR: cannot open lasreadertxt with file name '%s'\n", current_file_name().c_str());
      return nullptr;
    }
    // The standard input is the first and only flightline.
    if (options.files_are_flightlines != 0) {
      reader->point_source_stamp = reader->header.file_source_ID = flightline_number(0);
    }
    return finish(std::move(reader), choose_area(options, false), text_reader_kind().name);
  }
  auto reader = make_las_reader({options.rescaling.scale_factors, options.rescaling.offsets});
  if (!reader->open_stdio()) {
    report("ERROR: cannot open lasreaderlas from stdin \n");
    return nullptr;
  }
  return finish(std::move(reader), choose_area(options, false), "las from stdin");
}

std::unique_ptr<LASreader> LASinputOpener::finish(std::unique_ptr<LASreader> reader,
                                                  const std::optional<Area>& area,
                                                  std::string_view kind) {
  // Filter and transform are shared by all readers, so what the previous input left in them is
  // cleared before this one uses them.
  prepare_for(*reader);
  reader->set_filter(filter_.get());
  reader->set_transform(transform_.get());
  if (area) reader->set_area(*area);
  if (writing_deferred_) {
    // Keeps a view and not a copy, so the text behind `kind` has to last until `write_on`.
    deferred_kind_ = kind;
    return reader;
  }
  return wrap_for_writing(std::move(reader), kind);
}

std::unique_ptr<LASreader> LASinputOpener::write_on(std::unique_ptr<LASreader> reader) {
  // Ends the deferral for later openings too. As one kind is remembered, the reader passed in must
  // be the one opened last.
  writing_deferred_ = false;
  return wrap_for_writing(std::move(reader), deferred_kind_);
}

std::unique_ptr<LASreader> LASinputOpener::wrap_for_writing(std::unique_ptr<LASreader> reader,
                                                            std::string_view kind) const {
  // Standard input names its kind only where piping on fails.
  const std::string_view bare_kind = kind.substr(0, kind.find(' '));
  // With both options the storing reader is the inner one, and the piping reader draws its points
  // from it.
  if (options.stored) {
    auto stored = std::make_unique<LASreaderStored>();
    if (!stored->open(std::move(reader))) {
      report("ERROR: could not open lasreaderstored with lasreader%.*s\n",
             static_cast<int>(bare_kind.size()), bare_kind.data());
      return nullptr;
    }
    reader = std::move(stored);
  }
  if (options.pipe_on) {
    auto pipe_on = std::make_unique<LASreaderPipeOn>();
    if (!pipe_on->open(std::move(reader))) {
      report("ERROR: cannot open lasreaderpipeon with lasreader%.*s\n",
             static_cast<int>(kind.size()), kind.data());
      return nullptr;
    }
    reader = std::move(pipe_on);
  }
  return reader;
}

void LASinputOpener::prepare_for(const LASreader& reader) {
  if (filter_) filter_->reset();
  if (!transform_) return;
  transform_->reset();
  // The transform still holds the number of whichever reader was prepared last. When two files are
  // opened ahead, calling this for the first brings its own number back.
  if (reader.point_source_stamp) transform_->set_point_source(*reader.point_source_stamp);
}

// Of the input with this index, counted from 0.
uint16_t LASinputOpener::flightline_number(size_t input_index) const {
  // Added in 64 bits and then cut to 16: a start of 65535 with an index of 0 gives the second
  // input 65536, which becomes 0.
  const int64_t first =
      int64_t{options.files_are_flightlines} + options.files_are_flightlines_index;
  return static_cast<uint16_t>(first + static_cast<int64_t>(input_index));
}

}  // namespace quorvel
