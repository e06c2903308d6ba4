// The export file over fixture batches: the line field by field and its edge cases, a golden
// .EEX with additional-information rows, the round trip through the import into a new batch, and
// the runs under the recording progress form: Cancel, a failed write, a failed rename, a file
// that cannot be created, exporting twice.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/import_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::WithoutPadding;

// Base name of the fixture batch. The main table, the additional-information table with an added
// "A", and the export file take their names from it: EXPORT1.DBF, EXPORT1A.DBF and EXPORT1.EEX.
constexpr const char* kBatch = "EXPORT1";

// A certificate with every field of the layout filled.
CertRecord Certificate(const std::string& cert) {
  // The export marks are left unset here, so a test that needs one sets it on the copy it gets
  // back. Tests change single fields of this record and rely on the neighbouring slots keeping
  // these values.
  CertRecord r;
  r.certNumber = cert;
  r.activity = "4";
  r.age = "45";
  // With an age of 45 this unit gives the age code "1045": a leading digit for the unit, then the
  // number in three digits.
  r.ageUnit = "YEARS";
  r.dateOfDeath = "03/14/2003";
  r.sex = "F";
  r.tobaccoUse = "N";
  r.pregnancy = "1";
  r.femeditF = "X";
  r.mannerOfDeath = "A";
  r.dateOfSurgery = "03/12/2003";
  r.autopsyPerformed = "Y";
  r.autopsyFindings = "N";
  r.certifier = "DR ORWIN TALLOW";
  r.lines[0].text = "FALL FROM LADDER";
  r.lines[0].duration = "MINUTES";
  r.lines[1].text = "HEAD INJURY";
  r.lines[1].duration = "1 HOUR";
  r.lines[2].text = "SUBDURAL HEMATOMA";
  r.lines[2].duration = "2 HOURS";
  r.lines[3].text = "BLUNT TRAUMA";
  r.lines[3].duration = "3 HOURS";
  // The fifth line is Part II. Its text has a slot of 240 characters, but the layout has no slot
  // for its duration.
  r.lines[4].text = "DIABETES";
  r.dateOfInjury = "03/13/2003";
  r.timeOfInjury = "01:05";
  r.timeOfInjuryUnit = "P";
  r.placeOfInjury = "BARN";
  r.injuryAtWork = "Y";
  r.injuryDescription = "FELL WHILE REPAIRING ROOF";
  r.transportInjury = "NONE";
  r.placeOfInjuryCode = "B";
  r.auxFile = "AUX0001";
  r.additionalInfo = "COUNTY 17";
  // The coded string has no slot in the export line, so the round trip expects it to come back
  // empty.
  r.codedEntity = "1;1;123456";
  return r;
}

// Positions count from 0. A position past the end makes substr throw, so the tests assert the
// length of the line before they cut it.
std::string Slot(const std::string& line, size_t pos, size_t width) { return line.substr(pos, width); }
// The text must not be longer than the width: the unsigned difference would wrap to a huge count
// and the string constructor would throw.
std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// The exporter is handed the addresses of both records, so they must outlive it. ExportFile reads
// each row into the working record and takes the header fields from the header at the moment a
// line is formatted.
std::unique_ptr<TImportExport> Exporter(CertRecord& record, HeaderRecord& header, const fs::path& tables) {
  auto e = std::make_unique<TImportExport>(tables.string());
  e->SetWorkingRecords(&record, &header);
  return e;
}

// ---- the line -----------------------------------------------------------------------------------

class ExportLineTest : public ::testing::Test {
 protected:
  // The dialogs object is declared before the scope that uses it, so it is built first and
  // destroyed last. Swapping the two members would break that order.
  ExportLineTest() : scoped_(dialogs) {
    EXPECT_TRUE(WriteFileAtomically(dir.path() / "States03.txt", import_testing::kStates));
    header = import_testing::BatchHeader();
  }
  // Each call builds a new exporter around the fixture's current header, so a test can change the
  // header between two calls. The line is made from the record passed in, not from the fixture's
  // working record.
  std::string Line(const CertRecord& r) { return Exporter(record, header, dir.path())->ExportRecord(r); }

  TestFolder dir;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped_;
  CertRecord record;
  HeaderRecord header;
};

TEST_F(ExportLineTest, EveryFieldAtItsPosition) {
  // Two of the five marks are set, so the mark slots must read " 1  1": the second position is the
  // mark for line Ib and the fifth the one for Part II. The unset ones stay blank instead of
  // becoming "0".
  CertRecord r = Certificate("000123");
  r.SetFlag(kCertContinuedIb, true);
  r.SetFlag(kCertContinuedPartII, true);
  const std::string line = Line(r);
  // The length is that of the record alone. ExportRecord returns no line end; ExportFile writes
  // the CR LF after it.
  ASSERT_EQ(line.size(), 1279u);
  struct Field {
    size_t pos, width;
    std::string expected;
  };
  // The whole layout in order of position, without gaps. Dates lose their slashes, so 03/13/2003
  // becomes 03132003, and 01:05 becomes 0105. The state data takes the last 30 positions, 1249 to
  // 1278; as "COUNTY 17" does not reach the end, the final blank is turned into a point.
  const Field fields[] = {
      {0, 4, "2003"},
      {4, 2, "AD"},
      {6, 6, "000123"},
      {12, 1, "2"},
      {13, 4, "0042"},
      {17, 1, "1"},
      {18, 3, "007"},
      {21, 8, "00000000"},
      {29, 4, "1010"},
      {33, 2, "03"},
      {35, 2, "14"},
      {37, 1, "F"},
      {38, 4, "1045"},
      {42, 120, Padded("FALL FROM LADDER", 120)},
      {162, 20, Padded("MINUTES", 20)},
      {182, 120, Padded("HEAD INJURY", 120)},
      {302, 20, Padded("1 HOUR", 20)},
      {322, 120, Padded("SUBDURAL HEMATOMA", 120)},
      {442, 20, Padded("2 HOURS", 20)},
      {462, 120, Padded("BLUNT TRAUMA", 120)},
      {582, 20, Padded("3 HOURS", 20)},
      {602, 240, Padded("DIABETES", 240)},
      {842, 1, "N"},
      {843, 1, "1"},
      {844, 1, "X"},
      {845, 1, "A"},
      {846, 8, "03132003"},
      {854, 4, "0105"},
      {858, 1, "P"},
      {859, 50, Padded("BARN", 50)},
      {909, 1, "Y"},
      {910, 250, Padded("FELL WHILE REPAIRING ROOF", 250)},
      {1160, 30, Padded("NONE", 30)},
      {1190, 1, "Y"},
      {1191, 1, "N"},
      {1192, 30, Padded("DR ORWIN TALLOW", 30)},
      {1222, 8, "03122003"},
      {1230, 5, " 1  1"},
      {1235, 1, "4"},
      {1236, 1, "B"},
      {1237, 12, Padded("AUX0001", 12)},
      {1249, 30, Padded("COUNTY 17", 29) + "."},
  };
  // End of the slots checked so far. Each entry must start exactly there: after {0, 4} the next
  // must start at 4, after {4, 2} at 6. A slot missing from the table or given a wrong width
  // therefore fails even when its text matches.
  size_t covered = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(Slot(line, f.pos, f.width), f.expected) << "position " << f.pos;
    EXPECT_EQ(f.pos, covered) << "the table leaves a gap before " << f.pos;
    covered = f.pos + f.width;
  }
  // The last slot must end at the line's length, 1249 + 30 = 1279, so that nothing at the tail
  // goes unchecked.
  EXPECT_EQ(covered, 1279u);
}

TEST_F(ExportLineTest, EdgeCasesOfTheFieldRules) {
  // One change to the standard certificate or its header, and the stretch of the line it must
  // produce. The change is a plain function pointer, so the lambdas in the table cannot capture
  // anything.
  struct Case {
    const char* what;
    void (*change)(CertRecord&, HeaderRecord&);
    size_t pos, width;
    std::string expected;
  };
  // The 7 letters of CARDIAC and 113 blanks fill the 120 positions of a cause line. A dropped
  // control character leaves no gap inside the word; the room it frees shows up at the end.
  const std::string tabbed = "CARDIAC" + std::string(113, ' ');
  // Several stretches run past their own slot to show that a long text does not spill over: Part
  // II is read for 241 characters, ending in the "N" of tobacco use. Control characters are
  // dropped before the text is cut, so a tab and 29 letters put all 29 letters into the
  // certifier's 30 positions. A short date such as "03/1" gives "03", then "1" and a blank.
  const Case cases[] = {
      {"a tab closes up", [](CertRecord& r, HeaderRecord&) { r.lines[0].text = "CARD\tIAC"; }, 42, 120, tabbed},
      {"all seven control characters",
       [](CertRecord& r, HeaderRecord&) { r.lines[0].text = "C\nA\aR\bD\fI\rA\tC\v"; }, 42, 120, tabbed},
      {"a cause line of 240 is cut to 120", [](CertRecord& r, HeaderRecord&) { r.lines[1].text = std::string(240, 'L'); },
       42 + 120, 20 + 120, Padded("MINUTES", 20) + std::string(120, 'L')},
      {"Part II of 240 fills its slot", [](CertRecord& r, HeaderRecord&) { r.lines[4].text = std::string(240, 'P'); },
       602, 241, std::string(240, 'P') + "N"},
      {"control characters let more of a long text in",
       [](CertRecord& r, HeaderRecord&) { r.certifier = "\t" + std::string(29, 'C'); }, 1192, 31,
       std::string(29, 'C') + " 0"},
      {"the unknown date of death", [](CertRecord& r, HeaderRecord&) { r.dateOfDeath = "99/99/9999"; }, 33, 4, "9999"},
      {"a short date of death leaves blanks", [](CertRecord& r, HeaderRecord&) { r.dateOfDeath = "03/1"; }, 33, 5,
       "031 F"},
      {"no date of death", [](CertRecord& r, HeaderRecord&) { r.dateOfDeath = ""; }, 33, 4, "    "},
      {"the sex as stored", [](CertRecord& r, HeaderRecord&) { r.sex = "2"; }, 37, 1, "2"},
      {"an unknown age", [](CertRecord& r, HeaderRecord&) { r.ageUnit = "UNKNOWN"; }, 38, 4, "9999"},
      {"an age in days", [](CertRecord& r, HeaderRecord&) { r.age = "3", r.ageUnit = "DAYS"; }, 38, 4, "4003"},
      {"the empty injury date of the old mask", [](CertRecord& r, HeaderRecord&) { r.dateOfInjury = "/  /      "; },
       846, 8, "        "},
      {"the empty date mask", [](CertRecord& r, HeaderRecord&) { r.dateOfInjury = "  /  /    "; }, 846, 8, "        "},
      {"the unknown injury date", [](CertRecord& r, HeaderRecord&) { r.dateOfInjury = "99/99/9999"; }, 846, 8,
       "99999999"},
      {"a short surgery date", [](CertRecord& r, HeaderRecord&) { r.dateOfSurgery = "03/12/20"; }, 1222, 9, "031220   "},
      {"the empty injury time", [](CertRecord& r, HeaderRecord&) { r.timeOfInjury = ":    "; }, 854, 5, "    P"},
      {"an injury date with no time",
       [](CertRecord& r, HeaderRecord&) { r.timeOfInjury = "  :  ", r.timeOfInjuryUnit = ""; }, 846, 13,
       "03132003     "},
      {"the injury time as stored, not on the 24-hour clock",
       [](CertRecord& r, HeaderRecord&) { r.timeOfInjury = "12:30", r.timeOfInjuryUnit = "A"; }, 854, 5, "1230A"},
      {"every mark", [](CertRecord& r, HeaderRecord&) { r.flags = static_cast<int32_t>(0xFFFFFFFFu); }, 1230, 5,
       "11111"},
      {"no mark", [](CertRecord& r, HeaderRecord&) { r.flags = kCertRejected | kCertExported; }, 1230, 5, "     "},
      {"empty state data ends in a point", [](CertRecord& r, HeaderRecord&) { r.additionalInfo = ""; }, 1249, 30,
       std::string(29, ' ') + "."},
      {"state data of 30 keeps its last character",
       [](CertRecord& r, HeaderRecord&) { r.additionalInfo = std::string(29, 'S') + "Z"; }, 1249, 30,
       std::string(29, 'S') + "Z"},
      {"state data of 33 is cut to 30", [](CertRecord& r, HeaderRecord&) { r.additionalInfo = std::string(33, 'L'); },
       1249, 30, std::string(30, 'L')},
      {"state data ending in a blank", [](CertRecord& r, HeaderRecord&) { r.additionalInfo = std::string(29, 'S') + " "; },
       1249, 30, std::string(29, 'S') + "."},
      {"an auxiliary text of 12", [](CertRecord& r, HeaderRecord&) { r.auxFile = std::string(12, 'X'); }, 1237, 13,
       std::string(12, 'X') + "C"},
      {"empty one-character fields leave blanks",
       [](CertRecord& r, HeaderRecord&) { r.tobaccoUse = "", r.mannerOfDeath = "", r.activity = "", r.placeOfInjuryCode = ""; },
       842, 4, " 1X "},
      {"an empty header", [](CertRecord&, HeaderRecord& h) { h.Clear(); }, 0, 29, "      000123         00000000"},
  };
  for (const Case& c : cases) {
    // Record and header are both made anew for each case. Otherwise a change such as the cleared
    // header would carry over into the cases after it.
    CertRecord r = Certificate("000123");
    header = import_testing::BatchHeader();
    c.change(r, header);
    const std::string line = Line(r);
    ASSERT_EQ(line.size(), 1279u) << c.what;
    EXPECT_EQ(Slot(line, c.pos, c.width), c.expected) << c.what;
  }
}

// ---- the run over a fixture batch -----------------------------------------------------------------

class ExportRunTest : public ::testing::Test {
 protected:
  // The folders and the state table must exist before a test opens a batch or makes an exporter.
  // The state lookup is a static setting of TVorelFile, shared by all tables of the process, so
  // the destructor has to put it back.
  ExportRunTest() : scoped_(dialogs) {
    fs::create_directories(data());
    fs::create_directories(tables());
    EXPECT_TRUE(WriteFileAtomically(tables() / "States03.txt", import_testing::kStates));
    TVorelFile::SetHeaderStateLookup({true, tables().string()});
    header = import_testing::BatchHeader();
  }
  ~ExportRunTest() override {
    // The tables go while the lookup is still set, and the lookup is emptied afterwards. Left in
    // place, it would point later tests at this test's folder.
    ai.reset();
    main.reset();
    TVorelFile::SetHeaderStateLookup({});
  }

  fs::path data() const { return dir.path() / "Data"; }
  fs::path tables() const { return dir.path() / "Tables"; }
  fs::path TablePath() const { return data() / (std::string(kBatch) + ".DBF"); }
  fs::path Eex() const { return data() / (std::string(kBatch) + ".EEX"); }

  // The batch with both tables open: main rows and additional-information rows.
  void MakeBatch(const std::vector<CertRecord>& rows, const std::vector<CertRecord>& aiRows = {}) {
    main = std::make_unique<TVorelFile>(code, std::string(kBatch) + ".DBF", data(), kMainFile);
    // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
    // whatever was built so far.
    ASSERT_TRUE(main->IsOpen());
    for (const CertRecord& r : rows) ASSERT_EQ(main->Append(r), 0);
    if (aiRows.empty()) {
      // Without additional rows the object is built without a file name, so no EXPORT1A.DBF
      // belongs to the batch and the export makes a single pass with no separator.
      ai = std::make_unique<TVorelFile>(code, data(), kMainFile);
    } else {
      ai = std::make_unique<TVorelFile>(code, std::string(kBatch) + "A.DBF", data(), kMainFile);
      for (const CertRecord& r : aiRows) ASSERT_EQ(ai->Append(r), 0);
    }
    // Tag 1 puts the rows in order of certificate number, whatever order they were appended in.
    // ExportFile selects it again at the start of each pass that has rows.
    main->SelectTag(1);
  }
  // Makes certificates 000001 to n. The first aiRows of those numbers also get a row in the
  // additional-information table, so the same number can stand in both.
  void MakeNumberedBatch(int n, int aiRows = 0) {
    std::vector<CertRecord> rows, ais;
    for (int i = 1; i <= n; ++i) {
      // Room for six digits and the closing zero, with one character to spare.
      char cert[8];
      std::snprintf(cert, sizeof cert, "%06d", i);
      rows.push_back(Certificate(cert));
      if (i <= aiRows) ais.push_back(Certificate(cert));
    }
    MakeBatch(rows, ais);
  }

  // Runs one export with a new exporter and collects its action log lines, which add up over
  // repeated calls. False means that no file of this run took its place.
  bool Export() {
    auto e = Exporter(record, header, tables());
    e->SetActionLog([this](const std::string& text) { log.push_back(text); });
    return e->ExportFile(*main, TablePath().string(), *ai);
  }

  // Splits at CR LF. A file that ends in CR LF gives no empty last entry, while a tail without one
  // is marked so that no comparison can match it: "A\r\nB" gives "A" and "B<no line end>".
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
  // The certificate numbers of the lines, the separator as "***".
  std::vector<std::string> Numbers() const {
    // The separator is known by its leading asterisks. In the other lines the certificate number
    // stands at positions 6 to 11, after the data year and the state letters.
    std::vector<std::string> out;
    for (const std::string& line : Lines(Eex())) out.push_back(line.rfind("***", 0) == 0 ? "***" : line.substr(6, 6));
    return out;
  }
  // Reads the row into a record of its own, so the fixture's working record is left alone. The
  // stored flags are signed; they are returned unsigned for comparison with the bit masks.
  uint32_t Flags(TVorelFile& file, const std::string& cert) {
    CertRecord r;
    EXPECT_EQ(file.Seek(r, cert), 0) << cert;
    return static_cast<uint32_t>(r.flags);
  }
  // The log line of a successful run. A failed run starts with the same text but goes on with "--
  // failed:" instead of the path.
  std::string LogLine() const { return "File|Export " + Eex().string(); }

  // The fixture batch of the golden file: certificates appended out of order, a deleted one, edge
  // cases of the fields, and additional-information rows (one of them without a main row).
  void MakeGoldenBatch() {
    CertRecord second = Certificate("000002");
    second.sex = "M";
    // The tab, the carriage return and the line feed are all dropped without a blank in their
    // place, so the line is exported as ACUTEMYOCARDIALINFARCTION.
    second.lines[0].text = "ACUTE\tMYOCARDIAL\r\nINFARCTION";
    second.lines[2].text = "";
    second.lines[3].text = "";
    second.dateOfInjury = "  /  /    ";
    second.timeOfInjury = "  :  ";
    second.timeOfInjuryUnit = "";
    second.placeOfInjury = "";
    second.placeOfInjuryCode = "";
    second.injuryDescription = "";
    second.mannerOfDeath = "N";
    second.additionalInfo = "";
    second.SetFlag(kCertIncomplete, true);
    second.SetFlag(kCertContinuedIc, true);
    CertRecord third = Certificate("000003");
    third.dateOfDeath = "99/99/9999";
    third.age = "";
    third.ageUnit = "UNKNOWN";
    // Thirty characters fill the state data slot, so the last position of the line holds a Z and
    // no point is put there.
    third.additionalInfo = std::string(30, 'Z');
    third.SetFlag(kCertContinuedId, true);
    // This row shares its number with a main row but has other texts, which tells in the golden
    // file which table a line came from.
    CertRecord thirdAi = Certificate("000003");
    thirdAi.lines[0].text = "AMENDED: FALL FROM ROOF";
    thirdAi.additionalInfo = "AMENDED BY CERTIFIER";
    // Neither table is filled in number order, so the order of the golden file has to come from
    // the tag. Number 000009 has no main row and must be exported all the same.
    MakeBatch({third, Certificate("000001"), Certificate("000004"), second}, {Certificate("000009"), thirdAi});
    // A deleted row is neither written nor counted: the gauge runs to 3, though four rows were
    // appended.
    ASSERT_EQ(main->Delete("000004"), 0);
    main->SelectTag(1);
  }

  TestFolder dir;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped_;
  FakeProgress progress;
  // Declared before the tables that are opened through it, so it is destroyed after them.
  xbase::Code4 code;
  std::unique_ptr<TVorelFile> main;
  std::unique_ptr<TVorelFile> ai;
  CertRecord record;
  HeaderRecord header;
  std::vector<std::string> log;
};

TEST_F(ExportRunTest, GoldenFileWithAdditionalInformation) {
  MakeGoldenBatch();
  ASSERT_TRUE(Export());
  EXPECT_EQ(FileBytes(Eex()), FileBytes(fs::path(PLOX_SOURCE_DIR) / "entry/batchfiles/testdata/EXPORT1.EEX"));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002", "000003", "***", "000003", "000009"}));
  // Index 3 follows the three live main rows at 0 to 2.
  EXPECT_EQ(Lines(Eex())[3], "***  Additional Information Follows");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Export Complete"});
  EXPECT_EQ(log, std::vector<std::string>{LogLine()});
  // Bit 7 on every row written, in the table of its pass; the other bits as they were.
  for (const char* cert : {"000001", "000002", "000003"}) EXPECT_NE(Flags(*main, cert) & kCertExported, 0u) << cert;
  for (const char* cert : {"000003", "000009"}) EXPECT_NE(Flags(*ai, cert) & kCertExported, 0u) << cert;
  // Compared whole, not masked: the export must add its own bit and leave the two marks the row
  // already had.
  EXPECT_EQ(Flags(*main, "000002"), static_cast<uint32_t>(kCertIncomplete | kCertContinuedIc | kCertExported));
  // The gauge: its title, and each pass counting against its own table.
  EXPECT_EQ(progress.Record().captions, std::vector<std::string>{"Exporting file EXPORT1.DBF (ESC to Exit)"});
  // The title is set once, in the first pass, but the count starts again at 1 for the additional
  // rows and runs against their own total.
  EXPECT_EQ(progress.Texts(), (std::vector<std::string>{
                                  "CERT# 000001    Record # 00001 of 00003",
                                  "CERT# 000002    Record # 00002 of 00003",
                                  "CERT# 000003    Record # 00003 of 00003",
                                  "CERT# 000003    Record # 00001 of 00002",
                                  "CERT# 000009    Record # 00002 of 00002",
                              }));
}

TEST_F(ExportRunTest, NoAdditionalInformationNoSeparator) {
  MakeNumberedBatch(3);
  ASSERT_TRUE(Export());
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002", "000003"}));
  for (const std::string& line : Lines(Eex())) EXPECT_EQ(line.size(), 1279u);
}

TEST_F(ExportRunTest, AnAdditionalInformationTableWithoutLiveRowsIsNoSecondPass) {
  // The additional table is open but has no live row after the deletion. Being open is not enough
  // for a second pass, and the separator depends on the same condition.
  MakeNumberedBatch(2, 1);
  ASSERT_EQ(ai->Delete("000001"), 0);
  ASSERT_TRUE(Export());
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002"}));
}

TEST_F(ExportRunTest, AnEmptyBatchGivesAnEmptyFile) {
  // With no live rows the loop is not entered and the run does not count as stopped, so an empty
  // file takes its place and the export reports success.
  MakeBatch({});
  ASSERT_TRUE(Export());
  EXPECT_TRUE(fs::exists(Eex()));
  EXPECT_EQ(FileBytes(Eex()), "");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Export Complete"});
}

TEST_F(ExportRunTest, ExportingTwiceGivesTheSameFile) {
  // The exported mark has no slot in the line, so the marks set by the first run cannot change the
  // bytes of the second.
  MakeGoldenBatch();
  ASSERT_TRUE(Export());
  const std::string first = FileBytes(Eex());
  ASSERT_TRUE(Export());
  EXPECT_EQ(FileBytes(Eex()), first);
  EXPECT_EQ(log, (std::vector<std::string>{LogLine(), LogLine()}));
  for (const char* cert : {"000001", "000002", "000003"}) EXPECT_NE(Flags(*main, cert) & kCertExported, 0u) << cert;
}

TEST_F(ExportRunTest, AnEarlierFileOfAnyLetterCaseIsReplaced) {
  MakeNumberedBatch(2);
  // Where file names are case-sensitive, this is a different name from EXPORT1.EEX and both could
  // exist side by side. The export must remove it and leave one file.
  ASSERT_TRUE(WriteFileAtomically(data() / "export1.eex", "old\r\n"));
  ASSERT_TRUE(Export());
  EXPECT_FALSE(fs::exists(data() / "export1.eex"));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002"}));
}

TEST_F(ExportRunTest, CancelKeepsTheLinesWrittenTheSeparatorAndTheLog) {
  // With 10 rows the gauge stands at 10 percent per row, so the fourth sets it to 40. Cancel is
  // asked at the top of the loop, after a row has been written and marked. The separator still
  // follows, but the second pass finds the run cancelled and writes no rows. Unlike the program's
  // end, Cancel lets the file take its place and returns true.
  MakeNumberedBatch(10, 4);
  // Cancel pressed while the fourth certificate is shown: its line is written, then the run stops.
  progress.CancelWhen([](const FakeProgressRecord& r) { return !r.positions.empty() && r.positions.back() >= 40; });
  ASSERT_TRUE(Export());
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"000001", "000002", "000003", "000004", "***"}));
  EXPECT_NE(Flags(*main, "000004") & kCertExported, 0u);
  // The fifth row was already read when the loop stopped, but rows are marked after their line is
  // written, so it stays unmarked.
  EXPECT_EQ(Flags(*main, "000005") & kCertExported, 0u);
  EXPECT_EQ(Flags(*ai, "000001") & kCertExported, 0u);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Export Complete"});
  EXPECT_EQ(log, std::vector<std::string>{LogLine()});
}

TEST_F(ExportRunTest, AFileThatCannotBeCreatedEndsSilently) {
  MakeNumberedBatch(2);
  // Export() passes the fixture's own path, so these runs need an exporter of their own. A missing
  // folder stops the run when the output is opened, a blank path even earlier. Both come before
  // any row is read, so there is no mark to take back.
  auto e = Exporter(record, header, tables());
  e->SetActionLog([this](const std::string& text) { log.push_back(text); });
  EXPECT_FALSE(e->ExportFile(*main, (data() / "missing" / "EXPORT1.DBF").string(), *ai));
  EXPECT_FALSE(e->ExportFile(*main, "  ", *ai));
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Flags(*main, "000001") & kCertExported, 0u);
}

TEST_F(ExportRunTest, AFailedRenameKeepsTheEarlierFileAndSaysSo) {
  MakeNumberedBatch(2);
  // A folder stands under the export file's name: the complete file cannot take it.
  fs::create_directories(Eex() / "in the way");
  // Both lines are written and both rows marked before the rename fails, so this run has to undo
  // its marks after the writing itself went well.
  EXPECT_FALSE(Export());
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  // The text in the parentheses comes from the file's own error, so just the part before it is
  // compared.
  EXPECT_EQ(dialogs.Texts()[0].rfind("The export file " + Eex().string() + " could not be written (", 0), 0u)
      << dialogs.Texts()[0];
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("File|Export -- failed: the export file " + Eex().string() + " could not be written (", 0), 0u)
      << log[0];
  for (const char* cert : {"000001", "000002"}) EXPECT_EQ(Flags(*main, cert) & kCertExported, 0u) << cert;
  EXPECT_TRUE(fs::is_directory(Eex() / "in the way"));
  // The temporary name contains "tmp$"; a discarded file must not stay behind in the data folder.
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
  }
}

// A drive that fills while the export is written: the earlier file stays, and every row that
// the run marked as exported loses that mark again (a row marked by an earlier export keeps its
// own).
TEST_F(ExportRunTest, AFailedWriteKeepsTheEarlierFileAndTakesBackEveryMarkItSet) {
  // The tables keep their writes in memory, so that only the export file meets the size limit.
  xbase::code4optimizeWrite(code, 1);
  // The file would take 300 lines of 1279 + 2 bytes, 384,300 in all, well over the limit of
  // 196,608 set below. About half of the lines fit, so many rows carry the mark when the write
  // fails.
  MakeNumberedBatch(300);
  CertRecord before;
  ASSERT_EQ(main->Seek(before, "000002"), 0);
  // The bit is added to the flags the row has. The export finds it set and leaves the row out of
  // the list it restores from, so the mark survives the undoing.
  ASSERT_EQ(main->UpdateFlags("000002", before.flags | static_cast<int32_t>(kCertExported)), 0);
  ASSERT_TRUE(WriteFileAtomically(Eex(), "earlier\r\n"));
  // The size limit and the ignored signal hold for a whole process, so the export and the checks
  // of its rows run inside the child. The number returned names the check that failed; 0 means
  // that all held.
  const int rc = InChild([&] {
    // Writes past 192 KB fail: the 300 lines of the export do not fit.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 192u << 10;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    if (Export()) return 1;
    if (dialogs.Texts().size() != 1 || dialogs.Texts()[0].rfind("The export file " + Eex().string(), 0) != 0 ||
        !dialogs.Texts()[0].ends_with("). The earlier export file was kept.")) {
      return 2;
    }
    if (log.size() != 1 || log[0].rfind("File|Export -- failed: the export file " + Eex().string(), 0) != 0) return 3;
    // No row of this run keeps the mark; the one an earlier export set stays.
    for (int i = 1; i <= 300; ++i) {
      char cert[8];
      std::snprintf(cert, sizeof cert, "%06d", i);
      // Compares two truths: whether the row is marked and whether it is row 2. A difference
      // either way is a failure, be it a mark left behind or the earlier one lost.
      if (((Flags(*main, cert) & kCertExported) != 0) != (i == 2)) return 5;
    }
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(FileBytes(Eex()), "earlier\r\n");
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
  }
}

// ---- the round trip through the import ------------------------------------------------------------

// Every field of a record, one "NAME=value" line each, without the blanks that pad them.
std::string Describe(CertRecord r) {
  // Both sides of a comparison go through here, so blanks that a table adds to fill its fields
  // make no difference.
  r = WithoutPadding(r);
  std::string out;
  auto add = [&](const char* name, std::string_view value) { out += std::string(name) + "=" + std::string(value) + "\n"; };
  add("CERT_NMB", r.certNumber), add("ACTIVITY", r.activity), add("ATTR_BYTE", std::to_string(r.flags));
  add("AGE", r.age), add("UNIT", r.ageUnit), add("D_OF_DEATH", r.dateOfDeath), add("SEX", r.sex);
  add("TOB_USE", r.tobaccoUse), add("IF_FEMALE", r.pregnancy), add("MAN_OF_D", r.mannerOfDeath);
  add("D_OF_SUR", r.dateOfSurgery), add("AUT_PERF", r.autopsyPerformed), add("AUT_FIND", r.autopsyFindings);
  add("CERTIFIER", r.certifier);
  for (int i = 0; i < 5; ++i) {
    add(("DESCR_LIN" + std::to_string(i + 1)).c_str(), r.lines[i].text);
    add(("DURATION" + std::to_string(i + 1)).c_str(), r.lines[i].duration);
  }
  add("D_OF_INJ", r.dateOfInjury), add("PLAC_OF_IN", r.placeOfInjury), add("I_PLAC_CD", r.placeOfInjuryCode);
  add("I_AT_W_CD", r.injuryAtWork), add("INJ_DESCR", r.injuryDescription), add("TRANS_INJ", r.transportInjury);
  add("INJ_TIME", r.timeOfInjury), add("TIME_UNIT", r.timeOfInjuryUnit), add("ADDT_INF", r.additionalInfo);
  add("IND", r.industry), add("OCC", r.occupation), add("ED", r.education), add("VRL100", r.codedEntity);
  add("FEMEDIT_F", r.femeditF), add("AUXFILE", r.auxFile);
  return out;
}

// What the import gives back of any exported row: the state data padded to its 30 characters
// with the "." of position 1278 in place of a last blank; only the flags of the five marks; no
// place-of-injury code (the import reads it only to fill an empty place text); no fields that
// the layout does not carry (occupation, industry, education, the coded string, the duration of
// Part II).
CertRecord AsReimported(CertRecord r) {
  r = WithoutPadding(r);
  // Cut first, then filled, then closed with the point: "COUNTY 17" becomes 9 characters, 20
  // blanks and ".", and empty data becomes 29 blanks and ".". The closing point keeps the blanks
  // before it from being trimmed as padding.
  std::string state = r.additionalInfo.Str().substr(0, 30);
  state.resize(30, ' ');
  if (state.back() == ' ') state.back() = '.';
  r.additionalInfo = state;
  // Drops the exported mark as well, which the original rows carry by the time they are compared.
  r.flags &= static_cast<int32_t>(kCertIncomplete | kCertContinuedIb | kCertContinuedIc | kCertContinuedId |
                                  kCertContinuedPartII);
  r.placeOfInjuryCode.Clear();
  r.industry.Clear(), r.occupation.Clear(), r.education.Clear(), r.codedEntity.Clear(), r.lines[4].duration.Clear();
  return r;
}

TEST_F(ExportRunTest, RoundTripThroughTheImportGivesEveryFieldBack) {
  // The first change is made before the row is stored, the second to the expected record after
  // AsReimported. A case whose loss AsReimported already covers has "none" as its second change.
  struct Case {
    const char* what;
    void (*stored)(CertRecord&);      // the row as the batch holds it
    void (*reimported)(CertRecord&);  // what the import changes beyond AsReimported
  };
  auto none = [](CertRecord&) {};
  // The line carries the month and day of death but not the year, so 99/99/9999 comes back with
  // the data year, 2003. An empty place text is filled from its code, "E" giving HOSPITAL. The
  // literal "\xC9" "E" is split because a hexadecimal escape would otherwise take the E as another
  // digit.
  const Case cases[] = {
      {"every field as it stands", none, none},
      {"occupation, industry, education and the coded string are not in the layout",
       [](CertRecord& r) { r.occupation = "FARMER", r.industry = "AGRICULTURE", r.education = "12", r.lines[4].duration = "YEARS"; },
       none},
      {"a tab in a cause line is lost", [](CertRecord& r) { r.lines[0].text = "CARDIAC\tARREST"; },
       [](CertRecord& r) { r.lines[0].text = "CARDIACARREST"; }},
      {"control characters of every text are lost",
       [](CertRecord& r) { r.certifier = "DR\rOWEN", r.placeOfInjury = "BA\nRN", r.lines[1].duration = "1\vHOUR"; },
       [](CertRecord& r) { r.certifier = "DROWEN", r.placeOfInjury = "BARN", r.lines[1].duration = "1HOUR"; }},
      {"lower case comes back in capitals", [](CertRecord& r) { r.certifier = "Dr Orwin", r.lines[1].text = "pneumonia"; },
       [](CertRecord& r) { r.certifier = "DR ORWIN", r.lines[1].text = "PNEUMONIA"; }},
      {"bytes outside the printable range come back as blanks", [](CertRecord& r) { r.certifier = "DR REN\xC9" "E"; },
       [](CertRecord& r) { r.certifier = "DR REN E"; }},
      {"the first apostrophe of the free texts is lost",
       [](CertRecord& r) { r.lines[0].text = "O'BRIEN'S DISEASE", r.lines[4].text = "DOWN'S", r.injuryDescription = "HIT BY A NEIGHBOR'S CAR"; },
       [](CertRecord& r) { r.lines[0].text = "OBRIEN'S DISEASE", r.lines[4].text = "DOWNS", r.injuryDescription = "HIT BY A NEIGHBORS CAR"; }},
      {"blanks before a cause line are lost", [](CertRecord& r) { r.lines[2].text = "  SEPSIS"; },
       [](CertRecord& r) { r.lines[2].text = "SEPSIS"; }},
      {"the unknown date of death takes the data year", [](CertRecord& r) { r.dateOfDeath = "99/99/9999"; },
       [](CertRecord& r) { r.dateOfDeath = "99/99/2003"; }},
      {"an empty place text comes back from its code", [](CertRecord& r) { r.placeOfInjury = "", r.placeOfInjuryCode = "E"; },
       [](CertRecord& r) { r.placeOfInjury = "HOSPITAL"; }},
      {"only the five marks of the flags come back",
       [](CertRecord& r) { r.flags = static_cast<int32_t>(kCertRejected | kCertContinuedIb | kCertContinuedIc | kCertContinuedId | kCertEdited | kCertIncomplete | kCertWritten10N | kCertProcessed | kCertContinuedPartII | kCertReview); },
       none},
      {"empty state data comes back as a point", [](CertRecord& r) { r.additionalInfo = ""; }, none},
      {"state data of 30 characters comes back whole", [](CertRecord& r) { r.additionalInfo = std::string(30, 'Z'); }, none},
      {"no injury", [](CertRecord& r) {
         // The empty masks are exported as blanks and must compare equal to the stored masks after
         // the import. The place code is emptied too, since the import would otherwise fill the
         // place text from it.
         r.dateOfInjury = "  /  /    ", r.timeOfInjury = "  :  ", r.timeOfInjuryUnit = "", r.placeOfInjury = "";
         r.placeOfInjuryCode = "", r.injuryDescription = "", r.injuryAtWork = "", r.transportInjury = "", r.mannerOfDeath = "N";
       }, none},
      {"the unknown age", [](CertRecord& r) { r.age = "", r.ageUnit = "UNKNOWN"; }, none},
      {"an age in days and a morning hour", [](CertRecord& r) { r.age = "3", r.ageUnit = "DAYS", r.timeOfInjury = "12:30", r.timeOfInjuryUnit = "A"; }, none},
  };
  std::vector<CertRecord> rows, aiRows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    char cert[8];
    std::snprintf(cert, sizeof cert, "%06zu", i + 1);
    CertRecord r = Certificate(cert);
    cases[i].stored(r);
    rows.push_back(r);
  }
  // Additional-information rows: an amended certificate, and one without a main row.
  CertRecord amended = Certificate("000002");
  amended.lines[0].text = "AMENDED: CARDIAC ARREST";
  // The numbers of the main rows count up from 000001 by case, so 000099 stays clear of them and
  // has no main row.
  aiRows = {amended, Certificate("000099")};
  MakeBatch(rows, aiRows);
  ASSERT_TRUE(Export());
  // Lets go of the additional table, which is opened again further down to read the originals. The
  // main table stays open for the comparison.
  ai.reset();

  // The file imported into a new batch of the data folder.
  xbase::Code4 code2;
  TVorelFile newMain(code2, data(), kMainFile);
  TVorelFile newAi(code2, "ROUND01A.DBF", data(), kMainFile);
  CertRecord importRecord;
  HeaderRecord importHeader;
  TImportExport importer(tables().string());
  // A fixed day keeps the import from depending on the clock.
  importer.SetToday([] { return std::string("06152010"); });
  importer.SetWorkingRecords(&importRecord, &importHeader);
  ASSERT_GE(importer.ImportE10File(newMain, (data() / "ROUND01.DBF").string(), newAi, Eex().string()), 1);
  // The header comes back from the first line.
  EXPECT_EQ(importHeader.dataYear, "2003");
  EXPECT_EQ(importHeader.alphaState, "AD");
  // The exported line carries the letters AD but no state number, so the import has to look the
  // number up.
  EXPECT_EQ(importHeader.numericState, "60");
  EXPECT_EQ(importHeader.coderStatus, "2");
  EXPECT_EQ(importHeader.lot, "0042");
  EXPECT_EQ(importHeader.section, "1");
  EXPECT_EQ(importHeader.shipment, "007");

  // Both tables are closed before they are opened again by name, so the checks read what reached
  // the files and not what the importer still held.
  EXPECT_EQ(newMain.Close(), 0);
  EXPECT_EQ(newAi.Close(), 0);
  TVorelFile back(code2, "ROUND01.DBF", data(), kMainFile);
  ASSERT_TRUE(back.IsOpen());
  ASSERT_EQ(back.Count(kCountLive), static_cast<long>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The original is read from the old table instead of taken from the list of rows, so it has
    // passed through the same kind of storage as the imported one.
    CertRecord original, imported;
    const std::string cert = rows[i].certNumber.Str();
    ASSERT_EQ(main->Seek(original, cert), 0);
    ASSERT_EQ(back.Seek(imported, cert), 0) << cases[i].what;
    // The general losses come first, then the case's own. The other way round, AsReimported could
    // undo what the case expects, as it rewrites the state data and the flags.
    CertRecord expected = AsReimported(original);
    cases[i].reimported(expected);
    EXPECT_EQ(Describe(imported), Describe(expected)) << cases[i].what;
  }
  TVorelFile backAi(code2, "ROUND01A.DBF", data(), kMainFile);
  TVorelFile oldAi(code, std::string(kBatch) + "A.DBF", data(), kMainFile);
  ASSERT_EQ(backAi.Count(kCountLive), 2);
  // Neither row needs a change beyond AsReimported. Number 000002 also exists in the main table
  // with other texts, so a row filed in the wrong table would show here.
  for (const char* cert : {"000002", "000099"}) {
    CertRecord original, imported;
    ASSERT_EQ(oldAi.Seek(original, cert), 0);
    ASSERT_EQ(backAi.Seek(imported, cert), 0);
    EXPECT_EQ(Describe(imported), Describe(AsReimported(original))) << cert;
  }
}

}  // namespace
}  // namespace plox
