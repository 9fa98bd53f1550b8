/*
 * Reads packed files through open_maybe_piped, which has an outside decompressor unpack them and
 * gives the result as a stream that cannot seek. The fixture makes a scratch directory with a long
 * a.txt; the tests pack it with the command-line tools gzip, zip and 7z, so these must be
 * installed, and drain the stream with rest_of. What counts is the bytes, failed() and the text
 * caught by messages_of. The rar case needs no real tool, as a shell script named unrar takes its
 * place on a replaced PATH.
 */
#include "formats/archive.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The text comes to 188,890 bytes: 88,890 digits and 20,000 endings of 5 bytes. directory_ is
    // declared before text_, so the scratch directory exists by the time this relative name is
    // written.
    write_file("a.txt", text_);
  }
  // One test points PATH at its scratch directory. Were it not put back, later tests in the same
  // process would not find gzip, zip or 7z.
  ~Archive() override { setenv("PATH", search_path_.c_str(), 1); }

  ScratchDirectory directory_;
  std::string text_;
  // PATH must be set when the fixture is built, since a std::string cannot be made from a null
  // pointer.
  const std::string search_path_ = std::getenv("PATH");
};

TEST_F(Archive, SeveralAreReadAtOnceWhateverTheirNames) {
  ASSERT_EQ(run("gzip -k a.txt && zip a.zip a.txt && 7z a a.7z a.txt").exit_code, 0);
  std::vector<std::unique_ptr<ByteStreamIn>> streams;
  for (const std::string packed : {"a.txt.gz", "a.zip", "a.7z"}) {
    // As bare words in a command these prefixes would make the name an option, a 7z list file or
    // shell text that runs a command.
    for (const char* start : {"-", "@", "$(false); "}) {
      std::filesystem::copy_file(packed, start + packed);
      streams.push_back(open_maybe_piped(start + packed));
    }
  }
  // All nine streams are open before the first is drained, so nine decompressors have to run side
  // by side without taking each other's data.
  for (const auto& stream : streams) {
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->can_seek());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 188,890 bytes.
    EXPECT_TRUE(rest_of(*stream) == text_);
    EXPECT_FALSE(stream->failed());
  }
}

// Each archive holds its own name and lies beside those that its name, taken for a pattern or an
// option, would stand for.
TEST_F(Archive, ExactlyTheArchiveNamedIsRead) {
  const std::string names[] = {"strip[1].txt", "strip1.txt",     "strip?.txt", "strip2.txt",
                               "*.txt",        "-x.txt",         "-",          " a b .txt",
                               "'q\".txt",     "back\\slash.txt"};
  const std::pair<const char*, const char*> kinds[] = {
      {".gz", "gzip -c member >packed"},
      {".zip", "zip -q packed.zip member && mv packed.zip packed"},
      {".7z", "7z a -bd packed.7z member >/dev/null && mv packed.7z packed"}};
  // Packing goes through the plain names "member" and "packed", and the rename comes last, so the
  // tools that pack never see the odd names. All 30 archives exist before the first is opened;
  // otherwise a pattern such as strip[1].txt.gz might find no wrong neighbour to match.
  for (const auto& [extension, pack] : kinds) {
    for (const std::string& name : names) {
      write_file("member", name + extension);
      ASSERT_EQ(run(pack).exit_code, 0);
      std::filesystem::rename("packed", name + extension);
    }
  }
  for (const auto& [extension, pack] : kinds) {
    for (const std::string& name : names) {
      const std::string archive = name + extension;
      const std::string messages = messages_of([&] {
        const auto stream = open_maybe_piped(archive);
        ASSERT_TRUE(stream) << archive;
        EXPECT_EQ(rest_of(*stream), archive);
        EXPECT_FALSE(stream->failed()) << archive;
      });
      EXPECT_EQ(messages, "") << archive;
    }
  }
}

TEST_F(Archive, ExtensionsInAnyCaseAreArchives) {
  ASSERT_EQ(run("gzip -c a.txt >a.GZ && zip -q a.Zip a.txt && 7z a -bd a.7Z a.txt >/dev/null && "
                "cp a.GZ a.txt.Gz")
                .exit_code,
            0);
  for (const char* name : {"a.GZ", "a.txt.Gz", "a.Zip", "a.7Z"}) {
    const auto stream = open_maybe_piped(name);
    EXPECT_FALSE(stream->can_seek()) << name;
    EXPECT_TRUE(rest_of(*stream) == text_) << name;
  }
  // "gzip" is not among the extensions taken for archives, so the file comes back byte for byte.
  write_file("a.gzip", "plain");
  EXPECT_EQ(rest_of(*open_maybe_piped("a.gzip")), "plain");
}

TEST_F(Archive, ClosingEarlyIsSilentAndLeavesNoChild) {
  ASSERT_EQ(run("gzip -k a.txt && zip a.zip a.txt && 7z a a.7z a.txt").exit_code, 0);
  for (const char* name : {"a.txt.gz", "a.zip", "a.7z"}) {
    // The stream is a temporary that dies at the end of its statement, after one byte, while
    // messages_of still listens. Whatever a decompressor cut off in this way would print is
    // therefore caught.
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(open_maybe_piped(name, 64)->read_byte(), '0'); }), "");
    // waitpid returns -1 only when the process has no child at all; 0 would mean one still
    // running, and a process id one that had ended but was not waited for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << name;
  }
}

TEST_F(Archive, TruncationIsAFailure) {
  // The shell reports the exit code of head, the last command of the pipeline, so gzip may be
  // stopped early without failing this line.
  ASSERT_EQ(run("gzip <a.txt | head -c 9000 >cut.gz").exit_code, 0);
  const std::string messages = messages_of([] {
    const auto stream = open_maybe_piped("cut.gz");
    rest_of(*stream);
    EXPECT_TRUE(stream->failed());
  });
  EXPECT_THAT(messages, HasSubstr("ERROR: 'gzip' failed on 'cut.gz' (exit code 1)\n"));
}

// The stand-in shows its arguments, the file that it is named, and what a prompt would read.
TEST_F(Archive, DecompressorComesFromTheSearchPath) {
  write_file("-a b.rar", "rar bytes");
  write_file("a.zip", "");
  write_file("unrar",
             "#!/bin/sh\nprintf '[%s]' \"$@\"\nread -r named <\"$3\"\nread -r typed\n"
             "printf '%s|%s' \"$named\" \"$typed\"\n");
  std::filesystem::permissions("unrar", std::filesystem::perms::owner_all);
  // The scratch directory is now the whole search path: unrar is found there and unzip is not. The
  // script still runs, because its interpreter has an absolute path and printf and read are shell
  // builtins.
  setenv("PATH", std::filesystem::current_path().c_str(), 1);
  write_file("typed", "secret\n");
  const int own_input = dup(STDIN_FILENO);
  const int typed = open("typed", O_RDONLY);
  // The test's own standard input now holds "secret". If the decompressor inherited it, that word
  // would show up in the output.
  ASSERT_EQ(dup2(typed, STDIN_FILENO), STDIN_FILENO);
  const std::string output = rest_of(*open_maybe_piped("-a b.rar"));
  // Put back before the checks below, so that the rest of the process keeps its own standard
  // input.
  dup2(own_input, STDIN_FILENO);
  close(typed);
  close(own_input);

  // The archive's name is not among the arguments. Both reads give the archive's bytes, the first
  // through /dev/stdin and the second from standard input itself.
  EXPECT_EQ(output, "[p][-ierr][/dev/stdin]rar bytes|rar bytes");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(open_maybe_piped("a.zip")); }),
            "ERROR: cannot start 'unzip' to read 'a.zip'\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(open_maybe_piped("missing.rar")); }), "");
}

}  // namespace
}  // namespace quorvel
