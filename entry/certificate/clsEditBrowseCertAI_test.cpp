// The additional-information keys over small batches: F9 and the screen it opens (the saves that
// close it, an emptied table going with its files, the parent shown again, work periods), F3
// over additional-information rows one of which has no certificate, and F8 on the parent and
// on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "common/base/strfuns.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using cert_testing::Certificate;
using cert_testing::CertFormTest;
using cert_testing::kCtrlKey;
using cert_testing::Press;
using cert_testing::TypeRequiredFields;
using cert_testing::TypeText;

class AIKeysTest : public CertFormTest {
 protected:
  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    }
    return names;
  }
  // F9 on the parent; `steps` run on the screen while it is shown (the window's close button
  // closes it when they leave it open).
  void OnAIScreen(TEditBrowseCert& parent, std::function<void(TEditBrowseCert&)> steps) {
    host.script.push_back(std::move(steps));
    Press(parent, vk::F(9));
    host.script.clear();
  }
  std::string Line(TVorelFile& file, const std::string& number) {
    return trim_right(Row(file, number).lines[0].text.View());
  }
  std::string AILine(const std::string& number) { return Line(*host.ai, number); }
  // The form in add mode on a new certificate after the last one.
  std::unique_ptr<TEditBrowseCert> AddForm() {
    auto form = ShownForm();
    Press(*form, vk::Next, kCtrlKey);
    dialogs.answers["No More Records."] = {mrYes};
    Press(*form, vk::Next);
    dialogs.answers.erase("No More Records.");
    EXPECT_FALSE(form->EditMode);
    dialogs.texts.clear();
    return form;
  }
};

TEST_F(AIKeysTest, TheScreenOpensOnACopyOfTheParentOverTheHiddenParentAndAnEmptiedTableGoes) {
  Batch({"000001", "000002"});
  const std::set<std::string> before = Files();
  auto form = ShownForm();
  Press(*form, vk::Next);
  host.events.clear();
  bool ran = false;
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    ran = true;
    EXPECT_EQ(form->AIScreenForm(), &screen);
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(screen.AIScreen);
    EXPECT_EQ(screen.Caption, "Edit Certificates - Additional Information");
    EXPECT_EQ(screen.Panel1Color, host.aiColor);
    EXPECT_EQ(screen.Text(kCertVal), "000002");
    EXPECT_EQ(screen.Text(kCause1aVal), "LINE 000002");
    EXPECT_TRUE(screen.Model().Control(kCertVal).readOnly);
    EXPECT_FALSE(screen.Model().Control(kCause1aVal).readOnly);
    EXPECT_TRUE(fs::exists(dir.path() / "TESTBATA.DBF"));  // the table was made for the screen
    Press(screen, vk::Escape);
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(host.events, (std::vector<std::string>{"hide", "modal 000002", "close", "show again"}));
  EXPECT_TRUE(dialogs.texts.empty());
  // Nothing was written, the table has no row: its three files are gone, nothing else changed.
  EXPECT_FALSE(host.ai->IsOpen());
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->AIScreenForm(), nullptr);
  EXPECT_FALSE(form->AIScreen);
}

TEST_F(AIKeysTest, AChangedRecordIsWrittenByEscAndLocksTheParent) {
  Batch({"000001", "000002"}, {}, true);
  auto form = ShownForm();
  dialogs.answers["Data Has Changed"] = {mrYes};
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    TypeText(screen, kCause1aVal, "AI LINE");
    // A required field blank: Esc writes it all the same (after the question).
    TypeText(screen, kSexVal, "");
    Press(screen, vk::Escape);
  });
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(AILine("000001"), "AI LINE");
  EXPECT_EQ(Line(*host.main, "000001"), "LINE 000001");
  // Back on the parent, reloaded: the certificate has additional information, so it is locked.
  EXPECT_TRUE(form->HasAIRecord);
  EXPECT_TRUE(form->Model().Control(kSexVal).readOnly);
  EXPECT_EQ(form->StatusBarDrawPanel().text, "ADDITIONAL INFORMATION");
  EXPECT_TRUE(fs::exists(dir.path() / "TESTBATA.DBF"));

  // The stored row is shown again next time and the save keys refuse a blank required field.
  dialogs.texts.clear();
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    EXPECT_EQ(screen.Text(kCause1aVal), "AI LINE");
    EXPECT_EQ(screen.Text(kSexVal), "");
    // Each key moves the focus on from the cause line, never through the sex (whose check would
    // give the empty field its default).
    for (std::pair<int, ShiftState> key : {std::pair<int, ShiftState>{vk::Next, {}}, {vk::Prior, {}},
                                           {vk::Return, kCtrlKey}, {vk::Next, kCtrlKey}}) {
      screen.Model().SetFocus(kCause1aVal);
      Press(screen, key.first, key.second);
    }
    EXPECT_FALSE(screen.Closed());
    TypeText(screen, kSexVal, "M");
    Press(screen, vk::Next);
    EXPECT_TRUE(screen.Closed());
    EXPECT_TRUE(screen.ClosedByPageKey);
  });
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Some Required Fields Do Not Have A Value,\nCurrent record will not be saved.", "Some Required Fields Do Not Have A Value,\nCurrent record will not be saved.",
                                                     "Some Required Fields Do Not Have A Value,\nCurrent record will not be saved.", "Some Required Fields Do Not Have A Value,\nCurrent record will not be saved.",
                                                     "Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(Row(*host.ai, "000001").sex, "M");
}


TEST_F(AIKeysTest, InAddModeF9StoresTheNewCertificateFirstAndItsNextSaveOverwritesSilently) {
  Batch({"000001"});
  auto form = AddForm();
  // A required field blank: the message, nothing opens.
  TypeText(*form, kSexVal, "F");
  Press(*form, vk::F(9));
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Some Required Fields Do Not Have A Value,\nPlease provide this information before attempting to add AI."}));
  EXPECT_EQ(host.main->Count(kCountLive), 1);

  dialogs.texts.clear();
  TypeRequiredFields(*form, "000002");
  TypeText(*form, kCause1aVal, "NEW ONE");
  form->AddNext = false;  // the change question is asked
  dialogs.answers["Data Has Changed"] = {mrYes};
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002"}));  // stored before
    EXPECT_EQ(screen.Caption, "Add Certificates - Additional Information");
    EXPECT_EQ(screen.Text(kCause1aVal), "NEW ONE");
    TypeText(screen, kCause1aVal, "AI OF THE NEW ONE");
    Press(screen, vk::Next);  // in add mode the page key writes without asking
  });
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(AILine("000002"), "AI OF THE NEW ONE");
  // Back in add mode on the certificate; its next save overwrites its row without the question.
  EXPECT_FALSE(form->EditMode);
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_TRUE(form->OverwriteSilently);
  EXPECT_TRUE(form->HasAIRecord);  // locked: the save keys act all the same
  dialogs.texts.clear();
  Press(*form, 'I', cert_testing::kAltKey);
  form->AddNext = true;
  Press(*form, vk::Next);
  EXPECT_TRUE(dialogs.texts.empty());
  EXPECT_TRUE(Row(*host.main, "000002").HasFlag(kCertIncomplete));
  EXPECT_FALSE(form->OverwriteSilently);
}

TEST_F(AIKeysTest, AnF9ThatStoredNothingLeavesTheDuplicateQuestionForTheNextSave) {
  Batch({"000001", "000002"});
  auto form = AddForm();
  TypeRequiredFields(*form, "000002");  // a number that is stored
  dialogs.answers["Duplicate certificate number"] = {mrNo};
  Press(*form, vk::F(9));
  // No to the duplicate question: nothing written, no screen, and no silent overwrite after.
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Duplicate certificate number. Do you want to overwrite the existing record."}));
  EXPECT_EQ(Line(*host.main, "000002"), "LINE 000002");
  EXPECT_FALSE(form->OverwriteSilently);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Text(kCertVal), "000002");

  // No to the change question: a new certificate that is not stored gets no screen; it stays as
  // typed, and the next save still asks before it overwrites.
  dialogs.texts.clear();
  dialogs.answers["Data Has Changed"] = {mrNo};
  form->AddNext = false;  // the change question is asked
  bool shown = false;
  OnAIScreen(*form, [&](TEditBrowseCert&) { shown = true; });
  EXPECT_FALSE(shown);
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?"}));
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Text(kSexVal), "M");
  EXPECT_EQ(Line(*host.main, "000002"), "LINE 000002");
  EXPECT_FALSE(form->OverwriteSilently);
}

TEST_F(AIKeysTest, F9OnARenumberedCertificateAsksBeforeOverwritingAndMovesIt) {
  Batch({"000001", "000002", "000003"});
  auto form = ShownForm();
  TypeText(*form, kCertVal, "000003");
  dialogs.answers["Data Has Changed"] = {mrYes};
  dialogs.answers["Duplicate certificate number"] = {mrNo};
  Press(*form, vk::F(9));
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Data Has Changed,\nDo You Want To Save It?", "Duplicate certificate number. Do you want to overwrite the existing record."}));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000003"}));
  EXPECT_EQ(Line(*host.main, "000003"), "LINE 000003");

  dialogs.answers["Duplicate certificate number"] = {mrYes};
  std::string shown;
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    shown = screen.Text(kCause1aVal);
    Press(screen, vk::Escape);
  });
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000002", "000003"}));  // moved, not beside
  EXPECT_EQ(Line(*host.main, "000003"), "LINE 000001");
  EXPECT_EQ(shown, "LINE 000001");
  EXPECT_EQ(form->Text(kCertVal), "000003");
}

TEST_F(AIKeysTest, WorkPeriodsAreRecordedAcrossTheScreen) {
  Batch({"000001", "000002"});
  host.coderStatActive = true;
  host.now = LocalDateTime{2010, 3, 18, 9, 0, 0};
  auto form = ShownForm();
  TypeText(*form, kCause1aVal, "SAVED BEFORE");
  dialogs.answers["Data Has Changed"] = {mrYes};
  host.now = LocalDateTime{2010, 3, 18, 9, 10, 0};
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    EXPECT_EQ(host.periods.size(), 1u);  // the parent's saved certificate, recorded as the screen opened
    TypeText(screen, kCause1aVal, "AI SAVED");
    host.now = LocalDateTime{2010, 3, 18, 9, 20, 0};
    Press(screen, vk::Escape);
  });
  host.now = LocalDateTime{2010, 3, 18, 9, 30, 0};
  form->Close();
  int32_t recorded = 0;
  for (const auto& p : host.periods) recorded += p.second;
  EXPECT_EQ(recorded, 2);
  EXPECT_EQ(host.periods.front(), (std::pair<int32_t, int32_t>{9 * 3600, 1}));
  EXPECT_EQ(host.periods.back(), (std::pair<int32_t, int32_t>{9 * 3600 + 10 * 60, 1}));
}

TEST_F(AIKeysTest, TheFunctionKeyCardIsHiddenWhileTheScreenIsShownAndComesBack) {
  Batch({"000001"});
  auto form = ShownForm();
  host.keyCardVisible = true;
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    EXPECT_FALSE(host.keyCardVisible);
    Press(screen, vk::Escape);
  });
  EXPECT_TRUE(host.keyCardVisible);
  EXPECT_TRUE(form->Period()->FuncKeyCardOn);
}

TEST_F(AIKeysTest, F3GoesToTheNextCertificateWithAnAIRowPassingRowsWithoutACertificate) {
  // Additional information for 000002, for 000003 (not in the batch) and for 000005.
  Batch({"000001", "000002", "000004", "000005", "000006"}, {"000002", "000003", "000005"});
  auto form = ShownForm();
  Press(*form, vk::F(3));
  EXPECT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(form->Panels[2], "Record 2 of 5");
  EXPECT_TRUE(form->HasAIRecord);
  Press(*form, vk::F(3));
  EXPECT_EQ(form->Text(kCertVal), "000005");
  EXPECT_EQ(form->Panels[2], "Record 4 of 5");
  EXPECT_TRUE(dialogs.texts.empty());
  Press(*form, vk::F(3));
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"No AI records exist after this certificate number."}));
  EXPECT_EQ(form->Text(kCertVal), "000005");
  EXPECT_EQ(form->Panels[2], "Record 4 of 5");
  // From a certificate without a row the search starts after its number.
  Press(*form, vk::Next);
  Press(*form, vk::Prior, kCtrlKey);
  Press(*form, vk::F(3));
  EXPECT_EQ(form->Text(kCertVal), "000002");
  // On the screen F3 is refused.
  dialogs.texts.clear();
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    Press(screen, vk::F(3));
    EXPECT_FALSE(screen.Closed());
    Press(screen, vk::Escape);
  });
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"F3 key is available only from the 'parent' record."}));
}

TEST_F(AIKeysTest, F8DeletesTheLoadedCertificateWithItsAIRowAndShowsTheNextOrTheNewLast) {
  Batch({"000001", "000002", "000003"}, {"000002"});
  auto form = ShownForm();
  Press(*form, vk::Next);
  // The number typed over is another stored certificate: the loaded one goes, not that one.
  for (int id = 0; id < kCertControlCount; ++id) form->Model().Control(id).readOnly = false;
  TypeText(*form, kCertVal, "000003");
  dialogs.answers["Are You Sure You Want To Delete This Record?"] = {mrNo, mrYes};
  Press(*form, vk::F(8));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002", "000003"}));
  Press(*form, vk::F(8));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000003"}));
  EXPECT_TRUE(Numbers(*host.ai).empty());
  EXPECT_EQ(host.main->Count(kCountAll), 2);  // packed at once
  EXPECT_EQ(form->Text(kCertVal), "000003");
  EXPECT_EQ(form->Text(kCause1aVal), "LINE 000003");
  EXPECT_EQ(form->Panels[2], "Record 2 of 2");
  // The last of several: the new last is shown.
  Press(*form, vk::F(8));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001"}));
  EXPECT_EQ(form->Text(kCertVal), "000001");
  EXPECT_EQ(form->Panels[2], "Record 1 of 1");
  // The only one: the message, an empty batch's menu, and the form closes.
  dialogs.texts.clear();
  Press(*form, vk::F(8));
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Are You Sure You Want To Delete This Record?", "No More Records, Closing Form..."}));
  EXPECT_EQ(host.menuStates.back(), 2);
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(host.main->Count(kCountAll), 0);
}

TEST_F(AIKeysTest, F8OnANewCertificateDeletesNothingAndGoesToEditMode) {
  Batch({"000001", "000002"});
  auto form = AddForm();
  TypeRequiredFields(*form, "000001");  // numbered like a stored certificate
  dialogs.answers["Are You Sure You Want To Delete This Record?"] = {mrYes};
  Press(*form, vk::F(8));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002"}));
  EXPECT_TRUE(form->EditMode);
  EXPECT_EQ(form->Caption, "Edit Certificates: TESTBAT.DBF");
  EXPECT_FALSE(form->Text(kCertVal).empty());
}

TEST_F(AIKeysTest, F8OnTheScreenDeletesTheRowAndTheScreenWritesNothingBack) {
  Batch({"000001", "000002"}, {"000001", "000002"});
  auto form = ShownForm();
  dialogs.answers["Are You Sure You Want To Delete This Additional Information?"] = {mrNo, mrYes};
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    TypeText(screen, kCause1aVal, "EDITED THEN DELETED");
    Press(screen, vk::F(8));
    EXPECT_FALSE(screen.Closed());
    Press(screen, vk::F(8));
    EXPECT_TRUE(screen.Closed());
    EXPECT_TRUE(screen.AIDeleteDone);
  });
  EXPECT_EQ(Numbers(*host.ai), (std::vector<std::string>{"000002"}));
  EXPECT_EQ(dialogs.Count("Data Has Changed,\nDo You Want To Save It?"), 0);
  EXPECT_FALSE(form->HasAIRecord);
  EXPECT_TRUE(fs::exists(dir.path() / "TESTBATA.DBF"));

  // The last row deleted: the table goes as the parent comes back.
  Press(*form, vk::Next);
  OnAIScreen(*form, [&](TEditBrowseCert& screen) { Press(screen, vk::F(8)); });
  EXPECT_FALSE(fs::exists(dir.path() / "TESTBATA.DBF"));
  EXPECT_FALSE(fs::exists(dir.path() / "TESTBATA.CDX"));
  EXPECT_FALSE(fs::exists(dir.path() / "TESTBATA.FPT"));
  EXPECT_EQ(Numbers(*host.main), (std::vector<std::string>{"000001", "000002"}));

  // On an empty table F8 closes the screen without a question about saving.
  dialogs.texts.clear();
  OnAIScreen(*form, [&](TEditBrowseCert& screen) {
    TypeText(screen, kCause1aVal, "NOT KEPT");
    Press(screen, vk::F(8));
    EXPECT_TRUE(screen.Closed());
  });
  EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Are You Sure You Want To Delete This Additional Information?"}));
  EXPECT_FALSE(fs::exists(dir.path() / "TESTBATA.DBF"));
}

TEST_F(AIKeysTest, AFailedAIDeleteSaysSoAndTheScreenCloses) {
  Batch({"000001"}, {"000009"});
  auto form = ShownForm();
  dialogs.answers["Are You Sure You Want To Delete This Additional Information?"] = {mrYes};
  OnAIScreen(*form, [&](TEditBrowseCert& screen) { Press(screen, vk::F(8)); });
  EXPECT_EQ(dialogs.texts.back(), std::string("Couldn't delete Additional Information for Certificate #") + "000001");
  EXPECT_EQ(Numbers(*host.ai), (std::vector<std::string>{"000009"}));
}

TEST_F(AIKeysTest, TheScreenNeverWritesTheCertificateTable) {
  // A screen over a batch without certificates starts in add mode on the handed-over record.
  ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", true));
  for (int key : {vk::Escape, vk::Next}) {
    host.handOver = Certificate("000001", "HANDED OVER");
    TEditBrowseCert screen(host, "000001", true);
    screen.AIScreen = true;
    screen.ParentAddMode = true;
    screen.SetEditMode(*host.main);
    screen.ShowNonBlocking();
    ASSERT_FALSE(screen.EditMode);
    TypeText(screen, kCause1aVal, key == vk::Escape ? "BY ESC" : "BY PGDN");
    // The save of the last field writes nothing from the screen.
    screen.SaveByKey = true;
    screen.StateSpecValExit(kCause1aVal);
    EXPECT_EQ(host.main->Count(kCountAll), 0);
    Press(screen, key);
    EXPECT_TRUE(screen.Closed());
    EXPECT_EQ(host.main->Count(kCountAll), 0);
    EXPECT_EQ(AILine("000001"), key == vk::Escape ? "BY ESC" : "BY PGDN");
  }
}
}  // namespace
}  // namespace plox
