/*
 * Exercises replacing a file through PendingFile, and same_file, on real files in a scratch
 * directory. A test creates the pending file, writes through its handle, then either publishes it
 * or drops it, and compares directory listings and contents. Names are relative, so the
 * ScratchDirectory has to be made first and outlive the file operations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "platform/file.h"
#include "stream/file_byte_stream.h"
#include "support/files.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting makes the list comparable.
  std::ranges::sort(names);
  return names;
}

// Closes explicitly, so that an error on the last flush fails the test before anything is
// published. A failed ASSERT here leaves only this helper; the caller runs on.
void write_through(const PendingFile& pending, const std::string& text) {
  FileByteStreamOut out(pending.handle());
  ASSERT_TRUE(out.write_text(text));
  ASSERT_TRUE(out.close());
}

// Until it is published the name keeps what it held and nothing else appears beside it; then the
// name holds the new file whole, through any links, which stay links. A file that is replaced
// keeps its permissions.
TEST(PendingFile, ReplacesWhatTheNameLeadsToOnlyWhenPublished) {
  struct Case {
    const char* name;
    const char* file;    // Where the name leads.
    const char* before;  // Null for no file.
  };
  const Case cases[] = {
      {"new.txt", "new.txt", nullptr},
      {"old.txt", "old.txt", "old lines\n"},
      {"far.txt", "results/r.txt", "old lines\n"},
      {"dangling.txt", "results/made.txt", nullptr},
  };
  for (const Case& c : cases) {
    const ScratchDirectory scratch;
    fs::create_directory("results");
    if (c.before) write_file(c.file, c.before);
    // True only for the far.txt case, which gets a chain of two links: far.txt to near.txt to
    // results/r.txt. The permissions, 0640, differ from the usual default of 0644, so a
    // replacement with default permissions would be noticed.
    if (fs::exists("results/r.txt")) {
      fs::permissions("results/r.txt",
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      fs::create_symlink("results/r.txt", "near.txt");
      fs::create_symlink("near.txt", "far.txt");
    }
    if (std::string(c.name) == "dangling.txt") fs::create_symlink("results/made.txt", c.name);
    // Taken after the links are made, so they count among the names that must stay.
    const std::vector<std::string> names_before = scratch.names();
    const auto permissions = c.before ? fs::status(c.file).permissions() : fs::perms::none;

    std::optional<PendingFile> pending = PendingFile::create(c.name);
    ASSERT_TRUE(pending) << c.name;
    EXPECT_TRUE(pending->is_pending()) << c.name;
    write_through(*pending, "new lines\n");
    EXPECT_EQ(scratch.names(), names_before) << c.name;
    // For dangling.txt this asks about results/made.txt, which must not appear before publishing.
    EXPECT_EQ(fs::exists(c.file), c.before != nullptr) << c.name;
    if (c.before) {
      EXPECT_EQ(read_text(c.file), c.before) << c.name;
    }

    ASSERT_TRUE(pending->publish()) << c.name;
    EXPECT_EQ(read_text(c.file), "new lines\n") << c.name;
    EXPECT_EQ(read_text(c.name), "new lines\n") << c.name;
    if (c.before) {
      EXPECT_EQ(fs::status(c.file).permissions(), permissions) << c.name;
    }
    // The name must still be a link exactly where it differs from the file it leads to, as for
    // far.txt and dangling.txt.
    EXPECT_EQ(fs::is_symlink(c.name), std::string(c.name) != c.file) << c.name;
    // Destroyed before the listing, so anything left behind after its end would show up.
    pending.reset();
    std::vector<std::string> names_after = names_before;
    // Only new.txt adds a name at the top level. For dangling.txt the link was already listed and
    // the new file lies inside results, which the listing does not descend into, hence the
    // separate look there.
    if (!c.before && std::string(c.name) == c.file) names_after = {"new.txt", "results"};
    EXPECT_EQ(scratch.names(), names_after) << c.name;
    if (std::string(c.name) == "dangling.txt") {
      EXPECT_EQ(names_in("results"), std::vector<std::string>{"made.txt"});
    }
  }
}

// Covers both an existing name and a new one: destroying the unpublished object must keep the old
// text and create no new.txt.
TEST(PendingFile, LeavesNothingWhenNeverPublished) {
  const ScratchDirectory scratch;
  write_file("old.txt", "old lines\n");
  for (const char* name : {"old.txt", "new.txt"}) {
    std::optional<PendingFile> pending = PendingFile::create(name);
    ASSERT_TRUE(pending);
    write_through(*pending, "new lines\n");
    pending.reset();
  }
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(read_text("old.txt"), "old lines\n");
}

// What leads to no regular file, or to an open descriptor rather than a name, is written as it is.
TEST(PendingFile, WritesDirectlyWhatIsNoRegularFile) {
  const ScratchDirectory scratch;
  fs::create_symlink("/dev/null", "null.txt");
  for (const char* name : {"/dev/null", "null.txt", "/dev/stdout"}) {
    std::optional<PendingFile> pending = PendingFile::create(name);
    ASSERT_TRUE(pending) << name;
    EXPECT_FALSE(pending->is_pending()) << name;
    // Publishing succeeds here too, so callers need not treat direct output differently.
    EXPECT_TRUE(pending->publish()) << name;
  }
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"null.txt"});
  // A missing parent directory already fails at creation, with an empty optional.
  EXPECT_FALSE(PendingFile::create("missing/r.txt"));
}

// One file is one file under every name that leads to it; a name of nothing is no file.
TEST(Files, SameFileFollowsLinksAndKnowsHardLinks) {
  const ScratchDirectory scratch;
  write_file("a.las", "points");
  // Has the same bytes as a.las, so comparing contents would wrongly call them one file.
  write_file("copy.las", "points");
  fs::create_symlink("a.las", "link.las");
  fs::create_hard_link("a.las", "hard.las");
  fs::create_symlink("missing.las", "dangling.las");
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"a.las", "a.las", true},
      {"a.las", "./a.las", true},
      {"link.las", "a.las", true},
      {"hard.las", "link.las", true},
      {"a.las", "copy.las", false},
      {"missing.las", "missing.las", false},
      {"dangling.las", "missing.las", false},
  };
  for (const auto& [first, second, same] : cases) {
    EXPECT_EQ(same_file(first, second), same) << first << " " << second;
  }
}

}  // namespace
}  // namespace quorvel
