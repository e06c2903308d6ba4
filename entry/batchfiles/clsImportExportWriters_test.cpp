// The writers of the .10N and QIN files over fixture batches: the VOREL100 record field by field
// and its edge cases, the injury time, a golden .10N, the flags and the header file, every flow
// of the writer with scripted dialogs and the recording progress form (also quiet), the external
// coder run with a script in its place, and the QIN identification-only file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/base/ProgramEnd.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/import_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

// The base name of every file of a batch: the main table adds .DBF, the additional-information
// table A.DBF, and the outputs .10N, .10S, .HDR and .QIN. Some tests spell WRITERS out in a path
// or message, and the golden file is named after it, so a change here has to be made there too.
constexpr const char* kBatch = "WRITERS";

// A complete certificate; `cert` is its number.
CertRecord Certificate(const std::string& cert) {
  // Flags are left alone, so a test that wants an incomplete or review certificate sets the bit
  // itself. The dates of death, injury and surgery all differ, so a date that landed in the wrong
  // slot of the record would show.
  CertRecord r;
  r.certNumber = cert;
  r.activity = "4";
  r.age = "45";
  r.ageUnit = "YEARS";
  r.dateOfDeath = "03/14/2003";
  r.sex = "F";
  r.tobaccoUse = "N";
  r.pregnancy = "1";
  r.femeditF = "X";
  r.mannerOfDeath = "A";
  r.dateOfSurgery = "10/12/2002";
  r.autopsyPerformed = "Y";
  r.autopsyFindings = "N";
  // The tab and the carriage return vanish in the record without a blank in their place, while the
  // real blank stays: the slot reads "DRORWIN TALLOW", 14 characters, followed by 16 blanks to
  // make 30.
  r.certifier = "DR\tORWIN\r TALLOW";
  r.lines[0].text = "FALL FROM LADDER";
  r.dateOfInjury = "03/15/2003";
  r.placeOfInjury = "HOME";
  r.injuryAtWork = "N";
  r.timeOfInjury = "01:05";
  r.timeOfInjuryUnit = "P";
  // The line feed is dropped too, so these nine characters become "COUNTY17" and 21 blanks follow
  // in the 29 positions checked from 474.
  r.additionalInfo = "COUNTY\n17";
  r.codedEntity = "1;1;123456/*1;2;654321";
  r.auxFile = "AUX0001";
  return r;
}

// The classification as the tests need it: HOME (blanks around it do not count) is category A.
int HomeOnly(std::string_view place) {
  while (!place.empty() && place.back() == ' ') place.remove_suffix(1);
  // A result of -1 stands for no category; the record then carries a blank at position 461, as the
  // LAKE SHORE case shows.
  return place == "HOME" ? 'A' : -1;
}

// substr throws when pos lies past the end and silently shortens a slot that runs over it, so the
// tests assert the length of 504 before they take slots.
std::string Slot(const std::string& record, size_t pos, size_t width) { return record.substr(pos, width); }

// A certificate number of six digits.
std::string Format6(int number) {
  // Six digits and the closing zero fit in the eight bytes, and snprintf would cut a longer number
  // rather than overrun them. The leading zeros make text order and number order the same, so
  // 000010 sorts after 000009.
  char cert[8];
  std::snprintf(cert, sizeof cert, "%06d", number);
  return cert;
}

// ---- the record ---------------------------------------------------------------------------------

TEST(Vorel100Record, EveryFieldInItsSlot) {
  CertRecord r = Certificate("000123");
  r.SetFlag(kCertIncomplete, true);
  const std::string rec = TImportExport::Vorel100Record(r, import_testing::BatchHeader(), 'A');
  // 504 is the record without its line end; in the file each record takes 506 bytes with the CR
  // and LF.
  ASSERT_EQ(rec.size(), 504u);
  struct Field {
    size_t pos, width;
    std::string expected;
  };
  // The coded string is split in the record: its first 300 characters stand from position 43 and
  // the next 60 from position 360. This short one leaves the second part blank.
  const std::string coded = "1;1;123456/*1;2;654321";
  // The slots follow each other without a gap or an overlap from 0 to 503, so a field that is
  // moved or resized breaks at least one entry. Values are converted on the way: 45 YEARS becomes
  // 1045, a unit digit and three digits of age, and 01:05 P becomes 1305.
  const Field fields[] = {
      {0, 4, "2003"},  {4, 2, "AD"},       {6, 6, "000123"}, {12, 1, "2"},  {13, 4, "0042"},
      {17, 1, "1"},    {18, 3, "007"},     {21, 8, "00000000"}, {29, 4, "1010"}, {33, 2, "03"},
      {35, 2, "14"},   {37, 1, "F"},       {38, 4, "1045"},  {42, 1, "1"},
      {43, 300, coded + std::string(300 - coded.size(), ' ')},
      {343, 1, "N"},   {344, 1, "1"},      {345, 1, "X"},    {346, 1, "A"},  {347, 8, "03152003"},
      {355, 4, "1305"}, {359, 1, "N"},     {360, 60, std::string(60, ' ')}, {420, 1, "Y"}, {421, 1, "N"},
      {422, 30, "DRORWIN TALLOW" + std::string(16, ' ')}, {452, 8, "10122002"}, {460, 1, "4"},
      {461, 1, "A"},   {462, 12, "AUX0001     "}, {474, 29, "COUNTY17" + std::string(21, ' ')}, {503, 1, "."},
  };
  for (const Field& f : fields) EXPECT_EQ(Slot(rec, f.pos, f.width), f.expected) << "position " << f.pos;
}

// Each case changes one thing in a complete certificate and looks at the slot it affects. Some
// widths reach one position into the next field on purpose: "9999N" is the time of injury plus the
// injury-at-work answer, which proves that nothing spilled over.
TEST(Vorel100Record, EdgeCasesOfTheFieldRules) {
  struct Case {
    const char* what;
    void (*change)(CertRecord&);
    size_t pos, width;
    std::string expected;
  };
  // Month and day are judged separately, and each one that is out of range becomes 99 on its own:
  // 01/32/2003 gives 0199, whereas 13/45/2003 gives 9999. The calendar is not consulted, so
  // 02/29/2003 stays 0229 although 2003 was no leap year.
  const Case cases[] = {
      {"month and day out of range", [](CertRecord& r) { r.dateOfDeath = "13/45/2003"; }, 33, 4, "9999"},
      {"only the ranges are tested", [](CertRecord& r) { r.dateOfDeath = "02/29/2003"; }, 33, 4, "0229"},
      {"month 12 and day 31 are in range", [](CertRecord& r) { r.dateOfDeath = "12/31/2003"; }, 33, 4, "1231"},
      {"day 32 is not", [](CertRecord& r) { r.dateOfDeath = "01/32/2003"; }, 33, 4, "0199"},
      {"month and day 00 are not", [](CertRecord& r) { r.dateOfDeath = "00/00/2003"; }, 33, 4, "9999"},
      {"a month with a leading blank keeps it", [](CertRecord& r) { r.dateOfDeath = " 3/ 9/2003"; }, 33, 4, " 3 9"},
      {"an empty date", [](CertRecord& r) { r.dateOfDeath = ""; }, 33, 4, "9999"},
      {"sex 1", [](CertRecord& r) { r.sex = "1"; }, 37, 1, "M"},
      {"sex 2", [](CertRecord& r) { r.sex = "2"; }, 37, 1, "F"},
      {"sex blank", [](CertRecord& r) { r.sex = ""; }, 37, 1, "U"},
      {"sex other", [](CertRecord& r) { r.sex = "X"; }, 37, 1, "U"},
      {"unknown age unit", [](CertRecord& r) { r.ageUnit = "UNKNOWN"; }, 38, 4, "9999"},
      {"age in days", [](CertRecord& r) { r.age = "3"; r.ageUnit = "DAYS"; }, 38, 4, "4003"},
      {"review flag over incomplete",
       [](CertRecord& r) { r.SetFlag(kCertReview, true); r.SetFlag(kCertIncomplete, true); }, 42, 1, "2"},
      {"no review flag", [](CertRecord&) {}, 42, 1, " "},
      {"empty date mask of injury", [](CertRecord& r) { r.dateOfInjury = "  /  /    "; }, 347, 8, "        "},
      {"empty injury date", [](CertRecord& r) { r.dateOfInjury = ""; }, 347, 8, "        "},
      {"unknown time in the afternoon", [](CertRecord& r) { r.timeOfInjury = "99:99"; }, 355, 5, "9999N"},
      {"place of injury code given", [](CertRecord& r) { r.placeOfInjuryCode = "K"; }, 461, 1, "K"},
      {"empty place with a code", [](CertRecord& r) { r.placeOfInjury = ""; r.placeOfInjuryCode = "K"; }, 461, 1, " "},
      {"place starting with a blank", [](CertRecord& r) { r.placeOfInjury = " HOME"; }, 461, 1, " "},
      {"place without a category", [](CertRecord& r) { r.placeOfInjury = "LAKE SHORE"; }, 461, 1, " "},
      {"place of control characters only", [](CertRecord& r) { r.placeOfInjury = "\t\r\n"; }, 461, 1, " "},
      {"state data filling its slot", [](CertRecord& r) { r.additionalInfo = std::string(29, 'S') + "Z"; }, 474, 30,
       std::string(29, 'S') + "Z"},
      {"empty state data", [](CertRecord& r) { r.additionalInfo = ""; }, 474, 30, std::string(29, ' ') + "."},
      {"state data longer than its slot", [](CertRecord& r) { r.additionalInfo = std::string(33, 'L'); }, 474, 30,
       std::string(30, 'L')},
      {"certifier longer than its slot after cleaning",
       [](CertRecord& r) { r.certifier = std::string(30, 'C'); }, 422, 31, std::string(30, 'C') + "1"},
      {"coded string of 320",
       [](CertRecord& r) {
         // Of these 320 characters the 300 a's fill positions 43 to 342 and the 20 b's go to
         // position 360, with 40 blanks after them. Using two letters shows that the split falls
         // exactly between them.
         std::string s(300, 'a');
         s += std::string(20, 'b');
         r.codedEntity = s;
       },
       360, 60, std::string(20, 'b') + std::string(40, ' ')},
      {"coded string of 360 fills both parts",
       [](CertRecord& r) { r.codedEntity = std::string(300, 'a') + std::string(60, 'z'); }, 343, 1, "N"},
  };
  // Every case starts from a new certificate, so no change carries over into the next one.
  for (const Case& c : cases) {
    CertRecord r = Certificate("000001");
    c.change(r);
    // The place code is worked out first and handed to the record as a finished character. The
    // cases at position 461 therefore test the rules of PlaceOfInjuryCode, such as an empty place
    // giving a blank even when a code is given.
    const std::string rec = TImportExport::Vorel100Record(r, import_testing::BatchHeader(), TImportExport::PlaceOfInjuryCode(r, HomeOnly));
    // Checked for each case, because a field that is too long must be cut and one that is too
    // short padded; otherwise every later slot would shift.
    ASSERT_EQ(rec.size(), 504u) << c.what;
    EXPECT_EQ(Slot(rec, c.pos, c.width), c.expected) << c.what;
  }
}

TEST(Vorel100Record, NoFieldRunsPastItsSlot) {
  // Every text field at its full width: each slot holds its own field's characters only.
  CertRecord r;
  r.certNumber = "999999";
  r.activity = "9";
  r.age = "9999";
  r.ageUnit = "YEARS";
  r.dateOfDeath = "12/31/9999";
  // Exactly the 360 characters that the two parts of the coded string can hold together, 300 and
  // 60.
  r.codedEntity = std::string(360, '#');
  r.dateOfInjury = "12/31/9999";
  r.dateOfSurgery = "12/31/9999";
  r.timeOfInjury = "99:99";
  r.timeOfInjuryUnit = "P";
  r.certifier = std::string(30, 'C');
  r.auxFile = std::string(12, 'X');
  // Three characters more than the 30 positions left from 474. The text may take the last
  // position, where a shorter one leaves the closing full stop, but the record must not grow.
  r.additionalInfo = std::string(33, 'S');
  const std::string rec = TImportExport::Vorel100Record(r, import_testing::BatchHeader(), ' ');
  ASSERT_EQ(rec.size(), 504u);
  EXPECT_EQ(Slot(rec, 355, 4), "9999");
  // injuryAtWork was left empty, so this blank proves that the four digits of the time before it
  // stayed in their slot.
  EXPECT_EQ(Slot(rec, 359, 1), " ");
  EXPECT_EQ(Slot(rec, 360, 60), std::string(60, '#'));
  // Nine positions are read for a date of eight: 12319999 is the date of surgery, and the last 9
  // is the activity that follows at position 460.
  EXPECT_EQ(Slot(rec, 452, 9), "123199999");
  EXPECT_EQ(Slot(rec, 462, 12), std::string(12, 'X'));
  EXPECT_EQ(Slot(rec, 474, 30), std::string(30, 'S'));
}

// The colon is dropped and the unit moves the hour: with P twelve is added unless the hour is 12
// already, so 11:59 gives 2359 and 12:15 stays 1215; with A the hour 12 becomes 00. An hour of 99,
// blanks and letters pass through unchanged, and an empty time stays empty.
TEST(ToMilitaryTime, Cases) {
  struct Case {
    const char* time;
    const char* unit;
    const char* expected;
  };
  const Case cases[] = {
      {"12:30", "A", "0030"}, {"01:05", "P", "1305"}, {"12:15", "P", "1215"}, {"07:45", "M", "0745"},
      {"07:45", "A", "0745"}, {"07:45", "", "0745"},  {"  :  ", "", "    "},  {"", "", ""},
      {"99:99", "P", "9999"}, {"99:99", "A", "9999"}, {" 1:05", "P", "1305"}, {"ab:cd", "P", "abcd"},
      {"  :  ", "P", "    "}, {"11:59", "P", "2359"},
  };
  for (const Case& c : cases) {
    const std::string t = TImportExport::ToMilitaryTime(c.time, c.unit);
    EXPECT_EQ(t, c.expected) << c.time << " " << c.unit;
    // The time has a slot of four positions in the record, so a longer result could push into the
    // injury-at-work answer.
    EXPECT_LE(t.size(), 4u);
  }
}

// ---- the writer over fixture batches -------------------------------------------------------------

class WriterTest : public ::testing::Test {
 public:
  WriterTest() : scoped_(dialogs) {
    fs::create_directories(data());
    fs::create_directories(tables());
    EXPECT_TRUE(WriteFileAtomically(tables() / "States03.txt", import_testing::kStates));
    // The lookup is a static setting of TVorelFile and outlives the fixture, which is why the
    // destructor sets it back. It is set before a test opens a table, and the states file it
    // points to has been written by then.
    TVorelFile::SetHeaderStateLookup({true, tables().string()});
    header = import_testing::BatchHeader();
  }
  ~WriterTest() override {
    // The tables are closed while the state lookup is still in force, and only then is the lookup
    // cleared for the tests that follow.
    ai.reset();
    main.reset();
    TVorelFile::SetHeaderStateLookup({});
  }

  fs::path data() const { return dir.path() / "Data"; }
  fs::path tables() const { return dir.path() / "Tables"; }
  fs::path TablePath() const { return data() / (std::string(kBatch) + ".DBF"); }
  // The extension is simply appended, dot included: Kind(".10N") is WRITERS.10N in the data
  // folder.
  fs::path Kind(const std::string& kind) const { return data() / (std::string(kBatch) + kind); }

  // The batch: main rows and additional-information rows, both tables open.
  void MakeBatch(const std::vector<CertRecord>& rows, const std::vector<CertRecord>& aiRows = {}) {
    main = std::make_unique<TVorelFile>(code, std::string(kBatch) + ".DBF", data(), kMainFile);
    ASSERT_TRUE(main->IsOpen());
    // An ASSERT in a void helper leaves only the helper, and the calling test runs on. A caller
    // that must not go on with half a batch wraps the call in ASSERT_NO_FATAL_FAILURE.
    for (const CertRecord& r : rows) ASSERT_EQ(main->Append(r), 0);
    if (aiRows.empty()) {
      // Without additional rows the object is built with no table name, so that Write still has an
      // object to pass by reference.
      ai = std::make_unique<TVorelFile>(code, data(), kMainFile);
    } else {
      ai = std::make_unique<TVorelFile>(code, std::string(kBatch) + "A.DBF", data(), kMainFile);
      for (const CertRecord& r : aiRows) ASSERT_EQ(ai->Append(r), 0);
    }
    // Selected after the appends, so that a run starts from this order and not from the one in
    // which the rows were added. The golden test selects it again after its Delete.
    main->SelectTag(1);
  }
  void MakeNumberedBatch(int n) {
    std::vector<CertRecord> rows;
    // The numbers run from 000001 without gaps, so the i-th record of the file is certificate i;
    // the tests of stopped runs count on that.
    for (int i = 1; i <= n; ++i) rows.push_back(Certificate(Format6(i)));
    MakeBatch(rows);
  }

  // Builds a fresh writer bound to the fixture's own record and header, so what the header dialog
  // fills in is what the writer checks next. The values quiet and qdwFolder are taken here and
  // must be set before the call, whereas externals is read through its lambda when the writer
  // asks.
  std::unique_ptr<TImportExport> Writer() {
    auto w = std::make_unique<TImportExport>(tables().string());
    w->SetWorkingRecords(&record, &header);
    TExportServices s;
    s.placeOfInjuryCategory = HomeOnly;
    s.openDictionaryTables = [this] { ++dictionaryOpens; };
    s.editHeaderInformation = [this] {
      ++headerDialogs;
      // A dialog without a scripted answer counts as cancelled. The writer asks again as long as
      // the header is accepted but incomplete, so a default of accepted could keep a test in that
      // loop forever.
      if (headerAnswers.empty()) return false;
      const bool ok = headerAnswers.front();
      headerAnswers.erase(headerAnswers.begin());
      // With fillHeaderOnDialog off, an accepted dialog leaves the header as it was, which is how
      // a test plays an operator who confirms without completing it.
      if (ok && fillHeaderOnDialog) header = import_testing::BatchHeader();
      return ok;
    };
    s.externalsActive = [this] { return externals; };
    s.qdwFolder = qdwFolder.string();
    s.quiet = quiet;
    w->SetExportServices(s);
    return w;
  }
  // Both tables are dereferenced, so MakeBatch has to come first. The writer gets the path of the
  // .DBF and names its output after it.
  bool Write() { return Writer()->CreateVorel200InputFile(*main, *ai, TablePath().string()); }

  // Splits at CR LF only. An empty file gives no lines, "old\r\n" gives one, and a last piece
  // without its line end is marked, so that it cannot pass for a whole record.
  std::vector<std::string> Lines(const fs::path& path) const {
    std::vector<std::string> lines;
    const std::string bytes = FileBytes(path);
    size_t at = 0;
    while (at < bytes.size()) {
      const size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(bytes.substr(at) + "<no line end>");
        break;
      }
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // Seek moves the current row of the table it is given. If the certificate is missing, the
  // expectation fails and the flags of an untouched record come back.
  uint32_t Flags(TVorelFile& file, const std::string& cert) {
    CertRecord r;
    EXPECT_EQ(file.Seek(r, cert), 0) << cert;
    return static_cast<uint32_t>(r.flags);
  }

  TestFolder dir;
  FakeUserDialogs dialogs;
  // Declared after dialogs because it is constructed from it: members are built in the order of
  // declaration and destroyed in reverse, so the fake dialogs outlive the scope that uses them.
  ScopedUserDialogs scoped_;
  FakeProgress progress;
  // Has to stay above main and ai: both tables are opened on it, so it must be destroyed after
  // them.
  xbase::Code4 code;
  std::unique_ptr<TVorelFile> main;
  std::unique_ptr<TVorelFile> ai;
  CertRecord record;
  HeaderRecord header;
  // One answer is used up from the front for each header dialog; true means accepted.
  std::vector<bool> headerAnswers;
  bool fillHeaderOnDialog = true;
  int headerDialogs = 0;
  int dictionaryOpens = 0;
  bool externals = false;
  bool quiet = false;
  fs::path qdwFolder;
};

TEST_F(WriterTest, GoldenFileFlagsAndHeader) {
  CertRecord second = Certificate("000002");
  second.sex = "M";
  second.SetFlag(kCertReview, true);
  second.placeOfInjury = "";
  second.timeOfInjury = "12:30";
  second.timeOfInjuryUnit = "A";
  CertRecord third = Certificate("000003");
  CertRecord deleted = Certificate("000004");
  // The additional-information row of 3 is written in its place, every field from it.
  CertRecord thirdAi = Certificate("000003");
  thirdAi.dateOfDeath = "13/45/2003";
  // The first 300 characters fill the main part of the coded string, and the 11 from the slash on
  // go to the second part at position 360.
  thirdAi.codedEntity = std::string(300, '1') + "/2;3;000017";
  thirdAi.additionalInfo = "";
  thirdAi.certifier = "DR FROM THE AI ROW";
  // HomeOnly gives ROADSIDE no category, so only the code given in the next line can supply a
  // letter for the place of injury.
  thirdAi.placeOfInjury = "ROADSIDE";
  thirdAi.placeOfInjuryCode = "K";
  // This additional-information row has no main row. The run follows the main rows, so it is
  // neither written nor marked.
  CertRecord orphanAi = Certificate("000009");
  // Appended out of order: the file follows the certificate numbers.
  MakeBatch({third, Certificate("000001"), deleted, second}, {orphanAi, thirdAi});
  ASSERT_EQ(main->Delete("000004"), 0);
  main->SelectTag(1);

  ASSERT_TRUE(Write());
  // The comparison is byte for byte, line ends included, so any intended change of the record
  // format needs a new golden file.
  EXPECT_EQ(FileBytes(Kind(".10N")), FileBytes(fs::path(PLOX_SOURCE_DIR) / "entry/batchfiles/testdata/WRITERS.10N"));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{".10N File Complete"});
  // Opened once for the whole run although three certificates are written.
  EXPECT_EQ(dictionaryOpens, 1);

  // Bit 8 in the row that was written: the main rows of 1 and 2, the additional-information row
  // of 3 (its main row keeps its flags), not the orphan.
  EXPECT_NE(Flags(*main, "000001") & kCertWritten10N, 0u);
  EXPECT_NE(Flags(*main, "000002") & kCertWritten10N, 0u);
  EXPECT_EQ(Flags(*main, "000003") & kCertWritten10N, 0u);
  EXPECT_NE(Flags(*ai, "000003") & kCertWritten10N, 0u);
  EXPECT_EQ(Flags(*ai, "000009") & kCertWritten10N, 0u);
  // The other bits stay as they were.
  EXPECT_EQ(Flags(*main, "000002"), static_cast<uint32_t>(kCertReview | kCertWritten10N));

  // The first six lines repeat the values that each record carries at positions 18, 13, 17, 0, 4
  // and 12, so the header file and the records must come from the same header.
  EXPECT_EQ(FileBytes(Kind(".HDR")), "007\r\n0042\r\n1\r\n2003\r\nAD\r\n2\r\n0\r\n");
  // The gauge: one move per percent, the text of the certificate.
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{"Creating VOREL200 Input File. (ESC to Exit)"});
  // The total is 3: neither the deleted row 000004 nor the additional row 000009 is counted.
  EXPECT_EQ(progress.LastText(), "CERT# 000003    Record # 00003 of 00003");
}

// The file's run marks each certificate it wrote and changes nothing else of its row: texts longer
// than a record holds, which another program may have stored (a line of Part I of 200
// characters, a certifier filling every column), stay whole, in the main rows and in the
// additional-information rows alike.
TEST_F(WriterTest, TheRunChangesNoTextOfACertificateOnlyItsWrittenMark) {
  MakeBatch({Certificate("000001"), Certificate("000002")}, {Certificate("000002")});
  // The last 50 characters differ from the first 150, so a cut and a wrong tail would both show.
  const std::string longLine = std::string(150, 'A') + std::string(50, 'B');
  const std::string fullCertifier(31, 'C');
  for (TVorelFile* file : {main.get(), ai.get()}) {
    for (const char* cert : {"000001", "000002"}) {
      CertRecord r;
      // The additional-information table holds only 000002, so the search for 000001 finds nothing
      // there and is passed over.
      if (file->Seek(r, cert) != 0) continue;
      OMNVOREL_TBL& t = *file->MainTable();
      // The texts go straight into the columns of the row that Seek has just made current, past
      // CertRecord, which could not carry them at this length.
      ASSERT_EQ(xbase::f4memoAssign(t.DESCR_LIN2, longLine), 0);
      ASSERT_EQ(xbase::f4assign(t.CERTIFIER, fullCertifier), 0);
    }
    // The changed rows are stored before the next table is handled and before the run reads them.
    ASSERT_EQ(file->Flush(), 0);
  }
  main->SelectTag(1);
  // Every column of a row but its flags, as the table holds them.
  auto columns = [](TVorelFile& file, const std::string& cert) {
    CertRecord r;
    EXPECT_EQ(file.Seek(r, cert), 0) << cert;
    std::vector<std::string> out;
    xbase::Data4* d = file.Data();
    for (int i = 1; i <= xbase::d4numFields(d); ++i) {
      xbase::Field4* f = xbase::d4fieldJ(d, i);
      // The flags column is left out because the run is meant to change it; every other column
      // must compare equal before and after.
      if (xbase::f4name(f) == "ATTR_BYTE") continue;
      out.push_back(xbase::f4name(f) + "=" + (xbase::f4type(f) == 'M' ? xbase::f4memoStr(f) : xbase::f4str(f)));
    }
    return out;
  };
  const auto main1 = columns(*main, "000001");
  const auto ai2 = columns(*ai, "000002");
  // Confirms that the long text really is in the table before the run. Had it been cut on the way
  // in, the comparison after the run would hold without proving anything.
  ASSERT_NE(std::find(main1.begin(), main1.end(), "DESCR_LIN2=" + longLine), main1.end());

  ASSERT_TRUE(Write());
  EXPECT_EQ(columns(*main, "000001"), main1);
  EXPECT_EQ(columns(*ai, "000002"), ai2);
  EXPECT_NE(Flags(*main, "000001") & kCertWritten10N, 0u);
  EXPECT_NE(Flags(*ai, "000002") & kCertWritten10N, 0u);
  // The mark belongs to the row that supplied the record. Certificate 000002 came from the
  // additional-information table, so its main row stays unmarked.
  EXPECT_EQ(Flags(*main, "000002") & kCertWritten10N, 0u);
}

// The run reads of each row only the columns of its VOREL100 record: a record read so makes the
// same record as one read whole, for a certificate with every field filled.
TEST_F(WriterTest, TheColumnsReadMakeTheWholeRecord) {
  CertRecord full = Certificate("000001");
  for (int l = 0; l < 5; ++l) {
    full.lines[l].text = "LINE " + std::to_string(l + 1);
    full.lines[l].duration = std::to_string(l + 2) + " YEARS";
  }
  full.injuryDescription = "FELL FROM A LADDER";
  full.transportInjury = "DRIVER";
  full.industry = "FARMING";
  full.occupation = "FARMER";
  full.education = "12";
  full.placeOfInjuryCode = "K";
  full.SetFlag(kCertIncomplete, true);
  MakeBatch({full});
  CertRecord whole, partial;
  ASSERT_EQ(main->First(whole, CertColumns::kAll), 0);
  ASSERT_EQ(main->First(partial, CertColumns::kVorel100), 0);
  // Proves that the second read was a partial one. If kVorel100 fetched every column, the two
  // records would be equal for a trivial reason.
  EXPECT_TRUE(partial.lines[1].text.Empty());
  EXPECT_EQ(TImportExport::Vorel100Record(partial, header, TImportExport::PlaceOfInjuryCode(partial, HomeOnly)),
            TImportExport::Vorel100Record(whole, header, TImportExport::PlaceOfInjuryCode(whole, HomeOnly)));
}

TEST_F(WriterTest, IncompleteHeaderAsksUntilCancelled) {
  MakeNumberedBatch(2);
  // A lot number with a leading blank counts as not filled in.
  header.lot = " 42";
  fillHeaderOnDialog = false;
  headerAnswers = {true, false};  // accepted but still incomplete, then cancelled
  EXPECT_FALSE(Write());
  EXPECT_EQ(headerDialogs, 2);
  const std::string again = "Header information incomplete.\nPlease specify header information.";
  // The message comes once for the first check and again after the dialog that was accepted
  // without a change. Cancelling the second dialog brings the closing text, and no file is
  // created.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{again, again,
                                                        "Header information not specified. Report cannot be generated."}));
  EXPECT_FALSE(fs::exists(Kind(".10N")));
  EXPECT_EQ(Flags(*main, "000001") & kCertWritten10N, 0u);
}

TEST_F(WriterTest, HeaderCompletedInTheDialogGoesOn) {
  MakeNumberedBatch(1);
  header.numericState = "";
  headerAnswers = {true};
  EXPECT_TRUE(Write());
  EXPECT_EQ(headerDialogs, 1);
  EXPECT_EQ(Lines(Kind(".10N")).size(), 1u);
}

TEST_F(WriterTest, QuietIncompleteHeaderEndsSilently) {
  MakeNumberedBatch(2);
  header.shipment = "";
  quiet = true;
  // A quiet run cannot ask for the missing shipment number, so it gives up at once, with neither
  // dialog nor message.
  EXPECT_FALSE(Write());
  EXPECT_EQ(headerDialogs, 0);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_FALSE(fs::exists(Kind(".10N")));
  // The header file may exist at this point; it just must not hold the year of this header.
  EXPECT_FALSE(fs::exists(Kind(".HDR")) && FileBytes(Kind(".HDR")).find("2003") != std::string::npos);
}

TEST_F(WriterTest, OverwriteQuestion) {
  MakeNumberedBatch(2);
  ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), "old\r\n"));
  // Queues the answer to the next question. No leaves the old file and the marks of the rows as
  // they were.
  dialogs.Plan(mrNo);
  EXPECT_FALSE(Write());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"VOREL 200 File Exists! Overwrite it?"});
  EXPECT_EQ(FileBytes(Kind(".10N")), "old\r\n");
  EXPECT_EQ(Flags(*main, "000001") & kCertWritten10N, 0u);

  dialogs.requests.clear();
  dialogs.Plan(mrYes);
  EXPECT_TRUE(Write());
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"VOREL 200 File Exists! Overwrite it?", ".10N File Complete"}));
  EXPECT_EQ(Lines(Kind(".10N")).size(), 2u);
}

TEST_F(WriterTest, QuietReplacesAnExistingFileOfAnyCase) {
  MakeNumberedBatch(2);
  // On a file system that tells upper from lower case, this name and WRITERS.10N could stand side
  // by side. The run has to remove the old spelling, so that the batch is left with one file.
  ASSERT_TRUE(WriteFileAtomically(data() / "writers.10n", "old\r\n"));
  quiet = true;
  EXPECT_TRUE(Write());
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_FALSE(fs::exists(data() / "writers.10n"));
  EXPECT_EQ(Lines(Kind(".10N")).size(), 2u);
}

TEST_F(WriterTest, AFileThatCannotBeCreated) {
  MakeNumberedBatch(2);
  // Quiet suppresses questions and the success message but not errors: both rounds expect the same
  // text. The folder named missing does not exist, so the output cannot be created, and no row may
  // be marked.
  for (bool q : {false, true}) {
    quiet = q;
    dialogs.requests.clear();
    EXPECT_FALSE(Writer()->CreateVorel200InputFile(*main, *ai, (data() / "missing" / "WRITERS.DBF").string()));
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Error opening output file. .10N file not produced."});
    EXPECT_EQ(Flags(*main, "000001") & kCertWritten10N, 0u);
  }
}

// A stopped run. Esc (the gauge's Cancel) stops it as the operator's stop: the certificates
// written so far stand under the file's name, with bit 8 on their rows, and the run says what a
// whole run says. The program's end stops it alike, but the records written so far never take
// the name of the batch's file: the earlier file stays (or none stands), the run says how far it
// got and what that leaves, and the batch's log gets the line of the stop, never ".10N File
// Complete". A program that is ending when the run would begin writes nothing and says so.
TEST_F(WriterTest, AStoppedFileKeepsItsRecordsAndSaysSo) {
  struct Case {
    const char* name;
    // With ten certificates each one moves the gauge by 10, so a stop at 30 comes after the third
    // certificate and one at 100 after the last.
    int stopAtPercent;  // the gauge's position at which the stop comes; -1: before the run
    bool byProgramEnd;  // the program's end rather than Esc
    bool quiet;
    bool earlierFile;   // an earlier .10N of the batch stands
    size_t written;
  };
  const Case cases[] = {
      {"Esc at 30 %", 30, false, false, true, 3},
      {"Esc at the first move", 10, false, false, true, 1},
      {"Esc while quiet", 50, false, true, true, 5},
      {"Esc at the last certificate", 100, false, false, true, 10},
      {"program end at 40 %", 40, true, false, true, 4},
      {"program end at 40 %, no earlier file", 40, true, false, false, 4},
      {"program end at 40 %, quiet", 40, true, true, true, 4},
      {"program end as the gauge opens", 0, true, false, true, 0},
      {"program end after the last certificate", 100, true, false, true, 10},
      {"program end before the run", -1, true, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeNumberedBatch(10);
    if (c.earlierFile) {
      ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), "the earlier file\r\n"));
    }
    dialogs.requests.clear();
    const int at = c.stopAtPercent;
    // The request is already pending when the writer starts, so no question is asked and no
    // certificate written.
    if (at < 0) RequestProgramEnd();
    // Called with the gauge's history as the run goes on. The lambda holds references to variables
    // of this round, which is sound because the next round replaces it before its own run.
    progress.CancelWhen([&](const FakeProgressRecord& r) {
      if (at < 0 || r.positions.empty() || r.positions.back() < at) return false;
      if (!c.byProgramEnd) return true;
      RequestProgramEnd();
      // The answer is not to cancel, so the run can learn of the stop only through the program-end
      // request and not through Esc.
      return false;
    });
    quiet = c.quiet;
    std::vector<std::string> logged;
    auto writer = Writer();
    writer->SetActionLog([&](const std::string& line) { logged.push_back(line); });
    const bool complete = writer->CreateVorel200InputFile(*main, *ai, TablePath().string());
    // The request is global to the process. Left standing, it would stop the run of the next case
    // before its first record.
    ClearProgramEndRequest();

    // An end that comes once the last certificate is written stops nothing: the file is whole.
    const bool endStopped = c.byProgramEnd && c.written < 10;
    // The result and the message are two things: after Esc at 30 % the run returns false, because
    // certificates are missing, yet it says ".10N File Complete" for the three it wrote.
    EXPECT_EQ(complete, c.written == 10);
    if (endStopped) {
      if (c.earlierFile) {
        EXPECT_EQ(FileBytes(Kind(".10N")), "the earlier file\r\n");
      } else {
        EXPECT_FALSE(fs::exists(Kind(".10N")));
      }
    } else {
      const auto lines = Lines(Kind(".10N"));
      ASSERT_EQ(lines.size(), c.written);
      // Position 6 holds the certificate number, so the last line shows that the file ends with
      // the last certificate written and not merely that the count fits.
      EXPECT_EQ(lines.back().substr(6, 6), Format6(static_cast<int>(c.written)));
    }
    for (const auto& e : fs::directory_iterator(data())) {
      // No temporary file may stay behind, whether the run ended whole or was stopped.
      EXPECT_EQ(e.path().string().find("tmp$"), std::string::npos) << e.path();
    }
    for (int i = 1; i <= 10; ++i) {
      // Rows are marked as far as the run got even when its file does not take the name: after a
      // program end at 40 % certificates 1 to 4 carry the mark and the earlier file still stands.
      EXPECT_EQ((Flags(*main, Format6(i)) & kCertWritten10N) != 0, i <= static_cast<int>(c.written)) << i;
    }
    // The earlier file is replaced after the question (answered Yes), unless quiet.
    std::vector<std::string> said;
    if (at >= 0 && !c.quiet && c.earlierFile) said.push_back("VOREL 200 File Exists! Overwrite it?");
    const std::string howFar = std::to_string(c.written) + " of 10 certificates";
    if (endStopped) {
      said.push_back("The VOREL200 input file was stopped by the end of the session after " + howFar + "; " +
                     (c.earlierFile ? "the earlier WRITERS.10N stays as it was." : "WRITERS.10N was not written."));
      EXPECT_EQ(logged, std::vector<std::string>{"Process|Generate_VOREL200_File -- stopped by the end of the session "
                                                 "after " + howFar});
    } else {
      if (!c.quiet) said.push_back(".10N File Complete");
      EXPECT_EQ(logged, std::vector<std::string>{});
    }
    EXPECT_EQ(dialogs.Texts(), said);
    // The tables are closed before their folder is removed, and the next case builds its batch
    // from nothing.
    main.reset();
    ai.reset();
    fs::remove_all(data());
    fs::create_directories(data());
  }
}

// A certificate whose written mark its table cannot take (here an additional-information table
// open read-only) fails the run: no file of marks that were never stored takes the batch's name.
TEST_F(WriterTest, ARowWhoseMarkCannotBeStoredFailsTheRun) {
  MakeBatch({Certificate("000001"), Certificate("000002"), Certificate("000003")}, {Certificate("000002")});
  // The writable table is closed before the read-only one is opened; make_unique on its own would
  // open the second while the first was still open.
  ai.reset();
  ai = std::make_unique<TVorelFile>(code, std::string(kBatch) + "A.DBF", data(), kMainFileReadOnly);
  ASSERT_TRUE(ai->IsOpen());
  ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), "the earlier file\r\n"));
  // Leaves out the overwrite question, so the error is the only message expected.
  quiet = true;
  EXPECT_FALSE(Write());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Error writing output file. .10N file not produced. (certificate "
                                                      "000002 could not be marked as written)"});
  EXPECT_EQ(FileBytes(Kind(".10N")), "the earlier file\r\n");
  for (const auto& e : fs::directory_iterator(data())) {
    EXPECT_EQ(e.path().string().find("tmp$"), std::string::npos) << e.path();
  }
}

// Every write point of a run and of the tables' close after it failing in turn, as a drive that
// fills there: whenever
// the run says ".10N File Complete", the file holds every certificate and every row it wrote
// carries its mark once the tables are closed and read again; any other run leaves the earlier
// file as it was. The marks reach their tables before the file takes its name, so that a table
// that cannot take them leaves no complete-looking file.
TEST_F(WriterTest, ACompleteFileStandsOnlyOverTheMarksOfItsRows) {
  const std::vector<CertRecord> rows = {Certificate("000001"), Certificate("000002"), Certificate("000003")};
  const std::vector<CertRecord> aiRows = {Certificate("000002")};
  // The batch afresh, with the earlier file.
  auto fresh = [&] {
    main.reset();
    ai.reset();
    // Runs after the tables are destroyed and before their files are removed, so that nothing from
    // a round that failed halfway stays with the shared Code4 when the batch is built again on it.
    xbase::code4initUndo(code);
    fs::remove_all(data());
    fs::create_directories(data());
    MakeBatch(rows, aiRows);
    ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), "the earlier file\r\n"));
    dialogs.requests.clear();
  };
  quiet = false;
  ASSERT_NO_FATAL_FAILURE(fresh());
  dialogs.Plan(mrYes);  // the earlier file is replaced
  // A first run without a fault counts the write calls, those of the two closes included. That
  // number sets how many rounds the loop below makes.
  CountWriteCalls();
  ASSERT_TRUE(Write());
  static_cast<void>(main->Close());
  static_cast<void>(ai->Close());
  const unsigned long long points = WriteCallsSeen();
  DisarmWriteFaults();
  const std::string whole = FileBytes(Kind(".10N"));
  // Three records of 504 characters with CR and LF, 1518 bytes in all.
  ASSERT_EQ(whole.size(), 3u * 506);
  // Guards the loop itself: if the counter saw hardly a write, the rounds below would pass without
  // testing the run.
  ASSERT_GT(points, 3u);

  for (unsigned long long n = 1; n <= points; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    ASSERT_NO_FATAL_FAILURE(fresh());
    dialogs.Plan(mrYes);
    // The n-th write call of this round is the one that fails. The batch was rebuilt before
    // arming, so its own writes are not counted.
    ArmWriteFault(n, WriteFaultMode::kFullDrive);
    const bool complete = Write();
    // The closes belong to the stretch under test, since they may write as well. Their results are
    // dropped because only what is found on the disk afterwards counts.
    static_cast<void>(main->Close());
    static_cast<void>(ai->Close());
    DisarmWriteFaults();
    const std::vector<std::string> said = dialogs.Texts();
    const bool saidComplete = std::find(said.begin(), said.end(), ".10N File Complete") != said.end();
    // What the caller is told and what the operator reads must agree at every point of failure.
    EXPECT_EQ(complete, saidComplete);
    if (!complete) {
      EXPECT_EQ(FileBytes(Kind(".10N")), "the earlier file\r\n");
      continue;
    }
    EXPECT_EQ(FileBytes(Kind(".10N")), whole);
    // A separate Code4 reads the tables from the disk, so a mark that existed only in the memory
    // of the run cannot satisfy the checks.
    xbase::Code4 again;
    TVorelFile reopened(again, std::string(kBatch) + ".DBF", data(), kMainFile);
    TVorelFile reopenedAi(again, std::string(kBatch) + "A.DBF", data(), kMainFile);
    ASSERT_TRUE(reopened.IsOpen());
    ASSERT_TRUE(reopenedAi.IsOpen());
    EXPECT_NE(Flags(reopened, "000001") & kCertWritten10N, 0u);
    // Certificate 000002 was written from its additional-information row, so its mark is looked
    // for in that table.
    EXPECT_NE(Flags(reopenedAi, "000002") & kCertWritten10N, 0u);
    EXPECT_NE(Flags(reopened, "000003") & kCertWritten10N, 0u);
  }
}

TEST_F(WriterTest, AnEmptyBatchGivesAnEmptyFile) {
  for (bool q : {false, true}) {
    quiet = q;
    dialogs.requests.clear();
    MakeBatch({});
    EXPECT_TRUE(Write());
    // Checked apart from the content, so that a file that was never created is told from one of
    // zero bytes.
    EXPECT_TRUE(fs::exists(Kind(".10N")));
    EXPECT_EQ(FileBytes(Kind(".10N")), "");
    EXPECT_EQ(dialogs.Texts(), q ? std::vector<std::string>{} : std::vector<std::string>{".10N File Complete"});
    // The second round opens the same tables again, so those of the first have to be closed.
    main.reset();
    ai.reset();
  }
}

TEST_F(WriterTest, EveryHundredthCertificateMovesTheGaugeOnce) {
  MakeNumberedBatch(250);
  EXPECT_TRUE(Write());
  // 250 records: percentages 0 to 100, each shown once, the first at record 3.
  const auto& positions = progress.Record().positions;
  std::vector<int> moves;
  for (int p : positions) {
    // Position 0 is passed over: it belongs to the start of the gauge and not to a certificate.
    if (p > 0) moves.push_back(p);
  }
  ASSERT_FALSE(moves.empty());
  // With 250 records the second stands at 0.8 percent, which counts as 0, and the third at 1.2,
  // which counts as 1. The first move therefore comes with record 3, the one named in the first
  // text.
  EXPECT_EQ(moves.front(), 1);
  EXPECT_EQ(progress.Texts().front(), "CERT# 000003    Record # 00003 of 00250");
  // Strictly rising positions mean that no percentage is shown twice, though two or three records
  // share each one.
  for (size_t i = 1; i < moves.size(); ++i) EXPECT_GT(moves[i], moves[i - 1]);
}

// ---- the external coder -------------------------------------------------------------------------

class CoderTest : public WriterTest {
 public:
  CoderTest() {
    // The blank in the folder name makes every test here also start the coder from a path that
    // would fall apart if it were split at blanks.
    qdwFolder = dir.path() / "QDW folder";
    fs::create_directories(qdwFolder);
    externals = true;
    quiet = true;
  }
  // The coder: a script that records its arguments and, as PLOX_TEST_QDW says, writes a .10N_
  // ("write"), nothing ("nothing") or fails ("fail").
  void InstallCoder(const std::string& name = "QDWWIN.EXE", unsigned mode = 0755) {
    const fs::path path = qdwFolder / name;
    // The script writes each argument on a line of its own in args.txt beside itself, and puts its
    // output at the first argument plus .10N_. The writer therefore has to pass the batch path
    // without an extension.
    ASSERT_TRUE(WriteFileAtomically(path,
                                    "#!/bin/sh\n"
                                    "for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                                    "case \"$PLOX_TEST_QDW\" in\n"
                                    "  write) printf 'CODED\\r\\n' > \"$1.10N_\" ;;\n"
                                    "  fail) exit 7 ;;\n"
                                    "esac\n",
                                    nullptr, mode));
    ::chmod(path.c_str(), mode);
  }
  std::string Args() const { return FileBytes(qdwFolder / "args.txt"); }
};

TEST_F(CoderTest, TheSwapLeavesTheOwnFileAsTheTenS) {
  // The program is installed in lower case here and as QDWWIN.EXE elsewhere, so it has to be found
  // under either spelling.
  InstallCoder("qdwwin.exe");
  MakeNumberedBatch(2);
  ASSERT_TRUE(WriteFileAtomically(Kind(".10S"), "older\r\n"));
  ScopedEnv env("PLOX_TEST_QDW", "write");
  EXPECT_TRUE(Write());
  // A single line means a single argument: the batch path without its extension.
  EXPECT_EQ(Args(), (data() / kBatch).string() + "\n");
  EXPECT_EQ(FileBytes(Kind(".10N")), "CODED\r\n");
  // Two records prove that .10S is now the file this run wrote and not the older one that stood
  // there. The coder's output has taken the .10N name, and .10N_ is gone.
  EXPECT_EQ(Lines(Kind(".10S")).size(), 2u);
  EXPECT_FALSE(fs::exists(data() / "WRITERS.10N_"));
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(CoderTest, ABatchPathWithBlanksIsOneArgument) {
  InstallCoder();
  ScopedEnv env("PLOX_TEST_QDW", "write");
  // Blanks and a semicolon would split or end the command if the path reached a shell unquoted;
  // args.txt shows it arriving in one piece.
  const fs::path spaced = dir.path() / "my data; and more";
  fs::create_directories(spaced);
  ASSERT_TRUE(WriteFileAtomically(spaced / "B 1.10N", "mine\r\n"));
  EXPECT_TRUE(Writer()->RunQdwExport((spaced / "B 1.10N").string()));
  EXPECT_EQ(Args(), (spaced / "B 1").string() + "\n");
  EXPECT_EQ(FileBytes(spaced / "B 1.10N"), "CODED\r\n");
  EXPECT_EQ(FileBytes(spaced / "B 1.10S"), "mine\r\n");
}

TEST_F(CoderTest, EachMessage) {
  MakeNumberedBatch(1);
  struct Case {
    const char* what;
    std::function<void(CoderTest&)> setUp;
    const char* mode;
    std::string message;
    bool tenSKept;  // an older .10S is still there
  };
  // The cases follow the course of the export: finding the program, starting it, finding its
  // output, renaming. A coder that exits with 7 leaves no .10N_ and so ends in the same message as
  // one that writes nothing.
  const Case cases[] = {
      {"no program", [](CoderTest&) {}, "write", "QDW Program not found!", true},
      {"not startable", [](CoderTest& t) { t.InstallCoder("QDWWIN.EXE", 0644); }, "write", "Error while running QDW.", true},
      {"no output", [](CoderTest& t) { t.InstallCoder(); }, "nothing", "No QDW .10N_ file created.", false},
      {"a failing coder", [](CoderTest& t) { t.InstallCoder(); }, "fail", "No QDW .10N_ file created.", false},
      {"the first rename fails",
       [](CoderTest& t) {
         t.InstallCoder();
         // A folder with something in it can be neither deleted like a file nor replaced by a
         // rename, so the own file cannot be moved to .10S.
         fs::create_directories(t.Kind(".10S") / "in the way");
       },
       "write", "Renaming of QDW output failed.", true},
  };
  for (const Case& c : cases) {
    fs::remove_all(qdwFolder);
    fs::create_directories(qdwFolder);
    // remove_all and not remove, since the last case leaves a folder under this name.
    fs::remove_all(Kind(".10S"));
    ASSERT_TRUE(WriteFileAtomically(Kind(".10N"), "mine\r\n"));
    c.setUp(*this);
    // Skipped where the setup has already put a folder in this place.
    if (!fs::exists(Kind(".10S"))) {
      ASSERT_TRUE(WriteFileAtomically(Kind(".10S"), "older\r\n"));
    }
    ScopedEnv env("PLOX_TEST_QDW", c.mode);
    dialogs.requests.clear();
    EXPECT_FALSE(Writer()->RunQdwExport(Kind(".10N").string())) << c.what;
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.message}) << c.what;
    // After every failure the batch still has its own .10N, unchanged.
    EXPECT_EQ(FileBytes(Kind(".10N")), "mine\r\n") << c.what;
    EXPECT_EQ(fs::exists(Kind(".10S")), c.tenSKept) << c.what;
    // The coder's output stays behind when the rename fails, and a left-over one would pass for
    // the output of a later round.
    fs::remove(data() / "WRITERS.10N_");
  }
}

TEST_F(CoderTest, OffMeansNoCoderRun) {
  InstallCoder();
  MakeNumberedBatch(1);
  // The constructor of the fixture switched the coder on; the writer asks through the lambda and
  // so sees this change.
  externals = false;
  ScopedEnv env("PLOX_TEST_QDW", "write");
  EXPECT_TRUE(Write());
  EXPECT_FALSE(fs::exists(qdwFolder / "args.txt"));
  // The file starts with the data year, so it is the writer's own record and not the coder's
  // output.
  EXPECT_EQ(FileBytes(Kind(".10N")).substr(0, 4), "2003");
}

// ---- the QIN identification-only file -------------------------------------------------------------

TEST_F(WriterTest, QinFileOfIdentificationParts) {
  MakeBatch({Certificate("000003"), Certificate("000001"), Certificate("000002")}, {Certificate("000002")});
  // The last argument is the quiet switch of this method, given here and not through the services.
  // The message about completion comes in spite of it.
  EXPECT_TRUE(Writer()->CreateQuilInputFile(*main, TablePath().string(), true));
  const auto lines = Lines(Kind(".QIN"));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 261u);
    // These 29 characters match the start of a VOREL100 record: year, state, certificate number,
    // then 2, 0042, 1 and 007, and eight zeros. The numbers rise from 1 to 3 although the rows
    // were appended as 3, 1, 2.
    EXPECT_EQ(lines[i].substr(0, 29), "2003AD00000" + std::to_string(i + 1) + "200421007" + "00000000");
    EXPECT_EQ(lines[i].substr(29), std::string(232, ' '));
  }
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{".QIN file generation complete."});
  // Writing the identification file does not count as writing the .10N, so the rows stay unmarked.
  EXPECT_EQ(Flags(*main, "000001") & kCertWritten10N, 0u);
  EXPECT_EQ(FileBytes(Kind(".HDR")), "007\r\n0042\r\n1\r\n2003\r\nAD\r\n2\r\n0\r\n");
}

TEST_F(WriterTest, QinOverwriteIsAskedAlsoWhenQuiet) {
  MakeNumberedBatch(1);
  ASSERT_TRUE(WriteFileAtomically(Kind(".QIN"), "old\r\n"));
  dialogs.Plan(mrNo);
  EXPECT_FALSE(Writer()->CreateQuilInputFile(*main, TablePath().string(), true));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"QUIL input file already exists! Overwrite it?"});
  EXPECT_EQ(FileBytes(Kind(".QIN")), "old\r\n");
  dialogs.Plan(mrYes);
  EXPECT_TRUE(Writer()->CreateQuilInputFile(*main, TablePath().string(), true));
  EXPECT_EQ(Lines(Kind(".QIN")).size(), 1u);
}

TEST_F(WriterTest, QinHeaderAndCancel) {
  MakeNumberedBatch(10);
  header.dataYear = "";
  // Quiet with an empty data year: the run ends without a dialog or a message. The second call,
  // not quiet, opens the dialog, and its cancellation is reported.
  EXPECT_FALSE(Writer()->CreateQuilInputFile(*main, TablePath().string(), true));
  EXPECT_TRUE(dialogs.requests.empty());
  headerAnswers = {false};
  EXPECT_FALSE(Writer()->CreateQuilInputFile(*main, TablePath().string(), false));
  EXPECT_EQ(dialogs.Texts().back(), "Header information not specified. Report cannot be generated.");
  EXPECT_FALSE(fs::exists(Kind(".QIN")));

  header = import_testing::BatchHeader();
  dialogs.requests.clear();
  progress.CancelWhen([](const FakeProgressRecord& r) { return !r.positions.empty() && r.positions.back() >= 40; });
  // Esc at 40 % leaves four of the ten certificates in the file, and the result is still true,
  // whereas CreateVorel200InputFile returns false after such a stop.
  EXPECT_TRUE(Writer()->CreateQuilInputFile(*main, TablePath().string(), false));
  EXPECT_EQ(Lines(Kind(".QIN")).size(), 4u);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{".QIN file generation complete."});
}

}  // namespace
}  // namespace plox
