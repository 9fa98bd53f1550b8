/*
 * Changes points in place through an ordered list of operations, optionally limited by a filter to
 * the points it lets through.
 */
#include "lib/options/transform/point_transform.h"

namespace quorvel {

void LASpointTransform::usage() {}

bool LASpointTransform::parse(Arguments& /*arguments*/) { return true; }

void LASpointTransform::transform(LASpointRecord& point) {
  // A rejected point stays wholly unchanged, the stamp included.
  if (filter_ && filter_->rejects(point)) return;
  for (const auto& op : ops_) op->transform(point);
  // Comes last, so it overrides a source ID set by an operation.
  if (stamp_) point.point_source_ID = *stamp_;
}

void LASpointTransform::reset() {
  if (filter_) filter_->reset();
  for (const auto& op : ops_) op->reset();
}

uint32_t LASpointTransform::needed_layers() const {
  uint32_t layers = filter_ ? filter_->needed_layers() : 0;
  for (const auto& op : ops_) layers |= op->needed_layers();
  return layers;
}

std::string LASpointTransform::print_options() const { return {}; }

Arguments LASpointTransform::option_arguments() const { return {}; }

}  // namespace quorvel
