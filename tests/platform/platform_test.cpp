#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/process.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

TEST(Wildcards, KnowStarAndQuestionMarkOnlyAndSortTheirMatches) {
  const ScratchDirectory scratch;
  std::filesystem::create_directory("d.las");
  for (const char* name : {"b.las", "a.las", "ab.laz", "[a].las", "x*", "xy", "d.las/c.las"}) {
    write_file(name, "");
  }
  const std::pair<const char*, const char*> cases[] = {
      {"*.las", "[a].las a.las b.las"},
      {"?.la?", "a.las b.las"},
      {"*a*a*z", "ab.laz"},
      {"[a]*", "[a].las"},
      {"x*", "x*"},
      {"d.las/*", "d.las/c.las"},
      {"A.LAS", ""},
      {"missing/*", ""},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(expand_wildcard(pattern), words_of(expected)) << pattern;
  }
}

// Only what can be opened and read again is a regular file; what has no name at all does not
// exist either, through a link or not.
TEST(Files, RegularFilesAreToldFromPipesDevicesAndDirectories) {
  const ScratchDirectory scratch;
  write_file("plain.txt", "1 2 3\n");
  std::filesystem::create_directory("folder.txt");
  std::filesystem::create_symlink("plain.txt", "link.txt");
  std::filesystem::create_symlink("missing.txt", "dangling.txt");
  ASSERT_EQ(run("mkfifo pipe.txt").exit_code, 0);
  struct Case {
    const char* name;
    bool regular, exists;
  };
  const Case cases[] = {
      {"plain.txt", true, true},      {"link.txt", true, true},   {"pipe.txt", false, true},
      {"folder.txt", false, true},    {"/dev/null", false, true}, {"missing.txt", false, false},
      {"dangling.txt", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_regular_file(c.name), c.regular) << c.name;
    EXPECT_EQ(file_exists(c.name), c.exists) << c.name;
  }
}

TEST(ChildProcess, GetsItsArgumentsUnchanged) {
  File::Pipe pipe = File::create_pipe().value();
  const std::vector<std::string> arguments{"printf", "%s|", "a b", "$HOME;*", "\"'"};
  auto child = ChildProcess::start("printf", arguments, nullptr, &pipe.write_end);
  pipe.write_end.close();
  std::string line;
  FileByteStreamIn(std::move(pipe.read_end)).read_line(line);
  EXPECT_EQ(line, "a b|$HOME;*|\"'|");
  EXPECT_TRUE(child.value().wait().succeeded());
}

TEST(ChildProcess, TellsHowItEnded) {
  const auto end_of = [](const char* script) {
    const std::vector<std::string> arguments{"sh", "-c", script};
    return ChildProcess::start("sh", arguments).value().wait().describe();
  };
  EXPECT_EQ(end_of("exit 3"), "exit code 3");
  EXPECT_EQ(end_of("kill -9 $$"), "signal 9");
}

// The reason is the one that the system gives for the program that could not be run.
TEST(ChildProcess, TellsWhyItCouldNotStart) {
  const ScratchDirectory scratch;
  write_file("not executable", "#!/bin/sh\n");
  write_file("not a program", "\x01\x02 no program");
  std::filesystem::permissions("not a program", std::filesystem::perms::owner_all);
  const std::pair<const char*, const char*> cases[] = {
      {"./no such program", "No such file or directory"},
      {"./not executable", "Permission denied"},
      {"./not a program", "Exec format error"},
      {"no program on the search path", "No such file or directory"},
  };
  for (const auto& [program, why] : cases) {
    errno = 0;
    EXPECT_FALSE(ChildProcess::start(program, words_of("none"))) << program;
    EXPECT_EQ(system_error_text(), why) << program;
  }
}

TEST(ChildProcess, WaitsForWhicheverEndsFirst) {
  // The first child reads until the pipe closes, so the second must end first.
  File::Pipe pipe = File::create_pipe().value();
  std::vector<ChildProcess> children;
  children.push_back(ChildProcess::start("cat", words_of("cat"), &pipe.read_end).value());
  const std::vector<std::string> ending{"sh", "-c", "exit 3"};
  children.push_back(ChildProcess::start("sh", ending).value());
  pipe.read_end.close();

  const ChildProcess::Finished first = ChildProcess::wait_for_any(children).value();
  EXPECT_EQ(first.index, 1u);
  EXPECT_EQ(first.status.describe(), "exit code 3");
  children.pop_back();
  pipe.write_end.close();
  const ChildProcess::Finished second = ChildProcess::wait_for_any(children).value();
  EXPECT_EQ(second.index, 0u);
  EXPECT_TRUE(second.status.succeeded());
}

// A stop signal ends the waiting, whether it arrives during it or before; the children go on.
TEST(ChildProcess, StopsWaitingAtAStopSignal) {
  const std::pair<const char*, int> cases[] = {
      {"kill -TERM $PPID; exec cat", SIGTERM},
      {"kill -INT $PPID; exec cat", SIGINT},
      {"kill -HUP $PPID; exec cat", SIGHUP},
      {"kill -PIPE $PPID; exec cat", SIGPIPE},
  };
  // A SIGPIPE that came leaves the signal ignored in this process; the test puts it back.
  const auto inherited_broken_pipe = std::signal(SIGPIPE, SIG_DFL);
  for (const auto& [script, signal] : cases) {
    const StopSignals stop_signals;
    File::Pipe pipe = File::create_pipe().value();
    std::vector<ChildProcess> children;
    const std::vector<std::string> arguments{"sh", "-c", script};
    children.push_back(ChildProcess::start("sh", arguments, &pipe.read_end).value());
    pipe.read_end.close();

    EXPECT_FALSE(ChildProcess::wait_for_any(children)) << script;
    EXPECT_EQ(stop_signals.received(), signal);
    EXPECT_FALSE(ChildProcess::wait_for_any(children)) << script;
    EXPECT_EQ(exit_code_for_signal(stop_signals.received()), 128 + signal);

    children.front().send_signal(signal);
    EXPECT_EQ(children.front().wait().describe(), format_text("signal %d", signal));
  }
  std::signal(SIGPIPE, inherited_broken_pipe);
}

// The recording of the stop signals stays in this process: a child started meanwhile is ended by
// each of them, neither ignoring nor holding one back. And once the recording ends, a write into a
// pipe without a reader fails where the process got SIGPIPE, instead of ending it.
TEST(ChildProcess, StartsWithTheStopSignalsActingAsBefore) {
  constexpr int kSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
  std::vector<void (*)(int)> inherited;
  for (const int signal : kSignals) inherited.push_back(std::signal(signal, SIG_DFL));
  {
    const StopSignals stop_signals;
    for (const int signal : kSignals) {
      const std::vector<std::string> arguments{"sh", "-c",
                                               format_text("kill -%d $$; exit 3", signal)};
      EXPECT_EQ(ChildProcess::start("sh", arguments).value().wait().describe(),
                format_text("signal %d", signal));
    }
    // A child that writes into a pipe that nobody reads.
    File::Pipe pipe = File::create_pipe().value();
    pipe.read_end.close();
    const std::vector<std::string> writing{"sh", "-c", "echo lost; exit 3"};
    EXPECT_EQ(
        ChildProcess::start("sh", writing, nullptr, &pipe.write_end).value().wait().describe(),
        "signal 13");
    EXPECT_EQ(::write(pipe.write_end.descriptor(), "x", 1), -1);
    EXPECT_EQ(stop_signals.received(), SIGPIPE);
  }
  EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_IGN);
  for (size_t i = 0; i < std::size(kSignals); ++i) std::signal(kSignals[i], inherited[i]);
}

}  // namespace
}  // namespace quorvel
