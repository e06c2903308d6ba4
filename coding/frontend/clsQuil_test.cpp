// The controller of the coding front end: its settings and members, the files it makes, opens and
// closes, the layout and data-year checks of an opened file, the answer file run in the place of
// the input, the run modes and the report views.
#include "coding/frontend/clsQuil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "coding/frontend/quil_frontend_test_support.h"
#include "common/base/IniFile.h"

namespace plox::quil {
namespace {

using testing::CrLfLines;
using testing::FixtureBatch;
using testing::FixtureRecords;
using testing::FrontEndTest;

// Base of the controller's tests. Settings are checked in the file on disk, not in the
// controller's members, so a test sees what a later start of the program would read.
class ControllerTest : public FrontEndTest {
 protected:
  // Loads the file again at each call, so a value written since the last call is seen. The
  // optional keeps a key that is absent apart from one whose value is empty.
  std::optional<std::string> Setting(const std::string& section, const std::string& key) {
    IniFile ini;
    ini.Load(program() / "PLOX2003.INI");
    return ini.Read(section, key);
  }
};

TEST_F(ControllerTest, TheMembersAndTheSettingsAtCreation) {
  auto quil = MakeController();
  EXPECT_EQ(quil->GetTitle(), "Quil");
  EXPECT_EQ(quil->ProductName(), "QUIL for Windows");
  EXPECT_EQ(quil->Version(), "2010.10");
  EXPECT_EQ(quil->CriticalTable(), "TABA.2KX");
  EXPECT_EQ(quil->ProgramKey(), "QUIL");
  EXPECT_EQ(quil->GetRunMode(), kRunQuilInput);
  EXPECT_FALSE(quil->DebuggingFlag());
  EXPECT_FALSE(quil->AlsoRunSecondStage());
  EXPECT_FALSE(quil->ReprocessFlag());
  EXPECT_EQ(quil->DataPath(), data().string());
  EXPECT_EQ(quil->TablePath(), tables().string());
  EXPECT_FALSE(quil->FileIsOpen());
  EXPECT_TRUE(Texts().empty());
}

// 255 is the fallback: it comes back without the section, for a value that is not a number, and
// when only the controller's own section is given. Just the number 7629762 under OmniVOREL gets
// through.
TEST_F(ControllerTest, TheColourComesFromTheDataEntryProgramsSection) {
  struct Case {
    const char* section;
    int32_t expected;
  } cases[] = {
      {"", 255},
      {"[OmniVOREL]\r\nAIBackgroundColor=7629762\r\n", 7629762},
      {"[OmniVOREL]\r\nAIBackgroundColor=red\r\n", 255},
      {"[Quil]\r\n", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    WriteSettings(c.section);
    EXPECT_EQ(MakeController()->AIBackgroundColor(), c.expected);
  }
}

// The settings first hold another program's section alone. The controller then takes the Data
// folder beside the program, adds its own section and must leave the other program's DataPath at
// /x.
TEST_F(ControllerTest, AMissingSectionGetsItsDefaultsWrittenAndAMissingCriticalTableIsSaid) {
  ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", "[OmniVOREL]\r\nDataPath=/x\r\n"));
  {
    // The controller ends with this block, so what it writes at creation or at its end is in the
    // file before the settings are read below.
    auto quil = MakeController();
    EXPECT_EQ(quil->DataPath(), (program() / "Data").string());
  }
  EXPECT_TRUE(Setting("Quil", "DataPath").has_value());
  EXPECT_EQ(Setting("OmniVOREL", "DataPath"), "/x");

  // Messages of the first controller would otherwise stand before the one that texts.front() looks
  // at.
  dialogs.requests.clear();
  WriteSettings();
  fs::remove(tables() / "TABA.2KX");
  // The controller is gone again at the end of this statement; its messages stay in the recorded
  // requests.
  MakeController();
  const std::vector<std::string> texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Critical QUIL table missing: TABA.2KX");
}

// Covers both values of AutoOpenLastFileOpened. Each controller has to be destroyed before its
// settings are read, because the last file is stored at its end.
TEST_F(ControllerTest, TheLastFileIsReopenedAndStoredAgainAtTheEnd) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  WriteSettings("LastFileOpened=" + file("ABC1234.QIN").string() + "\r\n");
  {
    // The reopening is off in the settings: nothing is opened.
    auto quil = MakeController();
    EXPECT_FALSE(quil->FileIsOpen());
  }
  // With no file open at the end, the word Empty takes the place of the path, so the path given in
  // the settings above does not survive a start with the reopening off.
  EXPECT_EQ(Setting("Quil", "LastFileOpened"), "Empty");
  EXPECT_EQ(Setting("Quil", "AutoOpenLastFileOpened"), "false");

  WriteSettings("");
  IniFile ini;
  ini.Load(program() / "PLOX2003.INI");
  ini.Write("Quil", "AutoOpenLastFileOpened", "true");
  // The path is given in small letters while the file on disk has capitals. On a file system that
  // tells them apart, the plain path would not be found.
  ini.Write("Quil", "LastFileOpened", file("abc1234.qin").string());
  ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", ini.Bytes()));
  {
    auto quil = MakeController();
    EXPECT_TRUE(quil->FileIsOpen());
    // Found in another letter case.
    EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
    // Reopening at the start also fills the run's own file names, as opening through the dialog
    // does; a run needs no further step.
    EXPECT_EQ(RunFiles().inputName, "ABC1234.QIN");
  }
  EXPECT_EQ(Setting("Quil", "LastFileOpened"), file("ABC1234.QIN").string());
  EXPECT_EQ(Setting("Quil", "AutoOpenLastFileOpened"), "true");

  // A last file that is gone is not opened.
  fs::remove(file("ABC1234.QIN"));
  // The settings still hold the path and the value true, as just checked, so only the missing file
  // can keep the controller from opening it.
  EXPECT_FALSE(MakeController()->FileIsOpen());
}

TEST_F(ControllerTest, TheOpenDialogsDescription) {
  auto quil = MakeController();
  TFileCmDlgInfo info;
  quil->GetFileSpec(info, 0);
  EXPECT_EQ(info.InitialDir, data().string());
  EXPECT_EQ(info.FileName, "");
  EXPECT_EQ(info.DefaultExt, "*.qin");
  EXPECT_EQ(info.Filter, "QUIL files (*.qin)|*.qin|Answer files (*.ans)|*.ANS|Oblonix files (*.obx)|*.OBX");
  TFileCmDlgInfo untouched;
  // A marker that shows whether the call writes to the description: index 0 fills it in, index 4
  // has to leave it alone.
  untouched.Filter = "kept";
  quil->GetFileSpec(untouched, 4);
  EXPECT_EQ(untouched.Filter, "kept");
  // Without a data folder the dialog starts in the program's folder.
  quil->SetDataPath("");
  quil->GetFileSpec(info, 0);
  EXPECT_EQ(info.InitialDir, program().string());
}

TEST_F(ControllerTest, OpenAndClose) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  auto quil = MakeController();
  Open(*quil, "ABC1234.QIN");
  EXPECT_TRUE(quil->FileIsOpen());
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
  EXPECT_EQ(RunFiles().inputPath, file("ABC1234.QIN").string());
  // The run gets the table folder with a slash at its end, while TablePath() gives it without one.
  // Code that appends a table's name has to know which of the two it holds.
  EXPECT_EQ(RunFiles().tableFolder, tables().string() + "/");
  EXPECT_EQ(shared.openRequests.back().Title, "Open");

  EXPECT_TRUE(quil->FileClose());
  EXPECT_FALSE(quil->FileIsOpen());
  EXPECT_EQ(quil->CurrentFileName(), "");
  // A cancelled dialog opens nothing.
  EXPECT_FALSE(quil->FileOpen());
  EXPECT_FALSE(quil->FileIsOpen());
}

// ---- a new input file ---------------------------------------------------------------------------

class NewFileTest : public ControllerTest {
 protected:
  // The runner is installed outside the fixture and holds its this pointer. It has to be removed
  // before the fixture goes, or a later test could call into a destroyed object.
  void TearDown() override {
    SetQuilHeaderDialogRunner({});
    ControllerTest::TearDown();
  }
  // The header dialog answers with these fields, and records the table folder it was given.
  void AnswerHeader(int result, TQuilHeaderFields fields) {
    // The result and the fields are captured by value because the runner is called after
    // AnswerHeader has returned; this is captured for headerShown.
    SetQuilHeaderDialogRunner([this, result, fields](const QuilHeaderDialogRequest& request) {
      headerShown.push_back(request.tablePath);
      THeaderFields& header = *request.header;
      // The dialog has to start with empty fields each time, so that nothing from an earlier
      // header is carried into a new file.
      EXPECT_EQ(header.Values(), TQuilHeaderFields{});
      header.SetText(QuilHeaderField::DataYear, fields.dataYear);
      header.SetText(QuilHeaderField::StateCode, fields.stateCode);
      header.SetText(QuilHeaderField::CoderStatus, fields.coderStatus);
      header.SetText(QuilHeaderField::Lot, fields.lot);
      header.SetText(QuilHeaderField::Section, fields.section);
      header.SetText(QuilHeaderField::Shipment, fields.shipment);
      return result;
    });
  }
  // One table folder for each time the dialog was shown; empty means that the creation ended
  // before the header was asked for.
  std::vector<std::string> headerShown;
};

TEST_F(NewFileTest, ABC1234HoldsOneHeaderLineWithoutALineEnd) {
  AnswerHeader(mrOk, {"2010", "AD", "1", "0042", "3", "B12"});
  shared.newFileAnswers.push_back({mrOk, "abc1234"});
  auto quil = MakeController();
  EXPECT_TRUE(quil->FileNew());
  EXPECT_EQ(quil->CurrentFileName(), file("ABC1234.QIN").string());
  // The new file becomes the current one but does not count as open: FileNew sets the name only,
  // and callers must not take a current name as proof of an open file.
  EXPECT_FALSE(quil->FileIsOpen());
  EXPECT_EQ(headerShown, std::vector<std::string>{tables().string()});
  const std::string line = bytes("ABC1234.QIN");
  ASSERT_EQ(line.size(), 261u);
  // The first 33 characters: year 4, state code 2, a certificate of six zeros, coder status 1, lot
  // 4, section 1, shipment 3, then twelve zeros. Ten blanks follow at 33 to 42, a zero at 43, and
  // blanks up to 260.
  EXPECT_EQ(line.substr(0, 33), "2010AD000000" "1" "0042" "3" "B12" "000000000000");
  EXPECT_EQ(line.substr(33, 10), std::string(10, ' '));
  EXPECT_EQ(line[43], '0');
  EXPECT_EQ(line.find_first_not_of(' ', 44), std::string::npos);
}

// Only the name typed is turned into capitals. Were the whole path changed, data2 would become
// DATA2, which is another folder where the file system tells letter cases apart.
TEST_F(NewFileTest, TheFoldersLettersStayAndTheNameIsUpperCased) {
  const fs::path lower = program() / "data2";
  fs::create_directories(lower);
  WriteSettings();
  IniFile ini;
  ini.Load(program() / "PLOX2003.INI");
  ini.Write("Quil", "DataPath", lower.string());
  ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", ini.Bytes()));
  AnswerHeader(mrOk, {"2010", "AD", "1", "0042", "3", "B12"});
  shared.newFileAnswers.push_back({mrOk, "zz9y8x7"});
  auto quil = MakeController();
  EXPECT_TRUE(quil->FileNew());
  EXPECT_EQ(quil->CurrentFileName(), (lower / "ZZ9Y8X7.QIN").string());
  EXPECT_TRUE(fs::exists(lower / "ZZ9Y8X7.QIN"));
}

TEST_F(NewFileTest, AnExistingFileOrACancelledHeaderMakesNothing) {
  // The file on disk is in small letters and the name asked for in capitals: the check for an
  // existing file has to ignore the letter case.
  WriteRecords("abc1234.qin", FixtureBatch());
  AnswerHeader(mrOk, {"2010", "AD", "1", "0042", "3", "B12"});
  shared.newFileAnswers.push_back({mrOk, "ABC1234"});
  auto quil = MakeController();
  EXPECT_FALSE(quil->FileNew());
  EXPECT_EQ(Texts(), std::vector<std::string>{"File already exists.  Creation cancelled."});
  // The existing file is noticed before the header dialog, so the user does not fill in a header
  // for nothing.
  EXPECT_TRUE(headerShown.empty());
  EXPECT_EQ(quil->CurrentFileName(), "");

  // Replaces the runner installed above. The name is accepted this time, so the cancelled header
  // alone stops the creation, and no file may be left behind.
  AnswerHeader(mrCancel, {});
  shared.newFileAnswers.push_back({mrOk, "NEW0001"});
  EXPECT_FALSE(quil->FileNew());
  EXPECT_FALSE(exists("NEW0001.QIN"));
  EXPECT_EQ(quil->CurrentFileName(), "");

  // Without an installed header dialog the creation is cancelled.
  SetQuilHeaderDialogRunner({});
  shared.newFileAnswers.push_back({mrOk, "NEW0002"});
  EXPECT_FALSE(quil->FileNew());
  EXPECT_FALSE(exists("NEW0002.QIN"));
}

// ---- the checks of an opened file ----------------------------------------------------------------

// A first line of `length` characters: year, state code, certificate, then the fields given.
std::string Line(size_t length, const std::string& state = "AD", const std::string& zeros = "        ",
                 char findings = ' ', char tobacco = ' ') {
  // The fixed part is 21 characters long: year, state code and certificate take 12, the next three
  // fields 9. The zeros argument therefore starts at offset 21 and, with eight characters, ends at
  // 28.
  std::string line = "2010" + state + "000001" + "10042" + "3" + "B12" + zeros;
  // Grown to at least 175 characters first, so that offsets 171 and 172 exist even when a shorter
  // line is asked for. The last resize can then only cut, never pad with null characters.
  line.resize(std::max<size_t>(length, 175), ' ');
  line[171] = findings;
  line[172] = tobacco;
  line.resize(length);
  return line;
}

// The result depends on kind, length and content together. At 261 characters a .QIN is of 2003
// with state code AD but of 2002 with 01, whereas an .OBX is of 2003 with either. The content
// rules are met by the lines of 200: eight zeros, or the codes Y and P, give 2003, six zeros 2002.
// 0 means that no rule fits.
TEST(LayoutYear, TheRulesInTheirOrder) {
  struct Case {
    const char* what;
    std::string line;
    const char* kind;
    int year;
  } cases[] = {
      {"a QIN line of 261 with an alpha state code", Line(261), ".QIN", 2003},
      {"an answer file likewise", Line(261), ".ANS", 2003},
      {"a QIN line of 261 with a two-digit state code", Line(261, "01"), ".QIN", 2002},
      {"a line longer than 261", Line(262), ".QIN", 2002},
      {"a line of 260", Line(260), ".QIN", 2002},
      {"an OBX line of 407", Line(407), ".OBX", 2003},
      {"an OBX line of 406", Line(406), ".OBX", 2003},
      {"an OBX line with a digit state code", Line(407, "01"), ".OBX", 2003},
      {"a short line with the eight zeros", Line(200, "AD", "00000000"), ".QIN", 2003},
      {"a short line with six zeros", Line(200, "AD", "000000  "), ".QIN", 2002},
      {"a short line with the two codes", Line(200, "AD", "        ", 'Y', 'P'), ".QIN", 2003},
      {"a short line with other codes", Line(200, "AD", "        ", 'Y', 'Z'), ".QIN", 0},
      {"a short line without a rule", Line(200), ".QIN", 0},
      {"a line of another kind", Line(261), ".TXT", 2002},
      {"an empty line", "", ".QIN", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutYearOfLine(c.line, c.kind), c.year) << c.what;
}

// A .QIN too short to judge is judged by the .VRJ of the same name: the four characters 2010 alone
// are refused because the .VRJ beside them has the state code 01. A file that is gone is accepted,
// as there is nothing to check.
TEST_F(ControllerTest, TheLayoutCheckOfAnOpenedFile) {
  struct Case {
    const char* what;
    const char* name;
    std::optional<std::string> content;  // nothing: the file does not exist
    std::optional<std::string> vrj;
    bool accepted;
  } cases[] = {
      {"a QIN of 2003", "ABC1234.QIN", Line(261) + "\r\n", {}, true},
      {"a QIN with a two-digit state code", "ABC1234.QIN", Line(261, "01") + "\r\n", {}, false},
      {"a new file of 0 bytes without a .VRJ", "ABC1234.QIN", "", {}, true},
      {"a new file whose .VRJ has an alpha state code", "ABC1234.QIN", "", Line(200), true},
      {"a new file whose .VRJ is of 2002", "ABC1234.QIN", "", Line(261, "01") + "\r\n", false},
      {"a short file whose .VRJ has a digit state code", "ABC1234.QIN", "2010", Line(261, "01"), false},
      {"an answer file", "ABC1234.ANS", Line(261) + "\r\n", {}, true},
      {"an OBX file", "ABC1234.OBX", Line(407, "01") + "\r\n", {}, true},
      {"a file that is gone", "GONE123.QIN", {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.requests.clear();
    // Files of the case before have to go: a leftover ABC1234.VRJ would decide the result for the
    // next empty .QIN.
    for (const auto& entry : fs::directory_iterator(data())) fs::remove(entry.path());
    if (c.content) WriteData(c.name, *c.content);
    if (c.vrj) WriteData(fs::path(c.name).stem().string() + ".VRJ", *c.vrj);
    auto quil = MakeController();
    // Sets the name without opening the file, so that the check runs by itself and its messages
    // are the only ones from here on.
    quil->SetCurrentFileName(file(c.name).string());
    EXPECT_EQ(quil->CheckCompanionFiles(), c.accepted);
    if (c.accepted) EXPECT_TRUE(Texts().empty());
    else EXPECT_EQ(Texts(), std::vector<std::string>{kOldFormatMessage});
  }
}

// The year 2010 passes without a question; for another year, or none, the user's answer decides.
// For an empty .QIN the year is taken from the .VRJ, so 2009 there leads to the question too.
TEST_F(ControllerTest, TheDataYearCheck) {
  struct Case {
    const char* what;
    std::string first;
    std::optional<std::string> vrj;
    int answer;  // to the question
    bool asked;
    bool accepted;
  } cases[] = {
      {"the program's year", "2010AD", {}, mrNo, false, true},
      {"2009 declined", "2009AD", {}, mrNo, true, false},
      {"2009 accepted", "2009AD", {}, mrYes, true, true},
      {"no year", "ABCDAD", {}, mrNo, true, false},
      {"a new empty file without a .VRJ", "", {}, mrNo, false, true},
      {"a new empty file with a .VRJ of 2010", "", "2010AD000001", mrNo, false, true},
      {"a new empty file with a .VRJ of 2009", "", "2009AD000001", mrNo, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.requests.clear();
    fs::remove(file("ABC1234.VRJ"));
    // Six characters and 255 blanks make a record of 261. An empty first part has to give a file
    // of 0 bytes, not a blank record, to count as new.
    WriteData("ABC1234.QIN", c.first.empty() ? "" : c.first + std::string(255, ' ') + "\r\n");
    if (c.vrj) WriteData("ABC1234.VRJ", *c.vrj + "\r\n");
    // An answer is planned even where no question is expected. There it is No, so a question asked
    // by mistake would also turn the expected acceptance into a refusal.
    dialogs.Plan(c.answer);
    auto quil = MakeController();
    quil->SetCurrentFileName(file("ABC1234.QIN").string());
    EXPECT_EQ(quil->CheckDataYear(), c.accepted);
    EXPECT_EQ(!Texts().empty(), c.asked);
    if (c.asked) {
      EXPECT_EQ(Texts(), std::vector<std::string>{kDataYearQuestion});
      EXPECT_EQ(dialogs.requests[0].buttons, mbYes | mbNo);
    }
    // An answer that no question used up would otherwise be given to the next case.
    dialogs.planned.clear();
  }
  EXPECT_EQ(DataYearOfLine("2010"), 2010);
  // Fewer than four digits still give a number, here 201, whereas a blank among the four
  // characters gives 0. A caller therefore cannot take every result other than 0 for a full year.
  EXPECT_EQ(DataYearOfLine("201"), 201);
  EXPECT_EQ(DataYearOfLine("20 1"), 0);
  EXPECT_EQ(DataYearOfLine(""), 0);
}

// ---- runs ----------------------------------------------------------------------------------------

TEST_F(ControllerTest, EachRunModeRunsItsStageAndListsTheTables) {
  // The records are reversed so that the sort before the first stage has something to do, and so
  // that the copy it keeps differs from the result.
  std::vector<std::string> unsorted = FixtureBatch();
  std::reverse(unsorted.begin(), unsorted.end());
  WriteRecords("ABC1234.QIN", unsorted);
  auto quil = MakeController();
  Open(*quil, "ABC1234.QIN");
  // Of the three stages, only the second is recorded with a trace when this flag is set.
  quil->SetDebuggingFlag(true);
  for (int mode : {kRunQuilInput, kRunOblonix, kRunQuilRejects}) {
    quil->SetRunMode(mode);
    EXPECT_TRUE(quil->RunMode());
  }
  EXPECT_EQ(calls.runs, (std::vector<std::string>{"input", "oblonix trace", "rejects"}));
  EXPECT_EQ(calls.inputs.front(), file("ABC1234.QIN").string());
  // The input was sorted before the first stage, its copy kept.
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines(FixtureBatch()));
  // The copy still holds the reversed records after three runs. A later run that had sorted the
  // input again and kept a copy would have replaced it with sorted ones.
  EXPECT_EQ(bytes("ABC1234.BAK"), CrLfLines(unsorted));
  const std::string listing = bytes("ABC1234.TBQ");
  EXPECT_NE(listing.find("TABA.2KX"), std::string::npos) << listing;
}

// The target's old content moves to .BAK, where it replaces the older one, and the new file takes
// the target's name. Only one earlier content is kept: old survives here, older is lost.
TEST_F(ControllerTest, ReplaceWithBackupKeepsTheTargetAsItsBak) {
  WriteData("ABC1234.QIN", "old");
  WriteData("ABC1234.BAK", "older");
  WriteData("ABC1234.UPD", "new");
  EXPECT_TRUE(TQuil::ReplaceWithBackup(file("ABC1234.UPD"), file("ABC1234.QIN")));
  EXPECT_EQ(bytes("ABC1234.QIN"), "new");
  EXPECT_EQ(bytes("ABC1234.BAK"), "old");
  EXPECT_FALSE(exists("ABC1234.UPD"));
  // Without a target the new file simply takes its name; a missing new file fails.
  EXPECT_TRUE(TQuil::ReplaceWithBackup(file("ABC1234.QIN"), file("ABC1234.QI2")));
  EXPECT_EQ(bytes("ABC1234.QI2"), "new");
  // The call before this one renamed the .QIN away, so it is now the new file that is missing.
  EXPECT_FALSE(TQuil::ReplaceWithBackup(file("ABC1234.QIN"), file("ABC1234.QI2")));
}

// Looks into the data folder while a stage runs, the only time at which the exchanged names of the
// answer file and the input can be seen.
class AnswerFileTest : public ControllerTest {
 protected:
  // During the run: the files of the data folder and the input's first record.
  void RecordTheRun() {
    // The hook is called in the middle of a run. It clears the set first, so that seen holds the
    // files of the latest run only.
    calls.during = [this] {
      seen.clear();
      for (const auto& entry : fs::directory_iterator(data())) seen.insert(entry.path().filename().string());
      // The first 12 characters are the year, the state code and the certificate, enough to tell
      // which record stands first.
      input = bytes("ABC1234.QIN").substr(0, 12);
    };
  }
  std::set<std::string> seen;
  std::string input;
};

// The .QIN steps aside as .QI2, the .ANS takes its name for the run, and afterwards both names are
// put back. The stage itself is given the .QIN path throughout and knows nothing of the exchange.
TEST_F(AnswerFileTest, TheAnswerFileRunsInThePlaceOfTheInput) {
  WriteRecords("ABC1234.QIN", FixtureRecords({"I219"}));
  std::vector<std::string> answers = FixtureRecords({"I10", "I500"});
  // Certificate 000777 puts the first record behind the second, so the run sees 000002 first only
  // if the answers were sorted after they took the input's place.
  answers[0].replace(6, 6, "000777");
  WriteRecords("ABC1234.ANS", answers);
  const std::string answerBytes = bytes("ABC1234.ANS");
  RecordTheRun();
  auto quil = MakeController();
  Open(*quil, "ABC1234.ANS");
  EXPECT_TRUE(quil->RunMode());
  EXPECT_EQ(calls.runs, std::vector<std::string>{"input"});
  EXPECT_EQ(calls.inputs.front(), file("ABC1234.QIN").string());
  EXPECT_EQ(input, "2010AD000002");  // sorted, then run as the input
  EXPECT_EQ(seen.count("ABC1234.QI2"), 1u);
  EXPECT_EQ(seen.count("ABC1234.ANS"), 0u);
  // Afterwards both are back under their names.
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines(FixtureRecords({"I219"})));
  // Only the size is compared: the answers were sorted while they stood as the input, so their
  // records come back in another order than they were written.
  EXPECT_EQ(bytes("ABC1234.ANS").size(), answerBytes.size());
  EXPECT_FALSE(exists("ABC1234.QI2"));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(AnswerFileTest, WithoutAQinTheAnswerFileAloneRuns) {
  WriteRecords("ABC1234.ANS", FixtureRecords({"I10"}));
  RecordTheRun();
  auto quil = MakeController();
  Open(*quil, "ABC1234.ANS");
  EXPECT_TRUE(quil->RunMode());
  EXPECT_EQ(input, "2010AD000001");
  // With no .QIN to set aside, no .QI2 appears. The restore has to give the answer file its name
  // back without expecting one, and may not leave a .QIN behind.
  EXPECT_EQ(seen.count("ABC1234.QI2"), 0u);
  EXPECT_TRUE(exists("ABC1234.ANS"));
  EXPECT_FALSE(exists("ABC1234.QIN"));
  EXPECT_FALSE(exists("ABC1234.QI2"));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(AnswerFileTest, AnAnswerFileThatCannotTakeTheInputsPlaceRunsNothing) {
  WriteRecords("ABC1234.QIN", FixtureRecords({"I219"}));
  auto quil = MakeController();
  // The name is set directly because the .ANS does not exist. The .QIN can still be set aside, so
  // the failure comes at the second rename and the first has to be undone.
  quil->SetCurrentFileName(file("ABC1234.ANS").string());
  EXPECT_FALSE(quil->MergeAnswerFile());
  EXPECT_EQ(Texts(), std::vector<std::string>{kCannotRenameAnsMessage});
  // The input is back under its name.
  EXPECT_EQ(bytes("ABC1234.QIN"), CrLfLines(FixtureRecords({"I219"})));
  EXPECT_FALSE(exists("ABC1234.QI2"));

  dialogs.requests.clear();
  quil->SetRunMode(kRunQuilInput);
  // True comes back although no stage ran, so the result does not tell a caller whether the input
  // was processed; the recorded runs and the messages do.
  EXPECT_TRUE(quil->RunMode());
  EXPECT_TRUE(calls.runs.empty());
  // After the sort's own message about the missing file.
  const std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 2u);
  // Only the last two messages are compared: first the one from the failed exchange, then the one
  // with which the run gives up.
  EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
            (std::vector<std::string>{kCannotRenameAnsMessage, kCannotProcessAnsMessage}));

  // The restore without a .QIN says so.
  fs::remove(file("ABC1234.QIN"));
  dialogs.requests.clear();
  EXPECT_FALSE(quil->RestoreAnswerFile());
  EXPECT_EQ(Texts(), std::vector<std::string>{kCannotRestoreAnsMessage});
  // Another kind needs neither.
  quil->SetCurrentFileName(file("ABC1234.QIN").string());
  // Both calls succeed although the .QIN was removed above: for a current file that is not an
  // answer file they have nothing to rename.
  EXPECT_TRUE(quil->MergeAnswerFile());
  EXPECT_TRUE(quil->RestoreAnswerFile());
}

// ---- reports -------------------------------------------------------------------------------------

TEST_F(ControllerTest, TheReportViews) {
  WriteRecords("ABC1234.QIN", FixtureBatch());
  auto quil = MakeController();
  Open(*quil, "ABC1234.QIN");

  EXPECT_FALSE(quil->CheckFileExists(".QST"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The File:" + file("ABC1234.QST").string() + ", could not be found."});
  WriteData("abc1234.qst", "statistics\r\n");
  // Besides answering whether the file is there, the call shows it: one report has been opened
  // after it. The file is found in small letters, and the caption gives the name as it is on disk.
  EXPECT_TRUE(quil->CheckFileExists(".QST"));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].caption, "Viewing File: " + file("abc1234.qst").string());

  dialogs.requests.clear();
  // The records are not shown directly: the view writes them to a .RPT beside the batch and opens
  // that file.
  EXPECT_TRUE(quil->ViewInputReport(".QIN"));
  EXPECT_TRUE(exists("ABC1234.RPT"));
  ASSERT_EQ(shared.reports.size(), 2u);
  EXPECT_EQ(shared.reports[1].file, file("ABC1234.RPT").string());

  // No .VRJ, no .QRJ, no .OBX: no report.
  for (auto view : {+[](TQuil& q) { return q.ViewInputReport(".VRJ"); }, +[](TQuil& q) { return q.ViewRejectMessages(); },
                    +[](TQuil& q) { return q.ViewUCodes(); }}) {
    dialogs.requests.clear();
    // The unary plus on each lambda makes it a plain function pointer. Without it the three would
    // have different types and could not stand in one list.
    EXPECT_FALSE(view(*quil));
    EXPECT_EQ(Texts(), std::vector<std::string>{kNoReportMessage});
  }
  // Still the two reports from above: a view without its source file gives the message and opens
  // nothing.
  EXPECT_EQ(shared.reports.size(), 2u);
}

}  // namespace
}  // namespace plox::quil
