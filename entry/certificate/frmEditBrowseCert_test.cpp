// The certificate form's window, offscreen: it shows the form's state (texts, labels, panels,
// caption, locks), its keys and clicks go through the form's model, and its focus follows the
// model.
#include "entry/certificate/frmEditBrowseCert.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dialogs/ModalDriver_test.h"
#include "common/dialogs/qtMaskEdit.h"
#include "common/base/strfuns.h"
#include "common/platform/write_faults.h"
#include "entry/certificate/cert_test_support.h"
#include "common/base/qtUserDialogs.h"
#include "entry/certificate/clsCertPickers.h"
#include "entry/certificate/clsSpellChk.h"
#include "entry/certificate/frmCodeList.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using testing::ModalDriver;
using testing::WaitFor;

class CertWindowTest : public cert_testing::CertFormTest {
 protected:
  CertWindowTest() {
    host.viewFactory = [this](TEditBrowseCert& form) {
      auto window = std::make_unique<TfrmEditBrowseCert>(form);
      shown = window.get();
      windows.push_back(window.get());
      return window;
    };
  }
  static std::string Shown(TMaskEdit* edit) { return edit->text().toStdString(); }
  // The form shown in edit mode over the main table, active.
  void ShowForEdit(TEditBrowseCert& form) {
    form.SetEditMode(*host.main);
    form.ShowNonBlocking();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  }
  // A click into the first cause line, the caret put at its start and `text` typed there.
  void TypeAtTheStartOfTheFirstCause(TEditBrowseCert& form, const char* text) {
    QTest::mouseClick(shown->Edit(kCause1aVal), Qt::LeftButton);
    form.Model().Control(kCause1aVal).engine.SetCaret(0);
    shown->Refresh();
    QTest::keyClicks(shown->Edit(kCause1aVal), text);
  }
  // PgDn on a drive that is full from the save's first write on, which fails.
  void PageDownOnAFullDrive() {
    ScopedWriteFault full(1, WriteFaultMode::kFullDrive);
    QTest::keyClick(shown->focusWidget(), Qt::Key_PageDown);
    ASSERT_TRUE(WriteFaultFired());
  }
  // The window made last, and every window made, in order.
  TfrmEditBrowseCert* shown = nullptr;
  std::vector<TfrmEditBrowseCert*> windows;
  // Forms a test keeps until it ends (their windows with them).
  std::vector<std::unique_ptr<TEditBrowseCert>> forms;
};

TEST_F(CertWindowTest, TheWindowShowsTheFirstCertificate) {
  ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", true));
  CertRecord first = Certificate("000001", "CARDIAC ARREST");
  first.flags = static_cast<int32_t>(kCertContinuedIb | kCertIncomplete);
  first.placeOfInjury = "HOME";
  Append(first);
  Append(Certificate("000002", "PNEUMONIA"));
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  ASSERT_TRUE(form.ShowNonBlocking());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));

  EXPECT_EQ(shown->windowTitle().toStdString(), "Edit Certificates: TESTBAT.DBF");
  EXPECT_EQ(Shown(shown->Edit(kCertVal)), "000001");
  EXPECT_EQ(Shown(shown->Edit(kDODVal)), "05/14");
  EXPECT_EQ(Shown(shown->Edit(kUnitVal)).substr(0, 5), "YEARS");
  EXPECT_EQ(Shown(shown->Edit(kCause1aVal)).substr(0, 14), "CARDIAC ARREST");
  EXPECT_EQ(shown->DataLabel(kDataYr)->text().toStdString(), "2003");
  EXPECT_EQ(shown->DataLabel(kSODVal)->text().toStdString(), "ZA");
  EXPECT_EQ(shown->DataLabel(kPoICode)->text().toStdString(), "(A)");
  EXPECT_FALSE(shown->DataLabel(kLine1bLabel)->isVisible());
  EXPECT_TRUE(shown->DataLabel(kLine1cLabel)->isVisible());
  EXPECT_TRUE(shown->DataLabel(kIncLbl)->isVisible());
  EXPECT_EQ(shown->StatusPanel(1)->text().toStdString(), "F1-Help");
  EXPECT_EQ(shown->StatusPanel(2)->text().toStdString(), "Record 1 of 2");
  EXPECT_EQ(shown->StatusPanel(4)->text().toStdString(), "Typing Mode: OVR");
  EXPECT_EQ(shown->focusWidget(), shown->Edit(kCertVal));
  EXPECT_FALSE(shown->Edit(kOccupationEdit)->isVisible());

  // A certificate with an additional-information row: every field locked, the panel says so.
  ASSERT_EQ(host.ai->Append(Certificate("000002", "PNEUMONIA")), 0);
  host.main->Seek(form.WorkRecord, "000002");
  form.RecordToControls(form.WorkRecord);
  EXPECT_TRUE(shown->Edit(kCause1aVal)->isReadOnly());
  EXPECT_EQ(shown->StatusPanel(3)->text().toStdString(), "ADDITIONAL INFORMATION");
  form.Close();
  EXPECT_FALSE(shown->isVisible());
}

TEST_F(CertWindowTest, KeysAndClicksGoThroughTheFormAndTheFocusFollowsIt) {
  ASSERT_TRUE(host.OpenBatch());
  Append(Certificate("000001", "CARDIAC ARREST"));
  TEditBrowseCert form(host);
  std::vector<std::string> keys;
  form.Model().onFormKeyDown = [&](int& key, ShiftState shift) {
    keys.push_back(std::to_string(key) + (shift.alt ? "+alt" : "") + (shift.ctrl ? "+ctrl" : ""));
  };
  ASSERT_NO_FATAL_FAILURE(ShowForEdit(form));

  QTest::keyClick(shown->Edit(kCertVal), Qt::Key_Tab);
  EXPECT_EQ(form.Model().ActiveControl(), kSexVal);
  EXPECT_TRUE(WaitFor([&] { return shown->focusWidget() == shown->Edit(kSexVal); }));
  QTest::keyClicks(shown->Edit(kSexVal), "m");
  EXPECT_EQ(form.Text(kSexVal), "M");
  EXPECT_EQ(Shown(shown->Edit(kSexVal)), "M");

  QTest::mouseClick(shown->Edit(kCause1aVal), Qt::LeftButton);
  EXPECT_EQ(form.Model().ActiveControl(), kCause1aVal);
  form.Model().Control(kCause1aVal).engine.SetCaret(0);
  shown->Refresh();
  QTest::keyClicks(shown->Edit(kCause1aVal), "ACUTE");
  EXPECT_EQ(form.Text(kCause1aVal), "ACUTEAC ARREST");

  // F-keys and Alt combinations reach the form's key preview (Alt itself first, as it is pressed).
  keys.clear();
  QTest::keyClick(shown->Edit(kCause1aVal), Qt::Key_F9, Qt::AltModifier);
  QTest::keyClick(shown->Edit(kCause1aVal), Qt::Key_PageDown);
  EXPECT_EQ(keys, (std::vector<std::string>{std::to_string(vk::Menu) + "+alt", std::to_string(vk::F(9)) + "+alt",
                                           std::to_string(vk::Next)}));
  form.Close();
}

TEST_F(CertWindowTest, TheWindowsCloseButtonClosesTheFormAndEndsTheModalRun) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  int closeKeys = 0;
  form.Model().onFormKeyDown = [&](int& key, ShiftState shift) { closeKeys += key == vk::F(9) && shift.alt; };
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    EXPECT_EQ(dialog, shown);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Add Certificates: TESTBAT.DBF");
    EXPECT_EQ(Shown(shown->Edit(kCertVal)), "000001");
    EXPECT_EQ(shown->StatusPanel(2)->text().toStdString(), "Adding Record 1");
    dialog->close();
  });
  ASSERT_TRUE(form.ShowModal());
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(closeKeys, 1);  // the close replays the save key once
}

TEST_F(CertWindowTest, KeyEventsBecomeTheKeysTheFormKnows) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    QString text;
    int key;
    char ch;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'A', 'a'},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A', 'A'},
      {Qt::Key_W, Qt::ControlModifier, QString(QChar(0x17)), 'W', 0x17},
      {Qt::Key_I, Qt::AltModifier, "i", 'I', 0},
      {Qt::Key_5, Qt::NoModifier, "5", '5', '5'},
      {Qt::Key_Slash, Qt::NoModifier, "/", 0xBF, '/'},
      {Qt::Key_Return, Qt::NoModifier, "\r", vk::Return, '\r'},
      {Qt::Key_Return, Qt::ControlModifier, "\r", vk::Return, '\n'},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", vk::Escape, 0x1B},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", vk::Back, '\b'},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", vk::Tab, 0},
      {Qt::Key_PageUp, Qt::ControlModifier, "", vk::Prior, 0},
      {Qt::Key_F7, Qt::NoModifier, "", vk::F(7), 0},
      {Qt::Key_Insert, Qt::NoModifier, "", vk::Insert, 0},
  };
  for (const Case& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.qtKey, c.mods, c.text);
    const TfrmEditBrowseCert::FormKey k = TfrmEditBrowseCert::KeyOf(&event);
    EXPECT_EQ(k.key, c.key) << c.qtKey;
    EXPECT_EQ(k.ch, c.ch) << c.qtKey;
    EXPECT_EQ(k.shift.shift, (c.mods & Qt::ShiftModifier) != 0) << c.qtKey;
    EXPECT_EQ(k.shift.ctrl, (c.mods & Qt::ControlModifier) != 0) << c.qtKey;
    EXPECT_EQ(k.shift.alt, (c.mods & Qt::AltModifier) != 0) << c.qtKey;
  }
}


TEST_F(CertWindowTest, AKeyReachesTheFormBeforeTheEdit) {
  Batch({"000001", "000002"});
  TEditBrowseCert form(host);
  ASSERT_NO_FATAL_FAILURE(ShowForEdit(form));
  QTest::mouseClick(shown->Edit(kCause1aVal), Qt::LeftButton);
  ASSERT_EQ(form.Model().ActiveControl(), kCause1aVal);
  // PgDn typed in a cause line moves on to the next certificate.
  QTest::keyClick(shown->Edit(kCause1aVal), Qt::Key_PageDown);
  EXPECT_EQ(form.Text(kCertVal), "000002");
  EXPECT_EQ(Shown(shown->Edit(kCertVal)), "000002");
  EXPECT_EQ(shown->StatusPanel(2)->text().toStdString(), "Record 2 of 2");
  // Ins reaches the form: the status panel shows the typing mode.
  QTest::keyClick(shown->focusWidget(), Qt::Key_Insert);
  EXPECT_EQ(shown->StatusPanel(4)->text().toStdString(), "Typing Mode: INS");
  QTest::keyClick(shown->focusWidget(), Qt::Key_Insert);
  // Esc closes; the Enter it hands to the field types nothing.
  QTest::mouseClick(shown->Edit(kCause1bVal), Qt::LeftButton);
  QTest::keyClick(shown->Edit(kCause1bVal), Qt::Key_Escape);
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(shown->isVisible());
  EXPECT_EQ(form.Text(kCause1bVal), "");
  EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(CertWindowTest, F9OpensTheScreenOverTheHiddenParentAndEscReturnsToTheParentReloaded) {
  Batch({"000001", "000002"}, {}, true);
  TEditBrowseCert form(host);
  host.entryForm = &form;
  form.SetEditMode(*host.main);
  dialogs.answers["Data Has Changed"] = {mrYes};
  ModalDriver driver;
  driver
      .Then([&](QWidget* dialog) {
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(dialog, windows[0]);
        QTest::keyClick(windows[0]->Edit(kCertVal), Qt::Key_F9);
        // Back on the parent: shown again, the certificate reloaded with its new lock.
        EXPECT_TRUE(windows[0]->isVisible());
        EXPECT_TRUE(windows[0]->Edit(kCause1aVal)->isReadOnly());
        EXPECT_EQ(windows[0]->StatusPanel(3)->text().toStdString(), "ADDITIONAL INFORMATION");
        EXPECT_EQ(Shown(windows[0]->Edit(kCause1aVal)).substr(0, 11), "LINE 000001");
        QTest::keyClick(windows[0]->Edit(kCertVal), Qt::Key_Escape);
      })
      .Then([&](QWidget* dialog) {
        ASSERT_EQ(windows.size(), 2u);
        TfrmEditBrowseCert* screen = windows[1];
        EXPECT_EQ(dialog, screen);
        EXPECT_FALSE(windows[0]->isVisible());
        EXPECT_EQ(screen->windowTitle().toStdString(), "Edit Certificates - Additional Information");
        EXPECT_EQ(screen->Panel1()->palette().color(QPalette::Window), QColor(0xC2, 0x6B, 0x74));  // 7629762
        EXPECT_TRUE(screen->Edit(kCertVal)->isReadOnly());
        EXPECT_FALSE(screen->Edit(kCause1aVal)->isReadOnly());
        QTest::mouseClick(screen->Edit(kCause1aVal), Qt::LeftButton);
        form.AIScreenForm()->Model().Control(kCause1aVal).engine.SetCaret(0);
        screen->Refresh();
        QTest::keyClicks(screen->Edit(kCause1aVal), "AI");
        QTest::keyClick(screen->Edit(kCause1aVal), Qt::Key_Escape);
      });
  ASSERT_TRUE(form.ShowModal());
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(trim_right(Row(*host.ai, "000001").lines[0].text.View()), "AINE 000001");
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "LINE 000001");
}

// A speller that knows no word, and a spelling dialog that counts its runs and keeps the word.
class NoWordSpeller : public ISpeller {
 public:
  bool Check(std::string_view) override { return false; }
  std::vector<std::string> Suggest(std::string_view) override { return {}; }
};
class CountingSpellDialog : public ISpellDialog {
 public:
  SpellDialogAnswer Run(const std::string& word, const std::vector<std::string>&, TEditBrowseCert*) override {
    ++runs;
    return {word, false};
  }
  int runs = 0;
};

TEST_F(CertWindowTest, EscOnTheAdditionalInformationScreenClosesItOnceAndADeclinedRecordStaysOut) {
  // The caret in a changed cause line holding a word the speller does not know; Esc, and No to
  // the change question: the screen closes once, no spelling dialog comes, the screen does not
  // come back, and the additional-information table holds nothing of the record.
  Batch({"000001"}, {}, true);
  CountingSpellDialog spellDialog;
  TSpellChk checker(std::make_unique<NoWordSpeller>(), &spellDialog);
  host.realSpeller = &checker;
  TEditBrowseCert form(host);
  host.entryForm = &form;
  form.SetEditMode(*host.main);
  dialogs.answers["Data Has Changed"] = {mrNo};
  int screenRuns = 0;
  ModalDriver driver;
  driver
      .Then([&](QWidget*) {
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == windows[0]->Edit(kCertVal); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        // Back on the parent, which shows its certificate as stored.
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_TRUE(windows[0]->isVisible());
        EXPECT_EQ(Shown(windows[0]->Edit(kCause1aVal)).substr(0, 11), "LINE 000001");
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == windows[0]->Edit(kCertVal); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      })
      .Then([&](QWidget* dialog) {
        ++screenRuns;
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(dialog, windows[1]);
        QTest::mouseClick(windows[1]->Edit(kCause1aVal), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), windows[1]->Edit(kCause1aVal));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), "ZZQX");
        EXPECT_EQ(form.AIScreenForm()->Text(kCause1aVal), "ZZQX 000001");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      });
  ASSERT_TRUE(form.ShowModal());
  EXPECT_EQ(screenRuns, 1);
  EXPECT_EQ(spellDialog.runs, 0);
  EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 1);
  // The table was left without a row and went with its files.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TESTBATA.DBF"));
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "LINE 000001");
}

TEST_F(CertWindowTest, TheBoxesAndPickersTheFormOpensBelongToIt) {
  // The program's message boxes and pickers belong to the main window; while the certificate
  // window is shown they open over it and hand it the focus back.
  QWidget mainWindow;
  mainWindow.setObjectName(QStringLiteral("MainWindow"));
  mainWindow.resize(800, 600);
  mainWindow.show();
  QtUserDialogs boxes(&mainWindow);
  ScopedUserDialogs qtBoxes(boxes);
  TQtCertPickerWindows pickerWindows(&mainWindow);
  TCertPickers pickers(pickerWindows);
  host.realPickers = &pickers;
  host.viewFactory = [this, &mainWindow](TEditBrowseCert& form) {
    auto window = std::make_unique<TfrmEditBrowseCert>(form, &mainWindow);
    shown = window.get();
    return window;
  };
  Batch({"000001", "000002"}, {"000001"});
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  std::vector<std::string> owners;
  auto ownerOf = [&](QWidget* dialog) {
    owners.push_back(dialog->parentWidget() != nullptr ? dialog->parentWidget()->objectName().toStdString() : "none");
  };
  ModalDriver driver;
  driver
      .Then([&](QWidget*) {
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == shown->Edit(kCertVal); }));
        // The locked parent's message box. (Without a window manager nothing gives the focus back
        // when a box closes: the test hands it to the form as the window manager does.)
        auto refocus = [&] {
          shown->activateWindow();
          return QTest::qWaitForWindowActive(shown);
        };
        QTest::keyClicks(QApplication::focusWidget(), "7");
        ASSERT_TRUE(refocus());
        // The manner-of-death picker on the next certificate.
        QTest::keyClick(shown->focusWidget(), Qt::Key_PageDown);
        ASSERT_EQ(form.Text(kCertVal), "000002");
        QTest::mouseClick(shown->Edit(kMODVal), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), "?");
        ASSERT_TRUE(refocus());
        QTest::keyClick(shown->focusWidget(), Qt::Key_Escape);
      })
      .Then([&](QWidget* box) {
        ownerOf(box);
        QTest::keyClick(box, Qt::Key_Return);
      })
      .Then([&](QWidget* picker) {
        ownerOf(picker);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      });
  ASSERT_TRUE(form.ShowModal());
  EXPECT_EQ(owners, (std::vector<std::string>{"frmEditBrowseCert", "frmEditBrowseCert"}));
  // Afterwards the long-lived picker belongs to the main window again, and so do the boxes.
  for (QDialog* picker : mainWindow.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_EQ(picker->parentWidget(), &mainWindow);
  }
  EXPECT_EQ(mainWindow.findChildren<QDialog*>(QStringLiteral("frmMODList")).size(), 1u);
}

TEST_F(CertWindowTest, TypingIntoALockedParentShowsTheLockMessage) {
  Batch({"000001"}, {"000001"});
  TEditBrowseCert form(host);
  ASSERT_NO_FATAL_FAILURE(ShowForEdit(form));
  QTest::mouseClick(shown->Edit(kCause1aVal), Qt::LeftButton);
  QTest::keyClicks(shown->Edit(kCause1aVal), "X");
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Editing of fields is disallowed on the 'parent' record when there's an AI record available."}));
  EXPECT_EQ(Shown(shown->Edit(kCause1aVal)).substr(0, 11), "LINE 000001");
  form.Close();
}

TEST_F(CertWindowTest, TheCloseBoxSavesAsEsc) {
  Batch({"000001"});
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  dialogs.answers["Data Has Changed"] = {mrYes};
  ModalDriver driver;
  driver.Then([&](QWidget* dialog) {
    QTest::mouseClick(shown->Edit(kCause1aVal), Qt::LeftButton);
    form.Model().Control(kCause1aVal).engine.SetCaret(0);
    shown->Refresh();
    QTest::keyClicks(shown->Edit(kCause1aVal), "P");
    dialog->close();
  });
  ASSERT_TRUE(form.ShowModal());
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "PINE 000001");
}

// A drive that fills while a certificate is saved, and then has room again: the failed PgDn says
// so and leaves the coder in the field they were typing in; the next PgDn saves, says nothing
// false and moves on; the batch's tables then close without a complaint, the one that no failed
// write touched included.
TEST_F(CertWindowTest, AfterAFailedSaveTheNextSaveSucceedsAndSaysNothingFalse) {
  Batch({"000001", "000002", "000003"}, {}, true);
  const std::string path = host.main->TablePath().string();
  TEditBrowseCert form(host);
  ASSERT_NO_FATAL_FAILURE(ShowForEdit(form));
  TMaskEdit* line = shown->Edit(kCause1aVal);
  TypeAtTheStartOfTheFirstCause(form, "P");
  dialogs.answers["Data Has Changed"] = {mrYes, mrYes};
  ASSERT_NO_FATAL_FAILURE(PageDownOnAFullDrive());
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?",
                                                     "Certificate 000001 could not be written to " + path + "."}));
  EXPECT_EQ(form.Text(kCertVal), "000001");
  EXPECT_EQ(form.Model().ActiveControl(), kCause1aVal);
  EXPECT_TRUE(WaitFor([&] { return shown->focusWidget() == line; }));

  // Room made: the coder types on and pages down again.
  dialogs.texts.clear();
  form.Model().Control(kCause1aVal).engine.SetCaret(1);
  shown->Refresh();
  QTest::keyClicks(shown->focusWidget(), "L");
  QTest::keyClick(shown->focusWidget(), Qt::Key_PageDown);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(form.Text(kCertVal), "000002");
  form.Close();
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()).substr(0, 2), "PL");
  EXPECT_EQ(host.ai->Close(), 0);
  EXPECT_EQ(host.main->Close(), 0);
}

// A save that could not be written is not written later either: the coder, told so, types the
// letter back as it was, so that the certificate is as it was loaded, and pages on; nothing is
// asked, and the batch keeps the certificate as it was.
TEST_F(CertWindowTest, ASaveThatCouldNotBeWrittenStaysUnwrittenWhenTheCoderTypesItBack) {
  Batch({"000001", "000002", "000003"}, {}, true);
  const std::string path = host.main->TablePath().string();
  TEditBrowseCert form(host);
  ASSERT_NO_FATAL_FAILURE(ShowForEdit(form));
  TypeAtTheStartOfTheFirstCause(form, "P");
  dialogs.answers["Data Has Changed"] = {mrYes};
  ASSERT_NO_FATAL_FAILURE(PageDownOnAFullDrive());
  ASSERT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?",
                                                     "Certificate 000001 could not be written to " + path + "."}));

  dialogs.texts.clear();
  // The letter typed over the first one, typed back.
  ASSERT_EQ(trim_right(form.Text(kCause1aVal)), "PINE 000001");
  form.Model().Control(kCause1aVal).engine.SetCaret(0);
  shown->Refresh();
  QTest::keyClicks(shown->focusWidget(), "L");
  ASSERT_EQ(trim_right(form.Text(kCause1aVal)), "LINE 000001");
  QTest::keyClick(shown->focusWidget(), Qt::Key_PageDown);
  EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
  EXPECT_EQ(form.Text(kCertVal), "000002");
  form.Close();
  EXPECT_EQ(host.ai->Close(), 0);
  EXPECT_EQ(host.main->Close(), 0);
  EXPECT_TRUE(host.OpenBatch("TESTBAT.DBF", true));
  EXPECT_EQ(trim_right(Row(*host.main, "000001").lines[0].text.View()), "LINE 000001");
}

// A new certificate typed after the last one and saved with PgDn on a drive that fills at one of
// the save's writes (each in turn): the form says it could not be written and stays on it. Room is
// made, and the coder saves it again, moves to the first certificate (which saves it too), types
// the next certificate over it, or closes the form declining or accepting the save. A certificate
// saved again is stored once, without a question about its own number; one the coder gave up is
// not in the batch when it is opened again.
TEST_F(CertWindowTest, ANewCertificateWhoseSaveFailedIsStoredOnceWhenSavedAgainAndNeverWhenGivenUp) {
  struct Case {
    const char* what;
    std::function<void(TEditBrowseCert&)> then;  // the coder's keys once there is room again
    std::vector<std::string> texts;              // what the form says meanwhile
    std::string shows;                           // the number on the form afterwards ("" closed)
    std::vector<std::string> numbers;            // the batch as it is opened again
  };
  const auto key = [this](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(shown->focusWidget(), k, mods);
  };
  const std::string changed = "Data Has Changed,\nDo You Want To Save It?";
  const Case cases[] = {
      {"saves it again with PgDn", [&](TEditBrowseCert&) { key(Qt::Key_PageDown); }, {}, "000004",
       {"000001", "000002", "000003"}},
      {"moves to the first certificate with Ctrl+PgUp", [&](TEditBrowseCert&) { key(Qt::Key_PageUp, Qt::ControlModifier); },
       {}, "000001", {"000001", "000002", "000003"}},
      {"types the next certificate over it",
       [&](TEditBrowseCert&) {
         key(Qt::Key_Home, Qt::ControlModifier);
         QTest::keyClicks(shown->focusWidget(), "000004");
         key(Qt::Key_PageDown);
       },
       {}, "000005", {"000001", "000002", "000004"}},
      {"closes the form with Esc and declines the save",
       [&](TEditBrowseCert&) {
         dialogs.answers["Data Has Changed"] = {mrNo};
         key(Qt::Key_Escape);
       },
       {changed}, "", {"000001", "000002"}},
      {"closes the form with Esc and saves it",
       [&](TEditBrowseCert&) {
         dialogs.answers["Data Has Changed"] = {mrYes};
         key(Qt::Key_Escape);
       },
       {changed}, "", {"000001", "000002", "000003"}},
  };
  int batches = 0;
  // A fresh batch of two certificates, the form on it, and a new certificate typed after the
  // last one; then PgDn with `arm` armed around it. What the form said.
  const auto typeAndSave = [&](const std::function<void()>& arm, std::string* name) {
    *name = "NEW" + std::to_string(1000 + ++batches) + ".DBF";
    dialogs.texts.clear();
    dialogs.answers.clear();
    if (!host.OpenBatch(*name, true)) return std::vector<std::string>{"the batch did not open"};
    Append(Certificate("000001", "LINE 000001"));
    Append(Certificate("000002", "LINE 000002"));
    EXPECT_EQ(host.main->Flush(), 0);
    auto form = std::make_unique<TEditBrowseCert>(host);
    host.entryForm = form.get();
    form->SetEditMode(*host.main);
    form->ShowNonBlocking();
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    key(Qt::Key_PageDown, Qt::ControlModifier);
    dialogs.answers["No More Records."] = {mrYes};
    key(Qt::Key_PageDown);
    EXPECT_EQ(form->Text(kCertVal), "000003");
    key(Qt::Key_Tab);
    QTest::keyClicks(shown->focusWidget(), "m");
    QTest::keyClicks(shown->focusWidget(), "0303");
    QTest::keyClicks(shown->focusWidget(), "70");
    key(Qt::Key_Tab);
    QTest::keyClicks(shown->focusWidget(), "YEARS");
    key(Qt::Key_Tab);
    QTest::keyClicks(shown->focusWidget(), "STROKE");
    EXPECT_EQ(form->Model().ActiveControl(), kCause1aVal);
    dialogs.texts.clear();
    arm();
    key(Qt::Key_PageDown);
    DisarmWriteFaults();
    forms.push_back(std::move(form));
    return dialogs.texts;
  };
  std::string name;
  ASSERT_EQ(typeAndSave([] { CountWriteCalls(); }, &name), std::vector<std::string>{});
  const unsigned long long points = WriteCallsSeen();
  ASSERT_GT(points, 0u);
  ASSERT_EQ(forms.back()->Text(kCertVal), "000004");
  forms.back()->Close();
  forms.clear();
  ASSERT_TRUE(host.CloseBatch());

  for (const Case& c : cases) {
    for (unsigned long long n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", the drive full from write " + std::to_string(n) + " of " +
                   std::to_string(points));
      const std::vector<std::string> said =
          typeAndSave([n] { ArmWriteFault(n, WriteFaultMode::kFullDrive); }, &name);
      TEditBrowseCert& form = *forms.back();
      const std::string path = host.main->TablePath().string();
      ASSERT_EQ(said, std::vector<std::string>{"Certificate 000003 could not be written to " + path + "."});
      ASSERT_EQ(form.Text(kCertVal), "000003");
      // Room made.
      dialogs.texts.clear();
      c.then(form);
      EXPECT_EQ(dialogs.texts, c.texts);
      EXPECT_EQ(form.Closed() ? std::string() : form.Text(kCertVal), c.shows);
      if (!form.Closed()) {
        form.SaveOnClose = false;
        form.Close();
      }
      forms.clear();
      EXPECT_TRUE(host.CloseBatch()) << "the batch's tables did not close whole";
      TVorelFile again(host.code, name, dir.path(), kMainFile);
      ASSERT_TRUE(again.IsOpen());
      EXPECT_EQ(again.RepairReport(), "");
      EXPECT_EQ(Numbers(again), c.numbers);
      EXPECT_EQ(again.Count(kCountAll), static_cast<long>(c.numbers.size()));
      if (std::find(c.numbers.begin(), c.numbers.end(), "000003") != c.numbers.end()) {
        EXPECT_EQ(trim_right(Row(again, "000003").lines[0].text.View()), "STROKE");
      }
      EXPECT_EQ(again.Close(), 0);
    }
  }
}

// The additional-information screen of a certificate that has no record there yet (F9 on it):
// the coder types into the record and saves it with PgDn on a drive that fills at one of the
// save's writes (each in turn); the screen says it could not be written and stays open. Room is
// made, and the coder saves it again, closes the screen declining or accepting the save, or
// deletes the record. A record saved again is stored once; one the coder gave up is not in the
// batch when it is opened again.
TEST_F(CertWindowTest, ANewAdditionalInformationRecordWhoseSaveFailedIsStoredOnceWhenSavedAgainAndNeverWhenGivenUp) {
  struct Case {
    const char* what;
    std::function<void()> then;  // the coder's keys on the screen once there is room again
    std::vector<std::string> texts;
    bool stored;  // the record is in the batch when it is opened again
  };
  const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
  const std::string changed = "Data Has Changed,\nDo You Want To Save It?";
  const Case cases[] = {
      {"saves it again with PgDn",
       [&] {
         dialogs.answers["Data Has Changed"] = {mrYes};
         key(Qt::Key_PageDown);
       },
       {changed}, true},
      {"closes the screen with Esc and declines the save",
       [&] {
         dialogs.answers["Data Has Changed"] = {mrNo};
         key(Qt::Key_Escape);
       },
       {changed}, false},
      {"closes the screen with Esc and saves it",
       [&] {
         dialogs.answers["Data Has Changed"] = {mrYes};
         key(Qt::Key_Escape);
       },
       {changed}, true},
      {"deletes it with F8",
       [&] {
         dialogs.answers["Are You Sure You Want To Delete This Additional Information?"] = {mrYes};
         key(Qt::Key_F8);
       },
       {kDeleteAIQuestion}, false},
  };
  int batches = 0;
  std::string name;
  std::string aiPath;
  // A fresh batch of two certificates without additional information, the form on the first one
  // and F9; on the screen a line typed and PgDn with `arm` armed around it, then `then`. What the
  // screen said to the PgDn.
  const auto run = [&](const std::function<void()>& arm, const std::function<void()>& then) {
    name = "ADD" + std::to_string(1000 + ++batches) + ".DBF";
    dialogs.texts.clear();
    dialogs.answers.clear();
    std::vector<std::string> said = {"the batch did not open"};
    if (!host.OpenBatch(name, true)) return said;
    aiPath = host.ai->TablePath().string();
    Append(Certificate("000001", "LINE 000001"));
    Append(Certificate("000002", "LINE 000002"));
    EXPECT_EQ(host.main->Flush(), 0);
    auto form = std::make_unique<TEditBrowseCert>(host);
    host.entryForm = form.get();
    form->SetEditMode(*host.main);
    form->ShowNonBlocking();
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    TfrmEditBrowseCert* parent = shown;
    ModalDriver driver;
    driver.Then([&](QWidget* screen) {
      EXPECT_NE(screen, parent);
      QTest::mouseClick(static_cast<TfrmEditBrowseCert*>(screen)->Edit(kCause1aVal), Qt::LeftButton);
      key(Qt::Key_Home);
      QTest::keyClicks(QApplication::focusWidget(), "AI ");
      dialogs.answers["Data Has Changed"] = {mrYes};
      dialogs.texts.clear();
      arm();
      key(Qt::Key_PageDown);
      DisarmWriteFaults();
      said = dialogs.texts;
      dialogs.texts.clear();
      if (then) then();
    });
    QTest::keyClick(parent->focusWidget(), Qt::Key_F9);
    form->SaveOnClose = false;
    form->Close();
    return said;
  };
  ASSERT_EQ(run([] { CountWriteCalls(); }, {}), std::vector<std::string>{changed});
  const unsigned long long points = WriteCallsSeen();
  ASSERT_GT(points, 0u);
  ASSERT_TRUE(host.CloseBatch());

  for (const Case& c : cases) {
    for (unsigned long long n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", the drive full from write " + std::to_string(n) + " of " +
                   std::to_string(points));
      std::vector<std::string> texts;
      const std::vector<std::string> said =
          run([n] { ArmWriteFault(n, WriteFaultMode::kFullDrive); }, [&] {
            c.then();
            texts = dialogs.texts;
          });
      EXPECT_EQ(said, (std::vector<std::string>{changed, "Certificate 000001 could not be written to " + aiPath + "."}));
      EXPECT_EQ(texts, c.texts);
      EXPECT_TRUE(host.CloseBatch()) << "the batch's tables did not close whole";
      TVorelFile main(host.code, name, dir.path(), kMainFile);
      EXPECT_EQ(Numbers(main), (std::vector<std::string>{"000001", "000002"}));
      EXPECT_EQ(trim_right(Row(main, "000001").lines[0].text.View()), "LINE 000001");
      EXPECT_EQ(main.Close(), 0);
      // An additional-information table left without a record goes with its files.
      const std::string aiName = name.substr(0, 7) + "A.DBF";
      std::vector<std::string> aiNumbers;
      if (std::filesystem::exists(dir / aiName)) {
        TVorelFile ai(host.code, aiName, dir.path(), kMainFile);
        aiNumbers = Numbers(ai);
        EXPECT_EQ(ai.Count(kCountAll), static_cast<long>(aiNumbers.size()));
        if (c.stored) {
          EXPECT_EQ(trim_right(Row(ai, "000001").lines[0].text.View()), "AI E 000001");  // typed over
        }
        EXPECT_EQ(ai.Close(), 0);
      }
      EXPECT_EQ(aiNumbers, c.stored ? std::vector<std::string>{"000001"} : std::vector<std::string>{});
    }
  }
}

TEST_F(CertWindowTest, AClickIntoAnEmptyFieldPutsTheCaretAtItsStart) {
  Batch({"000001"});
  TEditBrowseCert form(host);
  ASSERT_NO_FATAL_FAILURE(ShowForEdit(form));
  TMaskEdit* line = shown->Edit(kCause1bVal);
  // Entering a field marks it just entered (the field's entry step).
  form.Model().Control(kCause1bVal).onEnter = [&] { form.JustEntered = true; };
  QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 8, line->height() / 2));
  EXPECT_EQ(form.Model().ActiveControl(), kCause1bVal);
  EXPECT_EQ(form.Model().Control(kCause1bVal).engine.Caret(), 0u);
  EXPECT_EQ(line->cursorPosition(), 0);
  form.Close();
}
}  // namespace
}  // namespace plox
