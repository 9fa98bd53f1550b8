#include "formats/archive.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

std::string rest_of(ByteStreamIn& stream) {
  std::string text;
  while (!stream.at_end()) text += static_cast<char>(stream.read_byte());
  return text;
}

class Archive : public testing::Test {
 protected:
  Archive() {
    // More than a pipe holds, so that a decompressor is still running after the first read.
    for (int line = 0; line < 20000; ++line) text_ += std::to_string(line) + " 1 2\n";
    write_file("a.txt", text_);
  }
  ~Archive() override { setenv("PATH", search_path_.c_str(), 1); }

  ScratchDirectory directory_;
  std::string text_;
  const std::string search_path_ = std::getenv("PATH");
};

TEST_F(Archive, SeveralAreReadAtOnceWhateverTheirNames) {
  ASSERT_EQ(run("gzip -k a.txt && zip a.zip a.txt && 7z a a.7z a.txt").exit_code, 0);
  std::vector<std::unique_ptr<ByteStreamIn>> streams;
  for (const std::string packed : {"a.txt.gz", "a.zip", "a.7z"}) {
    for (const char* start : {"-", "@", "$(false); "}) {
      std::filesystem::copy_file(packed, start + packed);
      streams.push_back(open_maybe_piped(start + packed));
    }
  }
  for (const auto& stream : streams) {
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->can_seek());
    EXPECT_TRUE(rest_of(*stream) == text_);
    EXPECT_FALSE(stream->failed());
  }
}

TEST_F(Archive, OtherLetterCaseIsAPlainFile) {
  write_file("a.GZ", "plain");
  EXPECT_EQ(rest_of(*open_maybe_piped("a.GZ")), "plain");
}

TEST_F(Archive, ClosingEarlyIsSilentAndLeavesNoChild) {
  ASSERT_EQ(run("gzip -k a.txt && zip a.zip a.txt && 7z a a.7z a.txt").exit_code, 0);
  for (const char* name : {"a.txt.gz", "a.zip", "a.7z"}) {
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(open_maybe_piped(name, 64)->read_byte(), '0'); }), "");
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << name;
  }
}

TEST_F(Archive, TruncationIsAFailure) {
  ASSERT_EQ(run("gzip <a.txt | head -c 9000 >cut.gz").exit_code, 0);
  const std::string messages = messages_of([] {
    const auto stream = open_maybe_piped("cut.gz");
    rest_of(*stream);
    EXPECT_TRUE(stream->failed());
  });
  EXPECT_THAT(messages, HasSubstr("ERROR: 'gzip' failed on 'cut.gz' (exit code 1)\n"));
}

TEST_F(Archive, DecompressorComesFromTheSearchPath) {
  write_file("-a b.rar", "");
  write_file("a.zip", "");
  write_file("unrar", "#!/bin/sh\nprintf '[%s]' \"$@\"\n");
  std::filesystem::permissions("unrar", std::filesystem::perms::owner_all);
  setenv("PATH", std::filesystem::current_path().c_str(), 1);

  EXPECT_EQ(rest_of(*open_maybe_piped("-a b.rar")), "[p][-ierr][./-a b.rar]");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(open_maybe_piped("a.zip")); }),
            "ERROR: cannot start 'unzip' to read 'a.zip'\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(open_maybe_piped("missing.rar")); }), "");
}

}  // namespace
}  // namespace quorvel
