#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// Sees each message that `report` prints while it lives, and may keep it from being printed. Of
// several that live at once the newest sees a message first, and the older ones only what it lets
// through. The program has one thread; a watch lives on the stack, in the scope that it watches.
class MessageWatch {
 public:
  MessageWatch();
  MessageWatch(const MessageWatch&) = delete;
  MessageWatch& operator=(const MessageWatch&) = delete;
  virtual ~MessageWatch();

 protected:
  // Whether the message is printed.
  virtual bool lets_through(const std::string& message) = 0;

 private:
  friend bool message_is_printed(const std::string& message);

  MessageWatch* older_;
};

// Whether the watches that live let the message through. `report` asks it.
bool message_is_printed(const std::string& message);

// Keeps the messages printed while it lives, in their order.
class MessageRecord final : public MessageWatch {
 public:
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  bool lets_through(const std::string& message) override;

  std::vector<std::string> messages_;
};

// For an input opened a second time, which says again what its first opening said: while it lives,
// each of the messages given is left out once, and every other message is printed.
class RepeatsLeftOut final : public MessageWatch {
 public:
  explicit RepeatsLeftOut(std::vector<std::string> said) : said_(std::move(said)) {}

 private:
  bool lets_through(const std::string& message) override;

  std::vector<std::string> said_;
};

}  // namespace quorvel
