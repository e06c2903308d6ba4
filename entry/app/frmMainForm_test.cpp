#include "entry/app/frmMainForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "entry/app/MainMenu.h"

namespace plox {
namespace {

TEST(frmMainForm, ShowsItsControlsOffscreen) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(form.windowTitle(), "OmniVOREL");
  EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "OmniVOREL");
  EXPECT_EQ(form.findChild<QLabel*>("VersionLbl")->text(), "Version: 2010.10");
  EXPECT_FALSE(form.findChild<QLabel*>("ExternProcLbl")->isVisible());
  EXPECT_FALSE(form.findChild<QPushButton*>("SpeedButton1")->isVisible());
  EXPECT_EQ(form.Panel(0)->text(), "F1-Help");
  EXPECT_EQ(form.Panel(1)->text(), "");
  EXPECT_EQ(form.Panel(2)->text(), "Coder Statistics Off");
  EXPECT_FALSE(form.Panel(3)->text().isEmpty());
  EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace plox
