// The conversion of one line into a certificate record: every check with its listing text.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/import_test_support.h"

namespace plox {
namespace {

using import_testing::ValidLine;
namespace older = e10::older;

using Field = std::function<std::string(const CertRecord&)>;

struct Converted {
  CertRecord record;
  std::vector<std::string> listing;  // the listing lines without their line ends
};

class ConvertTest : public ::testing::Test {
 protected:
  ConvertTest() : scoped_(dialogs_), ie_(TableFolder(dir_)) { ie_.SetToday([] { return std::string("06152010"); }); }

  static std::string TableFolder(const TestFolder& dir) {
    std::ofstream(dir / "States03.txt", std::ios::binary) << import_testing::kStates;
    return dir.path().string();
  }

  // Converts a line as the run hands it over (cleaned, then prepared).
  Converted Convert(const std::string& raw) {
    Converted out;
    const ImportLine in = TImportExport::PrepareImportLine(CleanE10Line(raw));
    out.record.certNumber = "000123";
    TImportListing listing;
    ie_.ConvertImportRecord(in, out.record, listing);
    std::string text = listing.Lines();
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      out.listing.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    EXPECT_EQ(listing.Errors(), static_cast<int>(out.listing.size()));
    return out;
  }

  TestFolder dir_;
  FakeUserDialogs dialogs_;
  ScopedUserDialogs scoped_;
  TImportExport ie_;
};

std::string Msg(const std::string& text) { return "Certificate 000123: " + text; }

struct Case {
  const char* what;
  std::vector<std::pair<E10Field, std::string>> puts;
  Field field;
  std::string expected;
  std::vector<std::string> listing;  // message texts
};

const Field getAge = [](const CertRecord& r) { return r.age.Str() + "|" + r.ageUnit.Str(); };
const Field getSex = [](const CertRecord& r) { return r.sex.Str(); };
const Field getManner = [](const CertRecord& r) { return r.mannerOfDeath.Str(); };
const Field getSurgery = [](const CertRecord& r) { return r.dateOfSurgery.Str(); };
const Field getInjury = [](const CertRecord& r) { return r.dateOfInjury.Str(); };
const Field getDeath = [](const CertRecord& r) { return r.dateOfDeath.Str(); };
const Field getLineIa = [](const CertRecord& r) { return r.lines[0].text.Str(); };
const Field getPartII = [](const CertRecord& r) { return r.lines[4].text.Str(); };
const Field getHow = [](const CertRecord& r) { return r.injuryDescription.Str(); };
const Field getPlace = [](const CertRecord& r) { return r.placeOfInjury.Str(); };
const Field getTobacco = [](const CertRecord& r) { return r.tobaccoUse.Str(); };
const Field getAutopsy = [](const CertRecord& r) { return r.autopsyPerformed.Str() + r.autopsyFindings.Str(); };
const Field getTime = [](const CertRecord& r) { return r.timeOfInjury.Str() + "|" + r.timeOfInjuryUnit.Str(); };
const Field getAtWork = [](const CertRecord& r) { return r.injuryAtWork.Str(); };
const Field getFlags = [](const CertRecord& r) { return std::to_string(r.flags); };

constexpr const char* kAgeMsg = "Invalid Age Specification (changed to unknown)";
constexpr const char* kTimeMsg = "Invalid Injury Time and/or Time 'Unit' (changed to unknown)";
constexpr const char* kAutopsyMsg = "Inconsistent or Invalid Autopsy Performed/Findings (changed to blanks)";
constexpr const char* kPlaceMsg = "Missing Place of Injury Text (converted from coded value)";

TEST_F(ConvertTest, EachCheckOfThe2003LayoutWithItsListingLine) {
  using namespace e10;
  const Case cases[] = {
      {"age in years", {{kAgeCode, "1045"}}, getAge, "1045|YEARS", {}},
      {"age unit 0", {{kAgeCode, "0045"}}, getAge, "1045|YEARS", {}},
      {"age in months", {{kAgeCode, "2011"}}, getAge, "2011|MONTHS", {}},
      {"age in weeks", {{kAgeCode, "3002"}}, getAge, "3002|WEEKS", {}},
      {"age in days", {{kAgeCode, "4006"}}, getAge, "4006|DAYS", {}},
      {"age in hours", {{kAgeCode, "5012"}}, getAge, "5012|HOURS", {}},
      {"age in minutes", {{kAgeCode, "6030"}}, getAge, "6030|MINUTES", {}},
      {"age unit 7", {{kAgeCode, "7045"}}, getAge, "9045|UNKNOWN", {}},
      {"unknown age", {{kAgeCode, "9999"}}, getAge, "9999|UNKNOWN", {}},
      {"age of zeros", {{kAgeCode, "0000"}}, getAge, "9999|UNKNOWN", {kAgeMsg}},
      {"blank in the age", {{kAgeCode, "1 45"}}, getAge, "9999|UNKNOWN", {kAgeMsg}},
      {"blank age", {{kAgeCode, "    "}}, getAge, "9999|UNKNOWN", {kAgeMsg}},
      {"letter in the value", {{kAgeCode, "14X5"}}, getAge, "1999|YEARS", {}},
      {"letter for the unit", {{kAgeCode, "X045"}}, getAge, "9045|UNKNOWN", {}},
      {"sex 1", {{kSex, "1"}}, getSex, "M", {}},
      {"sex 2", {{kSex, "2"}}, getSex, "F", {}},
      {"sex M", {{kSex, "M"}}, getSex, "M", {}},
      {"other sex", {{kSex, "X"}}, getSex, "U", {}},
      {"blank sex", {{kSex, " "}}, getSex, "U", {}},
      {"manner H", {{kMannerOfDeath, "H"}}, getManner, "H", {}},
      {"blank manner", {{kMannerOfDeath, " "}}, getManner, " ", {}},
      {"bad manner", {{kMannerOfDeath, "7"}}, getManner, " ", {"Invalid Manner of Death (changed to blank)"}},
      {"surgery before death", {{kSurgeryDate, "02012003"}}, getSurgery, "02/01/2003", {}},
      {"surgery after death", {{kSurgeryDate, "04012003"}}, getSurgery, "99/99/9999",
       {"Surgery Date greater than Date of Death (changed to unknown)"}},
      {"surgery after today", {{kSurgeryDate, "04012011"}}, getSurgery, "99/99/9999",
       {"Invalid Surgery Date (changed to unknown)"}},
      {"surgery month 13", {{kSurgeryDate, "13012003"}}, getSurgery, "99/99/9999",
       {"Invalid Surgery Date (changed to unknown)"}},
      {"surgery of nines", {{kSurgeryDate, "99999999"}}, getSurgery, " ", {}},
      {"blank surgery", {{kSurgeryDate, "        "}}, getSurgery, "  /  /    ", {}},
      {"injury before death", {{kInjuryDate, "03102003"}}, getInjury, "03/10/2003", {}},
      {"injury of 01010000", {{kInjuryDate, "01010000"}}, getInjury, "99/99/9999",
       {"Invalid Injury Date (changed to unknown)"}},
      {"injury after death", {{kInjuryDate, "03202003"}}, getInjury, "99/99/9999",
       {"Injury Date greater than Date of Death (changed to unknown)"}},
      {"injury after today", {{kInjuryDate, "07012010"}}, getInjury, "99/99/9999",
       {"Invalid Injury Date (changed to unknown)"}},
      {"injury day 32", {{kInjuryDate, "01322003"}}, getInjury, "99/99/9999",
       {"Invalid Injury Date (changed to unknown)"}},
      {"injury of nines", {{kInjuryDate, "99999999"}}, getInjury, "99/99/9999", {}},
      {"blank injury", {{kInjuryDate, "        "}}, getInjury, "  /  /    ", {}},
      {"death", {}, getDeath, "03/14/2003", {}},
      {"death month 13", {{kDeathMonth, "13"}}, getDeath, "99/99/9999", {"Invalid Date of Death (changed to unknown)"}},
      {"death day 30 of February", {{kDeathMonth, "02"}, {kDeathDay, "30"}}, getDeath, "99/99/9999",
       {"Invalid Date of Death (changed to unknown)"}},
      {"death in the future", {{kDataYear, "2011"}}, getDeath, "99/99/9999",
       {"Invalid Date of Death (changed to unknown)"}},
      {"unknown day of death", {{kDeathDay, "99"}}, getDeath, "03/99/2003", {}},
      {"first apostrophe only", {{kCauseText[0], "  O'NEAL'S SYNDROME  "}}, getLineIa, "ONEAL'S SYNDROME", {}},
      {"apostrophe in front", {{kCauseText[0], " 'PNEUMONIA"}}, getLineIa, "PNEUMONIA", {}},
      {"part II apostrophe", {{kPartTwo, "  'ASTHMA'  "}}, getPartII, "ASTHMA'", {}},
      {"how injury occurred", {{kInjuryDescription, " FELL FROM A 'LADDER "}}, getHow, "FELL FROM A LADDER", {}},
      {"place text", {{kPlaceText, "   PARK BENCH "}, {kPlaceCode, "L"}}, getPlace, "PARK BENCH", {}},
      {"place from code K", {{kPlaceCode, "K"}}, getPlace, "STREET/HIGHWAY", {kPlaceMsg}},
      {"place from code A", {{kPlaceCode, "A"}}, getPlace, "HOME", {kPlaceMsg}},
      {"place from code Z", {{kPlaceCode, "Z"}}, getPlace, " ", {kPlaceMsg}},
      {"no place at all", {}, getPlace, "", {}},
      {"tobacco P", {{kTobaccoUse, "P"}}, getTobacco, "P", {}},
      {"bad tobacco", {{kTobaccoUse, "Q"}}, getTobacco, " ", {"Invalid Tobacco Use (changed to blank)"}},
      {"autopsy NX", {{kAutopsyPerformed, "N"}, {kAutopsyFindings, "X"}}, getAutopsy, "NX", {}},
      {"autopsy U blank", {{kAutopsyPerformed, "U"}, {kAutopsyFindings, " "}}, getAutopsy, "U ", {}},
      {"autopsy blanks", {{kAutopsyPerformed, " "}, {kAutopsyFindings, " "}}, getAutopsy, "  ", {}},
      {"autopsy YU", {{kAutopsyPerformed, "Y"}, {kAutopsyFindings, "U"}}, getAutopsy, "YU", {}},
      {"autopsy YX", {{kAutopsyPerformed, "Y"}, {kAutopsyFindings, "X"}}, getAutopsy, "  ", {kAutopsyMsg}},
      {"autopsy NY", {{kAutopsyPerformed, "N"}, {kAutopsyFindings, "Y"}}, getAutopsy, "  ", {kAutopsyMsg}},
      {"autopsy QN", {{kAutopsyPerformed, "Q"}, {kAutopsyFindings, "N"}}, getAutopsy, "  ", {kAutopsyMsg}},
      {"time 1430 M", {{kInjuryTime, "1430"}, {kTimeUnit, "M"}}, getTime, "14:30|M", {}},
      {"time 0930 A", {{kInjuryTime, "0930"}, {kTimeUnit, "A"}}, getTime, "09:30|A", {}},
      {"time 1430 A", {{kInjuryTime, "1430"}, {kTimeUnit, "A"}}, getTime, "99:99| ", {kTimeMsg}},
      {"time without unit", {{kInjuryTime, "0930"}, {kTimeUnit, " "}}, getTime, "09:30| ",
       {"WARNING - No time 'unit' with Time of Injury"}},
      {"no time", {{kInjuryTime, "    "}, {kTimeUnit, " "}}, getTime, "  :  | ", {}},
      {"time of nines", {{kInjuryTime, "9999"}, {kTimeUnit, "P"}}, getTime, "99:99| ", {}},
      {"hour 24", {{kInjuryTime, "2400"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"minute 60", {{kInjuryTime, "1260"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"unit without time", {{kInjuryTime, "    "}, {kTimeUnit, "A"}}, getTime, "99:99| ", {kTimeMsg}},
      {"hour without minutes", {{kInjuryTime, "14  "}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"minutes without hour", {{kInjuryTime, "  30"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"unit X", {{kInjuryTime, "1430"}, {kTimeUnit, "X"}}, getTime, "99:99| ", {kTimeMsg}},
      {"letter hour", {{kInjuryTime, "XX30"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"letter minutes", {{kInjuryTime, "10XX"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"all letters", {{kInjuryTime, "ABCD"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"half a minute field", {{kInjuryTime, "14 3"}, {kTimeUnit, "M"}}, getTime, "99:99| ", {kTimeMsg}},
      {"midnight", {{kInjuryTime, "0000"}, {kTimeUnit, "M"}}, getTime, "00:00|M", {}},
      {"at work U", {{kInjuryAtWork, "U"}}, getAtWork, "U", {}},
      {"at work Z", {{kInjuryAtWork, "Z"}}, getAtWork, "", {}},
      {"continuation flags",
       {{kIncomplete, "1"}, {kContinuesIb, "1"}, {kContinuesIc, "1"}, {kContinuesId, "1"}, {kContinuesPartII, "1"}},
       getFlags, std::to_string(kCertIncomplete | kCertContinuedIb | kCertContinuedIc | kCertContinuedId |
                              kCertContinuedPartII),
       {}},
      {"flags need a 1", {{kIncomplete, "Y"}, {kContinuesIb, "0"}}, getFlags, "0", {}},
  };
  for (const Case& c : cases) {
    E10LineWriter w = ValidLine();
    for (const auto& [field, text] : c.puts) w.Put(field, text);
    const Converted out = Convert(w.Line());
    EXPECT_EQ(c.field(out.record), c.expected) << c.what;
    std::vector<std::string> expected;
    for (const std::string& m : c.listing) expected.push_back(Msg(m));
    EXPECT_EQ(out.listing, expected) << c.what;
  }
}

TEST_F(ConvertTest, AValidLineFillsEveryFieldAndListsNothing) {
  E10LineWriter w = ValidLine();
  w.Put(e10::kActivity, "2");
  w.Put(e10::kTransportInjury, "PEDESTRIAN");
  w.Put(e10::kFemeditF, "7");
  w.Put(e10::kCauseText[2], "atherosclerosis");  // lower case comes in upper case
  const Converted out = Convert(w.Line());
  EXPECT_TRUE(out.listing.empty()) << out.listing.front();
  const CertRecord& r = out.record;
  EXPECT_EQ(r.certNumber, "000123");
  EXPECT_EQ(r.lines[1].text, "MYOCARDIAL INFARCTION");
  EXPECT_EQ(r.lines[1].duration, "2 DAYS              ");  // durations as they stand
  EXPECT_EQ(r.lines[2].text, "ATHEROSCLEROSIS");
  EXPECT_EQ(r.lines[4].text, "DIABETES");
  EXPECT_EQ(r.pregnancy, "1");
  EXPECT_EQ(r.femeditF, "7");
  EXPECT_EQ(r.activity, "2");
  EXPECT_EQ(r.certifier, "DR ORWIN TALLOW" + std::string(15, ' '));
  EXPECT_EQ(r.transportInjury.View().substr(0, 10), "PEDESTRIAN");
  EXPECT_EQ(r.auxFile, "AUX0001     ");
  EXPECT_EQ(r.additionalInfo, "COUNTY 17" + std::string(21, ' '));
  EXPECT_EQ(r.autopsyPerformed, "N");
  EXPECT_TRUE(r.placeOfInjuryCode.Empty());
  EXPECT_TRUE(r.codedEntity.Empty());
  EXPECT_TRUE(r.occupation.Empty());
  EXPECT_EQ(r.flags, 0);
}

TEST_F(ConvertTest, ListingLinesOfOneRecordFollowTheOrderOfTheSteps) {
  E10LineWriter w = ValidLine();
  w.Put(e10::kAgeCode, "0000");
  w.Put(e10::kMannerOfDeath, "Z");
  w.Put(e10::kSurgeryDate, "13132003");
  w.Put(e10::kInjuryDate, "01010000");
  w.Put(e10::kDeathMonth, "00");
  w.Put(e10::kTobaccoUse, "Z");
  w.Put(e10::kAutopsyPerformed, "Z");
  w.Put(e10::kInjuryTime, "2500");
  w.Put(e10::kPlaceCode, "B");
  const Converted out = Convert(w.Line());
  const std::vector<std::string> expected = {
      Msg(kAgeMsg),
      Msg("Invalid Manner of Death (changed to blank)"),
      Msg("Invalid Surgery Date (changed to unknown)"),
      Msg("Invalid Injury Date (changed to unknown)"),
      Msg("Invalid Date of Death (changed to unknown)"),
      Msg("Invalid Tobacco Use (changed to blank)"),
      Msg(kAutopsyMsg),
      Msg(kTimeMsg),
      Msg(kPlaceMsg),
  };
  EXPECT_EQ(out.listing, expected);
  EXPECT_EQ(out.record.placeOfInjury, "FARM");
}

// An older-layout line: identification as in the 2003 layout, the rest at the older positions.
E10LineWriter OlderLine() {
  E10LineWriter w;
  w.Put(e10::kDataYear, "2003");
  w.Put(e10::kStateCode, "AD");
  w.Put(e10::kCertNumber, "000123");
  w.Put(older::kMannerOfDeath, "1");
  w.Put(older::kActivity, "4");
  w.Put(older::kSex, "2");
  w.Put(older::kDeathMonth, "03");
  w.Put(older::kDeathDay, "14");
  w.Put(older::kAgeCode, "145");
  w.Put(older::kInjuryDate, "03102003");
  w.Put(older::kInjuryAtWork, "Y");
  w.Put(older::kSurgeryDate, "03112003");
  w.Put(older::kCauseText[0], "'SEPSIS");
  w.Put(older::kCauseDuration[0], "3 DAYS");
  w.Put(older::kPartTwo, "OBESITY");
  w.Put(older::kInjuryDescription, "STRUCK BY 'FALLING BRANCH");
  w.Put(older::kPlaceText, "ORCHARD");
  w.Put(older::kContinuesIb, "1");
  w.Put(older::kStateData, "OLD STATE DATA");
  w.Put(older::kOccupation, "ORCHARD KEEPER");
  w.Put(older::kIndustry, "FRUIT GROWING");
  w.Put(older::kEducation, "12");
  return w;
}

TEST_F(ConvertTest, AnOlderLayoutLineIsReadAtItsOwnPositions) {
  const Converted out = Convert(OlderLine().Line().substr(0, e10::kOlderLength));
  EXPECT_TRUE(out.listing.empty()) << out.listing.front();
  const CertRecord& r = out.record;
  EXPECT_EQ(getAge(r), "1145|YEARS");
  EXPECT_EQ(r.sex, "F");
  EXPECT_EQ(r.mannerOfDeath, "A");
  EXPECT_EQ(r.activity, "4");
  EXPECT_EQ(r.dateOfDeath, "03/14/2003");
  EXPECT_EQ(r.dateOfInjury, "03/10/2003");
  EXPECT_EQ(r.dateOfSurgery, "03/11/2003");
  EXPECT_EQ(r.injuryAtWork, "Y");
  EXPECT_EQ(r.lines[0].text, "SEPSIS");
  EXPECT_EQ(r.lines[0].duration.View().substr(0, 6), "3 DAYS");
  EXPECT_EQ(r.lines[4].text, "OBESITY");
  EXPECT_EQ(r.injuryDescription, "STRUCK BY FALLING BRANCH");
  EXPECT_EQ(r.placeOfInjury, "ORCHARD");
  EXPECT_EQ(r.flags, static_cast<int32_t>(kCertContinuedIb));
  EXPECT_EQ(r.additionalInfo.View().substr(0, 14), "OLD STATE DATA");
  EXPECT_EQ(r.occupation.View().substr(0, 14), "ORCHARD KEEPER");
  EXPECT_EQ(r.industry.View().substr(0, 13), "FRUIT GROWING");
  EXPECT_EQ(r.education, "12");
  EXPECT_TRUE(r.tobaccoUse.Empty());
  EXPECT_TRUE(r.certifier.Empty());
  EXPECT_TRUE(r.timeOfInjury.Empty());
}

TEST_F(ConvertTest, OlderLayoutChecks) {
  const Case cases[] = {
      {"age 1 and 45", {}, getAge, "1145|YEARS", {}},
      {"age 245", {{older::kAgeCode, "211"}}, getAge, "2011|MONTHS", {}},
      {"age of zeros", {{older::kAgeCode, "000"}}, getAge, "9099|UNKNOWN", {kAgeMsg}},
      {"blank in age", {{older::kAgeCode, "1 5"}}, getAge, "9099|UNKNOWN", {kAgeMsg}},
      {"letter in age", {{older::kAgeCode, "14X"}}, getAge, "1199|YEARS", {}},
      {"manner 2", {{older::kMannerOfDeath, "2"}}, getManner, "S", {}},
      {"manner 6", {{older::kMannerOfDeath, "6"}}, getManner, " ", {}},
      {"manner 7", {{older::kMannerOfDeath, "7"}}, getManner, "N", {}},
      {"manner 9", {{older::kMannerOfDeath, "9"}}, getManner, "", {}},
      {"sex 1", {{older::kSex, "1"}}, getSex, "M", {}},
      {"injury of 01010000", {{older::kInjuryDate, "01010000"}}, getInjury, "99/99/9999",
       {"Invalid Injury Date (changed to unknown)"}},
      {"injury not checked", {{older::kInjuryDate, "13452003"}}, getInjury, "13/45/2003", {}},
      {"at work U", {{older::kInjuryAtWork, "U"}}, getAtWork, "", {}},
      {"death month 13 is unknown", {{older::kDeathMonth, "13"}}, getDeath, "99/14/2003", {}},
      {"death day 32 is unknown", {{older::kDeathDay, "32"}}, getDeath, "03/99/2003", {}},
      {"blank day of death", {{older::kDeathDay, "  "}}, getDeath, "03/99/2003", {}},
      {"place from code", {{older::kPlaceText, ""}, {older::kPlaceCode, "E"}}, getPlace, "HOSPITAL", {kPlaceMsg}},
      {"Part II mark alone", {{older::kContinuesPartII, "1"}}, getFlags, std::to_string(kCertContinuedIb | kCertContinuedPartII),
       {}},
  };
  for (const Case& c : cases) {
    E10LineWriter w = OlderLine();
    for (const auto& [field, text] : c.puts) w.Put(field, text);
    const Converted out = Convert(w.Line().substr(0, e10::kOlderLength));
    EXPECT_EQ(c.field(out.record), c.expected) << c.what;
    std::vector<std::string> expected;
    for (const std::string& m : c.listing) expected.push_back(Msg(m));
    EXPECT_EQ(out.listing, expected) << c.what;
  }
}

TEST_F(ConvertTest, OlderLineIdLosesItsPartIIMark) {
  const Field lineId = [](const CertRecord& r) { return r.lines[3].text.Str(); };
  E10LineWriter w = OlderLine();
  const std::string full = std::string(119, 'A') + "1";
  w.Put(older::kCauseText[3], full);
  Converted out = Convert(w.Line().substr(0, e10::kOlderLength));
  EXPECT_EQ(lineId(out.record), std::string(119, 'A') + " ");
  EXPECT_TRUE(out.record.HasFlag(kCertContinuedPartII));

  w.Put(older::kCauseText[3], std::string(119, 'A') + "0");
  out = Convert(w.Line().substr(0, e10::kOlderLength));
  EXPECT_EQ(lineId(out.record), std::string(119, 'A') + " ");
  EXPECT_FALSE(out.record.HasFlag(kCertContinuedPartII));

  w.Put(older::kCauseText[3], "0");
  out = Convert(w.Line().substr(0, e10::kOlderLength));
  EXPECT_EQ(lineId(out.record), "");

  w.Put(older::kCauseText[3], "STROKE 1");  // not full: kept
  out = Convert(w.Line().substr(0, e10::kOlderLength));
  EXPECT_EQ(lineId(out.record), "STROKE 1");
}

TEST_F(ConvertTest, ShortAndLongLines) {
  // A line of 600 characters is of the older layout; what lies beyond its end reads as blanks.
  Converted out = Convert(OlderLine().Line().substr(0, 600));
  EXPECT_EQ(out.record.lines[0].text, "SEPSIS");
  EXPECT_TRUE(out.record.occupation.View().find_first_not_of(' ') == std::string_view::npos);
  EXPECT_EQ(out.record.placeOfInjury, "");

  // A line of the 2003 layout with characters beyond 1279 is read as its first 1279.
  E10LineWriter w = ValidLine();
  w.Put(e10::kStateData, std::string(30, 'S'));
  out = Convert(w.Line() + "EXTRA");
  EXPECT_TRUE(out.listing.empty());
  EXPECT_EQ(out.record.additionalInfo, std::string(30, 'S'));
  EXPECT_EQ(out.record.certifier.View().substr(0, 15), "DR ORWIN TALLOW");
}

TEST_F(ConvertTest, ADemographicLineKeepsItsDemographicFieldsWithoutTheOtherChecks) {
  E10LineWriter w = ValidLine();
  w.Put(e10::kDataYear, "2011");  // a date of death in the future
  Converted out = Convert(w.Line().substr(0, e10::kDemographicLength));
  EXPECT_TRUE(out.listing.empty()) << out.listing.front();
  const CertRecord& r = out.record;
  EXPECT_EQ(r.dateOfDeath, "03/14/2011");
  EXPECT_EQ(getAge(r), "1045|YEARS");
  EXPECT_EQ(r.sex, "F");
  EXPECT_EQ(r.mannerOfDeath, " ");
  EXPECT_EQ(r.dateOfSurgery, "  /  /    ");
  EXPECT_EQ(r.dateOfInjury, "  /  /    ");
  EXPECT_EQ(r.lines[0].text, "");
  EXPECT_EQ(r.placeOfInjury, "");

  w.Put(e10::kAgeCode, "0000");
  out = Convert(w.Line().substr(0, e10::kDemographicLength));
  EXPECT_EQ(out.listing, std::vector<std::string>{Msg(kAgeMsg)});
}

}  // namespace
}  // namespace plox
