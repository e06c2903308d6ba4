// The record model's viewer over fixture tables of the data-entry program: a certificate of the
// main table, one of the additional-information table, one of neither, no tables at all, and a
// main table that the data-entry program holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/frontend/clsOmniView.h"
#include "coding/frontend/clsQuilEdit.h"
#include "coding/frontend/quil_edit_test_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;
using testing::EditLine;

// The dialogs member takes the questions and messages raised by the editor under test, so an empty
// dialogs.requests at the end of a test proves that the editor asked and reported nothing.
class QuilEditViewerTest : public ::testing::Test {
 protected:
  // The table is written under a dialog recorder of its own, so messages of the data-entry side do
  // not mix with those the tests count. The marker goes into the first line of each certificate,
  // which lets a test tell from the text which table a record came from. The table is closed
  // before its Code4 is undone, so that the editor finds it free.
  void MakeTable(const std::string& name, const std::vector<std::string>& numbers, const std::string& marker) {
    FakeUserDialogs entryDialogs;
    ScopedUserDialogs entryScope(entryDialogs);
    xbase::Code4 writer;
    TVorelFile file(writer, name, folder.path(), kMainFile);
    ASSERT_TRUE(file.IsOpen());
    for (const std::string& n : numbers) {
      CertRecord r = tables_testing::SampleCert(n);
      r.lines[0].text = marker;
      ASSERT_EQ(file.Append(r), 0);
    }
    EXPECT_EQ(file.Close(), 0);
    xbase::code4initUndo(writer);
  }
  std::string Qin() {
    const fs::path path = folder / "ABC1234.QIN";
    tables_testing::WriteText(path, EditLine(1) + "\r\n" + EditLine(2) + "\r\n" + EditLine(3) + "\r\n");
    SetRunFileNames(path.string(), folder.path().string() + "/");
    return path.string();
  }
  static std::string FirstLine(TQuilEdit& edit) {
    std::string text = edit.Viewer()->Text(kCauseIa);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
};

TEST_F(QuilEditViewerTest, MainAdditionalInformationAndNeither) {
  MakeTable("ABC1234.DBF", {"000001", "000002"}, "MAIN");
  MakeTable("ABC1234A.DBF", {"000002"}, "ADDITIONAL");
  TQuilEdit edit(Qin(), kEditInput);
  ASSERT_TRUE(edit.ViewerOpen());
  EXPECT_FALSE(edit.TableHeld());
  struct Case {
    int index;
    bool inAi;
    const char* line;
  };
  // Indexes 0 to 2 are certificates 000001 to 000003. 000002 stands in both tables, and there the
  // additional-information text wins over "MAIN"; 000003 is in neither.
  for (const Case& c : {Case{0, false, "MAIN"}, Case{1, true, "ADDITIONAL"}, Case{2, false, kOmniRecordNotFound}}) {
    SCOPED_TRACE(c.index);
    edit.GoTo(c.index);
    edit.LocateInViewer();
    EXPECT_EQ(edit.FoundInAdditionalInfo(), c.inAi);
    EXPECT_EQ(FirstLine(edit), c.line);
  }
  edit.Viewer()->showOriginal = true;
  edit.GoTo(1);
  edit.LocateInViewer();
  EXPECT_TRUE(edit.FoundInAdditionalInfo());  // the original shown of a certificate found there
  EXPECT_EQ(FirstLine(edit), "MAIN");
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(QuilEditViewerTest, NoTablesOrATableHeldElsewhere) {
  {
    TQuilEdit edit(Qin(), kEditInput);
    EXPECT_EQ(edit.Viewer(), nullptr);
    EXPECT_FALSE(edit.ViewerOpen());
    EXPECT_FALSE(edit.TableHeld());
    // Without tables Viewer() is null, and this call must still return quietly.
    edit.LocateInViewer();
  }
  MakeTable("ABC1234.DBF", {"000001"}, "MAIN");
  FakeUserDialogs entryDialogs;
  // The optional lets the entry side's dialogs end before the editor opens, while the table itself
  // stays held. What the editor says then lands in the fixture's recorder.
  std::optional<ScopedUserDialogs> entryScope(std::in_place, entryDialogs);
  xbase::Code4 entry;
  TVorelFile held(entry, "ABC1234.DBF", folder.path(), kMainFile);
  ASSERT_TRUE(held.IsOpen());
  entryScope.reset();
  TQuilEdit edit(Qin(), kEditInput);
  EXPECT_TRUE(edit.Loaded());
  EXPECT_FALSE(edit.ViewerOpen());
  EXPECT_TRUE(edit.TableHeld());
  EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace plox::quil
