/*
 * Covers the way from a command line to an open reader. The first tests parse options and check
 * the fields they set, the arguments they leave for the program and the exact error texts. The
 * later ones go on to open inputs, from files or from standard input, and check which reader is
 * chosen, how points are stamped with flightline numbers, how often an input can be opened and
 * which area applies. parse() has to come before has_input() and open(), which hand out the inputs
 * one after another.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "open/input_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// What a parse returned, left over and printed, so that a test can check the three apart.
struct Parsed {
  bool succeeded = false;
  Arguments rest;  // What the reader options left.
  std::string messages;
};

// An argument that the opener has taken is left as an empty string, so erasing those leaves just
// the arguments meant for others. The opener is the caller's, which can look at its options or
// open inputs afterwards.
Parsed parse(LASinputOpener& opener, const std::string& command_line) {
  Parsed parsed;
  parsed.rest = words_of(command_line);
  parsed.messages = messages_of([&] { parsed.succeeded = opener.parse(parsed.rest); });
  std::erase(parsed.rest, "");
  return parsed;
}

// Files with one point each, in the current directory.
void write_inputs(std::initializer_list<const char*> names) {
  // Sources count up from 4 in the order of the names, so they differ from the flightline numbers
  // that a bare -faf gives.
  uint16_t file_source = 4;
  for (const char* name : names) {
    LASheader header;
    header.file_source_ID = file_source++;
    write_las(name, {{1, 2, 3}}, header);
  }
}

TEST(InputOptions, TakeNamesUpToTheNextOption) {
  const ScratchDirectory scratch;
  write_inputs({"a.las", "b.las", "-c.las"});
  // Trailing blanks, a tab and an empty line must not end up in the names.
  write_file("list.txt", "a.las  \n\n*.las\t\n");
  // The first argument after -i is a name even with a leading dash. -unique acts only on names
  // that follow it, and it does not keep a.las from entering twice through a list, once by name
  // and once by pattern. '?' stands for exactly one character, so '?.las' passes over '-c.las'.
  const std::pair<const char*, const char*> cases[] = {
      {"-i -c.las", "-c.las"},
      {"-i a.las b.las -merged", "a.las b.las"},
      {"-unique -i a.las a.las b.las -i a.las", "a.las b.las"},
      {"-i a.las a.las -unique", "a.las a.las"},
      {"-unique -lof list.txt", "a.las -c.las a.las b.las"},
      {"-i ?.las", "a.las b.las"},
  };
  for (const auto& [command_line, names] : cases) {
    LASinputOpener opener;
    const Parsed parsed = parse(opener, command_line);
    EXPECT_TRUE(parsed.succeeded) << command_line;
    EXPECT_TRUE(parsed.rest.empty()) << command_line;
    EXPECT_EQ(opener.options.files.names(), words_of(names)) << command_line;
  }
}

TEST(InputOptions, NameThatMatchesNoFileDrawsAWarning) {
  const ScratchDirectory scratch;
  write_inputs({"strip1.las"});
  LASinputOpener opener;
  const Parsed parsed = parse(opener, "-i strip1.las strip2.las *.laz -v");
  EXPECT_TRUE(parsed.succeeded);
  // A plain name and a pattern that match nothing are treated alike: each draws a warning, and the
  // parse still succeeds with the files that were found.
  EXPECT_EQ(parsed.messages,
            "WARNING: no file matches 'strip2.las'\nWARNING: no file matches '*.laz'\n");
  EXPECT_THAT(parsed.rest, ElementsAre("-v"));
  EXPECT_THAT(opener.options.files.names(), ElementsAre("strip1.las"));
}

TEST(InputOptions, LeaveOthersAloneAndNameWhatIsMissing) {
  // The errors are compared whole. -keep_z is passed over as an option for others, while an
  // unknown name that begins with -inside is an error. The neighbour errors depend on several
  // options together: on a buffer being given and on the number of inputs.
  const std::pair<const char*, const char*> cases[] = {
      {"-i", "ERROR: '-i' needs at least 1 argument: file_name or wild_card\n"},
      {"-inside 1 2 3", "ERROR: '-inside' needs 4 arguments: min_x, min_y, max_x, max_y\n"},
      {"-rescale_xy 1", "ERROR: '-rescale_xy' needs 2 argument: rescale_x rescale_y\n"},
      {"-keep_z 1 -inside_box 1 2 3 4", "ERROR: unknown '-inside' option '-inside_box'\n"},
      {"-lof missing.txt",
       "ERROR: cannot open 'missing.txt'\nERROR: cannot load list of files 'missing.txt'\n"},
      {"-neighbors_lof missing.txt", "ERROR: cannot open 'missing.txt'\n"},
      {"-neighbors a.las",
       "ERROR: neighbors only make sense when used with '-buffered 50' or similar\n"},
      {"-i a.las b.las -neighbors a.las -buffered 5",
       "ERROR: neighbors only supported for one buffered input file, not for 2\n"},
  };
  const ScratchDirectory scratch;
  // The files have to exist, or a warning about a name without a match would come ahead of the
  // expected error.
  write_inputs({"a.las", "b.las"});
  for (const auto& [command_line, error] : cases) {
    LASinputOpener opener;
    const Parsed parsed = parse(opener, command_line);
    EXPECT_FALSE(parsed.succeeded) << command_line;
    EXPECT_EQ(parsed.messages, error);
  }
}

TEST(InputOptions, RefuseANumberThatIsNotTheArgumentWhole) {
  // A number must use up its argument and fit its field: 1e400 exceeds a double, 1e39 is a valid
  // double but exceeds a float, and 3000000000 exceeds a signed 32-bit integer. 'nan' and 'inf'
  // are refused too, and whole numbers take no exponent. The start after -faf is optional, but one
  // that begins like a number, such as '1.las', is an error and not skipped.
  const std::pair<const char*, const char*> cases[] = {
      {"-inside 0 0 1e400 1e400",
       "ERROR: '-inside' needs 4 arguments: min_x, min_y, max_x, max_y but '1e400' is no valid "
       "number\n"},
      {"-inside_rectangle 0 0 nan 5",
       "ERROR: '-inside_rectangle' needs 4 arguments: min_x, min_y, max_x, max_y but 'nan' is no "
       "valid number\n"},
      {"-inside_tile 0 0 1e39",
       "ERROR: '-inside_tile' needs 3 arguments: ll_x, ll_y, size but '1e39' is no valid number\n"},
      {"-inside_circle 1 2 3m",
       "ERROR: '-inside_circle' needs 3 arguments: center_x, center_y, radius but '3m' is no valid "
       "number\n"},
      {"-io_ibuffer 64k",
       "ERROR: '-io_ibuffer' needs 1 argument: size but '64k' is no valid number\n"},
      {"-io_ibuffer 1e5",
       "ERROR: '-io_ibuffer' needs 1 argument: size but '1e5' is no valid number\n"},
      {"-io_ibuffer 3000000000",
       "ERROR: '-io_ibuffer' needs 1 argument: size but '3000000000' is no valid number\n"},
      {"-iskip two",
       "ERROR: '-iskip' needs 1 argument: number_of_lines but 'two' is no valid number\n"},
      {"-rescale 0.01 0.01 0,001",
       "ERROR: '-rescale' needs 3 arguments: rescale_x rescale_y rescale_z but '0,001' is no valid "
       "number\n"},
      {"-reoffset 1 inf 3",
       "ERROR: '-reoffset' needs 3 arguments: reoffset_x, reoffset_y, reoffset_z but 'inf' is no "
       "valid number\n"},
      {"-itranslate_intensity 2.5.",
       "ERROR: '-itranslate_intensity' needs 1 argument: offset but '2.5.' is no valid number\n"},
      {"-buffered 20m", "ERROR: '-buffered' needs 1 argument: size but '20m' is no valid number\n"},
      {"-faf 2x", "ERROR: '-faf' takes start as argument but '2x' is no valid start\n"},
      {"-files_are_flightlines 1.las",
       "ERROR: '-files_are_flightlines' takes start as argument but '1.las' is no valid start\n"},
      {"-faf_index 3.5",
       "ERROR: '-faf_index' needs 1 argument: index but '3.5' is no valid number\n"},
      {"-iadd_extra 5x a b",
       "ERROR: '-iadd_extra' needs 3 arguments: data_type name description but '5x' is no valid "
       "number\n"},
      {"-iadd_attribute 5 a b 0.01 2 1x",
       "ERROR: '-iadd_attribute' needs 3 arguments: data_type name description but '1x' is no "
       "valid number\n"},
  };
  for (const auto& [command_line, error] : cases) {
    LASinputOpener opener;
    const Parsed parsed = parse(opener, command_line);
    EXPECT_FALSE(parsed.succeeded) << command_line;
    EXPECT_EQ(parsed.messages, error) << command_line;
  }
}

TEST(InputOptions, SetTheirFields) {
  LASinputOpener opener;
  const Parsed parsed = parse(
      opener,
      "-rescale 1 2 3 -rescale_xy 4 5 -rescale_z 0.5 -reoffset 7 8 9 -inside_tile 1 2 0.1 "
      "-faf 0 -inside_circle 4 5 6 -io_ibuffer 77 -iadd_extra 5 a b 0.01 -faf_index 3 "
      "-iadd_attribute 2 c d 0 5 -iadd_attribute 3 e f 2 0 3 -iparse xyz -itranslate_intensity "
      "2.5 -ipts -stored -faf 3 -v");
  ASSERT_TRUE(parsed.succeeded) << parsed.messages;
  // A start of 0 after the first -faf is not taken and stays behind. So do the 0 and 5 after
  // '-iadd_attribute 2 c d': a scale of 0 ends the optional numbers, and the attribute keeps a
  // scale of 1.
  EXPECT_THAT(parsed.rest, ElementsAre("0", "0", "5", "-v"));
  const InputOptions& options = opener.options;
  // Each rescale option replaces the one before it as a whole, so after -rescale_z the earlier x
  // and y factors are back at 0.
  EXPECT_EQ(options.rescaling.scale_factors, (Triple{0, 0, 0.5}));
  EXPECT_EQ(options.rescaling.offsets, (Triple{7, 8, 9}));
  // The size is kept as a float, which is why it equals 0.1F and not the double 0.1.
  EXPECT_EQ(options.inside_tile->size, 0.1F);
  EXPECT_EQ(options.inside_circle->radius, 6);
  EXPECT_EQ(options.las.io_buffer_size, 77);
  EXPECT_EQ(options.files_are_flightlines, 3);
  EXPECT_EQ(options.files_are_flightlines_index, 3);
  EXPECT_EQ(options.text.parse_string, "xyz");
  EXPECT_EQ(options.text.translate_intensity, 2.5F);
  // The command line has no -itxt: an option that concerns only text input turns it on.
  EXPECT_TRUE(options.itxt && options.text.ipts && options.stored);

  const std::vector<AttributeDeclaration>& attributes = options.text.attributes;
  ASSERT_EQ(attributes.size(), 3U);
  EXPECT_EQ(attributes[0].scale, 0.01);
  EXPECT_EQ(attributes[0].offset, 0);
  EXPECT_EQ(attributes[1].scale, 1);
  const AttributeDeclaration& third = attributes[2];
  // The optional numbers 2 0 3 fill scale, offset and pre_scale in this order, and pre_offset
  // stays at 0 because a fourth is not given.
  EXPECT_EQ((std::array{third.scale, third.offset, third.pre_scale, third.pre_offset}),
            (std::array<double, 4>{2, 0, 3, 0}));
  EXPECT_EQ(third.name, "e");
  EXPECT_EQ(third.no_data, kUnsetBound);
  // With a stamp to give, a transform is made even without transform options.
  EXPECT_NE(opener.transform(), nullptr);
}

TEST(InputOptions, ThirtyThirdAttributeIsAnError) {
  std::string command_line;
  for (int i = 0; i < 33; ++i) command_line += format_text("-iadd_extra 1 a%d b ", i);
  LASinputOpener opener;
  const Parsed parsed = parse(opener, command_line);
  EXPECT_FALSE(parsed.succeeded);
  EXPECT_EQ(parsed.messages, "ERROR: cannot add more than 32 attributes\n");
  // The attributes a0 to a31 are kept; a32 is the one refused.
  EXPECT_EQ(opener.options.text.attributes.size(), 32U);
}

TEST(InputOptions, HelpStopsTheParse) {
  LASinputOpener opener;
  const Parsed parsed = parse(opener, "-merged -h -stored");
  EXPECT_TRUE(parsed.succeeded);
  // -merged comes before -h and is taken, while -h itself and all that follows it stay for the
  // program.
  EXPECT_THAT(parsed.rest, ElementsAre("-h", "-stored"));
  EXPECT_THAT(parsed.messages, HasSubstr("Supported LAS Inputs\n  -i lidar.las\n"));
  EXPECT_TRUE(opener.options.merged);
  EXPECT_FALSE(opener.options.stored);
}

TEST(InputOpener, StampsFlightlinesOrTheFilesOwnSource) {
  const ScratchDirectory scratch;
  write_inputs({"a.las", "b.las", "c.las"});
  // A stamp is the start plus the index plus the file's place in the list, so start 10 with index
  // 5 gives 15, 16 and 17. Without a number the start is 1. The numbers 4 to 6 are those that
  // write_inputs put into the headers.
  const std::pair<const char*, std::array<uint16_t, 3>> cases[] = {
      {"-faf 10", {10, 11, 12}}, {"-faf 10 -faf_index 5", {15, 16, 17}},
      {"-faf", {1, 2, 3}},       {"-apply_file_source_ID", {4, 5, 6}},
      {"", {0, 0, 0}},
  };
  for (const auto& [options, stamps] : cases) {
    LASinputOpener opener;
    ASSERT_TRUE(parse(opener, std::string("-i a.las b.las c.las ") + options).succeeded);
    for (const uint16_t stamp : stamps) {
      ASSERT_TRUE(opener.has_input());
      const std::unique_ptr<LASreader> reader = opener.open();
      ASSERT_TRUE(reader && reader->read_point());
      EXPECT_EQ(reader->point.point_source_ID, stamp) << options;
      // 0 stands for a run without stamps, where the header keeps the file's own number from 4 to
      // 6.
      if (stamp != 0) {
        EXPECT_EQ(reader->header.file_source_ID, stamp) << options;
      }
    }
    EXPECT_FALSE(opener.has_input());
    EXPECT_EQ(opener.open(), nullptr);
  }
}

// Makes a file the standard input for as long as it lives.
class StandardInputFrom {
 public:
  // The initializer of kept_ runs before this body, so the former standard input is saved before
  // dup2 replaces it.
  explicit StandardInputFrom(const File& file) { ::dup2(file.descriptor(), STDIN_FILENO); }
  // A copy would restore and close the same saved descriptor a second time.
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;
  ~StandardInputFrom() {
    ::dup2(kept_, STDIN_FILENO);
    ::close(kept_);
  }

 private:
  int kept_ = ::dup(STDIN_FILENO);
};

TEST(InputOpener, ReadsLasFromTheStandardInputOnce) {
  const ScratchDirectory scratch;
  LASheader header;
  header.x_offset = 1000;
  write_las("in.las", {{1000.5, 2, 3}, {1001, 2, 3}}, header);
  File::Pipe pipe = File::create_pipe().value();
  ASSERT_TRUE(pipe.write_end.write(read_file("in.las")));
  // The reader sees the end of the stream only once no write end is open. All data is written
  // before anything reads it, so it has to fit the pipe's buffer, as these few bytes do.
  pipe.write_end.close();
  const StandardInputFrom input(pipe.read_end);

  LASinputOpener opener;
  ASSERT_TRUE(parse(opener, "-stdin -auto_reoffset").succeeded);
  ASSERT_TRUE(opener.has_input());
  const std::unique_ptr<LASreader> reader = opener.open();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->header.x_offset, 1000);
  EXPECT_EQ(read_all(*reader).size(), 2U);
  // Standard input counts as one input and cannot be opened again, unlike a file that is named
  // twice.
  EXPECT_FALSE(opener.has_input());
  EXPECT_EQ(opener.open(), nullptr);
}

TEST(InputOpener, NumbersTextFromTheStandardInputAsTheFirstFlightline) {
  File::Pipe pipe = File::create_pipe().value();
  const std::string text = "1 2 3\n4 5 6\n";
  ASSERT_TRUE(pipe.write_end.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
  pipe.write_end.close();
  const StandardInputFrom input(pipe.read_end);

  LASinputOpener opener;
  ASSERT_TRUE(parse(opener, "-stdin -itxt -faf 5").succeeded);
  const std::unique_ptr<LASreader> reader = opener.open();
  ASSERT_NE(reader, nullptr);
  // Standard input takes the place of the first file, so it gets the start value 5 itself.
  EXPECT_EQ(reader->header.file_source_ID, 5);
  ASSERT_TRUE(reader->read_point());
  EXPECT_EQ(reader->point.point_source_ID, 5);
}

TEST(InputOpener, ChoosesTheReaderByWhatTheNameContains) {
  const ScratchDirectory scratch;
  // All three files hold LAS data, so only their names differ. 'x.las.txt' is read as LAS in spite
  // of its ending, and letter case does not matter. 'z.bin' goes to the reader for BIN, which
  // refuses the LAS bytes.
  write_inputs({"x.las.txt", "y.Las", "z.bin"});
  const std::pair<const char*, const char*> cases[] = {
      {"-i x.las.txt", ""},
      {"-i x.las.txt -merged", ""},
      {"-i x.las.txt -buffered 10", ""},
      {"-i y.Las", ""},
      {"-i z.bin", "ERROR: cannot open lasreaderbin with file name 'z.bin'\n"},
      {"-i x.las.txt x.las.txt -merged", ""},
      {"-i x.las.txt -neighbors x.las.txt -buffered 5", ""},
  };
  for (const auto& [command_line, error] : cases) {
    const Reading reading = read_input(command_line);
    // An empty error text means that the open must succeed; the check on the messages then holds
    // for any text, as every string ends with an empty one.
    EXPECT_EQ(reading.opened, *error == 0) << command_line;
    EXPECT_THAT(reading.messages, testing::EndsWith(error)) << command_line;
  }
}

TEST(InputOpener, MergedInputsAreOpenedOnce) {
  const ScratchDirectory scratch;
  write_inputs({"a.las", "b.las"});
  LASinputOpener opener;
  ASSERT_TRUE(parse(opener, "-i a.las b.las -merged").succeeded);
  EXPECT_NE(opener.open(), nullptr);
  // One reader delivers both files, so a single open uses up the whole list.
  EXPECT_FALSE(opener.has_input());
}

TEST(InputOpener, LasInputTakesOneAreaInTheOrderRectangleTileCircle) {
  const ScratchDirectory scratch;
  const std::vector<Triple> positions{{0, 0, 0}, {5, 5, 0}, {15, 15, 0}, {25, 25, 0}};
  write_las("in.las", positions);
  // The rectangle goes before the tile and the tile before the circle, whatever their order on the
  // command line. The tile reaches from 20 to 30 and holds only the point at 25, so the first case
  // would give that point if the tile won, and the second would give the origin if the circle did.
  const std::pair<const char*, std::vector<Triple>> cases[] = {
      {"-inside 4 4 16 16 -inside_tile 20 20 10", {positions[1], positions[2]}},
      {"-inside_circle 0 0 1 -inside_tile 20 20 10", {positions[3]}},
      {"-inside_circle 0 0 1", {positions[0]}},
  };
  for (const auto& [options, inside] : cases) {
    EXPECT_EQ(read_input(std::string("-i in.las ") + options).positions, inside) << options;
  }
}

}  // namespace
}  // namespace quorvel
