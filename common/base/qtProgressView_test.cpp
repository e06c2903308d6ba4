#include "common/base/qtProgressView.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/MessagePump.h"
#include "common/base/ProgressDialog.h"

namespace plox {
namespace {

class QtProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallQtProgressViews(); }
  void TearDown() override {
    SetProgressViewFactory({});
    SetProcessMessagesHook({});
  }
  static QtProgressView* Form() { return dynamic_cast<QtProgressView*>(ProgressDlg()); }
};

TEST_F(QtProgressTest, ShownOffscreenAndCancelledByTheButton) {
  TProgressDialog progress;
  progress.SetProgressTitle("Processing ABCDEFG");
  progress.SetProgressTextVisible(true);
  ASSERT_TRUE(progress.Execute());
  QtProgressView* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Processing ABCDEFG");
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);

  progress.setPosition(40);
  progress.setProgressText("Record 000123");
  EXPECT_EQ(form->Bar()->value(), 40);
  EXPECT_TRUE(form->Bar()->isTextVisible());  // the percent gauge
  EXPECT_EQ(form->TextLine()->text(), "Record 000123");

  QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(progress.Cancelled());
  progress.setPosition(41);
  EXPECT_TRUE(progress.Cancelled());

  progress.setPosition(0);  // shown again, cancel cleared
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(progress.Cancelled());
  progress.setPosition(99);
  EXPECT_EQ(ProgressDlg(), nullptr);
}

TEST_F(QtProgressTest, EscapeCancels) {
  TProgressDialog progress;
  progress.SetProgressStyle(ptWin95);
  ASSERT_TRUE(progress.Execute());
  QtProgressView* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Bar()->isTextVisible());  // the plain bar
  EXPECT_FALSE(form->TextLine()->isVisible());
  QTest::keyClick(form, Qt::Key_Escape);
  progress.setPosition(5);
  EXPECT_TRUE(progress.Cancelled());
}

}  // namespace
}  // namespace plox
