#include "common/dialogs/OptionsRules.h"

#include <gtest/gtest.h>

#include "common/dialogs/DialogHelp.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

TEST(OptionsRules, ProgramIndexByExactSectionName) {
  struct Case {
    const char* section;
    int current;
    int index;
  } cases[] = {
      {"DKVOREL", 3, 0}, {"OmniVOREL", 0, 1}, {"Quil", 0, 2}, {"VOREL200", 0, 3},
      {"QUIL", 1, 1},  // another letter case is another name: the index stays
      {"", 2, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionsProgramIndex(c.section, c.current), c.index) << c.section;
}

TEST(OptionsRules, SeparatorsAndTheTrailingSeparator) {
  struct Case {
    const char* typed;
    const char* normalised;
    const char* atOk;  // nullptr: left as typed
  } cases[] = {
      {"/data/batches/", "/data/batches/", "/data/batches"},
      {"\\data\\batches\\", "/data/batches/", "\\data\\batches"},
      {" /data/ ", " /data/ ", "/data"},  // trimmed when a separator is taken off
      {"/data ", "/data ", nullptr},      // otherwise left as typed, blanks and all
      {"/", "/", nullptr},                // the root keeps its separator
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalisePathSeparators(c.typed), c.normalised) << c.typed;
    std::optional<std::string> atOk = WithoutTrailingSeparator(c.typed);
    if (c.atOk == nullptr) {
      EXPECT_FALSE(atOk.has_value()) << c.typed;
    } else {
      EXPECT_EQ(atOk.value_or("<none>"), c.atOk) << c.typed;
    }
  }
}

TEST(OptionsRules, DataAndBackupFolderComparedTrimmedInCapitals) {
  EXPECT_TRUE(SameFolderText("/srv/data", "/SRV/DATA  "));
  EXPECT_FALSE(SameFolderText("/srv/data", "/srv/backup"));
  EXPECT_FALSE(SameFolderText("", " "));
  EXPECT_FALSE(SameFolderText("/srv/data", ""));
}

TEST(OptionsRules, FolderExists) {
  TestFolder folder;
  EXPECT_TRUE(FolderExists(folder.path().string()));
  EXPECT_FALSE(FolderExists((folder.path() / "missing").string()));
  EXPECT_FALSE(FolderExists(""));
  EXPECT_EQ(MissingFolderMessage("/x"), "The Directory you selected,\r/x does not exist.");
}

TEST(DialogHelp, ContextByTheProgramsFileName) {
  struct Case {
    const char* program;
    int reportViewer;
    int newFile;
  } cases[] = {
      {"OmnVOREL", 125, 99}, {"omnvorel.exe", 125, 99}, {"QUIL", 240, 46}, {"VOREL200", 82, 0},
      {"plox_dialogs_qt_tests", 10, 0}, {"OM", 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpContextFor(c.program, kReportViewerHelp), c.reportViewer) << c.program;
    EXPECT_EQ(HelpContextFor(c.program, kNewFileQueryHelp), c.newFile) << c.program;
  }
}

}  // namespace
}  // namespace plox
