// The certificate form's record mapping: loading a record into the controls, the record image
// built from them, blanking, and the lock of a certificate with an additional-information row.
#include <gtest/gtest.h>

#include <string>

#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {
namespace {

using cert_testing::CertFormTest;
using cert_testing::TypeText;

using MappingTest = CertFormTest;

// Sends a filled record through RecordToControls and ControlsToRecord and compares the two records
// field by field, so a control wired to the wrong field shows up under its name.
TEST_F(MappingTest, EveryControlTakesItsFieldAndGivesItBack) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  CertRecord r = cert_testing::Certificate("000123");
  for (const CertFieldDef& def : CertFields()) {
    // Table entries with no field name are left unfilled, except the age unit, which is filled
    // although its entry may have no name.
    if (std::string(def.fieldName).empty() && def.control != kUnitVal) continue;
    CertFieldRef field = FieldOf(r, def.control);
    // Masked and numeric fields need values of the right shape to come back unchanged. The others
    // are filled to their full width with a letter taken from the control number, for example 'C'
    // for a remainder of 2, so that swapped fields are likely to differ.
    switch (def.control) {
      case kCertVal: field.Set("000123"); break;
      case kAgeVal: field.Set("45"); break;
      case kDODVal: field.Set("05/14"); break;
      case kDOSVal:
      case kDOIVal: field.Set("01/02/2003"); break;
      case kTimeInjVal: field.Set("10:30"); break;
      case kEducationEdit: field.Set("12"); break;
      default: field.Set(std::string(def.width, 'A' + static_cast<char>(def.control % 26))); break;
    }
  }
  // Only the Ib and Part II continuation bits are set, so the 1b label has to disappear while 1c
  // and 1d stay visible.
  r.flags = static_cast<int32_t>(kCertContinuedIb | kCertContinuedPartII | kCertProcessed | kCertRejected);
  form.RecordToControls(r);
  EXPECT_EQ(form.LoadedNumber, "000123");
  EXPECT_FALSE(form.Model().Control(kSexVal).readOnly);
  EXPECT_FALSE(form.Label(kLine1bLabel).visible);
  EXPECT_TRUE(form.Label(kLine1cLabel).visible);
  EXPECT_TRUE(form.Label(kLine1dLabel).visible);
  EXPECT_FALSE(form.Label(kLabel12).visible);
  EXPECT_FALSE(form.Label(kIncLbl).visible);

  CertRecord target;
  target.flags = r.flags;
  // The target starts with a coded entity so that the empty value checked at the end can only come
  // from ControlsToRecord.
  target.codedEntity = "113872";
  form.ControlsToRecord(target);
  for (const CertFieldDef& def : CertFields()) {
    if (def.control == kEndOfRecordCtrl) continue;
    EXPECT_EQ(FieldText(target, def.control), FieldText(r, def.control)) << def.name;
  }
  // The flags come back from the labels; bit 4 is set in the target, not in the image kept.
  EXPECT_EQ(static_cast<uint32_t>(target.flags),
            kCertContinuedIb | kCertContinuedPartII | kCertProcessed | kCertRejected | kCertEdited);
  EXPECT_FALSE(form.ControlsRecord.HasFlag(kCertEdited));
  // No control holds the coded entity string: the image's is empty (the writer keeps the stored
  // one).
  EXPECT_TRUE(target.codedEntity.Empty());
}

// A four-digit age is taken as a code: the first digit is dropped and so are the leading zeros of
// the rest. The image then holds the shown value, not the code, so loading and saving back does
// not restore "1045".
TEST_F(MappingTest, AnAgeCodeShowsItsValueAndTheValueGoesBackAsTyped) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  struct Case {
    const char* age;
    const char* shown;
    bool fromCode;
  };
  // "1045" leaves "045" and shows 45, "2003" shows 3, and "9999" shows 999. "45" is too short to
  // be a code and is shown as it stands, with AgeFromCode false.
  for (const Case& c : {Case{"1045", "45", true}, Case{"2003", "3", true}, Case{"45", "45", false},
                        Case{"9999", "999", true}}) {
    CertRecord r = cert_testing::Certificate("000001");
    r.age = c.age;
    // The unit stays YEARS for every first digit tried, so it comes from the record's own unit
    // field and is not derived from the age code.
    r.ageUnit = "YEARS";
    form.RecordToControls(r);
    EXPECT_EQ(form.Text(kAgeVal), c.shown) << c.age;
    EXPECT_EQ(form.AgeFromCode, c.fromCode) << c.age;
    EXPECT_EQ(form.Text(kUnitVal), "YEARS");
    CertRecord image;
    form.ControlsToRecord(image);
    EXPECT_EQ(image.age.View(), c.shown) << c.age;
    EXPECT_EQ(image.ageUnit.View(), "YEARS");
  }
}

// RecordToControls writes the derived code into the record passed to it as well as into
// LoadedRecord, so a caller's record changes during the load.
TEST_F(MappingTest, ThePlaceOfInjuryCodeFollowsTheClassification) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  struct Case {
    const char* place;
    const char* caption;
    const char* code;  // in the record after loading and in the image
  };
  // Leading blanks do not matter ("  PARK" gives L), and a place made of invented words still gets
  // a code, P.
  for (const Case& c : {Case{"HOME", "(A)", "A"}, Case{"  PARK", "(L)", "L"}, Case{"ZORBLAX WOODS", "(P)", "P"},
                        Case{"", "", ""}}) {
    CertRecord r = cert_testing::Certificate("000001");
    r.placeOfInjury = c.place;
    // A stale code that matches no expected result, which tells an overwritten code from one left
    // alone.
    r.placeOfInjuryCode = "X";
    form.RecordToControls(r);
    EXPECT_EQ(form.Label(kPoICode).caption, c.caption) << c.place;
    if (*c.place) {
      EXPECT_EQ(r.placeOfInjuryCode.View(), c.code) << c.place;
      EXPECT_EQ(form.LoadedRecord.placeOfInjuryCode.View(), c.code) << c.place;
    } else {
      EXPECT_EQ(r.placeOfInjuryCode.View(), "X");  // an empty place leaves the code alone
    }
    CertRecord image;
    form.ControlsToRecord(image);
    // For an empty place the image's code is empty although the loaded record still holds X: the
    // image agrees with the caption, not with the stored code.
    EXPECT_EQ(image.placeOfInjuryCode.View(), c.code) << c.place;
  }
}

TEST_F(MappingTest, DatesAndTimesKeepTheirSeparators) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  form.ClearControls();
  EXPECT_EQ(form.Model().Control(kDODVal).engine.EditText(), "  /  ");
  EXPECT_EQ(form.Model().Control(kDOSVal).engine.EditText(), "  /  /    ");
  EXPECT_EQ(form.Model().Control(kTimeInjVal).engine.EditText(), "  :  ");
  CertRecord blank;
  form.ControlsToRecord(blank);
  // Blank dates lose the blanks at both ends, so "  /  /    " is stored as "/  /", while a blank
  // time keeps its leading ones. A blank date or time is therefore not an empty string in the
  // record.
  EXPECT_EQ(blank.dateOfDeath.View(), "/");
  EXPECT_EQ(blank.dateOfSurgery.View(), "/  /");
  EXPECT_EQ(blank.dateOfInjury.View(), "/  /");
  EXPECT_EQ(blank.timeOfInjury.View(), "  :");

  // Digits typed alone and digits typed with their separators both end up with each separator in
  // place once.
  TypeText(form, kDODVal, "1231");
  TypeText(form, kDOIVal, "01/02/2003");
  TypeText(form, kTimeInjVal, "0930");
  CertRecord typed;
  form.ControlsToRecord(typed);
  EXPECT_EQ(typed.dateOfDeath.View(), "12/31");
  EXPECT_EQ(typed.dateOfInjury.View(), "01/02/2003");
  EXPECT_EQ(typed.timeOfInjury.View(), "09:30");

  // A longer stored date of death shows its month and day.
  CertRecord r = cert_testing::Certificate("000001");
  form.RecordToControls(r);
  EXPECT_EQ(form.Text(kDODVal), "05/14");
}

TEST_F(MappingTest, TextsAreCutAtTheirFieldsWidths) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  CertRecord r = cert_testing::Certificate("000001");
  r.lines[0].text = std::string(240, 'X');  // a handed-in record may hold more than the field
  r.additionalInfo = std::string(33, 'S');
  form.RecordToControls(r);
  EXPECT_EQ(form.Text(kCause1aVal).size(), 120u);
  EXPECT_EQ(form.Text(kStateSpecVal).size(), 30u);
  // Typing is limited separately from loading: 40 characters typed over the loaded text leave 30.
  TypeText(form, kStateSpecVal, std::string(40, 'q'));
  CertRecord image;
  form.ControlsToRecord(image);
  EXPECT_EQ(image.lines[0].text.Length(), 120u);
  EXPECT_EQ(image.additionalInfo.View(), std::string(30, 'Q'));  // upper case, 30 characters
}

// Some record fields have no control to hold them. ControlsToRecord fills them from the
// certificate last loaded, or blanks them once ClearControls has run, so a new certificate does
// not inherit values from the one shown before.
TEST_F(MappingTest, FieldsWithoutAControlComeFromTheLoadedCertificateOnly) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  struct Case {
    const char* what;
    bool loaded;  // a certificate was loaded into the controls (else they were blanked after)
  };
  for (const Case& c : {Case{"loaded", true}, Case{"new", false}}) {
    CertRecord r = cert_testing::Certificate("000001");
    r.lines[4].duration = "2 YRS";
    r.femeditF = "Y";
    r.auxFile = "AUX0001";
    form.RecordToControls(r);
    if (!c.loaded) form.ClearControls();
    CertRecord target;
    // The target's own values differ from the loaded ones and must vanish in both cases, which
    // shows that these fields are overwritten and not merged.
    target.lines[4].duration = "TARGET";
    target.femeditF = "T";
    target.auxFile = "TARGETAUX";
    target.codedEntity = "113872";
    form.ControlsToRecord(target);
    EXPECT_EQ(target.lines[4].duration.View(), c.loaded ? "2 YRS" : "") << c.what;
    EXPECT_EQ(target.femeditF.View(), c.loaded ? "Y" : "") << c.what;
    EXPECT_EQ(target.auxFile.View(), c.loaded ? "AUX0001" : "") << c.what;
    EXPECT_TRUE(target.codedEntity.Empty()) << c.what;
  }
}

TEST_F(MappingTest, ClearingBlanksEveryControlAndShowsTheBatchHeader) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  CertRecord r = cert_testing::Certificate("000001");
  form.RecordToControls(r);
  // Both flags are raised first so that the checks below can see ClearControls reset them.
  form.SkipNextAdvance = true;
  form.HasAIRecord = true;
  form.ClearControls();
  for (const CertFieldDef& def : CertFields()) {
    // A masked control's blank text need not be an empty string, so the expected value comes from
    // a new engine with the same mask and length.
    const std::string empty = TMaskEngine(def.mask, def.maxLength).Text();
    EXPECT_EQ(form.Text(def.control), empty) << def.name;
  }
  EXPECT_EQ(form.Label(kDataYr).caption, "2003");
  EXPECT_EQ(form.Label(kSODVal).caption, "ZA");
  EXPECT_FALSE(form.SkipNextAdvance);
  EXPECT_FALSE(form.HasAIRecord);
}

TEST_F(MappingTest, ACertificateWithAnAdditionalInformationRowIsLockedExceptOnTheAIScreen) {
  ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", true));
  Append(cert_testing::Certificate("000001"));
  Append(cert_testing::Certificate("000002"));
  // Only 000002 gets a row in the additional-information table; 000001 stays the unlocked
  // counterpart.
  ASSERT_EQ(host.ai->Append(cert_testing::Certificate("000002")), 0);

  TEditBrowseCert form(host);
  CertRecord plain = cert_testing::Certificate("000001");
  form.RecordToControls(plain);
  EXPECT_FALSE(form.HasAIRecord);
  for (const CertFieldDef& def : CertFields()) EXPECT_FALSE(form.Model().Control(def.control).readOnly) << def.name;

  CertRecord locked = cert_testing::Certificate("000002");
  form.RecordToControls(locked);
  EXPECT_TRUE(form.HasAIRecord);
  for (const CertFieldDef& def : CertFields()) EXPECT_TRUE(form.Model().Control(def.control).readOnly) << def.name;
  // The locked fields take no typing.
  form.Model().SetFocus(kCause1aVal);
  form.KeyDown('Z', {}, 'Z');
  EXPECT_EQ(form.Text(kCause1aVal), "CARDIAC ARREST");

  TEditBrowseCert screen(host, "2", true);
  // Set before the load, because RecordToControls decides there which controls to lock. On this
  // screen only the certificate number is locked, and HasAIRecord is still true.
  screen.AIScreen = true;
  screen.RecordToControls(locked);
  EXPECT_TRUE(screen.HasAIRecord);
  for (const CertFieldDef& def : CertFields()) {
    EXPECT_EQ(screen.Model().Control(def.control).readOnly, def.control == kCertVal) << def.name;
  }

  // A batch whose additional-information table is not open leaves the lock as it was.
  EXPECT_EQ(host.ai->Close(), 0);
  // The form last loaded the locked certificate, so the read-only state seen here is left over
  // from that load, although 000001 has no row.
  form.RecordToControls(plain);
  EXPECT_TRUE(form.Model().Control(kSexVal).readOnly);
  // With no table object at all, as opposed to a closed one, the load does clear the lock.
  host.ai.reset();
  form.RecordToControls(plain);
  EXPECT_FALSE(form.Model().Control(kSexVal).readOnly);
}

TEST_F(MappingTest, LoadingRunsNoFieldLogic) {
  ASSERT_TRUE(host.OpenBatch());
  TEditBrowseCert form(host);
  std::vector<std::string> seen;
  // The handler notes the form's flags at the moment the text changes, since they are already down
  // again when RecordToControls returns.
  form.Model().Control(kCause1aVal).onChange = [&] {
    seen.push_back(std::string(form.Loading ? "loading" : "") + (form.SkipFieldChecks ? " skip" : "") +
                   (form.AddNext ? " addnext" : ""));
  };
  CertRecord r = cert_testing::Certificate("000001");
  form.RecordToControls(r);
  // A single entry also shows that the load changes this control's text just once.
  EXPECT_EQ(seen, (std::vector<std::string>{"loading skip addnext"}));
  EXPECT_FALSE(form.Loading);
  EXPECT_FALSE(form.SkipFieldChecks);
  EXPECT_FALSE(form.AddNext);
}

}  // namespace
}  // namespace plox
