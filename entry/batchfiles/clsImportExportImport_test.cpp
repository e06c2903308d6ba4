// The import run over real files: the sample state input file into a new batch, the refusals of
// the set-up, the header checks, the separator, Cancel, and the leftover files of a batch name.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/base/MessagePump.h"
#include "common/base/ProgressDialog.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/batchfiles/import_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using import_testing::ValidLine;
using tables_testing::FileBytes;
using tables_testing::WithoutPadding;
using tables_testing::WriteText;

// The path hangs off PLOX_SOURCE_DIR, so the sample is found whatever folder the test runs from.
// The test copies it into its own inbox and uses this path again afterwards to compare the batch's
// copy byte for byte.
std::string SamplePath() { return std::string(PLOX_SOURCE_DIR) + "/sample/data/SAMPLE1.E10"; }

// Each test gets its own folder with Data, Tables and Inbox below it. Inputs normally start in
// Inbox, so a file of the same name in Data shows that the run copied it. Dialogs are faked, which
// lets a test read the texts an operator would have seen, and the action log is collected in
// memory.
class ImportRunTest : public ::testing::Test {
 protected:
  // scoped_ takes dialogs by name here, which works because members are built in order of
  // declaration and scoped_ is declared last. It also goes first on destruction, while dialogs
  // still exists.
  ImportRunTest() : scoped_(dialogs) {
    fs::create_directories(data());
    fs::create_directories(tables());
    fs::create_directories(inbox());
    WriteText(tables() / "States03.txt", std::string(import_testing::kStates));
    // This lookup is a static setting of TVorelFile and outlives the fixture, so the destructor
    // sets it back to an empty one. Without that the next test would look for states in a folder
    // of this one.
    TVorelFile::SetHeaderStateLookup({true, tables().string()});
  }
  ~ImportRunTest() override {
    // The order matters: both record files were built on code, so they go before code4initUndo
    // ends it. Left to the members' own destruction they would go after the undo.
    ai.reset();
    main.reset();
    xbase::code4initUndo(code);
    TVorelFile::SetHeaderStateLookup({});
  }

  fs::path data() const { return dir.path() / "Data"; }
  fs::path tables() const { return dir.path() / "Tables"; }
  fs::path inbox() const { return dir.path() / "Inbox"; }

  // The input file `name` in the inbox, its lines each ended by CR LF.
  std::string Input(const std::string& name, const std::vector<std::string>& lines) {
    // An empty list gives a file of no bytes, while a list holding one empty string gives a bare
    // CR LF. The last line gets its line end too, so an input that must end without one is written
    // with WriteText directly.
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    WriteText(inbox() / name, bytes);
    return (inbox() / name).string();
  }

  // The import as the command runs it: the main record file built for the data folder without a
  // table, the additional-information record file opened (and so created) beforehand.
  int Import(const std::string& inputPath, const std::string& batch) {
    // Both files of an earlier run in the same test are dropped before new ones are made.
    // Assigning from make_unique alone would build the new object while the old one still held its
    // table. The results seen here are 0 for a refusal, 1 for a run without errors and 2 for a run
    // with something in the listing, a Cancel and a failed flush included.
    ai.reset();
    main.reset();
    main = std::make_unique<TVorelFile>(code, data(), kMainFile);
    // The additional-information table carries the batch name plus an A, so batch SAMPLE1 has
    // SAMPLE1A.DBF beside SAMPLE1.DBF.
    ai = std::make_unique<TVorelFile>(code, batch + "A.DBF", data(), kMainFile);
    TImportExport ie(tables().string());
    // Today is pinned to June 15, 2010, so the data year check has a fixed upper end: 2010 is this
    // year and 2011 is refused, whenever the test runs.
    ie.SetToday([] { return std::string("06152010"); });
    ie.SetWorkingRecords(&record, &header);
    // Entries pile up over several imports in one test, since Import does not clear the log. A
    // check for an empty log therefore speaks for the runs before it as well.
    ie.SetActionLog([this](const std::string& text) { log.push_back(text); });
    return ie.ImportE10File(*main, (data() / (batch + ".DBF")).string(), *ai, inputPath);
  }

  // Reads the live rows in the order First and Next give them. A count of zero or below returns an
  // empty list before First is called, and Next ends the loop with its first non-zero result.
  // Padding is taken off each row so that expected values can be written without trailing blanks.
  static std::vector<CertRecord> Rows(TVorelFile& file) {
    std::vector<CertRecord> rows;
    if (file.Count(kCountLive) <= 0) return rows;
    CertRecord r;
    file.First(r);
    rows.push_back(WithoutPadding(r));
    while (file.Next(r) == 0) rows.push_back(WithoutPadding(r));
    return rows;
  }

  // One row in a few fields: number|age|unit|sex|death|Ia|manner|injury|time unit|place|tobacco|
  // autopsy|flags.
  static std::string Summary(const CertRecord& r) {
    // The time and its unit are joined by a blank even when one is missing: 15:30 with M gives
    // "15:30 M", a blank time with its colon gives "  : ", and a demographic row with no time at
    // all gives a single blank. The two autopsy answers stand together without a separator, so NN
    // is two fields.
    return r.certNumber.Str() + "|" + r.age.Str() + "|" + r.ageUnit.Str() + "|" + r.sex.Str() + "|" +
           r.dateOfDeath.Str() + "|" + r.lines[0].text.Str() + "|" + r.mannerOfDeath.Str() + "|" +
           r.dateOfInjury.Str() + "|" + r.timeOfInjury.Str() + " " + r.timeOfInjuryUnit.Str() + "|" +
           r.placeOfInjury.Str() + "|" + r.tobaccoUse.Str() + "|" + r.autopsyPerformed.Str() +
           r.autopsyFindings.Str() + "|" + std::to_string(r.flags);
  }
  static std::vector<std::string> Summaries(TVorelFile& file) {
    std::vector<std::string> out;
    for (const CertRecord& r : Rows(file)) out.push_back(Summary(r));
    return out;
  }

  // The listing has one fixed name in the data folder and each run writes it anew, so this gives
  // the listing of the latest import. The copy under the batch name with .IEL is the one that
  // stays apart per batch.
  std::string Listing() const { return FileBytes(data() / "VRLLOAD.RPT"); }
  // The title stands between 25 blanks on each side, followed by an empty line. A run without
  // errors leaves exactly this text, so a listing equal to the heading means nothing was reported.
  static std::string Heading() {
    return std::string(25, ' ') + "OmniVOREL Import Error Listing" + std::string(25, ' ') + "\r\n\r\n";
  }

  // dir is declared first and so is destroyed last, after the members that work with files in it.
  TestFolder dir;
  FakeUserDialogs dialogs;
  xbase::Code4 code;
  std::unique_ptr<TVorelFile> main;
  std::unique_ptr<TVorelFile> ai;
  CertRecord record;
  HeaderRecord header;
  std::vector<std::string> log;

 private:
  ScopedUserDialogs scoped_;
};

// The sample covers repaired, refused and additional-information lines in one run, so the result
// is 2 although 29 certificates are stored. The checks go from the two tables to the listing, the
// header file, the copied input, the closing message and the log.
TEST_F(ImportRunTest, TheSampleFileImportsIntoANewBatch) {
  fs::copy_file(SamplePath(), inbox() / "SAMPLE1.E10");
  const std::string input = (inbox() / "SAMPLE1.E10").string();
  ASSERT_EQ(Import(input, "SAMPLE1"), 2);

  // Rows hold the values after repair. Certificate 000115 has its age changed to 999 UNKNOWN,
  // 000116 a blank manner of death, 000117 the injury date 99/99/9999 and 000106 the place HOME
  // converted from a code. Lines refused outright, such as 12A456, 000111 and the blank 000114,
  // have no row.
  const std::vector<std::string> rows = {
      "000101|67|YEARS|M|01/04/2003|ACUTE MYOCARDIAL INFARCTION|N|  /  /|  : ||Y|NN|0",
      "000102|82|YEARS|F|01/09/2003|PNEUMONIA|N|  /  /|  : ||N|NN|0",
      "000103|59|YEARS|M|01/15/2003|LUNG CANCER|N|  /  /|  : ||Y|YY|0",
      "000104|74|YEARS|F|01/22/2003|CONGESTIVE HEART FAILURE|N|  /  /|  : ||N|NN|0",
      "000105|23|YEARS|M|02/03/2003|DROWNING|A|02/03/2003|15:30 M|MILLPOND AT FENWICK PARK|N|NN|0",
      "000106|88|YEARS|F|02/15/2003|HIP FRACTURE|A|02/01/2003|09:30 A|HOME|N|NN|0",
      "000107|71|YEARS|M|02/20/2003|STROKE|N|  /  /|  : ||N|NN|0",
      "000108|11|MONTHS|F|02/27/2003|SEPSIS|N|  /  /|  : ||N|NN|0",
      "000109|3|DAYS|M|03/02/2003|SEPSIS|N|  /  /|  : ||N|NN|0",
      "000115|999|UNKNOWN|F|03/12/2003|RENAL FAILURE|N|  /  /|  : ||N|NN|0",
      "000116|54|YEARS|M|03/14/2003|SEPSIS||  /  /|  : ||N|NN|0",
      "000117|33|YEARS|M|03/18/2003|HEAD INJURY|A|99/99/9999|22:00 M|STAIRWELL|N|NN|0",
      "000118|69|YEARS|F|03/21/2003|BOWEL OBSTRUCTION|N|  /  /|  : ||N|NN|0",
      "000119|41|YEARS|M|03/24/2003|HEAD INJURY|A|03/23/2003|99:99 |BARN|N|NN|0",
      "000120|90|YEARS|F|03/27/2003|DEMENTIA|N|  /  /|  : ||N||0",
      "000121|63|YEARS|M|04/01/2003|CHRONIC OBSTRUCTIVE PULMONARY DISEASE|N|  /  /|  : |||NN|0",
      "000122|48|YEARS|M|04/03/2003|HEAD INJURY|A|04/02/2003|08:15 |ORCHARD|N|NN|0",
      "000123|19|YEARS|F|04/06/2003|HEAD INJURY|A|04/06/2003|01:40 M|STREET/HIGHWAY|N|NN|0",
      "000125|84|YEARS|F|04/10/2003|RENAL FAILURE|N|  /  /|  : ||N|NN|0",
      "000126|72|YEARS|M|99/99/9999|STROKE|N|  /  /|  : ||N|NN|0",
      "000127|68|YEARS|M|04/19/2003|CHRONIC OBSTRUCTIVE|N|  /  /|  : ||Y|NN|2",
      "000128|45|YEARS|F|04/23/2003|PENDING|P|  /  /|  : ||N|NN|32",
      "000129|27|YEARS|M|04/26/2003|GUNSHOT WOUND|H|04/26/2003|23:15 M|PARKING LOT|N|YY|0",
      "000130|58|YEARS|F|05/02/2003|BREAST CANCER|N|  /  /|  : ||N|NN|0",
      "000131|79|YEARS|M|05/06/2003|STROKE AND ATHEROSCLEROSIS|N|  /  /|  : ||N|NN|0",
      "000132|66|YEARS|F|05/09/2003|COLON CANCER|N|  /  /|  : ||N|NN|0",
      "000133|44|YEARS|M|05/14/2003|HEAD INJURY|A|05/13/2003|11:00 A|BUILDING SITE|N|NN|0",
      "000134|31|YEARS|M|05/20/2003|COCAINE OVERDOSE|A|05/20/2003|  : |HOME|N|NN|0",
      "000135|80|YEARS|F|05/24/2003|RENAL FAILURE|N|  /  /|  : ||N|NN|0",
  };
  EXPECT_EQ(Summaries(*main), rows);

  // One row in full.
  CertRecord r;
  // Seek hands the record back with its padding, so it is stripped before the fields are compared.
  // The assertion stops the test on a failed Seek, because r would then not hold this certificate.
  ASSERT_EQ(main->Seek(r, "000125"), 0);
  r = WithoutPadding(r);
  EXPECT_EQ(r.lines[1].text, "ALZHEIMERS DEMENTIA");
  EXPECT_EQ(r.lines[1].duration, "YEARS");
  EXPECT_EQ(r.lines[4].text, "OBRIEN'S SYNDROME");
  EXPECT_EQ(r.certifier, "DR PELL ASHGROVE");
  EXPECT_EQ(r.dateOfSurgery, "  /  /");
  EXPECT_TRUE(r.codedEntity.Empty());

  // These numbers are in the main table too, and the two sets of values stay apart. Certificate
  // 000101 has tobacco use N here and Y in the main table, so the additional information does not
  // overwrite the main row.
  const std::vector<std::string> aiRows = {
      "000101|67|YEARS|M|01/04/2003|ACUTE MYOCARDIAL INFARCTION|N|  /  /|  : ||N|NN|0",
      "000104|74|YEARS|F|01/22/2003|CONGESTIVE HEART FAILURE|N|  /  /|  : ||N|NN|0",
      "000130|58|YEARS|F|05/02/2003|BREAST CANCER|N|  /  /|  : |||NN|0",
  };
  EXPECT_EQ(Summaries(*ai), aiRows);
  ASSERT_EQ(ai->Seek(r, "000101"), 0);
  EXPECT_EQ(WithoutPadding(r).additionalInfo, "AMENDED BY CERTIFIER");

  // Entries follow the order of the input, which is why 000130 comes after 000131: its entry
  // belongs to the additional-information part. One line can give two entries, as 12B45X does. The
  // entries add up to the 20 of the closing message, the WARNING for 000122 among them.
  const std::string listing = Heading() +
                              "Certificate 000106: Missing Place of Injury Text (converted from coded value)\r\n"
                              "Certificate 12A456: Invalid Certificate Number\r\n"
                              "Certificate 000111: Data Year and/or State Code does not match that of first record\r\n"
                              "Certificate 000112: Data Year and/or State Code does not match that of first record\r\n"
                              "Certificate 12B45X: Invalid Certificate Number\r\n"
                              "Certificate 12B45X: Data Year and/or State Code does not match that of first record\r\n"
                              "Certificate 000114: Blank Record.\r\n"
                              "Certificate 000115: Invalid Age Specification (changed to unknown)\r\n"
                              "Certificate 000116: Invalid Manner of Death (changed to blank)\r\n"
                              "Certificate 000117: Injury Date greater than Date of Death (changed to unknown)\r\n"
                              "Certificate 000118: Surgery Date greater than Date of Death (changed to unknown)\r\n"
                              "Certificate 000119: Invalid Injury Time and/or Time 'Unit' (changed to unknown)\r\n"
                              "Certificate 000120: Inconsistent or Invalid Autopsy Performed/Findings (changed to "
                              "blanks)\r\n"
                              "Certificate 000121: Invalid Tobacco Use (changed to blank)\r\n"
                              "Certificate 000122: WARNING - No time 'unit' with Time of Injury\r\n"
                              "Certificate 000123: Missing Place of Injury Text (converted from coded value)\r\n"
                              "Certificate 000126: Invalid Date of Death (changed to unknown)\r\n"
                              "Certificate : Empty or Short Line 27 Skipped\r\n"
                              "Certificate 000131: 1 Control or Non-ASCII Byte in Cause Line Ia (changed to blank)\r\n"
                              "Certificate 000130: Invalid Tobacco Use (changed to blank)\r\n";
  EXPECT_EQ(Listing(), listing);
  EXPECT_EQ(FileBytes(data() / "SAMPLE1.IEL"), listing);
  // The header file has seven lines: shipment 007, lot 0042, section 1, data year 2003, state AD,
  // coder status 2 and a closing 0. The numeric state 60 is not among them and is checked on the
  // header record.
  EXPECT_EQ(FileBytes(data() / "SAMPLE1.HDR"), "007\r\n0042\r\n1\r\n2003\r\nAD\r\n2\r\n0\r\n");
  EXPECT_EQ(header.numericState, "60");
  EXPECT_EQ(FileBytes(data() / "SAMPLE1.E10"), FileBytes(SamplePath()));  // the input is copied in

  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Import Complete, 20 Error(s).\nImport error file VRLLOAD.RPT "
                                                      "(also copied to SAMPLE1.IEL) will be displayed next."});
  // The log names the input by the path it was chosen from, in the inbox, and not the copy in the
  // data folder.
  EXPECT_EQ(log, std::vector<std::string>{"File|Import " + input + " (Errors captured in .IEL)"});
}

TEST_F(ImportRunTest, OneGoodLineGivesABatchOfOneAndNoErrors) {
  const std::string input = Input("ONELINE.E10", {ValidLine("000001").Line()});
  EXPECT_EQ(Import(input, "ONELINE"), 1);
  EXPECT_EQ(main->Count(kCountLive), 1);
  // The listing and its .IEL copy are written even when there is nothing to report. An empty
  // result is thus a file with only the heading, not a missing file.
  EXPECT_EQ(Listing(), Heading());
  EXPECT_EQ(FileBytes(data() / "ONELINE.IEL"), Heading());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Import Complete. No Errors."});
  EXPECT_EQ(log, std::vector<std::string>{"File|Import " + input + " (No Errors)"});
  EXPECT_TRUE(fs::exists(data() / "ONELINE.E10"));
}

// Each case breaks the first line of the file, since that line decides whether the import starts
// at all. A refusal must give one message and leave no batch table, listing, copied input or log
// entry. The additional-information table is not checked, because the Import helper itself opens
// it beforehand.
TEST_F(ImportRunTest, TheSetUpRefusesBeforeAnythingChanges) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
  };
  // The data year is in the first four characters and the state in the next two, so a case swaps a
  // prefix and keeps the rest. A first line of 995 characters is refused as an older
  // specification, although later lines of that length are read.
  const std::string good = ValidLine().Line();
  // The year cases sit just outside the accepted range: 1989 lies below 1990, and 2011 lies above
  // the pinned year 2010. Four blanks are refused with the same message as a year out of range.
  const Case cases[] = {
      {"short first line", {good.substr(0, 600)},
       "OmniVOREL import(input) file is not of proper length. Please check specifications."},
      {"empty file", {}, "OmniVOREL import(input) file is not of proper length. Please check specifications."},
      {"older first line", {good.substr(0, 995)},
       "OmniVOREL will not import from an older (<2003.01) input file specification. Use the 2003 formats and try "
       "again."},
      {"year before 1990", {"1989" + good.substr(4)}, "Invalid Data Year. Please check specifications."},
      {"year after this one", {"2011" + good.substr(4)}, "Invalid Data Year. Please check specifications."},
      {"blank year", {"    " + good.substr(4)}, "Invalid Data Year. Please check specifications."},
      {"unknown state", {"2003ZZ" + good.substr(6)}, "Cannot determine State Code. Please check specifications."},
  };
  for (const Case& c : cases) {
    // Earlier messages are dropped so that the comparison sees this case's text alone. The batch
    // name is the same each time, so a table left by one case would also make the next fail with
    // an "already exists" message.
    dialogs.requests.clear();
    const std::string input = Input("REFUSED.E10", c.lines);
    EXPECT_EQ(Import(input, "REFUSED"), 0) << c.what;
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_FALSE(fs::exists(data() / "REFUSED.DBF")) << c.what;
    EXPECT_FALSE(fs::exists(data() / "VRLLOAD.RPT")) << c.what;
    EXPECT_FALSE(fs::exists(data() / "REFUSED.E10")) << c.what;
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(ImportRunTest, RefusalsOfNamesAndFiles) {
  const std::string input = Input("ABCDEFG.E10", {ValidLine().Line()});
  // Both files are built without a table name and so create nothing. That is what lets the later
  // check demand an entirely empty data folder.
  main = std::make_unique<TVorelFile>(code, data(), kMainFile);
  ai = std::make_unique<TVorelFile>(code, data(), kMainFile);
  TImportExport ie(tables().string());
  // An empty input path counts as no selection and is reported as such, even though the batch name
  // given here is valid.
  EXPECT_EQ(ie.ImportE10File(*main, (data() / "ABCDEFG.DBF").string(), *ai, ""), 0);
  EXPECT_EQ(dialogs.Texts().back(), "No File Selected.");

  // A batch name that is not seven letters or digits makes no file.
  const std::pair<std::string, std::string> names[] = {
      {"AB", "AB"}, {"ABCDEFGH", "ABCDEFGH"}, {"AB..DEF", "AB"}, {"AB/CDEF", "CDEF"}, {"ABC DEF", "ABC DEF"},
      {"ABC-DEF", "ABC-DEF"}, {"ABC\\DEF", "DEF"}};
  // The name is what follows the last slash or backslash and ends at the first dot. AB/CDEF
  // therefore becomes CDEF, ABC\DEF becomes DEF, and AB..DEF becomes AB. These fail on length, as
  // does the eight-letter ABCDEFGH. "ABC DEF" and ABC-DEF have seven characters but fail on the
  // blank and the hyphen.
  for (const auto& [path, name] : names) {
    EXPECT_EQ(ie.ImportE10File(*main, (data() / (path + ".DBF")).string(), *ai, input), 0) << path;
    EXPECT_EQ(dialogs.Texts().back(),
              "The batch name " + name + " is not valid. A batch name is exactly 7 letters or digits.");
  }
  EXPECT_TRUE(fs::is_empty(data()));

  // An existing batch, in any letter case.
  WriteText(data() / "abcdefg.dbf", "x");
  // The existing file differs from the wanted one only in letter case, so a plain existence test
  // would miss it on a case-sensitive file system. The message shows the path that was asked for,
  // not the name found on disk.
  EXPECT_EQ(ie.ImportE10File(*main, (data() / "ABCDEFG.DBF").string(), *ai, input), 0);
  EXPECT_EQ(dialogs.Texts().back(), (data() / "ABCDEFG.DBF").string() + " already exists!");
  // With this file left in place the next call would be refused for the batch again and would not
  // reach the check on the input's name.
  fs::remove(data() / "abcdefg.dbf");

  // Another file of the input's name in the data folder.
  WriteText(data() / "Abcdefg.E10", "other");
  // Abcdefg.E10 and ABCDEFG.E10 count as the same name here too. The refusal must come before the
  // copy and before the table is made, so the other file keeps its content and no batch appears.
  EXPECT_EQ(ie.ImportE10File(*main, (data() / "ABCDEFG.DBF").string(), *ai, input), 0);
  EXPECT_EQ(dialogs.Texts().back(), "The .E10 import file - " + input + " - already exists in the data directory!");
  EXPECT_EQ(FileBytes(data() / "Abcdefg.E10"), "other");
  EXPECT_FALSE(fs::exists(data() / "ABCDEFG.DBF"));
}

// Here the input is already where its copy would go. The run must recognise the file as its own
// input, or it would refuse it as a name already taken. The content check shows that it is still
// whole afterwards.
TEST_F(ImportRunTest, AnInputFromTheDataFolderIsNeitherRefusedNorCopied) {
  WriteText(data() / "INDATA1.E10", ValidLine().LineWithEnd());
  EXPECT_EQ(Import((data() / "INDATA1.E10").string(), "INDATA1"), 1);
  EXPECT_EQ(FileBytes(data() / "INDATA1.E10"), ValidLine().LineWithEnd());
}

// Each name is one the run writes itself: the batch table, the header file and the listing. A copy
// of the input under that name would destroy the result, so the run's own file has to win. This is
// not counted as an error, and the result stays 1 with a bare heading in the listing.
TEST_F(ImportRunTest, AnInputNamedLikeAFileOfTheRunNeverReplacesIt) {
  for (const std::string name : {"NAMED01.DBF", "NAMED01.HDR", "VRLLOAD.RPT"}) {
    // The batch name is the same in each turn, so the table of the turn before has to go or the
    // import would be refused as existing.
    fs::remove_all(data());
    fs::create_directories(data());
    const std::string input = Input(name, {ValidLine("000001").Line(), ValidLine("000002").Line()});
    EXPECT_EQ(Import(input, "NAMED01"), 1) << name;
    EXPECT_EQ(main->Count(kCountLive), 2) << name;
    EXPECT_EQ(FileBytes(data() / "NAMED01.HDR"), "007\r\n0042\r\n1\r\n2003\r\nAD\r\n2\r\n0\r\n") << name;
    EXPECT_EQ(Listing(), Heading()) << name;
    // Closing both files first means that the count below comes from a table opened anew from disk
    // and not from the state of the import's own object. It also frees the folder for removal in
    // the next turn.
    ai.reset();
    main.reset();
    TVorelFile again(code, "NAMED01.DBF", data(), kMainFile);
    EXPECT_EQ(again.Count(kCountLive), 2) << name;
  }
}

// Bad header fields do not refuse the import. Each gets a replacement and its own warning dialog,
// but no listing entry, so the run still ends with "No Errors" and a result of 1.
TEST_F(ImportRunTest, HeaderFieldsThatAreNotValidAreReplacedWithAWarning) {
  E10LineWriter w = ValidLine();
  w.Put(e10::kCoderStatus, " ");
  w.Put(e10::kLot, "0000");
  w.Put(e10::kSection, "X");
  w.Put(e10::kShipment, "1 2");
  const std::string input = Input("WARNED1.E10", {w.Line()});
  EXPECT_EQ(Import(input, "WARNED1"), 1);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Warning: Coder Status was invalid. Changed to '0'.",
                                                       "Warning: Lot Number was invalid. Changed to '0001'.",
                                                       "Warning: Section Number was invalid. Changed to '0'.",
                                                       "Warning: Shipment Number was invalid. Changed to '001'.",
                                                       "Import Complete. No Errors."}));
  // The replacements reach the header file: shipment "1 2" became 001, lot 0000 became 0001,
  // section X became 0 and the blank coder status became 0. Year and state were valid and stay as
  // they were.
  EXPECT_EQ(FileBytes(data() / "WARNED1.HDR"), "001\r\n0001\r\n0\r\n2003\r\nAD\r\n0\r\n0\r\n");

  // Shipments that pass: a letter first, then two digits.
  for (const std::string shipment : {"A12", "901", " 12"}) {
    dialogs.requests.clear();
    w = ValidLine();
    w.Put(e10::kShipment, shipment);
    // The first character of the shipment makes the batch names distinct: SHIPA00, SHIP900 and
    // SHIPB00. The blank is swapped for a B because a batch name with a blank in it would be
    // refused before the shipment is looked at.
    const std::string name = std::string("SHIP") + (shipment[0] == ' ' ? 'B' : shipment[0]) + "00";
    Import(Input(name + ".E10", {w.Line()}), name);
    // A12 and 901 pass and give the closing message alone. The shipment with a leading blank gives
    // a warning as well, hence two texts.
    EXPECT_EQ(dialogs.Texts().size(), shipment == " 12" ? 2u : 1u) << shipment;
  }
}

// A first line of 42 characters makes the whole run demographic, announced by an information
// dialog before the load. The second line is the first with its certificate number, the six
// characters from position 6, replaced. Fields beyond the 42 characters come out empty.
TEST_F(ImportRunTest, ADemographicFileIsAnnouncedAndImported) {
  const std::string line = ValidLine("000777").Line().substr(0, 42);
  EXPECT_EQ(Import(Input("DEMOGR1.E10", {line, line.substr(0, 6) + "000778" + line.substr(12)}), "DEMOGR1"), 1);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"OmniVOREL will now import just the DEMOGRAPHIC data.",
                                                       "Import Complete. No Errors."}));
  EXPECT_EQ(dialogs.requests.front().type, DlgType::Information);
  EXPECT_EQ(Summaries(*main), (std::vector<std::string>{
                                  "000777|45|YEARS|F|03/14/2003|||  /  /| ||||0",
                                  "000778|45|YEARS|F|03/14/2003|||  /  /| ||||0",
                              }));
}

TEST_F(ImportRunTest, EndsOfTheLoad) {
  const std::string one = ValidLine("000001").Line();
  const std::string two = ValidLine("000002").Line();
  // A separator as the last line: the additional-information table is there and empty.
  EXPECT_EQ(Import(Input("ENDSEP1.E10", {one, "***  Additional Information Follows"}), "ENDSEP1"), 1);
  // The separator switches the load from the main table to the additional-information table and is
  // not itself a certificate. With nothing after it, the second table must still exist, open and
  // with no rows.
  EXPECT_EQ(main->Count(kCountLive), 1);
  EXPECT_TRUE(ai->IsOpen());
  EXPECT_EQ(ai->Count(kCountLive), 0);
  EXPECT_TRUE(fs::exists(data() / "ENDSEP1A.DBF"));

  // Empty and one-character lines at the very end end the load quietly.
  EXPECT_EQ(Import(Input("ENDEMP1.E10", {one, two, "", "x", ""}), "ENDEMP1"), 1);
  // The three trailing lines are too short to be certificates, but with no certificate after them
  // they are not listed, and the result stays 1.
  EXPECT_EQ(main->Count(kCountLive), 2);

  // A short line between certificates is listed and the load goes on; a second separator is a
  // certificate line (here of the older layout and a bad number).
  EXPECT_EQ(Import(Input("MIDEMP1.E10", {one, "x", two, "***", ValidLine("000003").Line(), "***"}), "MIDEMP1"), 2);
  EXPECT_EQ(main->Count(kCountLive), 2);
  EXPECT_EQ(ai->Count(kCountLive), 1);
  EXPECT_EQ(Listing(), Heading() + "Certificate : Empty or Short Line 2 Skipped\r\n"
                                   "Certificate : Line of 3 Characters (read as older layout)\r\n"
                                   "Certificate : Invalid Certificate Number\r\n"
                                   "Certificate : Data Year and/or State Code does not match that of first record\r\n");
}

TEST_F(ImportRunTest, CancelKeepsTheCertificatesLoadedSoFar) {
  std::vector<std::string> lines;
  // The extra zero below 10 keeps the numbers at six digits, from 000001 to 000020.
  for (int n = 1; n <= 20; ++n) lines.push_back(ValidLine("0000" + std::string(n < 10 ? "0" : "") + std::to_string(n)).Line());
  lines[2] = ValidLine("00000X").Line();  // one listing line before the Cancel

  struct View : ProgressViewBase {};
  SetProgressViewFactory([] { return std::make_unique<View>(); });
  // Cancel is pressed on the fifth pump of the message loop. How many certificates that lets
  // through depends on how often the load pumps, so the test checks a range and works out the rest
  // from the count it finds.
  int pumped = 0;
  SetProcessMessagesHook([&] {
    if (++pumped == 5 && ProgressDlg() != nullptr) ProgressDlg()->Cancel();
  });
  const int result = Import(Input("CANCEL1.E10", lines), "CANCEL1");
  // The hook refers to a local variable of this test and is held outside it, so it has to be taken
  // back before the test ends.
  SetProcessMessagesHook({});
  SetProgressViewFactory({});

  EXPECT_EQ(result, 2);
  const long kept = main->Count(kCountLive);
  ASSERT_GT(kept, 1);
  EXPECT_LT(kept, 19);
  // The listing says where the load stopped (line 3 was not stored) and what it kept; the message
  // is the Part's, its count taking in that line.
  EXPECT_EQ(FileBytes(data() / "CANCEL1.IEL"),
            Heading() + "Certificate 00000X: Invalid Certificate Number\r\n"
                        "Certificate : Load stopped by the operator after line " + std::to_string(kept + 1) +
                " of CANCEL1.E10; " + std::to_string(kept) + " certificates kept, the rest of the file was not read\r\n");
  // A cancelled load still leaves a complete batch with its header file. The two errors in the
  // message are the bad certificate number and the entry about the stop.
  EXPECT_TRUE(fs::exists(data() / "CANCEL1.HDR"));
  EXPECT_EQ(dialogs.Texts().back(), "Import Complete, 2 Error(s).\nImport error file VRLLOAD.RPT (also copied to "
                                    "CANCEL1.IEL) will be displayed next.");
}

TEST_F(ImportRunTest, LeftoversOfTheBatchNameGoAndOtherBatchesStay) {
  // An additional-information table left by an earlier batch of the same name, with a row.
  {
    // The table lives in its own block so that it is closed before the import opens the same file.
    TVorelFile old(code, "LEFTOV1A.DBF", data(), kMainFile);
    ASSERT_EQ(old.Append(tables_testing::SampleCert("000999")), 0);
  }
  // The names test how leftovers are matched: by the batch name or its A table, in any letter
  // case, with certain extensions. LEFTOV12.SEQ merely begins like the batch, and LEFTOV1.TXT has
  // an extension that is not cleared, so both must survive.
  for (const char* name : {"LEFTOV1.HDR", "LEFTOV1.SEQ", "LEFTOV1.DLT", "leftov1a.seq", "LEFTOV12.SEQ", "LEFTOV1.TXT"}) {
    WriteText(data() / name, "old");
  }
  EXPECT_EQ(Import(Input("LEFTOV1.E10", {ValidLine().Line()}), "LEFTOV1"), 1);
  EXPECT_TRUE(ai->IsOpen());
  // The Import helper opened this table with the old row still in it. A count of zero shows that
  // the run replaced the content and did not add to it.
  EXPECT_EQ(ai->Count(kCountLive), 0);
  for (const char* gone : {"LEFTOV1.SEQ", "LEFTOV1.DLT", "leftov1a.seq"}) EXPECT_FALSE(fs::exists(data() / gone)) << gone;
  for (const char* kept : {"LEFTOV12.SEQ", "LEFTOV1.TXT"}) EXPECT_TRUE(fs::exists(data() / kept)) << kept;
  // The old header file is replaced by the new batch's values.
  EXPECT_EQ(FileBytes(data() / "LEFTOV1.HDR"), "007\r\n0042\r\n1\r\n2003\r\nAD\r\n2\r\n0\r\n");
}

// What the reading of a line does to it, through the whole run: the line ends, the lengths, the
// bytes the cleaning makes blanks. The rows are stored as the layout reads the line; the listing
// gets at most one line more per line, naming what the reading changed, counted as an error.
TEST_F(ImportRunTest, WhatTheReadingOfALineChangesIsStoredAsReadAndListed) {
  // number|Ia|Ib|manner|injury date|tobacco|female status|certifier|state data
  const auto row = [](const CertRecord& r) {
    return r.certNumber.Str() + "|" + r.lines[0].text.Str() + "|" + r.lines[1].text.Str() + "|" +
           r.mannerOfDeath.Str() + "|" + r.dateOfInjury.Str() + "|" + r.tobaccoUse.Str() + "|" + r.pregnancy.Str() +
           "|" + r.certifier.Str() + "|" + r.additionalInfo.Str();
  };
  const auto good = [](const char* cert) {
    E10LineWriter w = ValidLine(cert);
    w.Put(e10::kCauseText[0], "PNEUMONIA");
    return w.Line();
  };
  const auto valid = [](const char* cert) {
    return cert + std::string("|PNEUMONIA|MYOCARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17");
  };
  using Lines = std::vector<std::string>;
  const Lines three = {valid("000101"), valid("000102"), valid("000103")};
  // Certificate 000102 as `middle` rows, between the two valid lines 000101 and 000103.
  const auto rows = [&](const std::string& middle) { return Lines{valid("000101"), middle, valid("000103")}; };
  // The line of certificate 000102 between those two, each line ended by CR LF.
  const std::string first = good("000101");
  const auto around = [&](const std::string& line) { return first + "\r\n" + line + "\r\n" + good("000103") + "\r\n"; };
  // The line of certificate 000102 with `bytes` in place of the character at each of `at`.
  const auto with = [&](std::vector<size_t> at, std::string_view bytes) {
    // Positions must be given in ascending order. Replacing from the last to the first keeps the
    // earlier ones valid even when the new bytes are longer than the one character they replace.
    std::string line = good("000102");
    for (auto p = at.rbegin(); p != at.rend(); ++p) line.replace(*p, 1, bytes);
    return line;
  };
  // The field starts at 42. A line of 1279 characters broken at offset 3 of it therefore leaves 45
  // characters before the break and 1279 - 45 - 1 = 1233 after it, the two lengths in the listing
  // for a cut line.
  const size_t ia = e10::kCauseText[0].pos;  // "PNEUMONIA"
  const std::string cert2 = "Certificate 000102: ";
  // The older layout has its fields at other places, so text of the current layout lands in the
  // wrong ones. Ia receives the duration MINUTES, Ib begins with the last four letters of
  // INFARCTION, and the first eight letters of PNEUMONIA become the injury date PN/EU/MONI.
  const std::string older1278 = "000102|MINUTES|TION" + std::string(99, ' ') + "2 DAYS|A|PN/EU/MONI||||";
  const std::string oneByteInIa = cert2 + "1 Control or Non-ASCII Byte in Cause Line Ia (changed to blank)";
  // A CR or an LF inside the line ends it there: its two pieces are each read as the older layout.
  const Lines cutAfterPne = {cert2 + "Line of 45 Characters (read as older layout)",
                             cert2 + "Missing Place of Injury Text (converted from coded value)",
                             "Certificate : Line of 1233 Characters (read as older layout)",
                             "Certificate : Invalid Certificate Number",
                             "Certificate : Data Year and/or State Code does not match that of first record"};
  E10LineWriter fullLast = ValidLine("000102");
  fullLast.Put(e10::kCauseText[0], "PNEUMONIA");
  fullLast.Put(e10::kStateData, std::string(30, 'S'));
  std::string fullLastUtf8 = fullLast.Line();
  fullLastUtf8.replace(ia + 7, 1, "\xC3\x8D");

  struct Case {
    std::string what;
    std::string bytes;
    Lines rows;
    Lines listing;
  };
  // Line ends come first, then lengths, then bytes. The lengths 42, 995 and 1279 belong to a
  // layout and are not listed as such; 169, 1000 and 1278 are read as the older layout and listed.
  // Characters after 1279 are listed only if one is not blank. A byte entry names up to three
  // fields and counts the rest, so five fields give three names and "2 Other Fields". A byte at
  // position 25, which no field covers, changes nothing.
  std::vector<Case> cases = {
      {"CR LF", around(good("000102")), three, {}},
      {"LF", first + "\n" + good("000102") + "\n" + good("000103") + "\n", three, {}},
      {"a CR alone", first + "\r" + good("000102") + "\r" + good("000103") + "\r", three, {}},
      {"mixed", first + "\r\n" + good("000102") + "\r" + good("000103") + "\n" + good("000104") + "\r" + good("000105"),
       {valid("000101"), valid("000102"), valid("000103"), valid("000104"), valid("000105")}, {}},
      {"CR CR LF, as a CR LF file written out again in text mode", first + "\r\r\n" + good("000102") + "\r\r\n",
       {valid("000101"), valid("000102")}, {}},
      {"a Ctrl-Z alone on the last line", first + "\r\n" + good("000102") + "\r\n\x1A", {valid("000101"), valid("000102")}, {}},
      {"a Ctrl-Z alone on the last line after CRs alone", first + "\r" + good("000102") + "\r\x1A\r",
       {valid("000101"), valid("000102")}, {}},
      {"a Ctrl-Z alone between two lines", first + "\r\n\x1A\r\n" + good("000102") + "\r\n",
       {valid("000101"), valid("000102")}, {"Certificate : Empty or Short Line 2 Skipped"}},
      {"1,278 characters", around(good("000102").substr(0, 1278)), rows(older1278),
       {cert2 + "Line of 1278 Characters (read as older layout)",
        cert2 + "Missing Place of Injury Text (converted from coded value)"}},
      {"1,280 characters, the last a blank", around(good("000102") + " "), three, {}},
      {"1,280 characters", around(good("000102") + "X"), three,
       {cert2 + "Line of 1280 Characters (characters after 1279 not read)"}},
      {"1,281 characters", around(good("000102") + "XY"), three,
       {cert2 + "Line of 1281 Characters (characters after 1279 not read)"}},
      {"1,285 characters", around(good("000102") + "EXTRAS"), three,
       {cert2 + "Line of 1285 Characters (characters after 1279 not read)"}},
      {"1,285 characters, the last six blanks", around(good("000102") + "      "), three, {}},
      {"169 characters", around(good("000102").substr(0, 169)), rows("000102|MINUTES||A|PN/EU/MONI||||"),
       {cert2 + "Line of 169 Characters (read as older layout)",
        cert2 + "Missing Place of Injury Text (converted from coded value)"}},
      {"42 characters", around(good("000102").substr(0, 42)), rows("000102||||  /  /||||"), {}},
      {"995 characters", around(good("000102").substr(0, 995)), rows(older1278),
       {cert2 + "Missing Place of Injury Text (converted from coded value)"}},
      // The two lengths of the other layouts are cleaned as every other length is: a NUL byte
      // would cut the text it stands in.
      {"a NUL in a line of 995 characters", around(with({e10::kCauseDuration[0].pos + 3}, std::string(1, '\0')).substr(0, 995)),
       rows("000102|MIN TES|TION" + std::string(99, ' ') + "2 DAYS|A|PN/EU/MONI||||"),
       {cert2 + "1 Control or Non-ASCII Byte in Cause Line Ia (changed to blank)",
        cert2 + "Missing Place of Injury Text (converted from coded value)"}},
      {"a NUL in a line of 42 characters", around(with({e10::kCertNumber.pos + 4}, std::string(1, '\0')).substr(0, 42)),
       {valid("000101"), valid("000103")},
       {"Certificate 0001 2: 1 Control or Non-ASCII Byte in Certificate Number (changed to blank)",
        "Certificate 0001 2: Invalid Certificate Number"}},
      {"a tab and a high byte in a line of 42 characters",
       around(with({e10::kDeathDay.pos + 1, e10::kAgeValue.pos}, "\t").substr(0, 42).replace(e10::kSex.pos, 1, "\xE9")),
       rows("000102||||  /  /||||"),
       {cert2 + "3 Control or Non-ASCII Bytes in Date of Death, Sex and Age (changed to blanks)",
        cert2 + "Invalid Age Specification (changed to unknown)"}},
      // Its two bytes are blanks and every field after it is read one place off.
      {"a UTF-8 letter", around(with({ia + 7}, "\xC3\x8D")),
       rows("000102|PNEUMON  A|MYOCARDIAL INFARCTION||99/99/9999||N|NDR ORWIN TALLOW| COUNTY 17"),
       {cert2 + "2 Control or Non-ASCII Bytes in Cause Line Ia (changed to blanks)",
        cert2 + "Invalid Injury Date (changed to unknown)"}},
      {"a UTF-8 letter that pushes a character past 1279", around(fullLastUtf8),
       rows("000102|PNEUMON  A|MYOCARDIAL INFARCTION||99/99/9999||N|NDR ORWIN TALLOW| " + std::string(29, 'S')),
       {cert2 + "Line of 1280 Characters (characters after 1279 not read); 2 Control or Non-ASCII Bytes in Cause Line "
                "Ia (changed to blanks)",
        cert2 + "Invalid Injury Date (changed to unknown)"}},
      {"a Windows-1252 letter", around(with({ia + 7}, "\xCD")),
       rows("000102|PNEUMON A|MYOCARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17"), {oneByteInIa}},
      {"a Windows-1252 letter on the first line", around(good("000102")).replace(ia + 7, 1, "\xCD"),
       {"000101|PNEUMON A|MYOCARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17", valid("000102"), valid("000103")},
       {"Certificate 000101: 1 Control or Non-ASCII Byte in Cause Line Ia (changed to blank)"}},
      {"bytes in two places of one field", around(with({e10::kDeathMonth.pos, e10::kDeathDay.pos + 1}, "\x01")),
       rows("000102|PNEUMONIA|MYOCARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17"),
       {cert2 + "2 Control or Non-ASCII Bytes in Date of Death (changed to blanks)"}},
      {"bytes in three fields", around(with({ia + 3, e10::kCauseText[1].pos + 2, e10::kPartTwo.pos + 1}, "\x80")),
       rows("000102|PNE MONIA|MY CARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17"),
       {cert2 + "3 Control or Non-ASCII Bytes in Cause Line Ia, Cause Line Ib and Part II (changed to blanks)"}},
      {"bytes in five fields",
       around(with({ia + 3, e10::kCauseText[1].pos + 2, e10::kPartTwo.pos + 1, e10::kCertifier.pos + 2,
                    e10::kStateData.pos + 1},
                   "\t")),
       rows("000102|PNE MONIA|MY CARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|C UNTY 17"),
       {cert2 + "5 Control or Non-ASCII Bytes in Cause Line Ia, Cause Line Ib, Part II and 2 Other Fields (changed to "
                "blanks)"}},
      {"a byte where no field is read", around(with({25}, "\x07")), three, {}},
      // The number with a blank in it is no number.
      {"a byte in the certificate number", around(with({e10::kCertNumber.pos + 4}, "\x09")), {valid("000101"), valid("000103")},
       {"Certificate 0001 2: 1 Control or Non-ASCII Byte in Certificate Number (changed to blank)",
        "Certificate 0001 2: Invalid Certificate Number"}},
      {"a byte in a line of the older layout", around(with({e10::older::kCauseText[0].pos}, "\x1B").substr(0, 1000)),
       rows(older1278),
       {cert2 + "Line of 1000 Characters (read as older layout); 1 Control or Non-ASCII Byte in Cause Line Ia (changed to "
                "blank)",
        cert2 + "Missing Place of Injury Text (converted from coded value)"}},
      {"a LF inside a line", around(with({ia + 3}, "\n")), rows("000102|||A|PN/E /||||"), cutAfterPne},
      {"a CR inside a line", around(with({ia + 3}, "\r")), rows("000102|||A|PN/E /||||"), cutAfterPne},
  };
  // Every other control byte and DEL, each inside the line.
  for (int c = 0; c < 0x20; ++c) {
    // CR and LF end the line and do not become blanks, and they have their own cases above. Ctrl-Z
    // is included here: inside a line it is blanked like the others, while alone on the last line
    // it is dropped.
    if (c == '\r' || c == '\n') continue;
    // The one-character string is built by count, so that the zero byte is kept; taken from a C
    // string it would be lost.
    cases.push_back({"control byte " + std::to_string(c), around(with({ia + 3}, std::string(1, static_cast<char>(c)))),
                     rows("000102|PNE MONIA|MYOCARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17"), {oneByteInIa}});
  }
  // DEL is 0x7F and lies outside the loop, which ends below 0x20.
  cases.push_back({"DEL", around(with({ia + 3}, "\x7F")),
                   rows("000102|PNE MONIA|MYOCARDIAL INFARCTION|N|  /  /|N|1|DR ORWIN TALLOW|COUNTY 17"), {oneByteInIa}});

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[16];
    // Numbering gives READ001, READ002 and so on: seven letters and digits, as a batch name must
    // be, and a new one per case, so that no case is refused because of the table of the one
    // before.
    std::snprintf(name, sizeof name, "READ%03d", ++n);
    // The bytes are written as they stand. Input would add a CR LF of its own and spoil the cases
    // about line ends.
    WriteText(inbox() / (std::string(name) + ".E10"), c.bytes);
    dialogs.requests.clear();
    const int result = Import((inbox() / (std::string(name) + ".E10")).string(), name);
    Lines stored;
    for (const CertRecord& r : Rows(*main)) stored.push_back(row(r));
    EXPECT_EQ(stored, c.rows);
    Lines listing;
    const std::string text = Listing().substr(Heading().size());
    // Splits the text after the heading into its entries. It relies on each entry ending in CR LF,
    // since the next one is taken to start two characters after the end found.
    for (size_t at = 0, end; at < text.size(); at = end + 2) {
      end = text.find("\r\n", at);
      listing.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(listing, c.listing);
    // Anything in the listing makes the result 2, even when all the certificates were stored. The
    // number in the closing message is the number of listing entries, so one that reports several
    // bytes still counts once.
    EXPECT_EQ(result, c.listing.empty() ? 1 : 2);
    if (!c.listing.empty()) {
      EXPECT_EQ(dialogs.Texts().back(), "Import Complete, " + std::to_string(c.listing.size()) +
                                            " Error(s).\nImport error file VRLLOAD.RPT (also copied to " + name +
                                            ".IEL) will be displayed next.");
    }
  }
}

TEST_F(ImportRunTest, ARunOfEmptyOrShortLinesGetsOneListingLine) {
  const std::string one = ValidLine("000001").Line();
  const std::string two = ValidLine("000002").Line();
  std::string bytes = one + "\r\n";
  for (int i = 0; i < 100000; ++i) bytes += "\r\n";
  bytes += two + "\r\nx\r\n" + ValidLine("000003").Line() + "\r\n";
  WriteText(inbox() / "RUNEMP1.E10", bytes);
  EXPECT_EQ(Import((inbox() / "RUNEMP1.E10").string(), "RUNEMP1"), 2);
  EXPECT_EQ(main->Count(kCountLive), 3);
  EXPECT_EQ(Listing(), Heading() + "Certificate : Empty or Short Lines 2 to 100001 Skipped\r\n"
                                   "Certificate : Empty or Short Line 100003 Skipped\r\n");
  EXPECT_EQ(dialogs.Texts().back(), "Import Complete, 2 Error(s).\nImport error file VRLLOAD.RPT (also copied to "
                                    "RUNEMP1.IEL) will be displayed next.");
}

// An input of `lines` lines, each the valid certificate 000001 (every line after the first is a
// repeated number, which the load passes over without a listing line).
void WriteRepeatedInput(const fs::path& path, size_t lines) {
  // Binary mode keeps the CR LF of each line as written. The lines go out in blocks of 256, which
  // avoids both a string as large as the file and one write per line.
  std::ofstream out(path, std::ios::binary);
  std::string block;
  const std::string line = ValidLine("000001").LineWithEnd();
  for (int i = 0; i < 256; ++i) block += line;
  for (size_t written = 0; written < lines; written += 256) {
    // The last block is cut to what is left: 400 lines are written as 256 and then 144.
    const size_t n = std::min<size_t>(256, lines - written);
    out.write(block.data(), static_cast<std::streamsize>(n * line.size()));
  }
}

TEST_F(ImportRunTest, ALargeInputIsReadOnceAndCopiedWholeInBoundedMemory) {
  PLOX_SKIP_UNDER_ADDRESS_SANITIZER("the import's resident memory is measured under a limit on the address space");
  const fs::path input = inbox() / "LARGE01.E10";
  // A line is 1279 characters plus CR LF, 1281 bytes, so the division gives 209,551 lines, just
  // under 256 MB. They share one certificate number, so the table stays small and the memory
  // measured is that of reading and copying.
  WriteRepeatedInput(input, (256u << 20) / 1281);  // 256 MB
  // The child imports under an address-space limit far below the file's size and reports what it
  // found: 0 a whole copy and no errors; 1 the copy differs in size; 2 the run said "No Errors"
  // without a whole copy; 3 memory beyond the bound; 4 the limit could not be set.
  const int rc = InChild([&] {
    // The peak is reset first so that the figure before the import is a baseline and not the high
    // mark of earlier work in the process.
    ResetPeakResidentMemory();
    const unsigned long long before = PeakResidentBytes();
    // Address space may grow by 96 MB, well below the 256 MB of the file, so an import that held
    // the whole input in memory would fail here.
    if (!LimitAddressSpaceGrowth(96u << 20)) return 4;
    const int result = Import(input.string(), "LARGE01");
    const unsigned long long peak = PeakResidentBytes();
    std::error_code ec;
    const bool whole = fs::file_size(data() / "LARGE01.E10", ec) == fs::file_size(input);
    if (!whole && result == 1) return 2;
    if (!whole) return 1;
    // Resident memory may rise by 8 MB over the baseline. A baseline of 0 is taken as no
    // measurement, and the bound is then not applied.
    if (before != 0 && peak > before + (8u << 20)) return 3;
    // A whole copy within the bound still has to go with result 1 and the "No Errors" message;
    // otherwise the child returns 5.
    return result == 1 && dialogs.Texts().back() == "Import Complete. No Errors." ? 0 : 5;
  });
  EXPECT_EQ(rc, 0);
  // The contents are compared in the parent, outside the limit. The comparison is made inside
  // EXPECT_TRUE because EXPECT_EQ would print both files on a mismatch.
  EXPECT_TRUE(FileBytes(data() / "LARGE01.E10") == FileBytes(input));
}

TEST_F(ImportRunTest, ACopyOfTheInputThatCannotBeMadeIsReportedNotHiddenBehindNoErrors) {
  const fs::path input = inbox() / "NOCOPY1.E10";
  // 400 lines of 1281 bytes are 512,400 bytes, about four times the limit set below. The repeated
  // certificate number leaves a single row, which keeps the batch's own table under it.
  WriteRepeatedInput(input, 400);  // about 500 KB
  const int rc = InChild([&] {
    // Writes past 128 KB fail: the batch's own files fit, the copy of the input does not.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error to the import; by default the
    // signal would end the process. The limit is set in the child, so the parent can go on writing
    // files normally.
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 128u << 10;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    const int result = Import(input.string(), "NOCOPY1");
    if (result != 2) return 1;
    // The message has to begin with this text, which is what a find result of 0 says. Exactly one
    // error is expected, the failed copy, since repeated certificates are not listed.
    if (dialogs.Texts().back().find("Import Complete, 1 Error(s).") != 0) return 2;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(fs::exists(data() / "NOCOPY1.E10"));  // no part of it under its name
  const std::string listing = Listing();
  // Only the text up to the bracket is compared, because what follows inside it is the reason for
  // the failure.
  EXPECT_NE(listing.find("Certificate : The input file could not be copied into the data folder ("), std::string::npos)
      << listing;
  EXPECT_EQ(FileBytes(data() / "NOCOPY1.IEL"), listing);
  // The copy must not remain under a temporary name either, so no path in the data folder may
  // contain tmp$.
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_EQ(entry.path().string().find("tmp$"), std::string::npos) << entry.path();
  }
}


// The load's rows reach the table when it is flushed at the end of the load: a flush that fails
// there (the first write after the last certificate) is listed, and the run says that the import
// did not complete, never "Import Complete".
TEST_F(ImportRunTest, ATableFlushThatFailsAtTheEndIsListedAndTheImportSaysItDidNotComplete) {
  std::vector<std::string> lines;
  // Eight valid certificates make the pump count predictable. Two pumps for each give 16, so the
  // fault is armed when the last certificate has been handled and the next write is the flush.
  for (int n = 1; n <= 8; ++n) lines.push_back(ValidLine("00000" + std::to_string(n)).Line());
  struct View : ProgressViewBase {};
  SetProgressViewFactory([] { return std::make_unique<View>(); });
  int pumps = 0;
  SetProcessMessagesHook([&] {
    // The gauge of the eighth certificate moves twice: the fault is armed at the second.
    if (++pumps == 16) ArmWriteFault(1);
  });
  const int result = Import(Input("FLUSH01.E10", lines), "FLUSH01");
  // The state of the fault is read before disarming, and it is disarmed before any check can leave
  // the test, so that no later write in the process fails by accident.
  const bool fired = WriteFaultFired();
  DisarmWriteFaults();
  SetProcessMessagesHook({});
  SetProgressViewFactory({});

  // Without this the checks below would run against an ordinary import if the number of pumps ever
  // changed, and the failure would point at the wrong place.
  ASSERT_TRUE(fired);
  EXPECT_EQ(result, 2);
  const std::string failure = TableNotWrittenText(data() / "FLUSH01.DBF");
  // (Whether the untouched additional-information table is named too is the table layer's own
  // matter.)
  EXPECT_EQ(Listing().rfind(Heading() + "Certificate : " + failure + "\r\n", 0), 0u) << Listing();
  const std::string said = dialogs.Texts().back();
  // A search backwards that starts at position 0 can match only there, so this asks whether the
  // message begins with the text. The failure is named in the dialog in the same words as in the
  // listing.
  EXPECT_EQ(said.rfind("The import of FLUSH01.E10 did not complete.\n" + failure + "\n", 0), 0u) << said;
  EXPECT_TRUE(said.ends_with("\nImport error file VRLLOAD.RPT (also copied to FLUSH01.IEL) will be displayed next."))
      << said;
  // The search is case-sensitive: "did not complete" passes, while "Import Complete" anywhere in
  // the message fails the test.
  EXPECT_EQ(said.find("Complete"), std::string::npos) << said;
  // The log has an ending of its own for this outcome, beside "(No Errors)" and "(Errors captured
  // in .IEL)", so the failed import can be told from one that finished with errors.
  EXPECT_EQ(log, std::vector<std::string>{"File|Import " + (inbox() / "FLUSH01.E10").string() +
                                          " -- did not complete (Errors captured in .IEL)"});
}

}  // namespace
}  // namespace plox
