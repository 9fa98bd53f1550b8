#include "platform/message_watch.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/console.h"

namespace quorvel {
namespace {

// What a second opening leaves out is what the first recorded, each message as often as it was
// said, and only while it lives; anything new still comes through.
TEST(MessageWatch, LeavesOutWhatWasRecordedOnceEachWhileItLives) {
  std::vector<std::string> recorded;
  const std::string first = messages_of([&] {
    const MessageRecord record;
    report("WARNING: a\n");
    report("WARNING: b %d\n", 2);
    report("WARNING: a\n");
    recorded = record.messages();
  });
  EXPECT_EQ(first, "WARNING: a\nWARNING: b 2\nWARNING: a\n");
  EXPECT_EQ(recorded, (std::vector<std::string>{"WARNING: a\n", "WARNING: b 2\n", "WARNING: a\n"}));

  const std::string second = messages_of([&] {
    {
      const RepeatsLeftOut repeats(recorded);
      for (const char* message : {"WARNING: b 2\n", "WARNING: a\n", "WARNING: c\n", "WARNING: a\n",
                                  "WARNING: a\n", "WARNING: b 2\n"}) {
        report("%s", message);
      }
    }
    report("WARNING: a\n");
  });
  EXPECT_EQ(second, "WARNING: c\nWARNING: a\nWARNING: b 2\nWARNING: a\n");
}

// The newest watch sees a message first; an older one sees only what it lets through.
TEST(MessageWatch, AnOlderWatchSeesWhatTheNewerLetsThrough) {
  std::vector<std::string> outer_saw;
  const std::string printed = messages_of([&] {
    const MessageRecord outer;
    {
      const RepeatsLeftOut repeats({"left out\n"});
      report("left out\n");
      report("kept\n");
    }
    report("left out\n");
    outer_saw = outer.messages();
  });
  EXPECT_EQ(printed, "kept\nleft out\n");
  EXPECT_EQ(outer_saw, (std::vector<std::string>{"kept\n", "left out\n"}));
}

}  // namespace
}  // namespace quorvel
