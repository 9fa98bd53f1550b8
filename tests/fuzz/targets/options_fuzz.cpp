#include <cstdlib>
#include <memory>
#include <string>

#include "options/filter/point_filter.h"
#include "options/transform/point_transform.h"
#include "point/point_record.h"
#include "point/quenza_setup.h"
#include "point/raw_items.h"
#include "targets/fuzz_targets.h"

namespace quorvel {
namespace {

// What an input opener makes of the filter and transform options.
struct Languages {
  std::unique_ptr<LASpointFilter> filter = std::make_unique<LASpointFilter>();
  std::unique_ptr<LASpointTransform> transform = std::make_unique<LASpointTransform>();

  bool parse(Arguments arguments) {
    if (!filter->parse(arguments) || !transform->parse(arguments)) return false;
    if (transform->filtered()) transform->set_filter(std::move(filter));
    if (!filter) filter = std::make_unique<LASpointFilter>();
    return true;
  }
  Arguments print_back() const {
    Arguments arguments = filter->option_arguments();
    const Arguments more = transform->option_arguments();
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
};

// Each line of the input is one argument.
Arguments arguments_of(std::span<const uint8_t> data) {
  Arguments arguments(1);
  for (const uint8_t byte : data) {
    if (byte == '\n') {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(byte));
    }
  }
  return arguments;
}

// Points of this layout whose records are the bytes of the input, in turn.
void edit_points(Languages& languages, std::span<const uint8_t> data, uint8_t point_type) {
  constexpr int kPoints = 4;
  const LASscaleOffset scaling;
  LASpointRecord point;
  if (data.empty() || !point.init_for_type(&scaling, point_type, base_point_size(point_type))) {
    return;
  }
  std::vector<uint8_t> record(point.total_point_size);
  size_t next = 0;
  for (int i = 0; i < kPoints; ++i) {
    for (uint8_t& byte : record) byte = data[next++ % data.size()];
    unpack_record(point.items, record.data(), point);
    if (!languages.filter->rejects(point)) languages.transform->transform(point);
  }
}

}  // namespace

void fuzz_options(std::span<const uint8_t> data) {
  Languages languages;
  if (!languages.parse(arguments_of(data))) return;
  // What prints back must parse again into the same: the manager hands it to every run.
  const Arguments printed = languages.print_back();
  Languages again;
  if (!again.parse(printed) || again.print_back() != printed) std::abort();
  for (const uint8_t point_type : {uint8_t{3}, uint8_t{10}})
    edit_points(languages, data, point_type);
}

}  // namespace quorvel
