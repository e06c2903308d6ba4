// The merge-file picker's rules: which files are offered, the moves and their order, the keys,
// the buttons, Cancel, the hidden delete-originals box and the batch-mode picker.
#include "common/dialogs/clsVorelMergeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using List = TVorelMergeFilesDlg::List;
using Key = TVorelMergeFilesDlg::Key;
using Names = std::vector<std::string>;

class MergeFilesTest : public ::testing::Test {
 protected:
  void Files(const Names& names) {
    for (const std::string& n : names) ASSERT_TRUE(WriteFileAtomically(dir / n, ""));
  }
  Names Chosen() const {
    Names names;
    dlg.GetChosenFiles(names);
    return names;
  }
  TestFolder dir;
  TVorelMergeFilesDlg dlg;
};

TEST_F(MergeFilesTest, OffersNamesOfUpToSevenCharactersOfTheKind) {
  Files({"HIJKLMN.DBF", "ABCDEFG.DBF", "ABCDEFGA.DBF", "abc.dbf", "A.DbF", "ABCDEFG.CDX", ".DBF", "NOTES.TXT"});
  fs::create_directory(dir / "FOLDER.DBF");
  EXPECT_TRUE(dlg.FillSourceList(dir / "*.DBF"));
  EXPECT_EQ(dlg.SourceItems(), (Names{"A.DbF", "abc.dbf", "ABCDEFG.DBF", "HIJKLMN.DBF"}));
  EXPECT_EQ(dlg.folderText, dir.path().string());
  EXPECT_TRUE(dlg.checkBoxVisible);
  EXPECT_TRUE(dlg.includeEnabled && dlg.incAllEnabled);
  EXPECT_FALSE(dlg.excludeEnabled || dlg.exAllEnabled);

  TVorelMergeFilesDlg empty;
  EXPECT_FALSE(empty.FillSourceList(dir / "*.QIN"));
  EXPECT_TRUE(empty.SourceItems().empty());
  EXPECT_FALSE(empty.includeEnabled || empty.incAllEnabled);
}

TEST_F(MergeFilesTest, TheDestinationKeepsTheOrderOfChoosing) {
  Files({"ABCDEFG.DBF", "HIJKLMN.DBF", "OPQRSTU.DBF"});
  dlg.FillSourceList(dir / "*.DBF");
  dlg.Select(List::Source, 1);
  dlg.IncludeBtnClick();  // HIJKLMN
  EXPECT_EQ(dlg.Selection(List::Source), 1);  // the next entry moves up into the place
  EXPECT_EQ(dlg.Focus(), List::Source);
  dlg.Select(List::Source, 0);
  dlg.SrcListDblClick();  // ABCDEFG
  EXPECT_EQ(Chosen(), (Names{"HIJKLMN.DBF", "ABCDEFG.DBF"}));
  EXPECT_EQ(dlg.SourceItems(), Names{"OPQRSTU.DBF"});

  // Back into the sorted source list; the focus returns to the list the entry left.
  dlg.Select(List::Destination, 0);
  dlg.ExcludeBtnClick();
  EXPECT_EQ(dlg.SourceItems(), (Names{"HIJKLMN.DBF", "OPQRSTU.DBF"}));
  EXPECT_EQ(Chosen(), Names{"ABCDEFG.DBF"});
  EXPECT_EQ(dlg.Focus(), List::Destination);
  EXPECT_EQ(dlg.Selection(List::Destination), 0);
}

TEST_F(MergeFilesTest, MovesAndKeys) {
  struct Case {
    const char* what;
    void (*act)(TVorelMergeFilesDlg&);
    Names source;
    Names chosen;
    bool include, exclude;  // the buttons enabled afterwards
  };
  const Names all{"ABCDEFG.DBF", "HIJKLMN.DBF", "OPQRSTU.DBF"};
  const Case cases[] = {
      {"include all from an untouched list", [](TVorelMergeFilesDlg& d) { d.IncAllBtnClick(); }, {}, all, false, true},
      {"Shift+F2 in the source", [](TVorelMergeFilesDlg& d) { d.SrcListKeyUp(Key::ShiftF2); }, {}, all, false, true},
      {"F2 in the source moves the selected one",
       [](TVorelMergeFilesDlg& d) {
         d.Select(TVorelMergeFilesDlg::List::Source, 2);
         d.SrcListKeyUp(Key::F2);
       },
       {"ABCDEFG.DBF", "HIJKLMN.DBF"}, {"OPQRSTU.DBF"}, true, true},
      {"include with nothing selected moves nothing and selects the first",
       [](TVorelMergeFilesDlg& d) { d.IncludeBtnClick(); }, all, {}, true, false},
      {"F2 in an empty destination does nothing", [](TVorelMergeFilesDlg& d) { d.DstListKeyUp(Key::F2); }, all, {},
       true, false},
      {"exclude all after include all",
       [](TVorelMergeFilesDlg& d) {
         d.IncAllBtnClick();
         d.ExcAllBtnClick();
       },
       all, {}, true, false},
      {"Shift+F2 in the destination",
       [](TVorelMergeFilesDlg& d) {
         d.IncAllBtnClick();
         d.DstListKeyUp(Key::ShiftF2);
       },
       all, {}, true, false},
      {"F2 in the destination",
       [](TVorelMergeFilesDlg& d) {
         d.IncAllBtnClick();
         d.Select(TVorelMergeFilesDlg::List::Destination, 0);
         d.DstListKeyUp(Key::F2);
       },
       {"ABCDEFG.DBF"}, {"HIJKLMN.DBF", "OPQRSTU.DBF"}, true, true},
      {"other keys do nothing",
       [](TVorelMergeFilesDlg& d) {
         d.Select(TVorelMergeFilesDlg::List::Source, 0);
         d.SrcListKeyUp(Key::Other);
       },
       all, {}, true, false},
      {"cancel after moving files", [](TVorelMergeFilesDlg& d) { d.IncAllBtnClick(); d.CancelBtnClick(); }, {}, {},
       false, false},
      {"a picker without a window answers Cancel",
       [](TVorelMergeFilesDlg& d) {
         d.IncAllBtnClick();
         EXPECT_EQ(d.ShowModal(), mrCancel);
       },
       {}, {}, false, false},
  };
  Files(all);
  for (const Case& c : cases) {
    TVorelMergeFilesDlg d;
    d.FillSourceList(dir / "*.DBF");
    c.act(d);
    Names chosen;
    d.GetChosenFiles(chosen);
    EXPECT_EQ(d.SourceItems(), c.source) << c.what;
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(d.HasChosenFiles(), !c.chosen.empty()) << c.what;
    EXPECT_EQ(d.includeEnabled, c.include) << c.what;
    EXPECT_EQ(d.incAllEnabled, c.include) << c.what;
    EXPECT_EQ(d.excludeEnabled, c.exclude) << c.what;
    EXPECT_EQ(d.exAllEnabled, c.exclude) << c.what;
  }
}

TEST_F(MergeFilesTest, ObxFilesHideTheDeleteBox) {
  Files({"NY09A01.OBX", "NY09A02.obx"});
  dlg.checkBoxChecked = true;
  EXPECT_TRUE(dlg.FillSourceList(dir / "*.obx"));
  EXPECT_FALSE(dlg.checkBoxVisible);
  EXPECT_FALSE(dlg.DeleteOriginals());
  EXPECT_EQ(dlg.SourceItems().size(), 2u);

  TVorelMergeFilesDlg dbf;
  dbf.FillSourceList(dir / "*.DBF");
  dbf.checkBoxChecked = true;
  EXPECT_TRUE(dbf.DeleteOriginals());
}

TEST_F(MergeFilesTest, TheBatchPickerTakesEveryFileAndAnswersOk) {
  Files({"HIJKLMN.DBF", "ABCDEFG.DBF"});
  TBatchMergeFilesDlg batch;
  batch.FillSourceList(dir / "*.DBF");
  EXPECT_EQ(batch.ShowModal(), mrOk);
  Names chosen;
  batch.GetChosenFiles(chosen);
  EXPECT_EQ(chosen, (Names{"ABCDEFG.DBF", "HIJKLMN.DBF"}));
}

TEST(MergeFilesFactory, MakesTheInstalledPickerOrOneWithoutAWindow) {
  EXPECT_EQ(CreateMergeFilesDlg()->ShowModal(), mrCancel);
  SetMergeFilesDlgFactory([] { return std::make_unique<TBatchMergeFilesDlg>(); });
  EXPECT_EQ(CreateMergeFilesDlg()->ShowModal(), mrOk);
  SetMergeFilesDlgFactory({});
  EXPECT_EQ(CreateMergeFilesDlg()->ShowModal(), mrCancel);
}

}  // namespace
}  // namespace plox
