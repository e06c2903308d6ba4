// The exit checks of the certificate form as tables of cases: each field gets a text, is left with
// Tab, and the text, the boxes and the focus that follow are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "entry/certificate/DateChecks.h"
#include "entry/certificate/cert_field_test_support.h"
#include "entry/certificate/clsCertFieldEntry.h"

namespace plox {
namespace {

using cert_testing::FieldTest;
using Texts = std::vector<std::string>;

struct ExitCase {
  const char* given;     // the field's text when it is left
  const char* result;    // its text afterwards
  Texts boxes;           // the boxes shown
  bool keepsFocus;       // the focus stays in the field
};

class CheckTest : public FieldTest {
 protected:
  // Each case on a fresh form, the other fields as stored.
  void Run(CertControl field, const std::vector<ExitCase>& cases) {
    for (const ExitCase& c : cases) {
      SCOPED_TRACE(std::string(CertField(field).name) + " [" + c.given + "]");
      Reopen();
      SetAndLeave(field, c.given);
      EXPECT_EQ(Text(field), c.result);
      EXPECT_EQ(Boxes(), c.boxes);
      EXPECT_EQ(Active() == field, c.keepsFocus);
    }
  }
  // A new form on the stored certificate, the focus in the certificate number.
  void Reopen() {
    if (!host.main) {
      Open(kCertVal);
      return;
    }
    form.reset();
    form = std::make_unique<TEditBrowseCert>(host);
    form->SetEditMode(*host.main);
    form->FormShow();
    Focus(kCertVal);
    ClearBoxes();
  }
  void SetAndStay(CertControl c, const std::string& text) {
    Focus(c);
    Model().SetText(c, text);
  }
};

TEST_F(CheckTest, CertificateNumber) {
  Run(kCertVal, {
                    {"42", "000042", {}, false},
                    {"1 2", "000012", {}, false},
                    {"", "000001", {}, false},
                    {"000000", "000001", {}, false},
                    {"7", "000007", {}, false},
                });
  // The number of the loaded record is left as it stands.
  Reopen();
  Focus(kCertVal);
  Model().SetText(kCertVal, "000042");
  int changes = 0;
  auto handler = Model().Control(kCertVal).onChange;
  Model().Control(kCertVal).onChange = [&] {
    ++changes;
    handler();
  };
  Press(vk::Tab);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Active(), kSexVal);
}

TEST_F(CheckTest, Sex) {
  Run(kSexVal, {
                   {"", "U", {}, false},
                   {" ", "U", {}, false},
                   {"M", "M", {}, false},
                   {"F", "F", {}, false},
                   {"1", "1", {}, false},
                   {"2", "2", {}, false},
                   {"9", "9", {}, false},
                   {"X", "F", {"Sex must be M, F, or U"}, true},
               });
  EXPECT_EQ(dialogs.TypesOf("Sex must be M, F, or U"), std::vector<DlgType>{DlgType::Information});  // once
  // A lower-case m typed arrives as M.
  Reopen();
  Focus(kSexVal);
  Retype("m");
  EXPECT_EQ(Text(kSexVal), "M");
  EXPECT_EQ(Active(), kDODVal);
}

TEST_F(CheckTest, DateOfDeath) {
  Run(kDODVal, {
                   {"03/03", "03/03", {}, false},
                   {"99/99", "99/99", {}, false},
                   {"02/29", "05/14", {"02/29/2003 is not a valid date."}, true},
                   {"03/  ", "05/14", {}, true},  // only the month: put back silently
                   {"  /  ", "05/14", {}, true},
               });
  // 29 February in a leap data year; the end of the current year is after today.
  current_header_copy.dataYear = "2004";
  Run(kDODVal, {{"02/29", "02/29", {}, false}});
  current_header_copy.dataYear = "2010";  // the clock says 18 March 2010
  Run(kDODVal, {{"12/31", "05/14", {"Date cannot be after today."}, true}, {"03/18", "03/18", {}, false}});
  current_header_copy.dataYear = "2003";
  // A date refused is checked again once the coder leaves the field next time.
  Reopen();
  SetAndLeave(kDODVal, "02/30");
  ClearBoxes();
  Model().SetText(kDODVal, "02/31");
  Press(vk::Tab);
  EXPECT_EQ(Boxes(), Texts{"02/31/2003 is not a valid date."});
}

TEST_F(CheckTest, AgeAndUnitMatrix) {
  struct Case {
    const char* age;
    const char* unit;
    CertControl left;
    const char* ageAfter;
    const char* unitAfter;
    Texts boxes;
    CertControl focus;
  };
  const Case cases[] = {
      {"", "", kAgeVal, "999", "UNKNOWN", {}, kUnitVal},
      {"", "YEARS", kAgeVal, "999", "UNKNOWN", {}, kUnitVal},
      {"", "MONTHS", kAgeVal, "999", "MONTHS", {}, kUnitVal},
      {"0", "YEARS", kAgeVal, "45", "YEARS", {"Invalid Age"}, kAgeVal},
      {"00", "YEARS", kAgeVal, "45", "YEARS", {"Invalid Age"}, kAgeVal},
      {"000", "YEARS", kAgeVal, "45", "YEARS", {"Invalid Age"}, kAgeVal},
      {"4 5", "YEARS", kAgeVal, "45", "YEARS", {"Invalid Age"}, kAgeVal},
      {"135", "YEARS", kAgeVal, "135", "YEARS", {}, kUnitVal},
      {"136", "YEARS", kAgeVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"23", "MONTHS", kAgeVal, "23", "MONTHS", {}, kUnitVal},
      {"24", "MONTHS", kAgeVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"47", "WEEKS", kAgeVal, "47", "WEEKS", {}, kUnitVal},
      {"48", "WEEKS", kAgeVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"60", "DAYS", kAgeVal, "60", "DAYS", {}, kUnitVal},
      {"61", "DAYS", kAgeVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"72", "HOURS", kAgeVal, "72", "HOURS", {}, kUnitVal},
      {"73", "HOURS", kAgeVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"95", "MINUTES", kAgeVal, "95", "MINUTES", {}, kUnitVal},
      {"96", "MINUTES", kAgeVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"999", "MINUTES", kAgeVal, "999", "MINUTES", {}, kUnitVal},
      {"45", "UNKNOWN", kAgeVal, "45", "UNKNOWN", {}, kUnitVal},  // the age's check takes it
      // Leaving the unit.
      {"45", "UNKNOWN", kUnitVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"999", "UNKNOWN", kUnitVal, "999", "UNKNOWN", {}, kCause1aVal},
      {"45", "", kUnitVal, "45", "YEARS", {}, kCause1aVal},
      {"45", "D", kUnitVal, "45", "DAYS", {}, kCause1aVal},
      {"61", "D", kUnitVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
      {"45", "M", kUnitVal, "45", "YEARS", {"Invalid time unit. Enter ? for list."}, kUnitVal},
      {"45", " Y", kUnitVal, "45", "YEARS", {"Invalid time unit. Enter ? for list."}, kUnitVal},
      {"", "DAYS", kUnitVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},  // an age not a number
      {"4 5", "DAYS", kUnitVal, "999", "UNKNOWN", {"Invalid Age Value/Unit combination"}, kAgeVal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.age) + "/" + c.unit + (c.left == kAgeVal ? " leaving the age" : " leaving the unit"));
    Reopen();
    Model().SetText(kAgeVal, c.age);
    Model().SetText(kUnitVal, c.unit);
    SetAndLeave(c.left, Text(c.left));
    EXPECT_EQ(trim(Text(kAgeVal)), c.ageAfter);
    EXPECT_EQ(Text(kUnitVal), c.unitAfter);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(Active(), c.focus);
  }
  EXPECT_EQ(dialogs.TypesOf("Invalid Age Value/Unit combination").at(0), DlgType::Custom);
  EXPECT_EQ(dialogs.TypesOf("Invalid time unit. Enter ? for list.").at(0), DlgType::Information);
}

TEST_F(CheckTest, UnitWordsAbbreviationsAndThePicker) {
  const std::pair<const char*, const char*> forms[] = {
      {"YE", "YEARS"},   {"Y", "YEARS"},     {"MONTHS", "MONTHS"}, {"MO", "MONTHS"}, {"WE", "WEEKS"},
      {"W", "WEEKS"},    {"DA", "DAYS"},     {"D", "DAYS"},        {"DY", "DAYS"},   {"HO", "HOURS"},
      {"H", "HOURS"},    {"MI", "MINUTES"},  {"UN", "UNKNOWN"},    {"U", "UNKNOWN"}, {"UNKNOWN", "UNKNOWN"}};
  for (auto [typed, word] : forms) EXPECT_EQ(AgeUnitWord(typed), std::optional<std::string>(word)) << typed;
  EXPECT_EQ(AgeUnitWord("M"), std::nullopt);
  EXPECT_EQ(AgeUnitWord("YEAR"), std::nullopt);

  Reopen();
  Model().SetText(kAgeVal, "12");
  Answer(CertPickerKind::Unit, "DAYS");
  SetAndLeave(kUnitVal, "?");
  EXPECT_EQ(Text(kUnitVal), "DAYS");
  EXPECT_EQ(Active(), kCause1aVal);
  EXPECT_EQ(host.pickers.runs, std::vector<CertPickerKind>{CertPickerKind::Unit});
  // Cancel puts the stored unit back and keeps the focus; the combination is checked all the
  // same.
  SetAndLeave(kUnitVal, "  ?");
  EXPECT_EQ(Text(kUnitVal), "YEARS");
  EXPECT_EQ(Active(), kUnitVal);
  Model().SetText(kAgeVal, "140");
  SetAndLeave(kUnitVal, "?");
  EXPECT_EQ(Text(kUnitVal), "UNKNOWN");
  EXPECT_EQ(Boxes(), Texts{"Invalid Age Value/Unit combination"});
  EXPECT_EQ(Active(), kAgeVal);
}

TEST_F(CheckTest, MannerOfDeath) {
  Run(kMODVal, {
                   {"", "", {}, false},
                   {"N", "N", {}, false},
                   {"C", "C", {}, false},
                   {"X", "N", {"Invalid Manner of Death Entered. Press ? for List"}, true},
                   {"U", "N", {"Invalid Manner of Death Entered. Press ? for List"}, true},  // a U that did not come through the keyboard
               });
  const std::pair<const char*, const char*> picked[] = {
      {"U: Undetermined (same as C)", "C"}, {"H: Homicide", "H"}, {"     Blank", ""}};
  for (auto [line, code] : picked) {
    Reopen();
    Answer(CertPickerKind::MOD, line);
    SetAndLeave(kMODVal, "?");
    EXPECT_EQ(Text(kMODVal), code) << line;
    EXPECT_TRUE(Boxes().empty());
  }
  Reopen();
  SetAndLeave(kMODVal, "?");  // Cancel
  EXPECT_EQ(Text(kMODVal), "N");
  EXPECT_EQ(Active(), kMODVal);
}

TEST_F(CheckTest, ActivityCode) {
  Run(kActCodeVal, {
                       {"8", "8", {}, false},
                       {"0", "0", {}, false},
                       {"5", "8", {"Invalid Activity Code. Press ? for List"}, true},
                       {"", "", {}, false},
                   });
  Reopen();
  Answer(CertPickerKind::ActCode, "    Blank");
  SetAndLeave(kActCodeVal, "?");
  EXPECT_EQ(Text(kActCodeVal), "");
  EXPECT_EQ(Active(), kDOIVal);
  Reopen();
  Answer(CertPickerKind::ActCode, "2: While Working for Income");
  Focus(kCertifierVal);
  SetAndLeave(kActCodeVal, "?");
  EXPECT_EQ(Text(kActCodeVal), "2");
  EXPECT_EQ(Active(), kDOIVal);

  // An empty code while a save key runs switches the state-specific field's entry off until the
  // save puts it back.
  Reopen();
  Focus(kActCodeVal);
  Model().SetText(kActCodeVal, {});
  form->SaveByKey = true;
  Model().SetFocus(kStateSpecVal);
  EXPECT_TRUE(form->SaveByKey);
  EXPECT_FALSE(Model().Control(kStateSpecVal).onEnter);
  form->SaveByKey = false;
  form->StateSpecValExit(kStateSpecVal);
  Focus(kStateSpecVal);
  ASSERT_TRUE(Model().Control(kStateSpecVal).onEnter);
  form->SaveByKey = true;
  Focus(kCertifierVal);
  Focus(kStateSpecVal);
  EXPECT_FALSE(form->SaveByKey);
}

TEST_F(CheckTest, DatesOfSurgeryAndInjuryAgainstTheDateOfDeath) {
  for (CertControl field : {kDOIVal, kDOSVal}) {
    const char* after = field == kDOIVal ? "Injury date cannot be after date of death." : "Date of surgery cannot be after date of death.";
    const char* restored = field == kDOIVal ? "05/10/2003" : "  /  /    ";
    Run(field, {
                   {"  /  /    ", "  /  /    ", {}, false},
                   {"05/14/2003", "05/14/2003", {}, false},  // the day of death
                   {"05/15/2003", restored, {after}, true},
                   {"06/01/2003", restored, {after}, true},
                   {"01/01/2004", restored, {after}, true},
                   {"01/01/9999", "01/01/9999", {}, false},  // an unknown year is never later
                   {"99/01/2003", "99/01/2003", {}, false},  // an unknown month in the year of death
                   {"05/99/2003", "05/99/2003", {}, false},
                   {"02/30/2003", restored, {"02/30/2003 is not a valid date."}, true},
                   {"05/01/2011", restored, {"Date cannot be after today."}, true},
               });
    EXPECT_EQ(dialogs.TypesOf(after).at(0), DlgType::Information);
  }
  // The date of death as keyed: while it is empty, a date of the data year is after it.
  Reopen();
  Model().SetText(kDODVal, {});
  SetAndLeave(kDOIVal, "01/02/2003");
  EXPECT_EQ(Boxes(), Texts{"Injury date cannot be after date of death."});
  // A refused date of injury is checked again when the field is left next time.
  ClearBoxes();
  Model().SetText(kDOIVal, "01/03/2003");
  Press(vk::Tab);
  EXPECT_EQ(Boxes(), Texts{"Injury date cannot be after date of death."});
}

TEST_F(CheckTest, InjuryAtWork) {
  Run(kIAWVal, {
                   {"Y", "Y", {}, false},
                   {"X", "X", {}, false},
                   {"U", "U", {}, false},
                   {"", "", {}, false},
                   {"Z", "N", {"Value must be Y, N, U (for Unknown) or blank"}, true},
               });
}

TEST_F(CheckTest, PlaceOfInjury) {
  Reopen();
  // Unchanged: no spelling check, the label stays.
  form->Label(kPoICode).caption = "(A)";
  SetAndLeave(kPOIVal, "HOME");
  EXPECT_TRUE(host.speller.calls.empty());
  EXPECT_EQ(form->Label(kPoICode).caption, "(A)");
  // Changed: spelled, then classed.
  SetAndLeave(kPOIVal, "farm");
  ASSERT_EQ(host.speller.calls.size(), 1u);
  EXPECT_EQ(host.speller.calls[0].text, "FARM");
  EXPECT_FALSE(host.speller.calls[0].dialogAllowed);
  EXPECT_EQ(host.speller.calls[0].maxLength, 50u);
  EXPECT_EQ(Text(kPOIVal), "FARM");
  EXPECT_EQ(form->Label(kPoICode).caption, "(B)");
  SetAndLeave(kPOIVal, "MOON BASE");
  EXPECT_EQ(form->Label(kPoICode).caption, "(P)");
  // On the additional-information screen the spelling dialog is allowed.
  form->AIScreen = true;
  SetAndLeave(kPOIVal, "STREET");
  EXPECT_TRUE(host.speller.calls.back().dialogAllowed);
  form->AIScreen = false;
  // A check that empties the text leaves "()"; an emptied field an empty label.
  host.speller.correct = [](const std::string&) { return std::string(); };
  SetAndLeave(kPOIVal, "XQZ");
  EXPECT_EQ(form->Label(kPoICode).caption, "()");
  SetAndLeave(kPOIVal, "   ");
  EXPECT_EQ(form->Label(kPoICode).caption, "");
  // Up does not stop the check.
  host.speller.correct = nullptr;
  Focus(kPOIVal);
  Model().SetText(kPOIVal, "HOSPITAL");
  Press(vk::Up);
  EXPECT_EQ(form->Label(kPoICode).caption, "(E)");
  // Without a speller the text stays as typed and is classed.
  host.withSpeller = false;
  SetAndLeave(kPOIVal, "farm");
  EXPECT_EQ(Text(kPOIVal), "FARM");
  EXPECT_EQ(form->Label(kPoICode).caption, "(B)");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CheckTest, AutopsyPerformedAndFindings) {
  Run(kAutPerfVal, {
                       {"N", "N", {}, false},
                       {"", "", {}, false},  // stays empty
                       {"Y", "Y", {}, false},
                       {"U", "U", {}, false},
                       {"X", "Y", {"Value must be Y, N, U (for Unknown) or blank"}, true},
                   });
  // The findings against autopsy performed.
  struct Case {
    const char* performed;
    const char* findings;
    bool refused;
  };
  const Case matrix[] = {
      {"Y", "Y", false}, {"Y", "N", false}, {"Y", "U", false}, {"Y", "X", true},  {"N", "Y", true},
      {"N", "U", true},  {"N", "N", false}, {"N", "X", false}, {"U", "Y", true},  {"U", "N", false},
      {"U", "X", false}, {"", "Y", true},   {"", "N", false},  {"", "X", false},  {"N", "", false},
  };
  for (const Case& c : matrix) {
    SCOPED_TRACE(std::string(c.performed) + "/" + c.findings);
    Reopen();
    Model().SetText(kAutPerfVal, c.performed);
    SetAndLeave(kAutFindVal, c.findings);
    if (c.refused) {
      EXPECT_EQ(Boxes(), Texts{"'Findings Available' is inconsistent with 'Autopsy Performed'."});
      EXPECT_EQ(Text(kAutFindVal), "");
      EXPECT_EQ(Active(), kAutPerfVal);
    } else {
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(Text(kAutFindVal), c.findings);
      EXPECT_EQ(Active(), kTobUseVal);
    }
  }
  EXPECT_EQ(dialogs.TypesOf("'Findings Available' is inconsistent with 'Autopsy Performed'.").at(0), DlgType::Error);
  Run(kAutFindVal, {{"Z", "Y", {"Value must be Y, N, U (for Unknown) or blank"}, true}});

  // A pick is checked again: "Y - Yes" while autopsy performed is "N" is refused at once.
  Reopen();
  Model().SetText(kAutPerfVal, "N");
  Answer(CertPickerKind::Aut, "Y - Yes");
  SetAndLeave(kAutFindVal, "?");
  EXPECT_EQ(Boxes(), Texts{"'Findings Available' is inconsistent with 'Autopsy Performed'."});
  EXPECT_EQ(Active(), kAutPerfVal);
  Reopen();
  Answer(CertPickerKind::Aut, "U - Unknown");
  Answer(CertPickerKind::Aut, "N - No");
  SetAndLeave(kAutPerfVal, "?");
  EXPECT_EQ(Text(kAutPerfVal), "U");
  SetAndLeave(kAutFindVal, "?");
  EXPECT_EQ(Text(kAutFindVal), "N");
  SetAndLeave(kAutFindVal, "?");  // Cancel
  EXPECT_EQ(Text(kAutFindVal), "Y");
  EXPECT_EQ(Active(), kAutFindVal);
}

TEST_F(CheckTest, TobaccoPregnancyTransportAndCertifier) {
  Run(kTobUseVal, {
                      {"", "", {}, false},
                      {"P", "P", {}, false},
                      {"C", "C", {}, false},
                      {"Z", "N", {"Invalid Tobacco Use Code Entered. Press ? for List"}, true},
                  });
  Run(kIfFemVal, {
                     {"", "", {}, false},
                     {"7", "7", {}, false},
                     {"5", "8", {"Invalid Pregnancy Code Entered. Press ? for List"}, true},
                 });
  Run(kTransInjVal, {
                        {"", "", {}, false},
                        {"HIT BY A BUS", "HIT BY A BUS", {}, false},
                    });
  Run(kCertifierVal, {{"", "", {}, false}, {"DR. SMITH", "DR. SMITH", {}, false}});

  Reopen();
  Answer(CertPickerKind::TobUse, "Y - Yes");
  SetAndLeave(kTobUseVal, "?");
  EXPECT_EQ(Text(kTobUseVal), "Y");
  // A pregnancy code picked moves on to the field after it.
  Answer(CertPickerKind::IfFemCode, "2: Pregnant at time of death");
  SetAndLeave(kIfFemVal, "?");
  EXPECT_EQ(Text(kIfFemVal), "2");
  EXPECT_EQ(Active(), kMODVal);
  Answer(CertPickerKind::TransInj, "PE: Pedestrian");
  SetAndLeave(kTransInjVal, "?");
  EXPECT_EQ(Text(kTransInjVal), "PE");
  SetAndLeave(kTransInjVal, "?");  // Cancel: the stored text, to type another
  EXPECT_EQ(Text(kTransInjVal), "PA");
  EXPECT_EQ(Active(), kTransInjVal);
  // The certifier's box only informs: the stored certifier comes back either way.
  Answer(CertPickerKind::Certifier, "OK");
  SetAndLeave(kCertifierVal, "?");
  EXPECT_EQ(Text(kCertifierVal), "D");
  EXPECT_EQ(Active(), kCertifierVal);
  SetAndLeave(kCertifierVal, "?");
  EXPECT_EQ(Text(kCertifierVal), "D");
  EXPECT_EQ(std::count(host.pickers.runs.begin(), host.pickers.runs.end(), CertPickerKind::Certifier), 2);
  // Without pickers a "?" is cancelled.
  host.withPickers = false;
  SetAndLeave(kTobUseVal, "?");
  EXPECT_EQ(Text(kTobUseVal), "N");
}

TEST_F(CheckTest, TimeOfInjuryAndItsUnit) {
  struct Case {
    const char* time;
    const char* unit;
    CertControl left;
    const char* unitAfter;
    Texts boxes;
    CertControl focus;
  };
  const Case cases[] = {
      {"13:30", "P", kTimeUnitVal, "P", {"Time and 'unit' are inconsistent. Please change."}, kTimeInjVal},
      {"13:30", "M", kTimeUnitVal, "M", {}, kIAWVal},
      {"00:15", "A", kTimeUnitVal, "A", {"Time and 'unit' are inconsistent. Please change."}, kTimeInjVal},
      {"12:15", "A", kTimeUnitVal, "A", {}, kIAWVal},
      {"99:99", "A", kTimeUnitVal, "A", {}, kIAWVal},
      {"  :  ", "A", kTimeUnitVal, "A", {"Time 'unit' is non-blank and time is not specified."}, kTimeInjVal},
      {"10:30", "X", kTimeUnitVal, "A", {"Value must be A, P, M (for Military Time) or blank"}, kTimeUnitVal},
      {"  :  ", "", kTimeUnitVal, "", {}, kIAWVal},
      {"24:00", "M", kTimeInjVal, "M", {"Time of Injury is invalid."}, kTimeInjVal},
      {"12:60", "M", kTimeInjVal, "M", {"Time of Injury is invalid."}, kTimeInjVal},
      {"12:  ", "M", kTimeInjVal, "M", {"Time of Injury is invalid."}, kTimeInjVal},
      {"23:59", "M", kTimeInjVal, "M", {}, kTimeUnitVal},
      {"99:99", "A", kTimeInjVal, "A", {}, kTimeUnitVal},
      {"  :  ", "A", kTimeInjVal, "", {"Time 'unit' not valid if no time is specified."}, kTimeInjVal},
      {"  :  ", "", kTimeInjVal, "", {}, kTimeUnitVal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.unit);
    Reopen();
    Model().SetText(kTimeInjVal, c.time);
    Model().SetText(kTimeUnitVal, c.unit);
    SetAndLeave(c.left, Text(c.left));
    EXPECT_EQ(Text(kTimeUnitVal), c.unitAfter);
    EXPECT_EQ(Text(kTimeInjVal), c.time);  // the time stays as typed
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(Active(), c.focus);
  }
  // Up out of the time still checks it; a refused time is checked again next time.
  Reopen();
  Focus(kTimeInjVal);
  Model().SetText(kTimeInjVal, "25:00");
  Press(vk::Up);
  EXPECT_EQ(Boxes(), Texts{"Time of Injury is invalid."});
  EXPECT_EQ(Active(), kTimeInjVal);
  ClearBoxes();
  Model().SetText(kTimeInjVal, "26:00");
  Press(vk::Tab);
  EXPECT_EQ(Boxes(), Texts{"Time of Injury is invalid."});
}

TEST_F(CheckTest, UpSkipsTheChecksOfMostFields) {
  Reopen();
  for (CertControl c : {kSexVal, kAgeVal, kUnitVal, kMODVal, kActCodeVal, kIAWVal, kAutPerfVal, kTobUseVal}) {
    Focus(c);
    Engine(c).SetText("Z");
    ClearBoxes();
    Press(vk::Up);
    EXPECT_TRUE(Boxes().empty()) << CertField(c).name;
    EXPECT_EQ(Text(c), "Z") << CertField(c).name;
  }
}

}  // namespace
}  // namespace plox
