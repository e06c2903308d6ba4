// The progress form as the progress component shows it.
#include "common/dialogs/dlgProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/MessagePump.h"
#include "common/base/ProgressDialog.h"

namespace plox {
namespace {

class ProgressDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallProgressDlg(&mainWindow); }
  void TearDown() override {
    SetProgressViewFactory({});
    SetProcessMessagesHook({});
  }
  static TProgressDlg* Form() { return dynamic_cast<TProgressDlg*>(ProgressDlg()); }

  QWidget mainWindow;
};

TEST_F(ProgressDlgTest, GaugeWithTextLineAndCancel) {
  TProgressDialog progress;
  progress.SetProgressTitle("Processing... (ESC to Exit)");
  progress.SetProgressTextVisible(true);
  ASSERT_TRUE(progress.Execute());
  TProgressDlg* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Processing... (ESC to Exit)");
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form->isModal());
  // The gauge in view, the bar beyond the right edge; the text line makes the form taller.
  EXPECT_EQ(form->GaugeBvl()->geometry(), QRect(20, 13, 252, 25));
  EXPECT_EQ(form->Gauge()->pos(), QPoint(23, 16));
  EXPECT_GE(form->ProgBar()->x(), form->width());
  EXPECT_EQ(form->size(), QSize(297, 133));
  EXPECT_TRUE(form->TextLbl()->isVisible());
  EXPECT_EQ(form->TextLbl()->pos(), QPoint(45, 46));
  EXPECT_EQ(form->CancelBtn()->pos(), QPoint(118, 78));

  progress.setPosition(40);
  progress.setProgressText("Record 000123");
  EXPECT_EQ(form->Gauge()->PercentDone(), 40);
  EXPECT_EQ(form->TextLbl()->text(), "Record 000123");

  QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(progress.Cancelled());  // seen at the next position
  progress.setPosition(41);
  EXPECT_TRUE(progress.Cancelled());

  progress.setPosition(0);  // shown again, cancel cleared
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(progress.Cancelled());
  progress.setPosition(99);
  EXPECT_EQ(ProgressDlg(), nullptr);
}

TEST_F(ProgressDlgTest, BarWithoutTextLineKeepsItsSizeAndEnterCancels) {
  TProgressDialog progress;
  progress.SetProgressStyle(ptWin95);
  ASSERT_TRUE(progress.Execute());
  TProgressDlg* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(297, 98));
  EXPECT_EQ(form->ProgBar()->geometry(), QRect(20, 13, 252, 22));
  EXPECT_GE(form->Gauge()->x(), form->width());
  EXPECT_FALSE(form->TextLbl()->isVisible());
  EXPECT_EQ(form->CancelBtn()->pos(), QPoint(118, 46));
  progress.setPosition(30);
  EXPECT_EQ(form->ProgBar()->value(), 30);

  QTest::keyClick(form, Qt::Key_Return);  // Enter presses Cancel, like Esc
  progress.setPosition(31);
  EXPECT_TRUE(progress.Cancelled());
  progress.setPosition(0);
  QTest::keyClick(form, Qt::Key_Escape);
  progress.setPosition(32);
  EXPECT_TRUE(progress.Cancelled());
}

TEST_F(ProgressDlgTest, EstimatedTimeKeepsTheTextLine) {
  TProgressDialog progress;
  progress.SetProgressTextVisible(true);
  progress.SetShowEstTime(true);
  ASSERT_TRUE(progress.Execute());
  TProgressDlg* form = Form();
  ASSERT_NE(form, nullptr);
  progress.setPosition(1);
  progress.setProgressText("Record 000001");
  EXPECT_EQ(form->Text(), "Record 000001");
  EXPECT_TRUE(form->TextLbl()->text().startsWith("Seconds remaining: ")) << form->TextLbl()->text().toStdString();
}

TEST_F(ProgressDlgTest, EveryTextOfTheRunsFitsTheLineWithoutBeingCut) {
  TProgressDialog progress;
  progress.SetProgressTitle("Loading File ABCDEFG.E10. (ESC to Exit)");
  progress.SetProgressTextVisible(true);
  ASSERT_TRUE(progress.Execute());
  TProgressDlg* form = Form();
  ASSERT_NE(form, nullptr);
  const QLabel* line = form->TextLbl();
  auto fits = [&](const QString& text) {
    EXPECT_EQ(line->text(), text);
    EXPECT_LE(line->geometry().right(), form->width() - 1) << text.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(text), line->contentsRect().width()) << text.toStdString();
    EXPECT_LE(line->fontMetrics().height(), line->height()) << text.toStdString();
  };
  // The import's and the processing run's texts at their widest, then a short one again.
  for (const char* text : {"CERT# 003773 -- Record # 003774 of 000016", "CERT# 999999 -- Record # 999999 of 999999",
                           "CERT# WWWWWW -- Record # 999999 of 999999", "Record 1"}) {
    progress.setProgressText(text);
    fits(QString::fromLatin1(text));
  }
  EXPECT_EQ(line->font(), form->font());  // a short text in the form's own type

  // The estimate of the time remaining.
  TProgressDialog timed;
  timed.SetProgressTextVisible(true);
  timed.SetShowEstTime(true);
  ASSERT_TRUE(timed.Execute());
  form = Form();
  ASSERT_NE(form, nullptr);
  line = form->TextLbl();
  timed.setPosition(1);
  timed.setPosition(2);
  fits(line->text());
  EXPECT_TRUE(line->text().startsWith("Seconds remaining: ") || line->text().startsWith("Minutes remaining: "));
}

TEST_F(ProgressDlgTest, CentredOverTheMainWindow) {
  mainWindow.setGeometry(100, 80, 800, 600);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  TProgressDialog progress;
  progress.SetCenterOnMainForm(true);
  ASSERT_TRUE(progress.Execute());
  TProgressDlg* form = Form();
  ASSERT_NE(form, nullptr);
  const QRect m = mainWindow.frameGeometry();
  const QRect f = form->frameGeometry();
  EXPECT_EQ(f.left(), m.left() + (m.width() - f.width()) / 2);
  EXPECT_EQ(f.top(), m.top() + (m.height() - f.height()) / 2);
}

}  // namespace
}  // namespace plox
