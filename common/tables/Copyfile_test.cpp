// Text-file copy and header comparison over small files: the copy's lines and line ends, an
// existing target replaced, a missing source reported and a failed copy leaving the target as it
// was; the fourth and fifth lines read as they stand; the trimmed comparison and the headers that
// never match.
#include "common/tables/Copyfile.h"

#include <gtest/gtest.h>

#include <string>

#include "common/base/ScriptedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using testing_support::ScriptedDialogs;

// The year 2009 is the fourth line and the state ZA the fifth; the tests below count on these
// places.
constexpr const char* kHeader = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// Each test has a folder of its own, and the dialogs object collects the messages that would
// otherwise go to a user.
class CopyfileTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteFileAtomically(dir / name, bytes));
    return dir / name;
  }
  TestFolder dir;
  ScriptedDialogs dialogs;
  // Holds a reference to `dialogs` and so has to be declared after it: members are built in this
  // order and destroyed in reverse.
  ScopedUserDialogs scoped{dialogs};
};

TEST_F(CopyfileTest, CopiesTheLinesWithCrLfEnds) {
  struct Case {
    const char* what;
    std::string source;
    std::string copy;
  };
  const Case cases[] = {
      {"a header of seven lines", kHeader, kHeader},
      {"bare LF ends", "B12\n0042\n1\n", "B12\r\n0042\r\n1\r\n"},
      {"a last line without its end", "B12\r\n0042", "B12\r\n0042\r\n"},
      {"empty lines kept", "a\r\n\r\n\nb\r\n", "a\r\n\r\n\r\nb\r\n"},
      {"a CR inside a line", "a\rb\r\n", "a\rb\r\n"},
      {"an empty file", "", ""},
      {"a line longer than 500 characters", std::string(700, 'x') + "\n", std::string(700, 'x') + "\r\n"},
  };
  // The cases share one target, so each copy after the first also has to replace the result of the
  // one before.
  for (const Case& c : cases) {
    const fs::path source = Write("SRC.HDR", c.source);
    EXPECT_TRUE(CopyTextFile(source, dir / "NEW.HDR")) << c.what;
    EXPECT_EQ(FileBytes(dir / "NEW.HDR"), c.copy) << c.what;
  }
  // A copy that succeeds shows no message.
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(CopyfileTest, ReplacesAnExistingTarget) {
  const fs::path source = Write("SRC.HDR", kHeader);
  // The old target is longer than the new text, so a copy that wrote over it without cutting it
  // would leave a visible tail.
  Write("NEW.HDR", "old\r\nlonger than the new one, and more lines\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  EXPECT_TRUE(CopyTextFile(source, dir / "NEW.HDR"));
  EXPECT_EQ(FileBytes(dir / "NEW.HDR"), kHeader);
}

TEST_F(CopyfileTest, AMissingSourceIsReportedAndTheTargetKept) {
  Write("NEW.HDR", "kept\r\n");
  // The second source is the test folder itself: it exists but is not a regular file, and has to
  // be reported in the same way as a missing one.
  for (const fs::path& source : {dir / "NONE.HDR", dir.path()}) {
    EXPECT_FALSE(CopyTextFile(source, dir / "NEW.HDR")) << source;
    EXPECT_EQ(dialogs.texts.back(), "Couldn't open file: " + source.string());
  }
  EXPECT_EQ(FileBytes(dir / "NEW.HDR"), "kept\r\n");
}

TEST_F(CopyfileTest, AFailedCopyIsNotReportedAsDoneAndLeavesTheTarget) {
  const fs::path source = Write("SRC.HDR", kHeader);
  // A folder of the target's name that cannot be replaced by a file, and a folder that is missing.
  fs::create_directories(dir / "NEW.HDR" / "inside");
  // The target is a folder with something in it, so the finished copy cannot take its place.
  EXPECT_FALSE(CopyTextFile(source, dir / "NEW.HDR"));
  EXPECT_TRUE(fs::is_directory(dir / "NEW.HDR" / "inside"));
  // The copy does not create the missing folder; it fails and leaves nothing behind.
  EXPECT_FALSE(CopyTextFile(source, dir / "missing" / "NEW.HDR"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // Nothing half-written is left beside the target.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
  // The one file is SRC.HDR. A temporary file left by either failed copy would raise the count.
  EXPECT_EQ(files, 1);
}

TEST_F(CopyfileTest, ReadsTheFourthAndFifthLinesAsTheyStand) {
  struct Case {
    const char* what;
    std::string header;
    std::string year, state;  // after the read, both starting as "old"
  };
  const Case cases[] = {
      {"seven lines", kHeader, "2009", "ZA"},
      {"blanks kept", "B12\n0042\n1\n2009 \n ZA\n", "2009 ", " ZA"},
      {"four lines", "B12\n0042\n1\n2009\n", "2009", "old"},
      {"three lines", "B12\n0042\n1\n", "old", "old"},
      {"an empty fifth line", "B12\n0042\n1\n2009\n\n3\n", "2009", ""},
      {"a long line cut", "1\n2\n3\n" + std::string(600, '9') + "\nZA\n", std::string(499, '9'), "ZA"},
  };
  for (const Case& c : cases) {
    // Both start from a known text in each round, which tells a value left alone ("old") from one
    // set to an empty line ("").
    std::string year = "old", state = "old";
    ReadHeaderStateAndYear(Write("H.HDR", c.header), year, state);
    EXPECT_EQ(year, c.year) << c.what;
    EXPECT_EQ(state, c.state) << c.what;
  }
  std::string year = "old", state = "old";
  ReadHeaderStateAndYear(dir / "NONE.HDR", year, state);
  // Joining the two checks in one comparison that neither was touched.
  EXPECT_EQ(year + state, "oldold");
}

// The cases vary the header against a fixed year and state; the checks after the loop vary the
// arguments and the path.
TEST_F(CopyfileTest, HeadersMatchByTrimmedYearAndState) {
  struct Case {
    const char* what;
    std::string header;
    bool matches;
  };
  const Case cases[] = {
      {"the same", kHeader, true},
      {"a blank after the year, one before the state", "B12\n0042\n1\n2009 \n ZA\n3\n0\n", true},
      {"five lines", "B12\n0042\n1\n2009\nZA", true},
      {"another year", "B12\n0042\n1\n2010\nZA\n3\n0\n", false},
      {"another state", "B12\n0042\n1\n2009\nQB\n3\n0\n", false},
      {"the state in lower case", "B12\n0042\n1\n2009\nza\n3\n0\n", false},
      {"four lines", "B12\n0042\n1\n2009\n", false},
      {"an empty file", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderMatches(Write("H.HDR", c.header), "2009", "ZA"), c.matches) << c.what;
  }
  const fs::path header = Write("H.HDR", kHeader);
  // The blanks are in the arguments this time, which shows that both sides of the comparison are
  // trimmed.
  EXPECT_TRUE(HeaderMatches(header, " 2009 ", "ZA  "));
  EXPECT_FALSE(HeaderMatches(dir / "NONE.HDR", "2009", "ZA"));
  // A folder cannot be read as a header, so it counts as no match, like the missing file above.
  EXPECT_FALSE(HeaderMatches(dir.path(), "2009", "ZA"));
}

}  // namespace
}  // namespace plox
