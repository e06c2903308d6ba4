// The new-file-name dialog on its own and in the file base class's new-name question.
#include "common/dialogs/dlgNewFileQuery.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "common/base/clsVorelBase.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

using testing::ModalDriver;

class DataEntryBase : public TVorelBase {
 public:
  explicit DataEntryBase(const std::filesystem::path& folder) : TVorelBase(folder) {}
  void GetFileSpec(TFileCmDlgInfo& info, int) override {
    info.DefaultExt = "*.dbf";
    info.Filter = "OmniVOREL (*.dbf)|???????.dbf";
  }
};

TNewFileQuery* AsQuery(QWidget* dialog) {
  auto* query = dynamic_cast<TNewFileQuery*>(dialog);
  EXPECT_NE(query, nullptr);
  return query;
}

TEST(dlgNewFileQuery, SixCharactersAreRefusedByTheBaseClassAndTheDialogComesBack) {
  TestFolder folder;
  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages(messages);
  TSharedDialogFactory factory;
  ScopedSharedDialogs scopedDialogs(factory);
  DataEntryBase base(folder.path());

  TNewFileQuery* first = nullptr;
  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        first = AsQuery(dialog);
        EXPECT_EQ(first->windowTitle(), "File Name");
        EXPECT_EQ(first->focusWidget(), first->NewFileName());
        QTest::keyClicks(first->NewFileName(), "ab-c 12f");  // blank and punctuation refused
        EXPECT_EQ(first->NewFileName()->Text(), "ABC12F");
        EXPECT_NE(first->focusWidget(), first->OKbtn());  // six characters: the focus stays
        QTest::keyClick(first->NewFileName(), Qt::Key_Return);
      })
      .Then([&](QWidget* dialog) {
        TNewFileQuery* again = AsQuery(dialog);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->NewFileName()->Text(), "ABC12F");
        QTest::keyClicks(again->NewFileName(), "g");
        EXPECT_EQ(again->focusWidget(), again->OKbtn());  // the seventh character moves the focus
        QTest::keyClick(again->OKbtn(), Qt::Key_Return);
      });

  std::string name;
  EXPECT_TRUE(base.AskNewFileName(name));
  EXPECT_EQ(name, "ABC12FG.dbf");
  EXPECT_EQ(base.CurrentFileName(), "ABC12FG.dbf");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"File Name must be EXACTLY 7 characters."});
}

TEST(dlgNewFileQuery, CancelWhateverTheEditHolds) {
  TestFolder folder;
  FakeUserDialogs messages;
  ScopedUserDialogs scopedMessages(messages);
  TSharedDialogFactory factory;
  ScopedSharedDialogs scopedDialogs(factory);
  DataEntryBase base(folder.path());
  base.SetCurrentFileName("/data/OLDNAME.DBF");

  ModalDriver driver;
  driver.Then([](QWidget* dialog) {
    TNewFileQuery* query = AsQuery(dialog);
    QTest::keyClicks(query->NewFileName(), "abcdefg");
    QTest::mouseClick(query->CancelBtn(), Qt::LeftButton);
  });
  std::string name = "kept";
  EXPECT_FALSE(base.AskNewFileName(name));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(base.CurrentFileName(), "/data/OLDNAME.DBF");
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(dlgNewFileQuery, CreatedEmptyWithItsMask) {
  TNewFileQuery query;
  EXPECT_EQ(query.Text(), "");
  EXPECT_EQ(query.MaxLength(), 7);
  EXPECT_EQ(query.NewFileName()->EditMask(), "aaaaaaa;0; ");
  EXPECT_TRUE(query.OKbtn()->isDefault());
}

}  // namespace
}  // namespace plox
