// The busy message, splash, function-key card, processing results and user-ID forms.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/DialogFit_test.h"
#include "entry/app/dlgIDEntry.h"
#include "entry/app/dlgMessage.h"
#include "entry/app/dlgProcessed.h"
#include "entry/app/dlgSplash.h"
#include "entry/app/frmFuncKey.h"
#include "entry/app/qtCopyAnimation.h"

namespace plox {
namespace {

TEST(dlgMessage, VisibleAtOnceWithItsLook) {
  TMsgDialog dialog;
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.windowTitle(), "Attention!");
  EXPECT_EQ(dialog.size(), QSize(356, 154));
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  dialog.SetMessage("Regenerating Index.\nPlease Wait...");
  EXPECT_EQ(dialog.MessageTxt()->text(), "Regenerating Index.\nPlease Wait...");
  EXPECT_TRUE(dialog.MessageTxt()->font().bold());
  EXPECT_EQ(dialog.MessageTxt()->alignment(), Qt::AlignCenter);
  EXPECT_TRUE(dialog.Animate()->Running());
}

TEST(dlgMessage, CentredOverAFormThatIsNotCentred) {
  QWidget form;
  form.setGeometry(10, 20, 800, 600);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TMsgDialog dialog(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The window's frame centred on the form's.
  const QRect f = form.frameGeometry();
  const QRect d = dialog.frameGeometry();
  EXPECT_LE(std::abs(d.center().x() - f.center().x()), 1);
  EXPECT_LE(std::abs(d.center().y() - f.center().y()), 1);
  EXPECT_EQ(dialog.parentWidget(), nullptr);
}

TEST(dlgMessage, IsTheBusyFormOfTheDialogSeam) {
  QWidget mainWindow;
  mainWindow.setGeometry(100, 50, 640, 480);
  mainWindow.show();
  QtUserDialogs dialogs(&mainWindow);
  dialogs.SetBusyFormFactory(&TMsgDialog::CreateBusyForm);
  ScopedUserDialogs scoped(dialogs);
  UserDialogs().ShowBusy("Regenerating Index...", "Regenerating Index.\nPlease Wait...");
  TMsgDialog* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<TMsgDialog*>(w); d != nullptr && d->isVisible()) shown = d;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), "Regenerating Index...");
  EXPECT_EQ(shown->MessageTxt()->text(), "Regenerating Index.\nPlease Wait...");
  QPointer<TMsgDialog> watch(shown);
  UserDialogs().HideBusy();
  QTRY_VERIFY(watch.isNull());  // closed and freed
}

TEST(dlgSplash, TitleAndAnimationWhileShown) {
  TSplashForm splash;
  EXPECT_EQ(splash.TitleLbl()->text(), "DKVOREL Application");
  splash.SetTitle("OmniVOREL Application");
  EXPECT_EQ(splash.TitleLbl()->text(), "OmniVOREL Application");
  EXPECT_EQ(splash.size(), QSize(426, 289));
  EXPECT_FALSE(splash.Animate1()->Running());
  splash.show();
  EXPECT_TRUE(splash.Animate1()->Running());
  EXPECT_NE(splash.findChild<QLabel*>("StaticText1"), nullptr);
  EXPECT_EQ(splash.findChild<QLabel*>("StaticText1")->text(), "Opening Files, Please Wait...");
  splash.close();
  EXPECT_FALSE(splash.Animate1()->Running());
}

TEST(frmFuncKey, CardClosesOnItsKeysAndWhenAnotherWindowIsActivated) {
  TFuncKeyFrm card;
  EXPECT_EQ(card.windowTitle(), "Function Keys (Alt-F1)");
  auto labels = card.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 7);
  EXPECT_EQ(labels[0]->text(), "F1  --  Context Sensitive Help");
  EXPECT_EQ(labels[6]->text(), "F9  --  Additional Information");

  card.show();
  QTest::keyClick(&card, Qt::Key_F1, Qt::AltModifier);
  EXPECT_FALSE(card.isVisible());
  card.show();
  QTest::keyClick(&card, Qt::Key_Escape);
  EXPECT_FALSE(card.isVisible());

  QWidget certificateForm;
  certificateForm.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&certificateForm));
  card.show();
  card.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
  certificateForm.activateWindow();
  QTRY_VERIFY(!card.isVisible());
}

// Every line of the card whole in the card's font, "F1  --  Context Sensitive Help" the widest.
TEST(frmFuncKey, EveryLineShowsWhole) {
  TFuncKeyFrm card;
  card.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
  EXPECT_EQ(testing::CutTexts(&card), std::vector<std::string>{});
  EXPECT_GE(card.width(), 189);
  EXPECT_GE(card.height(), 151);
  EXPECT_EQ(testing::OffScreen(&card), "");
}

TEST(dlgProcessed, ShowsTheResultsAndAsks) {
  TProcessingResults results;
  results.caption = "Rejects Processing Results (New)";
  results.processedRecords = "120";
  results.processedTerms = "415";
  results.completeRecords = "118";
  results.completeTerms = "410";
  results.incompleteRecords = "2";
  results.incompleteTerms = "5";
  results.percentCompleteRecords = "98.33";
  results.percentCompleteTerms = "98.80";
  results.time = "0:07";

  TProcessedDlg fresh;
  EXPECT_EQ(fresh.windowTitle(), "Processing Results");
  EXPECT_EQ(fresh.Value("ProcessRecLbl")->text(), "0");
  EXPECT_EQ(fresh.Value("TimeValLbl")->text(), "0:00");
  EXPECT_EQ(fresh.findChild<QLabel*>("PromptLbl")->text(), "Would you like to print the processing results?");

  struct Case {
    const char* press;
    int expected;
  } cases[] = {{"YesBtn", mrYes}, {"NoBtn", mrNo}, {"Enter", mrNo}, {"Escape", mrNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    std::string press = c.press;
    QTimer::singleShot(0, [press, results] {
      auto* dialog = qobject_cast<TProcessedDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Rejects Processing Results (New)");
      EXPECT_EQ(dialog->Value("ProcessTrmLbl")->text(), "415");
      EXPECT_EQ(dialog->Value("IncompRecLbl")->text(), "2");
      EXPECT_EQ(dialog->Value("PercentCompTrmLbl")->text(), "98.80");
      EXPECT_EQ(dialog->Value("TimeValLbl")->text(), "0:07");
      if (press == "Enter") QTest::keyClick(dialog, Qt::Key_Return);
      else if (press == "Escape") QTest::keyClick(dialog, Qt::Key_Escape);
      else dialog->findChild<QPushButton*>(QString::fromStdString(press))->click();
    });
    EXPECT_EQ(TProcessedDlg::Run(results), c.expected);
  }
}

TEST(dlgProcessed, IsTheResultsViewOfAProcessingRun) {
  ProcessResultsTexts texts;
  texts.processedRecords = "3";
  texts.incompleteTerms = "1";
  texts.time = "00:00:02";
  TProcessingResults shown = ProcessingResultsOf(texts);
  EXPECT_EQ(shown.caption, "Processing Results");  // an empty caption keeps the form's
  EXPECT_EQ(shown.processedRecords, "3");
  EXPECT_EQ(shown.incompleteTerms, "1");
  EXPECT_EQ(shown.time, "00:00:02");
  texts.caption = "AI Processing Results (New)";
  EXPECT_EQ(ProcessingResultsOf(texts).caption, "AI Processing Results (New)");

  TProcessedResultsView view;
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TProcessedDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "AI Processing Results (New)");
    EXPECT_EQ(dialog->Value("ProcessRecLbl")->text(), "3");
    dialog->findChild<QPushButton*>("YesBtn")->click();
  });
  EXPECT_EQ(view.ShowResults(texts), mrYes);

  // The printout goes through the report viewer of the shared dialogs.
  FakeSharedDialogs shared;
  ScopedSharedDialogs scoped(shared);
  view.PrintReport({"heading\r\n", "statistics\r\n"}, "Printing Error Listing...");
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].lines, (std::vector<std::string>{"heading\r\n", "statistics\r\n"}));
  EXPECT_EQ(shared.reports[0].printed, std::vector<std::string>{"Printing Error Listing..."});
  EXPECT_FALSE(shared.reports[0].shown);
}

TEST(dlgIDEntry, UpperCasesAndRefusesAnEmptyId) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TIDEntryDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "User ID Entry Screen");
    QLineEdit* field = dialog->UserIDVal();
    QTest::keyClick(field, Qt::Key_Return);  // empty: refused, the dialog stays
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(field, "ab-12");       // the dash is not taken
    EXPECT_EQ(field->text(), "AB12");
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_EQ(TIDEntryDlg::Ask(), std::optional<std::string>("AB12"));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"You must enter a User ID to use OmniVOREL"});

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TIDEntryDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->UserIDVal(), "coder123");  // the eighth character closes it
  });
  EXPECT_EQ(TIDEntryDlg::Ask(), std::optional<std::string>("CODER123"));

  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_EQ(TIDEntryDlg::Ask(), std::nullopt);
}

}  // namespace
}  // namespace plox
