// The key table of the certificate form row by row: each key pressed once on an unchanged
// certificate in edit mode, on a new certificate in add mode (its required fields typed) and on
// the additional-information screen, every question answered Yes. A case names what the key
// leaves: the form (closed, or the certificate shown and its mode), the rows of both tables, the
// boxes shown, what reached the program (help, the card, the search, the processed output, the
// printer), the flags, the typing mode and the focus, and whether the end of the key cleared the
// quiet save (a key stopped before the end leaves it as the last save pass set it).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::CertFormTest;
using cert_testing::kAltKey;
using cert_testing::kCtrlKey;
using cert_testing::Press;
using cert_testing::TypeRequiredFields;

enum class Where { Edit, Add, Screen };

struct KeyRow {
  const char* name;
  int key;
  ShiftState shift;
  Where where;
  const char* outcome;
};

std::string Tag(const std::string& text) {
  static const std::map<std::string, std::string> tags = {
      {"Data Has Changed,\nDo You Want To Save It?", "changed?"},
      {"Duplicate certificate number. Do you want to overwrite the existing record.", "duplicate?"},
      {"Are You Sure You Want To Delete This Record?", "delete?"},
      {"Are You Sure You Want To Delete This Additional Information?", "delete AI?"},
      {"F3 key is available only from the 'parent' record.", "F3 parent only"},
      {"No AI records exist after this certificate number.", "no later AI"},
      {"Cannot perform a 'find' while in the AI screen.", "no find on AI"},
      {"Cannot view processed information from the AI screen.", "no processed on AI"},
      {"Cannot print from the AI screen. Print from the 'parent' record instead.", "no print on AI"},
      {"Some Required Fields Do Not Have A Value,\nCurrent record will not be saved.", "required"},
      {"You are at the first certificate.", "first"},
      {"No More Records", "no more"},
      {"No More Records.\nDo You Want To Add Records?", "add records?"},
  };
  const auto found = tags.find(text);
  if (found != tags.end()) return found->second;
  if (text.rfind("Print Certificate ", 0) == 0) return "print?";
  return text;
}

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return joined;
}

class KeyTableTest : public CertFormTest, public ::testing::WithParamInterface<KeyRow> {
 protected:
  std::string Outcome(TEditBrowseCert& form) {
    std::vector<std::string> main;
    for (const std::string& n : Numbers(*host.main)) main.push_back(n.substr(5));
    std::vector<std::string> ai;
    if (host.ai->IsOpen()) {
      for (const std::string& n : Numbers(*host.ai)) ai.push_back(n.substr(5));
    }
    std::vector<std::string> boxes;
    for (const std::string& text : dialogs.texts) boxes.push_back(Tag(text));
    std::string o = form.Closed() ? std::string("closed")
                                  : form.Text(kCertVal) + (form.EditMode ? " edit" : " add");
    o += " | rows " + Join(main) + " | ai " + Join(ai);
    if (!boxes.empty()) o += " | " + Join(boxes);
    if (!host.helpContexts.empty()) o += " | help " + std::to_string(host.helpContexts.front());
    if (host.keyCardVisible) o += " | card";
    if (host.searches > 0) o += " | search";
    if (!host.processedShown.empty()) o += " | processed " + host.processedShown.front().certNumber.Str();
    if (!host.printed.empty()) o += " | printed " + host.printed.front().certNumber.Str();
    if (!form.Closed()) {
      if (form.Label(kIncLbl).visible) o += " | INC";
      if (!form.Label(kLine1bLabel).visible) o += " | Ib continues";
      if (!form.TypingModeOvr) o += " | INS";
      const int focus = form.Model().ActiveControl();
      if (focus != kCause1bVal && focus >= 0) {
        o += std::string(" | focus ") + CertField(static_cast<CertControl>(focus)).name;
      }
    }
    o += form.SaveQuiet ? " | quiet kept" : " | quiet cleared";
    return o;
  }

  // The key pressed on a form whose focus is in line Ib and whose quiet save is set.
  std::string PressOnce(TEditBrowseCert& form, const KeyRow& row) {
    form.Model().SetFocus(kCause1bVal);
    form.SaveQuiet = true;
    dialogs.texts.clear();
    Press(form, row.key, row.shift);
    return Outcome(form);
  }
};

TEST_P(KeyTableTest, OneKeyOnce) {
  const KeyRow& row = GetParam();
  // Certificates 000001 to 000003, the last with additional information.
  Batch({"000001", "000002", "000003"}, {"000003"});
  dialogs.answers[""] = {mrYes};
  auto form = ShownForm();
  Press(*form, vk::Next);
  ASSERT_EQ(form->Text(kCertVal), "000002");
  // F9 on the parent: the screen that opens is left with Esc.
  auto leaveScreen = [](TEditBrowseCert& screen) { Press(screen, vk::Escape); };
  std::string outcome;
  switch (row.where) {
    case Where::Edit:
      if (row.key == vk::F(9) && !row.shift.alt) host.script.push_back(leaveScreen);
      outcome = PressOnce(*form, row);
      break;
    case Where::Add:
      Press(*form, vk::Next, kCtrlKey);
      Press(*form, vk::Next);  // past the last one: Yes, a new certificate
      ASSERT_FALSE(form->EditMode);
      TypeRequiredFields(*form, "000004");
      if (row.key == vk::F(9) && !row.shift.alt) host.script.push_back(leaveScreen);
      outcome = PressOnce(*form, row);
      break;
    case Where::Screen:
      host.script.push_back([&](TEditBrowseCert& screen) {
        outcome = PressOnce(screen, row);
        if (!screen.Closed()) Press(screen, vk::Escape);
      });
      Press(*form, vk::F(9));
      ASSERT_FALSE(outcome.empty());
      break;
  }
  EXPECT_EQ(outcome, row.outcome);
}

constexpr ShiftState kNone{};
constexpr ShiftState kShiftAlt{true, true, false};

// Rows 1 to 23 in their order; row 22 is any key the table does not name (F4), and rows 20, 21
// and 23 are Esc and PgDn in the modes they name.
const KeyRow kRows[] = {
    // 1 F1: help at context 52 (Alt+F1 is the card).
    {"F1", vk::F1, kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | help 52 | quiet cleared"},
    {"F1", vk::F1, kNone, Where::Add, "000004 add | rows 1,2,3 | ai 3 | help 52 | quiet kept"},
    {"F1", vk::F1, kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | help 52 | quiet cleared"},
    // 2 Ins: the typing mode.
    {"Ins", vk::Insert, kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | INS | quiet cleared"},
    {"Ins", vk::Insert, kNone, Where::Add, "000004 add | rows 1,2,3 | ai 3 | INS | quiet kept"},
    {"Ins", vk::Insert, kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | INS | quiet cleared"},
    // 3 Alt+F9: Esc from here on, whatever else is held.
    {"AltF9", vk::F(9), kShiftAlt, Where::Edit, "closed | rows 1,2,3 | ai 3 | quiet cleared"},
    {"AltF9", vk::F(9), kShiftAlt, Where::Add, "closed | rows 1,2,3,4 | ai 3 | changed? | quiet kept"},
    {"AltF9", vk::F(9), kShiftAlt, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet cleared"},
    // 4 Alt+F1: the function-key card.
    {"AltF1", vk::F1, kAltKey, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | card | quiet cleared"},
    {"AltF1", vk::F1, kAltKey, Where::Add, "000004 add | rows 1,2,3 | ai 3 | card | quiet kept"},
    {"AltF1", vk::F1, kAltKey, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | card | quiet cleared"},
    // 5 Alt+I: the incomplete flag.
    {"AltI", vk::KeyI, kAltKey, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | INC | quiet cleared"},
    {"AltI", vk::KeyI, kAltKey, Where::Add, "000004 add | rows 1,2,3 | ai 3 | INC | quiet kept"},
    {"AltI", vk::KeyI, kAltKey, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | INC | quiet cleared"},
    // 6 Alt+D in line Ib: its continuation flag.
    {"AltD", vk::KeyD, kAltKey, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | Ib continues | quiet cleared"},
    {"AltD", vk::KeyD, kAltKey, Where::Add, "000004 add | rows 1,2,3 | ai 3 | Ib continues | quiet kept"},
    {"AltD", vk::KeyD, kAltKey, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | Ib continues | quiet cleared"},
    // 7 Ctrl+Enter: save and stay, the free-text fields left in insert typing; in add mode the
    // cause line takes it as Enter (the next field); the screen saves and closes.
    {"CtrlEnter", vk::Return, kCtrlKey, Where::Edit,
     "000002 edit | rows 1,2,3 | ai 3 | INS | focus CertVal | quiet cleared"},
    {"CtrlEnter", vk::Return, kCtrlKey, Where::Add, "000004 add | rows 1,2,3 | ai 3 | focus Dur1bVal | quiet kept"},
    {"CtrlEnter", vk::Return, kCtrlKey, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet kept"},
    // 8, 9 Ctrl+Home, Ctrl+End: the first and the last field.
    {"CtrlHome", vk::Home, kCtrlKey, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"CtrlHome", vk::Home, kCtrlKey, Where::Add, "000004 add | rows 1,2,3 | ai 3 | focus CertVal | quiet kept"},
    {"CtrlHome", vk::Home, kCtrlKey, Where::Screen,
     "000002 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"CtrlEnd", vk::End, kCtrlKey, Where::Edit,
     "000002 edit | rows 1,2,3 | ai 3 | focus StateSpecVal | quiet cleared"},
    {"CtrlEnd", vk::End, kCtrlKey, Where::Add, "000004 add | rows 1,2,3 | ai 3 | focus StateSpecVal | quiet kept"},
    {"CtrlEnd", vk::End, kCtrlKey, Where::Screen,
     "000002 edit | rows 1,2,3 | ai 3 | focus StateSpecVal | quiet cleared"},
    // 10 Ctrl+PgUp: the first certificate (a new one stored first, without the change question
    // while the page-down stage that started it holds AddNext); the screen saves and closes.
    {"CtrlPgUp", vk::Prior, kCtrlKey, Where::Edit, "000001 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"CtrlPgUp", vk::Prior, kCtrlKey, Where::Add,
     "000001 edit | rows 1,2,3,4 | ai 3 | focus CertVal | quiet cleared"},
    {"CtrlPgUp", vk::Prior, kCtrlKey, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet kept"},
    // 11 PgUp: the previous certificate after the save.
    {"PgUp", vk::Prior, kNone, Where::Edit, "000001 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"PgUp", vk::Prior, kNone, Where::Add, "000003 edit | rows 1,2,3,4 | ai 3 | focus CertVal | quiet cleared"},
    {"PgUp", vk::Prior, kNone, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet kept"},
    // 12 Ctrl+PgDn: the last certificate; add mode stays and its page-down stage passes the shown
    // certificate to the save, which meets its number.
    {"CtrlPgDn", vk::Next, kCtrlKey, Where::Edit, "000003 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"CtrlPgDn", vk::Next, kCtrlKey, Where::Add,
     "000004 add | rows 1,2,3,4 | ai 3 | duplicate? | focus CertVal | quiet cleared"},
    {"CtrlPgDn", vk::Next, kCtrlKey, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet kept"},
    // 13 PgDn: the next certificate, or after the last one a new one (rows 13 and 21 in add mode).
    {"PgDn", vk::Next, kNone, Where::Edit, "000003 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"PgDn", vk::Next, kNone, Where::Add, "000005 add | rows 1,2,3,4 | ai 3 | focus CertVal | quiet kept"},
    {"PgDn", vk::Next, kNone, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet kept"},
    // 14 F3: the next certificate with additional information; refused on the screen.
    {"F3", vk::F(3), kNone, Where::Edit, "000003 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"F3", vk::F(3), kNone, Where::Add,
     "000004 edit | rows 1,2,3,4 | ai 3 | no later AI | focus CertVal | quiet cleared"},
    {"F3", vk::F(3), kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | F3 parent only | quiet kept"},
    // 15 F5: the search (left without a number here); refused on the screen.
    {"F5", vk::F(5), kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | search | quiet cleared"},
    {"F5", vk::F(5), kNone, Where::Add, "000004 add | rows 1,2,3 | ai 3 | search | quiet kept"},
    {"F5", vk::F(5), kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | no find on AI | quiet kept"},
    // 16 F6: the processed output of the working record; refused on the screen.
    {"F6", vk::F(6), kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | processed 000002 | quiet cleared"},
    {"F6", vk::F(6), kNone, Where::Add, "000004 add | rows 1,2,3 | ai 3 | processed 000003 | quiet kept"},
    {"F6", vk::F(6), kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | no processed on AI | quiet kept"},
    // 17 F7: printing after its question; refused on the screen.
    {"F7", vk::F(7), kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | print? | printed 000002 | quiet cleared"},
    {"F7", vk::F(7), kNone, Where::Add, "000004 add | rows 1,2,3 | ai 3 | print? | printed 000003 | quiet kept"},
    {"F7", vk::F(7), kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | no print on AI | quiet kept"},
    // 18 F8: the certificate deleted (a new one not stored deletes nothing and goes to edit mode);
    // on the screen its additional-information record, which this certificate does not have yet.
    {"F8", vk::F(8), kNone, Where::Edit, "000003 edit | rows 1,3 | ai 3 | delete? | focus CertVal | quiet cleared"},
    {"F8", vk::F(8), kNone, Where::Add, "000003 edit | rows 1,2,3 | ai 3 | delete? | focus CertVal | quiet cleared"},
    {"F8", vk::F(8), kNone, Where::Screen,
     "closed | rows 1,2,3 | ai 3 | delete AI?,Couldn't delete Additional Information for Certificate #000002 | "
     "quiet kept"},
    // 19 F9: the screen (left with Esc); nothing on the screen.
    {"F9", vk::F(9), kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | focus CertVal | quiet cleared"},
    {"F9", vk::F(9), kNone, Where::Add, "000004 add | rows 1,2,3,4 | ai 3 | focus CertVal | quiet kept"},
    {"F9", vk::F(9), kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | quiet cleared"},
    // 20, 23 Esc: save and close (add mode asks); the Enter that Esc hands on ends the key on the
    // parent in edit mode, and stops at row 22 in add mode.
    {"Esc", vk::Escape, kNone, Where::Edit, "closed | rows 1,2,3 | ai 3 | quiet cleared"},
    {"Esc", vk::Escape, kNone, Where::Add, "closed | rows 1,2,3,4 | ai 3 | changed? | quiet kept"},
    {"Esc", vk::Escape, kNone, Where::Screen, "closed | rows 1,2,3 | ai 3 | quiet cleared"},
    // 22 any other key: stops in add mode before the end of the key.
    {"F4", vk::F(4), kNone, Where::Edit, "000002 edit | rows 1,2,3 | ai 3 | quiet cleared"},
    {"F4", vk::F(4), kNone, Where::Add, "000004 add | rows 1,2,3 | ai 3 | quiet kept"},
    {"F4", vk::F(4), kNone, Where::Screen, "000002 edit | rows 1,2,3 | ai 3 | quiet cleared"},
};

std::string CaseName(const ::testing::TestParamInfo<KeyRow>& info) {
  const char* where[] = {"Edit", "Add", "Screen"};
  return std::string(info.param.name) + "_" + where[static_cast<int>(info.param.where)];
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyTableTest, ::testing::ValuesIn(kRows), CaseName);

}  // namespace
}  // namespace plox
