#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>

#include "platform/process.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

// The command line of one argument, whatever it holds.
std::string shell_quoted(const std::string& argument) {
  std::string quoted = "'";
  for (const char character : argument) {
    quoted += character == '\'' ? "'\\''" : std::string(1, character);
  }
  return quoted + "'";
}

// How the stand-in for the measurement program was called: its arguments, one by one.
std::vector<std::string> record_of(const std::string& output) {
  const std::string bytes = read_text(output);
  std::vector<std::string> arguments;
  for (size_t begin = 0, end = 0; (end = bytes.find('\0', begin)) != std::string::npos;
       begin = end + 1) {
    arguments.push_back(bytes.substr(begin, end - begin));
  }
  return arguments;
}

// A strip or tile whose bounding box runs from the first corner to the second.
void write_strip(const std::string& name, double min_x, double min_y, double max_x, double max_y) {
  write_las(name, {{min_x, min_y, 1}, {max_x, max_y, 2}, {min_x, max_y, 3}});
}

// A copy of the manager with the stand-in beside it as the measurement program, in a scratch
// directory that is the current one.
class Brendox : public testing::Test {
 protected:
  Brendox() {
    fs::create_directory("bin");
    fs::copy_file(QUORVEL_BRENDOX, "bin/Brendox");
    fs::copy_file(QUORVEL_STAND_IN, "bin/Quorvel");
    fs::create_symlink("Quorvel", "bin/Quorvel64");
  }

  static RunResult brendox(const std::vector<std::string>& arguments) {
    std::string command = "bin/Brendox";
    for (const std::string& argument : arguments) command += ' ' + shell_quoted(argument);
    return run(command);
  }

  static void write_tiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) write_strip(name, 0, 0, 10, 10);
  }

  const ScratchDirectory scratch_;
};

TEST_F(Brendox, PassesNamesAndArgumentsToEveryRunUnchanged) {
  const std::string odd_tile = "it's \"odd\" $HOME;*.las";
  const std::string odd_strip = "strip 1 $(x);*'.las";
  write_tiles({odd_tile, "plain.las"});
  write_strip(odd_strip, 0, 0, 10, 10);
  const std::vector<std::string> passed{"-step",       "2", "a b",
                                        "\"$HOME\";*", "'", std::string(5000, 'x')};

  std::vector<std::string> tile_mode{"-tiles", "-i", odd_tile, "plain.las"};
  tile_mode.insert(tile_mode.end(), passed.begin(), passed.end());
  ASSERT_EQ(brendox(tile_mode).exit_code, 0);
  std::vector<std::string> expected{"-i", odd_tile, "-o", "check_it's \"odd\" $HOME;*.txt"};
  expected.insert(expected.end(), passed.begin(), passed.end());
  EXPECT_THAT(record_of(expected[3]), ElementsAreArray(expected));

  std::vector<std::string> swath_mode{"-i", odd_strip, "plain.las"};
  swath_mode.insert(swath_mode.end(), passed.begin(), passed.end());
  ASSERT_EQ(brendox(swath_mode).exit_code, 0);
  expected = {"-i", odd_strip, "-i", "plain.las", "-o", "check_0000_0001.txt"};
  expected.insert(expected.end(), passed.begin(), passed.end());
  EXPECT_THAT(record_of("check_0000_0001.txt"), ElementsAreArray(expected));
}

TEST_F(Brendox, KeepsNoMoreRunsAliveThanCores) {
  const std::vector<std::string> tiles{"t1.las", "t2.las", "t3.las", "t4.las",
                                       "t5.las", "t6.las", "t7.las"};
  write_tiles(tiles);
  std::vector<std::string> arguments{"-tiles", "-cores", "3", "-v", "-stand_in_sleep_for",
                                     "*",      "150",    "-i"};
  arguments.insert(arguments.end(), tiles.begin(), tiles.end());
  const RunResult result = brendox(arguments);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_LE(most_alive_at_once(), 3u);
  for (const std::string& tile : tiles) {
    EXPECT_TRUE(fs::exists("check_" + tile.substr(0, 2) + ".txt"));
  }

  const std::vector<std::string> lines = lines_of(result.err);
  EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 6),
              ElementsAre("starting 1 of 3",
                          "Quorvel -i \"t1.las\" -o \"check_t1.txt\" "
                          "-stand_in_sleep_for * 150 ",
                          "starting 2 of 3", testing::_, "starting 3 of 3", testing::_));
  const auto count = [&](const std::string& start) {
    return std::ranges::count_if(lines,
                                 [&](const std::string& line) { return line.starts_with(start); });
  };
  EXPECT_EQ(count("starting "), 7);
  EXPECT_EQ(count("finished "), 7);
  EXPECT_EQ(lines.back().substr(0, 23), "processing 7 tiles took");
}

TEST_F(Brendox, TakesAnyNumberOfCoresAboveZero) {
  write_tiles({"a.las", "b.las"});
  EXPECT_EQ(brendox({"-tiles", "-cores", "2000000000", "-i", "a.las", "b.las"}).exit_code, 0);
  EXPECT_TRUE(fs::exists("check_a.txt") && fs::exists("check_b.txt"));

  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"-cores", "0"}, "ERROR: '-cores' needs positive number as argument, not '0'\n"},
      {{"-cores", "-4"}, "ERROR: '-cores' needs positive number as argument, not '-4'\n"},
      {{"-cores", "many"}, "ERROR: '-cores' needs positive number as argument, not 'many'\n"},
      {{"-cores", "2x"}, "ERROR: '-cores' needs positive number as argument, not '2x'\n"},
      {{"-cores", "2.5"}, "ERROR: '-cores' needs positive number as argument, not '2.5'\n"},
      {{"-cores", "1e2"}, "ERROR: '-cores' needs positive number as argument, not '1e2'\n"},
      {{"-cores", "3000000000"},
       "ERROR: '-cores' needs positive number as argument, not '3000000000'\n"},
      {{"-cores"}, "ERROR: '-cores' needs 1 argument: number\n"},
  };
  for (const auto& [cores, message] : refused) {
    std::vector<std::string> arguments{"-tiles", "-i", "a.las"};
    arguments.insert(arguments.end(), cores.begin(), cores.end());
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, std::string(message) + "<press ENTER>\n");
  }
}

TEST_F(Brendox, ReportsEveryFailedRunAndGoesOnWithTheOthers) {
  write_tiles({"a.las", "b.las", "c.las", "d.las"});
  const RunResult result =
      brendox({"-tiles", "-cores", "2", "-stand_in_exit_for", "b.las", "3", "-stand_in_kill_for",
               "c.las", "-i", "a.las", "b.las", "c.las", "d.las"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_b.txt' failed (exit code 3)\n"));
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_c.txt' failed (signal 9)\n"));
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: 2 of 4 runs failed\n"));
  EXPECT_TRUE(fs::exists("check_a.txt") && fs::exists("check_d.txt"));
}

// A run that ends well but has not written its result file has failed, also where an older file
// of that name is there.
TEST_F(Brendox, FailsARunThatWroteNoResultFile) {
  write_tiles({"a.las", "b.las", "c.las"});
  write_file("check_b.txt", "from an earlier batch");
  const RunResult result =
      brendox({"-tiles", "-cores", "2", "-stand_in_quit_for", "a.las", "-stand_in_quit_for",
               "b.las", "-i", "a.las", "b.las", "c.las"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_a.txt' wrote no result file\n"));
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_b.txt' wrote no result file\n"));
  EXPECT_THAT(result.err, Not(HasSubstr("check_c.txt")));
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: 2 of 3 runs failed\n"));

  // A file written anew counts, whatever it was before.
  write_file("check_c.txt", "from an earlier batch");
  EXPECT_EQ(brendox({"-tiles", "-i", "c.las"}).exit_code, 0);
  EXPECT_THAT(record_of("check_c.txt"), ElementsAre("-i", "c.las", "-o", "check_c.txt"));
}

TEST_F(Brendox, FailsOnlyTheRunsOfADamagedInput) {
  // Three strips that all overlap; the points of the second end early.
  write_tiles({"s0.las", "s1.las", "s2.las"});
  const std::string whole = read_text("s1.las");
  write_file("s1.las", std::string_view(whole).substr(0, whole.size() - 5));
  RunResult result = brendox({"-i", "s0.las", "s1.las", "s2.las"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_0000_0001.txt' failed (exit code 1)\n"));
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_0001_0002.txt' failed (exit code 1)\n"));
  EXPECT_THAT(result.err, Not(HasSubstr("check_0000_0002.txt")));
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: 2 of 3 runs failed\n"));
  EXPECT_TRUE(fs::exists("check_0000_0002.txt"));

  // A tile whose header is cut short.
  write_file("s1.las", std::string_view(whole).substr(0, 100));
  result = brendox({"-tiles", "-i", "s0.las", "s1.las", "s2.las"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("ERROR: run for 'check_s1.txt' failed (exit code 1)\n"));
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: 1 of 3 runs failed\n"));
  EXPECT_TRUE(fs::exists("check_s0.txt") && fs::exists("check_s2.txt"));
}

TEST_F(Brendox, WaitsForTheRunningChildrenWhenOneCannotStart) {
  // The first run removes the program once the second is under way, so the third cannot start.
  write_tiles({"a.las", "b.las", "c.las"});
  const RunResult result =
      brendox({"-tiles", "-cores", "2", "-stand_in_sleep_for", "a.las", "200",
               "-stand_in_remove_for", "a.las", "bin/Quorvel", "-stand_in_sleep_for", "b.las",
               "1000", "-i", "a.las", "b.las", "c.las"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "ERROR: cannot run '" + fs::canonical("bin").string() +
                            "/Quorvel': No such file or directory\n"
                            "ERROR: call 0 of 2 failed. exiting ...\n");
  EXPECT_TRUE(fs::exists("check_b.txt.lifetime"));
  EXPECT_FALSE(fs::exists("check_c.txt"));
}

TEST_F(Brendox, FindsItsChildBesideItselfWhereverStartedFrom) {
  write_tiles({"a.las"});
  fs::create_directory("elsewhere");
  EXPECT_EQ(run("cd elsewhere && PATH=\"$PWD/../bin:$PATH\" Brendox -tiles -i ../a.las").exit_code,
            0);
  EXPECT_TRUE(fs::exists("elsewhere/check_a.txt"));

  // With -cpu64 the child is Quorvel64.
  fs::remove("bin/Quorvel64");
  EXPECT_THAT(brendox({"-tiles", "-cpu64", "-i", "a.las"}).err,
              HasSubstr("ERROR: call 0 of 1 failed. exiting ...\n"));
  fs::rename("bin/Quorvel", "bin/Quorvel64");
  EXPECT_EQ(brendox({"-tiles", "-cpu64", "-i", "a.las"}).exit_code, 0);
  EXPECT_EQ(brendox({"-tiles", "-i", "a.las"}).exit_code, 1);
}

// Where the measurement program is missing, or is there but cannot be run, the manager says why.
TEST_F(Brendox, SaysWhyItCannotStartTheMeasurementProgram) {
  write_tiles({"a.las"});
  const std::string program = fs::canonical("bin").string() + "/Quorvel";
  const std::pair<const char*, const char*> cases[] = {
      {"true", "No such file or directory"},
      {"cp bin/Brendox bin/Quorvel && chmod a-x bin/Quorvel", "Permission denied"},
      {"echo 'no program' >bin/Quorvel && chmod a+x bin/Quorvel", "Exec format error"},
  };
  for (const auto& [setting, why] : cases) {
    fs::remove("bin/Quorvel");
    ASSERT_EQ(run(setting).exit_code, 0);
    const RunResult result = brendox({"-tiles", "-i", "a.las"});
    EXPECT_EQ(result.exit_code, 1) << setting;
    EXPECT_EQ(result.err, format_text("ERROR: cannot run '%s': %s\n"
                                      "ERROR: call 0 of 1 failed. exiting ...\n",
                                      program.c_str(), why));
  }
  EXPECT_THAT(scratch_.names(), ElementsAre("a.las", "bin"));
}

TEST_F(Brendox, RefusesBufferedStripsBeforeReadingThem) {
  write_strip("s0.las", 0, 0, 10, 10);
  write_strip("s1.las", 5, 0, 15, 10);
  const std::string refused =
      "ERROR: '-buffered' cannot be used with two strips: it would add the points of each strip "
      "to the other. use it in tile mode.\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-i", "s0.las", "s1.las", "-buffered", "20"}, refused},
      {{"-i", "s0.las", "s1.las", "-buffered", "20", "-dry", "-v"}, refused},
      {{"-i", "s0.las", "s1.las", "-buffered", "20", "-neighbors", "none.las"},
       "WARNING: no file matches 'none.las'\n" + refused},
  };
  for (const auto& [arguments, messages] : cases) {
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, messages);
  }
  EXPECT_THAT(scratch_.names(), ElementsAre("bin", "s0.las", "s1.las"));

  // A tile run reads its tile alone, whatever the manager was given.
  ASSERT_EQ(brendox({"-tiles", "-i", "s0.las", "s1.las", "-buffered", "20"}).exit_code, 0);
  EXPECT_THAT(record_of("check_s0.txt"), ElementsAre("-i", "s0.las", "-o", "check_s0.txt"));
}

// A strip is read for its bounding box before its runs read it, and a pipe or a device gives its
// points to the first reading alone; a tile is read by its run alone. Opening a pipe that nothing
// writes to would wait forever: `timeout` ends that wait.
TEST_F(Brendox, RefusesStripsThatCannotBeReadTwice) {
  write_strip("s0.las", 0, 0, 10, 10);
  ASSERT_EQ(run("mkfifo pipe.las").exit_code, 0);
  const std::pair<std::string, std::string> cases[] = {
      {"-i s0.las pipe.las", "pipe.las"},
      {"-i pipe.las s0.las -dry", "pipe.las"},
      {"-i s0.las /dev/null", "/dev/null"},
      {"-i s0.las bin", "bin"},
  };
  for (const auto& [arguments, refused] : cases) {
    const RunResult result = run("timeout 60 bin/Brendox " + arguments);
    EXPECT_EQ(result.exit_code, 1) << arguments;
    EXPECT_EQ(result.err, "ERROR: cannot read '" + refused + "' twice: it is not a regular file\n")
        << arguments;
  }
  EXPECT_THAT(scratch_.names(), ElementsAre("bin", "pipe.las", "s0.las"));

  const RunResult tile =
      run("(timeout 60 cat s0.las >pipe.las &); timeout 60 bin/Brendox -tiles -i pipe.las");
  EXPECT_EQ(tile.exit_code, 0) << tile.err;
  EXPECT_THAT(record_of("check_pipe.txt"), ElementsAre("-i", "pipe.las", "-o", "check_pipe.txt"));
}

TEST_F(Brendox, SaysWhenNoStripsOverlap) {
  write_strip("s0.las", 0, 0, 10, 10);
  write_strip("s1.las", 20, 0, 30, 10);
  write_strip("s2.las", 0, 20, 10, 30);
  for (const std::vector<std::string>& arguments :
       {words_of("-i s0.las s1.las s2.las"), words_of("-dry -i s0.las s1.las s2.las")}) {
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "WARNING: no two of the 3 inputs overlap. no run to start.\n");
  }
  EXPECT_THAT(scratch_.names(), ElementsAre("bin", "s0.las", "s1.las", "s2.las"));
}

// A signal that asks the manager to stop reaches every run under way, and the manager ends once
// they all have, as the signal tells: the standard output, which they all share, then closes. A
// run never starts after it.
TEST_F(Brendox, StopsEveryRunWhenAskedToStop) {
  struct Case {
    int signal;
    const char* cores;
    size_t runs_under_way;
  };
  const Case cases[] = {
      {SIGTERM, "1", 1}, {SIGINT, "2", 2}, {SIGTERM, "4", 3}, {SIGHUP, "2", 2}, {SIGPIPE, "1", 1},
  };
  write_tiles({"a.las", "b.las", "c.las"});
  // A program started in the background of a shell without job control has SIGINT ignored, and
  // Brendox keeps what it inherits: the manager under test inherits the default.
  const auto inherited_interrupt = std::signal(SIGINT, SIG_DFL);
  for (const Case& c : cases) {
    const std::vector<std::string> arguments{
        "sh", "-c",
        std::string("exec bin/Brendox -tiles -cores ") + c.cores +
            " -stand_in_print_for '*' started -stand_in_sleep_for '*' 20000 "
            "-i a.las b.las c.las 2>messages.txt"};
    File::Pipe pipe = File::create_pipe().value();
    ChildProcess brendox = ChildProcess::start("sh", arguments, nullptr, &pipe.write_end).value();
    pipe.write_end.close();
    FileByteStreamIn out(std::move(pipe.read_end));
    std::string line;
    for (size_t run = 0; run < c.runs_under_way; ++run) {
      ASSERT_TRUE(out.read_line(line));
      ASSERT_EQ(line, "started");
    }

    brendox.send_signal(c.signal);
    const ExitStatus status = brendox.wait();
    EXPECT_FALSE(status.killed) << status.describe();
    EXPECT_EQ(status.number, 128 + c.signal);
    EXPECT_FALSE(out.read_line(line)) << line;
    EXPECT_THAT(scratch_.names(), ElementsAre("a.las", "b.las", "bin", "c.las", "messages.txt"));

    const std::vector<std::string> messages = lines_of(read_text("messages.txt"));
    ASSERT_EQ(messages.size(), c.runs_under_way + 1);
    EXPECT_EQ(messages.back(),
              format_text("ERROR: stopped by signal %d before the batch was done", c.signal));
    for (size_t run = 0; run < c.runs_under_way; ++run) {
      EXPECT_THAT(messages[run], testing::EndsWith(format_text("failed (signal %d)", c.signal)));
    }
  }
  std::signal(SIGINT, inherited_interrupt);
}

// Where the reader of its messages has ended, as `head` does, a message raises SIGPIPE and then
// fails: the manager stops as for any stop signal, and no run goes on without it. Here the reader
// ends once two runs are under way, and the next message is that of the one that ends first; or
// it ends before the first message, which then stops the batch before any run starts.
TEST_F(Brendox, StopsEveryRunWhenTheReaderOfItsMessagesEnds) {
  struct Case {
    size_t lines_read;  // Before the reader ends; none for one that has ended before the start.
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {4, {"a.las", "b.las", "bin", "c.las", "check_b.txt", "check_b.txt.lifetime"}},
      {0, {"a.las", "b.las", "bin", "c.las"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines_read);
    write_tiles({"a.las", "b.las", "c.las"});
    File::Pipe messages = File::create_pipe().value();
    File::Pipe out = File::create_pipe().value();
    const std::vector<std::string> arguments{
        "sh", "-c",
        "exec bin/Brendox -v -tiles -cores 2 -stand_in_print_for '*' started -stand_in_sleep_for "
        "a.las 20000 -stand_in_sleep_for b.las 1000 -stand_in_sleep_for c.las 20000 "
        "-i a.las b.las c.las 2>&0 </dev/null"};
    ChildProcess brendox =
        ChildProcess::start("sh", arguments, &messages.write_end, &out.write_end).value();
    messages.write_end.close();
    out.write_end.close();
    {
      FileByteStreamIn reader(std::move(messages.read_end));
      std::string line;
      for (size_t i = 0; i < c.lines_read; ++i) ASSERT_TRUE(reader.read_line(line));
    }

    const ExitStatus status = brendox.wait();
    EXPECT_FALSE(status.killed) << status.describe();
    EXPECT_EQ(status.number, 128 + SIGPIPE);
    // The output closes once every run has ended, which a run that went on would do after 20 s,
    // with its result written.
    FileByteStreamIn read_out(std::move(out.read_end));
    std::string line;
    while (read_out.read_line(line)) EXPECT_EQ(line, "started");
    EXPECT_THAT(scratch_.names(), ElementsAreArray(c.written));
    for (const std::string& name : scratch_.names()) {
      if (name.starts_with("check_")) fs::remove(name);
    }
  }
}

TEST_F(Brendox, DryRunPrintsTheCommandsAndStartsNothing) {
  // The boxes chain: the first touches the second, the second the third.
  write_strip("s0.las", 0, 0, 10, 10);
  write_strip("s1.las", 10, 5, 20, 15);
  write_strip("s2.las", 20, 0, 30, 10);
  const RunResult result = brendox({"-dry", "-v", "-i", "s0.las", "s1.las", "s2.las"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre("Quorvel -i \"s0.las\" -i \"s1.las\" -o \"check_0000_0001.txt\" ",
                          "Quorvel -i \"s1.las\" -i \"s2.las\" -o \"check_0001_0002.txt\" ",
                          testing::StartsWith("processing 3 swaths with 2 checks took ")));
  EXPECT_THAT(scratch_.names(), ElementsAre("bin", "s0.las", "s1.las", "s2.las"));
}

// A run's result that is an input of the batch, by its name or through a link, would write over
// it: the batch is refused before any run starts, in a dry run too, and every file stays as it was.
// The result of one run that is the input of another is refused as well.
TEST_F(Brendox, RefusesAResultThatIsAnInputBeforeAnyRun) {
  write_strip("s0.las", 0, 0, 10, 10);
  write_strip("check_0000_0001.txt", 5, 0, 15, 10);
  write_strip("check_t.txt", 5, 0, 15, 10);
  fs::create_symlink("check_0000_0001.txt", "link.las");
  fs::create_symlink("check_t.txt", "t.las");
  write_strip("s2.las", 10, 0, 20, 10);
  fs::create_hard_link("check_0000_0001.txt", "hard.las");
  const std::vector<std::string> names = scratch_.names();
  const Bytes strip = read_file("check_0000_0001.txt");
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"-i", "s0.las", "link.las"},
       "ERROR: output 'check_0000_0001.txt' is the same file as input 'link.las'\n"},
      {{"-dry", "-i", "s0.las", "link.las"},
       "ERROR: output 'check_0000_0001.txt' is the same file as input 'link.las'\n"},
      {{"-i", "s0.las", "s2.las", "hard.las"},
       "ERROR: output 'check_0000_0001.txt' is the same file as input 'hard.las'\n"},
      {{"-tiles", "-i", "s0.las", "t.las"},
       "ERROR: output 'check_t.txt' is the same file as input 't.las'\n"},
  };
  for (const auto& [arguments, messages] : refused) {
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 1) << arguments.back();
    EXPECT_EQ(result.err, messages) << arguments.back();
    EXPECT_EQ(scratch_.names(), names);
    EXPECT_EQ(read_file("check_0000_0001.txt"), strip);
  }
}

// A name without wildcards that names no file is a strip or tile the batch would leave out: it is
// refused before any run, in a dry run too. A wildcard that matches nothing stays a warning.
TEST_F(Brendox, RefusesANameOfNoFileAndWarnsOfAnEmptyWildcard) {
  write_tiles({"a.las", "b.las"});
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"-tiles", "-i", "a.las", "typo.las"}, "typo.las"},
      {{"-dry", "-i", "a.las", "b.las", "typo.las"}, "typo.las"},
      {{"-dry", "-i", "a.las", "missing/b.las", "b.las"}, "missing/b.las"},
  };
  for (const auto& [arguments, name] : refused) {
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 1) << name;
    EXPECT_EQ(result.err, format_text("WARNING: no file matches '%s'\n"
                                      "ERROR: input '%s' names no file\n",
                                      name, name));
  }
  for (const char* wildcard : {"typo*.las", "typ?.las"}) {
    const RunResult result = brendox({"-dry", "-i", "a.las", "b.las", wildcard});
    EXPECT_EQ(result.exit_code, 0) << wildcard;
    EXPECT_EQ(result.err,
              format_text("WARNING: no file matches '%s'\n"
                          "Quorvel -i \"a.las\" -i \"b.las\" -o \"check_0000_0001.txt\" \n",
                          wildcard));
  }
  EXPECT_THAT(scratch_.names(), ElementsAre("a.las", "b.las", "bin"));
}

// The measurement program reads an argument that begins with a dash as an option, and gives an
// en dash at its start its hyphen back: such a name gets "./" before it, and every other stays.
TEST_F(Brendox, HandsOnNamesThatBeginWithADashAsFiles) {
  const std::string en_dash = "\xE2\x80\x93", windows_en_dash = "\x96", em_dash = "\xE2\x80\x94";
  const std::pair<std::string, std::string> cases[] = {
      {"-a.las", "./-a.las"},
      {en_dash + "b.las", "./" + en_dash + "b.las"},
      {windows_en_dash + "c.las", "./" + windows_en_dash + "c.las"},
      {"--.las", "./--.las"},
      {em_dash + "d.las", em_dash + "d.las"},
      {"e-" + en_dash + ".las", "e-" + en_dash + ".las"},
  };
  fs::create_directory("-dir");
  write_tiles({"-dir/f.las"});
  const std::string absolute = fs::canonical("-dir").string() + "/f.las";
  // Each found alone by the pattern, as such a name would be.
  for (const auto& [name, passed] : cases) {
    SCOPED_TRACE(name);
    write_tiles({name});
    const std::string output = "check_" + name.substr(0, name.size() - 3) + "txt";
    ASSERT_EQ(brendox({"-tiles", "-i", "*.las"}).exit_code, 0);
    EXPECT_THAT(record_of(output), ElementsAre("-i", passed, "-o", output));
    EXPECT_EQ(brendox({"-tiles", "-dry", "-i", "*.las"}).err,
              "Quorvel -i \"" + passed + "\" -o \"" + output + "\" \n");

    ASSERT_EQ(brendox({"-i", "*.las", absolute}).exit_code, 0);
    EXPECT_THAT(record_of("check_0000_0001.txt"),
                ElementsAre("-i", passed, "-i", absolute, "-o", "check_0000_0001.txt"));
    for (const std::string& file : {name, output, output + ".lifetime"}) fs::remove(file);
  }
}

// Each line of a dry run, given to sh, gives the measurement program what the run would have
// given it, whatever the names hold; the characters that sh reads inside double quotes have a
// backslash before them in the line.
TEST_F(Brendox, DryRunLinesPassEveryNameUnchangedThroughAShell) {
  const std::vector<std::string> names{"b$(touch PWNED).las",
                                       "c`touch PWNED`.las",
                                       "d\"; touch PWNED; \".las",
                                       "e\\\".las",
                                       "f\\$HOME.las",
                                       "g'$'.las",
                                       "-h $x.las",
                                       "i\\.las"};
  write_tiles(names);
  std::vector<std::string> arguments{"-tiles", "-i", "*.las", "-dry"};
  const RunResult dry = brendox(arguments);
  ASSERT_EQ(dry.exit_code, 0);
  EXPECT_THAT(lines_of(dry.err),
              testing::Contains("Quorvel -i \"./-h \\$x.las\" -o \"check_-h \\$x.txt\" "));
  write_file("lines.sh", dry.err);
  ASSERT_EQ(run("PATH=\"$PWD/bin:$PATH\" sh lines.sh").exit_code, 0);
  EXPECT_FALSE(fs::exists("PWNED"));
  const auto records = [] {
    std::map<std::string, std::vector<std::string>> by_result;
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("check_") || name.ends_with(".lifetime")) continue;
      by_result[name] = record_of(name);
      fs::remove(name);
    }
    return by_result;
  };
  const std::map<std::string, std::vector<std::string>> by_shell = records();

  arguments.pop_back();
  ASSERT_EQ(brendox(arguments).exit_code, 0);
  EXPECT_EQ(by_shell, records());
  std::vector<std::string> inputs;
  for (const auto& [result, record] : by_shell) inputs.push_back(record.at(1));
  std::vector<std::string> expected;
  for (const std::string& name : names)
    expected.push_back(name.starts_with('-') ? "./" + name : name);
  EXPECT_THAT(inputs, testing::UnorderedElementsAreArray(expected));
}

TEST_F(Brendox, RefusesRunsThatWouldWriteOneFile) {
  fs::create_directory("d1");
  fs::create_directory("d2");
  write_tiles({"d1/a.las", "d2/a.las", "b.las", "b.laz"});
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"-tiles", "-i", "d1/a.las", "d2/a.las"},
       "ERROR: tiles 'd1/a.las' and 'd2/a.las' would both write 'check_a.txt'\n"},
      {{"-tiles", "-i", "b.las", "b.laz"},
       "ERROR: tiles 'b.las' and 'b.laz' would both write 'check_b.txt'\n"},
      {{"-tiles", "-i", "b.las", "b.las"},
       "ERROR: tiles 'b.las' and 'b.las' would both write 'check_b.txt'\n"},
      {{"-tiles", "-i", "b.las", "d1/a.las", "-o", "all.txt"},
       "ERROR: '-o' would make all 2 runs write the same file\n"},
      {{"-i", "b.las", "d1/a.las", "d2/a.las", "-opoly", "all.shp"},
       "ERROR: '-opoly' would make all 3 runs write the same file\n"},
      {{"-tiles", "-i", "b.las", "b.laz", "-osamp", "s.laz"},
       "ERROR: '-osamp' would make all 2 runs write the same file\n"},
      {{"-tiles", "-i", "b.las", "b.laz", "-oneighbors", "n"},
       "ERROR: '-oneighbors' would make all 2 runs write the same file\n"},
  };
  for (const auto& [arguments, message] : refused) {
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, message);
  }
  EXPECT_THAT(scratch_.names(), ElementsAre("b.las", "b.laz", "bin", "d1", "d2"));

  // One run may name its own outputs.
  EXPECT_EQ(brendox({"-tiles", "-i", "d1/a.las", "-o", "mine.txt"}).exit_code, 0);
  EXPECT_THAT(record_of("mine.txt"),
              ElementsAre("-i", "d1/a.las", "-o", "check_a.txt", "-o", "mine.txt"));
}

TEST_F(Brendox, GivesEveryRunTheFilterAndTheTransformAsTheyPrintThemselvesBack) {
  write_tiles({"a.las", "b.las"});
  const std::string map = "user data; map $1.txt";
  write_file(map, "1 2\n");
  ASSERT_EQ(brendox({"-tiles", "-cores", "2", "-i", "a.las", "b.las", "-vv", "-keep_class", "2",
                     "6", "-drop_z_below", "3", "-translate_z", "2", "-map_user_data", map, "-faf",
                     "-step", "3"})
                .exit_code,
            0);
  for (const char* tile : {"a", "b"}) {
    const std::string output = format_text("check_%s.txt", tile);
    EXPECT_THAT(record_of(output),
                ElementsAre("-i", format_text("%s.las", tile), "-o", output, "-v", "-keep_class",
                            "2", "6", "-drop_z_below", "3.000000", "-translate_z", "2.000000",
                            "-map_user_data", map, "-step", "3"));
  }

  // The transform's own filter comes first.
  ASSERT_EQ(brendox({"-tiles", "-i", "a.las", "-keep_first", "-filtered_transform", "-translate_z",
                     "1", "-set_point_source", "4"})
                .exit_code,
            0);
  EXPECT_THAT(record_of("check_a.txt"),
              ElementsAre("-i", "a.las", "-o", "check_a.txt", "-keep_first", "-filtered_transform",
                          "-translate_z", "1.000000", "-set_point_source", "4"));
}

TEST_F(Brendox, KeepsReaderOptionsToItself) {
  write_tiles({"a.las", "b.las"});
  ASSERT_EQ(brendox({"-i", "a.las", "b.las", "-merged", "-faf", "-apply_file_source_ID", "-inside",
                     "0", "0", "10", "10", "-step", "3"})
                .exit_code,
            0);
  EXPECT_THAT(record_of("check_0000_0001.txt"),
              ElementsAre("-i", "a.las", "-i", "b.las", "-o", "check_0000_0001.txt", "-step", "3"));
}

TEST_F(Brendox, ExplainsWhatItNeeds) {
  write_tiles({"a.las"});
  const std::string usage = read_text(test_data("manager/usage.txt"));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-v"}, "ERROR: no input specified\n" + usage},
      {{"-i", "a.las"}, "ERROR: fewer than 2 files specified\n" + usage},
      {{"-i", "a.las", "missing.las"},
       "WARNING: no file matches 'missing.las'\n"
       "ERROR: fewer than 2 files specified\n" +
           usage},
      {{"-version"},
       "Brendox (by Vantorix) version 190319 (lidar strip overlap quality project)\n"},
  };
  for (const auto& [arguments, messages] : cases) {
    const RunResult result = brendox(arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, messages);
  }
  const RunResult help = brendox({"-h"});
  EXPECT_EQ(help.exit_code, 1);
  EXPECT_THAT(help.err, testing::EndsWith("Brendox (by Vantorix) version 190319 (lidar strip "
                                          "overlap quality project)\n" +
                                          usage));
}

TEST_F(Brendox, AsksForInputsWithoutArguments) {
  write_tiles({"a.las", "b.las"});
  const RunResult result = run("printf 'a.las\\n b.las more\\n\\nc.las\\n' | bin/Brendox");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err,
            "bin/Brendox is better run in the command line\n"
            "enter file name or wildcard or <ENTER>: enter file name or wildcard or <ENTER>: "
            "enter file name or wildcard or <ENTER>: <press ENTER>\n");
  EXPECT_THAT(record_of("check_0000_0001.txt"),
              ElementsAre("-i", "a.las", "-i", "b.las", "-o", "check_0000_0001.txt"));

  // An error, too, waits for ENTER.
  const RunResult error = run("echo a.las | bin/Brendox");
  EXPECT_EQ(error.exit_code, 1);
  EXPECT_THAT(error.err,
              testing::EndsWith("ERROR: fewer than 2 files specified\n" +
                                read_text(test_data("manager/usage.txt")) + "<press ENTER>\n"));
}

}  // namespace
}  // namespace quorvel
