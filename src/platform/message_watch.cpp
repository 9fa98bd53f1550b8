/*
 * Chains the live watches through `older_`, newest first, and asks them in turn until one refuses.
 */
#include "platform/message_watch.h"

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

MessageWatch* newest_watch = nullptr;

}  // namespace

MessageWatch::MessageWatch() : older_(std::exchange(newest_watch, this)) {}

// Correct only while watches end in the reverse order of their making.
MessageWatch::~MessageWatch() { newest_watch = older_; }

bool message_is_printed(const std::string& message) {
  for (MessageWatch* watch = newest_watch; watch != nullptr; watch = watch->older_) {
    if (!watch->lets_through(message)) return false;
  }
  return true;
}

bool MessageRecord::lets_through(const std::string& message) {
  messages_.push_back(message);
  return true;
}

bool RepeatsLeftOut::lets_through(const std::string& message) {
  const auto said = std::ranges::find(said_, message);
  if (said == said_.end()) return true;
  // Erases one copy only, so a text listed twice is left out twice.
  said_.erase(said);
  return false;
}

}  // namespace quorvel
