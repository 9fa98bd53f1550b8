/*
 * Builds an ordered list of point edits from options and runs it on one point at a time. parse()
 * lets the rows of a shared option table append operations, and transform() applies them in that
 * order, so a later edit sees the result of an earlier one. A filter, when there is one, decides
 * for each point whether anything is edited. The point source stamp is kept beside the list, at a
 * place fixed by the first set_point_source() call, so the operations should be complete by then.
 * Printing turns the filter and the operations back into options.
 */
#include "options/transform/point_transform.h"

#include <algorithm>

#include "options/transform/transform_table.h"

namespace quorvel {
namespace {

// Built at the first call and then shared by every transform, since the rows hold no state of a
// single parse.
const std::vector<TransformOption>& transform_options() {
  static const std::vector<TransformOption> table = [] {
    std::vector<TransformOption> all;
    for (auto family : {coordinate_operations, value_operations, classification_operations,
                        source_and_time_operations, attribute_operations}) {
      // Each family returns a fresh vector, so its rows can be moved out instead of copied.
      std::ranges::move(family(), std::back_inserter(all));
    }
    // Sets a flag and builds no operation, so a transform given this word alone is still empty().
    all.push_back(custom({"-filtered_transform"}, "",
                         [](const TransformOption&, OptionArguments&, TransformParse& parse) {
                           parse.filtered = true;
                           return Outcome::kBuilt;
                         }));
    return all;
  }();
  return table;
}

}  // namespace

// Also handed to parse_with_table() by parse(). The text is the format string of report(), so a
// percent sign added to it has to be doubled.
void LASpointTransform::usage() {
  report(
      "Transform coordinates.\n"
      "  -translate_x -2.5\n"
      "  -scale_z 0.3048\n"
      "  -rotate_xy 15.0 620000 4100000 (angle + origin)\n"
      "  -translate_xyz 0.5 0.5 0\n"
      "  -translate_then_scale_y -0.5 1.001\n"
      "  -transform_helmert -199.87,74.79,246.62\n"
      "  -transform_helmert 598.1,73.7,418.2,0.202,0.045,-2.455,6.7\n"
      "  -transform_affine 0.9999652,0.903571,171.67,736.26\n"
      "  -switch_x_y -switch_x_z -switch_y_z\n"
      "  -clamp_z_below 70.5\n"
      "  -clamp_z 70.5 72.5\n"
      "  -copy_attribute_into_z 0\n"
      "  -add_attribute_to_z 1\n"
      "  -add_scaled_attribute_to_z 1 -1.2\n"
      "  -copy_intensity_into_z\n"
      "Transform raw xyz integers.\n"
      "  -translate_raw_z 20\n"
      "  -translate_raw_xyz 1 1 0\n"
      "  -translate_raw_xy_at_random 2 2\n"
      "  -clamp_raw_z 500 800\n"
      "Transform intensity.\n"
      "  -set_intensity 0\n"
      "  -scale_intensity 2.5\n"
      "  -translate_intensity 50\n"
      "  -translate_then_scale_intensity 0.5 3.1\n"
      "  -clamp_intensity 0 255\n"
      "  -clamp_intensity_above 255\n"
      "  -copy_RGB_into_intensity\n"
      "  -copy_NIR_into_intensity\n"
      "  -copy_attribute_into_intensity 0\n"
      "  -bin_gps_time_into_intensity 0.5\n"
      "Transform scan_angle.\n"
      "  -scale_scan_angle 1.944445\n"
      "  -translate_scan_angle -5\n"
      "  -translate_then_scale_scan_angle -0.5 2.1\n"
      "Change the return number or return count of points.\n"
      "  -repair_zero_returns\n"
      "  -set_return_number 1\n"
      "  -set_extended_return_number 10\n"
      "  -change_return_number_from_to 2 1\n"
      "  -set_number_of_returns 2\n"
      "  -change_number_of_returns_from_to 0 2\n"
      "Modify the classification.\n"
      "  -set_classification 2\n"
      "  -set_extended_classification 41\n"
      "  -change_classification_from_to 2 4\n"
      "  -classify_z_below_as -5.0 7\n"
      "  -classify_z_above_as 70.0 7\n"
      "  -classify_z_between_as 2.0 5.0 4\n"
      "  -classify_intensity_above_as 200 9\n"
      "  -classify_intensity_below_as 30 11 \n"
      "  -classify_intensity_between_as 500 900 15\n"
      "  -classify_attribute_below_as 0 -5.0 7\n"
      "  -classify_attribute_above_as 1 70.0 7\n"
      "  -classify_attribute_between_as 1 2.0 5.0 4\n"
      "  -change_extended_classification_from_to 6 46\n"
      "  -move_ancient_to_extended_classification\n"
      "Change the flags.\n"
      "  -set_withheld_flag 0\n"
      "  -set_synthetic_flag 1\n"
      "  -set_keypoint_flag 0\n"
      "  -set_overlap_flag 1\n"
      "Modify the extended scanner channel.\n"
      "  -set_scanner_channel 2\n"
      "  -copy_user_data_into_scanner_channel\n"
      "Modify the user data.\n"
      "  -set_user_data 0\n"
      "  -scale_user_data 1.5\n"
      "  -change_user_data_from_to 23 26\n"
      "  -copy_attribute_into_user_data 1\n"
      "  -add_scaled_attribute_to_user_data 0 10.0\n"
      "Modify the point source ID.\n"
      "  -set_point_source 500\n"
      "  -change_point_source_from_to 1023 1024\n"
      "  -copy_user_data_into_point_source\n"
      "  -copy_scanner_channel_into_point_source\n"
      "  -merge_scanner_channel_into_point_source\n"
      "  -split_scanner_channel_from_point_source\n"
      "  -bin_Z_into_point_source 200\n"
      "  -bin_abs_scan_angle_into_point_source 2\n"
      "Transform gps_time.\n"
      "  -set_gps_time 113556962.005715\n"
      "  -translate_gps_time 40.50\n"
      "  -adjusted_to_week\n"
      "  -week_to_adjusted 1671\n"
      "Transform RGB/NIR colors.\n"
      "  -set_RGB 255 0 127\n"
      "  -set_RGB_of_class 9 0 0 255\n"
      "  -scale_RGB 2 4 2\n"
      "  -scale_RGB_down (by 256)\n"
      "  -scale_RGB_up (by 256)\n"
      "  -copy_R_into_NIR -copy_R_into_intensity\n"
      "  -copy_G_into_NIR -copy_G_into_intensity\n"
      "  -copy_B_into_NIR -copy_B_into_intensity\n"
      "  -copy_intensity_into_NIR\n"
      "Transform attributes in \"Extra Bytes\".\n"
      "  -scale_attribute 0 1.5\n"
      "  -translate_attribute 1 0.2\n");
}

std::vector<std::string_view> LASpointTransform::option_words() {
  std::vector<std::string_view> words;
  for (const TransformOption& row : transform_options()) {
    // A row may answer to several words, and all of them are listed.
    words.insert(words.end(), row.words.begin(), row.words.end());
  }
  return words;
}

bool LASpointTransform::parse(Arguments& arguments) {
  // Refers to the members, not to copies, so what the rows build lands directly in this transform.
  TransformParse parse{ops_, filtered_};
  return parse_with_table(std::span(transform_options()), arguments, parse, usage) !=
         ParseEnd::kFailed;
}

void LASpointTransform::set_point_source(uint16_t point_source_id) {
  // A later call changes the ID only. The place was settled by the first call and is not searched
  // again.
  if (stamp_) {
    stamp_->id = point_source_id;
    return;
  }
  // Names carry no '-'. With the operations translate_z, set_point_source and
  // copy_user_data_into_point_source, the stamp gets place 1 and replaces that operation, and the
  // third still overwrites the ID. Without a match the place is ops_.size() and nothing is
  // replaced.
  const auto first = std::ranges::find(ops_, std::string_view("set_point_source"),
                                       [](const auto& op) { return op->name(); });
  stamp_ = Stamp{point_source_id, static_cast<size_t>(first - ops_.begin()), first != ops_.end()};
}

void LASpointTransform::transform(LASpointRecord& point) {
  // A rejected point is left entirely as it is; it does not get the stamp either.
  if (filter_ && filter_->rejects(point)) return;
  for (size_t i = 0; i < ops_.size(); ++i) {
    if (stamp_ && stamp_->at == i) {
      point.point_source_ID = stamp_->id;
      // Skips the replaced operation, which would otherwise put its own ID over the stamp. A stamp
      // that replaces nothing is written here only if operations were added after it was set, and
      // then the operation at this place still runs.
      if (stamp_->replaces) continue;
    }
    ops_[i]->transform(point);
  }
  // Covers a stamp placed behind the last operation. With no operations at all the loop does not
  // run and the place is 0, so the point is still stamped.
  if (stamp_ && stamp_->at >= ops_.size()) point.point_source_ID = stamp_->id;
}

// Needed between files for operations that carry state from point to point, such as the random
// translation. The stamp and the operations themselves stay.
void LASpointTransform::reset() {
  if (filter_) filter_->reset();
  for (const auto& op : ops_) op->reset();
}

uint32_t LASpointTransform::needed_layers() const {
  // The filter reads the point before any operation does, so its layers count as well. The stamp
  // only writes and adds none.
  uint32_t layers = filter_ ? filter_->needed_layers() : 0;
  for (const auto& op : ops_) layers |= op->needed_layers();
  return layers;
}

void LASpointTransform::print(PrintBack& out) const {
  // The filter's options come first and the word after them, which marks them as selecting the
  // points to edit. An operation that the stamp replaces is still printed, with its own ID.
  if (filter_) {
    filter_->print(out);
    out.word("filtered_transform");
  }
  for (const auto& op : ops_) op->print(out);
}

std::string LASpointTransform::print_options() const {
  PrintBack out;
  print(out);
  return out.text();
}

Arguments LASpointTransform::option_arguments() const {
  PrintBack out;
  print(out);
  return out.arguments();
}

}  // namespace quorvel
