// The editor's record model without a display: loading and its normalisation, navigation and the
// list's order, adding and deleting, the field accessors, the code text and its cells, the .QMS
// messages of a record, and the QC skip value asked at creation.
#include "coding/frontend/clsQuilEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/frontend/QuilIntervalDialog.h"
#include "coding/frontend/quil_edit_test_support.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"

namespace plox::quil {
namespace {

namespace fs = std::filesystem;

// Certificate n is the record key's last six digits, so the numbers given here also decide the
// sort order of the lines.
std::string Line(int certificate, const std::string& codes = "I219", const std::string& uc = "") {
  return testing::EditLine(certificate, codes, uc);
}

class QuilEditTest : public ::testing::Test {
 protected:
  // The runner is set through a free function and so outlives the test object. A test may install
  // a lambda that refers to its own locals, which must not be called once that test has ended.
  void TearDown() override { SetIntervalDialogRunner({}); }
  // Binary mode keeps the line ends as given; text mode would turn "\r\n" into "\r\r\n" on
  // Windows.
  fs::path Write(const std::vector<std::string>& lines, const std::string& name = "ABC1234.QIN",
                 const std::string& end = "\r\n") {
    const fs::path path = folder / name;
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << end;
    return path;
  }
  // The file name is the same at every call, so a second Open in one test overwrites the file of
  // the first. An editor already open goes on with the lines it has loaded.
  std::unique_ptr<TQuilEdit> Open(const std::vector<std::string>& lines, int mode = kEditInput) {
    return std::make_unique<TQuilEdit>(Write(lines).string(), mode);
  }
  static void ExpectAll261(const TQuilEdit& edit) {
    for (const std::string& line : edit.Lines()) EXPECT_EQ(line.size(), 261u);
  }

  TestFolder folder;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
};

TEST_F(QuilEditTest, LoadsAndNormalisesEveryLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool loaded;
    int count;
  };
  const std::vector<Case> cases = {
      {"all 261", {Line(2), Line(1), Line(3)}, true, 3},
      {"one short line padded", {Line(1), Line(2).substr(0, 100)}, true, 2},
      {"under 12 dropped", {Line(1), "2010AB00002", ""}, true, 1},
      // 260 + 262 balance against 2 x 263 bytes: still both are made 261 characters.
      {"balanced lengths", {Line(1).substr(0, 260), Line(2) + " "}, true, 2},
      {"longer with only blanks after", {Line(1) + "     "}, true, 1},
      {"longer with data after", {Line(1), Line(2) + "  X"}, false, 0},
      {"no record", {"short", ""}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto edit = Open(c.lines);
    EXPECT_EQ(edit->Loaded(), c.loaded);
    // Count, lengths, order and position mean something just for a file that loaded, so the
    // refused cases end here.
    if (!c.loaded) continue;
    EXPECT_EQ(edit->Count(), c.count);
    ExpectAll261(*edit);
    // The first case is written as 2, 1, 3, so this holds there because loading sorts the lines.
    EXPECT_TRUE(std::is_sorted(edit->Lines().begin(), edit->Lines().end()));
    EXPECT_EQ(edit->Position(), 1);
  }
  EXPECT_FALSE(TQuilEdit((folder / "MISSING.QIN").string(), kEditInput).Loaded());
}

TEST_F(QuilEditTest, NavigationAndTheListsOrder) {
  auto edit = Open({Line(30), Line(10), Line(20)});
  EXPECT_EQ(edit->GetCertificate(), "000010");
  EXPECT_EQ(edit->Next(), 2);
  EXPECT_EQ(edit->Last(), 3);
  EXPECT_EQ(edit->Prev(), 2);
  // GoTo takes an index from 0 and answers with a position from 1, so GoTo(0) gives 1. Index 7 is
  // outside the three records and leaves the position where it was.
  EXPECT_EQ(edit->GoTo(0), 1);
  EXPECT_EQ(edit->GoTo(7), 1);
  // GoToCertificate answers with an index, not a position: certificate 30 is index 2, position 3.
  // A number that is not found gives -1, and the position stays at 3.
  EXPECT_EQ(edit->GoToCertificate(30), 2);
  EXPECT_EQ(edit->GoToCertificate(25), -1);
  EXPECT_EQ(dialogs.Texts().back(), kEditCertificateNotFound);
  EXPECT_EQ(edit->Position(), 3);
  // Record-valid off: no move.
  edit->SetRecordValid(false);
  EXPECT_EQ(edit->First(), 1);
  edit->SetRecordValid(true);
  // The middle record is made current while moves are still allowed. A real Prev would give 1, and
  // a real Last or GoTo(2) would give 3, so the answer 2 to the calls below shows that nothing
  // moved.
  edit->GoTo(1);
  edit->SetRecordValid(false);
  EXPECT_EQ(edit->Next(), 2);
  EXPECT_EQ(edit->Prev(), 2);
  EXPECT_EQ(edit->Last(), 2);
  EXPECT_EQ(edit->GoTo(2), 2);
  EXPECT_EQ(edit->GoToCertificate(30), -1);
  edit->SetRecordValid(true);
  // Past the end: "Add new record?", the list unsorted with the new record last until a sort.
  edit->Last();
  dialogs.Plan(mrYes);
  EXPECT_EQ(edit->Next(), 4);
  EXPECT_EQ(dialogs.Texts().back(), kAddNewRecordQuestion);
  EXPECT_FALSE(edit->Sorted());
  EXPECT_TRUE(edit->NewRecord());
  // In a sorted list 000015 would go to position 2. The list is unsorted since the record was
  // added, so the new number stays at position 4.
  edit->SetCertificate("000015");
  EXPECT_EQ(edit->Position(), 4);
  EXPECT_EQ(edit->GetCertificate(), "000015");
  // This move sorts the list to 10, 15, 20, 30, which is why 15 is then found at index 1 and 20 at
  // index 2.
  edit->First();
  EXPECT_TRUE(edit->Sorted());
  EXPECT_EQ(edit->SearchCertificate(15), 1);
  EXPECT_EQ(edit->IndexOfCertificate(20), 2);
  edit->GoTo(0);
  // The current record is 000010. The number 20 belongs to another record and counts as taken, its
  // own number 10 does not, and 11 belongs to no record.
  EXPECT_TRUE(edit->IsDuplicateCertificate(20));
  EXPECT_FALSE(edit->IsDuplicateCertificate(10));
  EXPECT_FALSE(edit->IsDuplicateCertificate(11));
}

TEST_F(QuilEditTest, CertificatesThatAreNoNumberNeverMatchNorStopTheSearch) {
  std::string odd = Line(0);
  odd.replace(6, 6, "0000A0");  // sorts between 000005 and 000900
  auto edit = Open({Line(5), odd, Line(900)});
  EXPECT_EQ(edit->SearchCertificate(900), 2);
  // "0000A0" must not be read as the number 0, or this search would find it.
  EXPECT_EQ(edit->IndexOfCertificate(0), -1);
}

TEST_F(QuilEditTest, AddingRecords) {
  {
    auto edit = Open({Line(120, "A419 J189", "I219")});
    // The new number is that of the current record plus the skip value: 120 + 5 gives 000125.
    // Codes and UC start empty in the new record, although the record it follows has both.
    edit->SetSkipValue(5);
    dialogs.Plan(mrYes);
    ASSERT_TRUE(edit->AddRecord());
    EXPECT_EQ(edit->Count(), 2);
    EXPECT_EQ(edit->Position(), 2);
    const std::string& added = edit->GetRecord();
    EXPECT_EQ(added.substr(0, 12), "2010AB000125");
    EXPECT_EQ(added.substr(29, 8), "XYZ12345");
    EXPECT_EQ(added[43], '0');
    EXPECT_EQ(edit->GetCodes(), "");
    EXPECT_EQ(edit->GetUC(), "");
    EXPECT_EQ(added[260], '.');
    ExpectAll261(*edit);
    // No on the question: nothing added.
    dialogs.Plan(mrNo);
    EXPECT_FALSE(edit->AddRecord());
    EXPECT_EQ(edit->Count(), 2);
    // A taken number typed: refused, new-record set.
    edit->SetNewRecord(false);
    // With the duplicate flag on, AddRecord refuses with a message. The new-record flag, cleared
    // just before, is set again, which keeps the certificate number open for correction.
    edit->SetDuplicate(true);
    EXPECT_FALSE(edit->AddRecord());
    EXPECT_EQ(dialogs.Texts().back(), kDuplicateCertificate);
    EXPECT_TRUE(edit->NewRecord());
  }
  {
    // 999998 + 5 is 1000003, which does not fit the six digits of the field. The record is refused
    // although the question was answered with Yes.
    auto edit = Open({Line(999998)});
    edit->SetSkipValue(5);
    dialogs.Plan(mrYes);
    EXPECT_FALSE(edit->AddRecord());
    EXPECT_EQ(dialogs.Texts().back(), kCertificateTooLarge);
    EXPECT_EQ(edit->Count(), 1);
  }
  for (int mode : {kEditVorelRejects}) {
    auto edit = Open({Line(1)}, mode);
    edit->Last();
    EXPECT_EQ(edit->Next(), 1);
    EXPECT_EQ(dialogs.Texts().back(), kAddingNotAvailable);
  }
}

TEST_F(QuilEditTest, DeletingRecords) {
  auto edit = Open({Line(1), Line(2), Line(3)});
  // Deleting the last of three records makes position 2, the new last one, current. Deleting the
  // first of the two left makes its follower, 000002, current. The record that then remains is
  // kept even though Yes is planned.
  edit->Last();
  dialogs.Plan(mrYes);
  ASSERT_TRUE(edit->DeleteRecord());
  EXPECT_EQ(edit->Count(), 2);
  EXPECT_EQ(edit->Position(), 2);
  dialogs.Plan(mrNo);
  EXPECT_FALSE(edit->DeleteRecord());
  edit->First();
  dialogs.Plan(mrYes);
  ASSERT_TRUE(edit->DeleteRecord());
  EXPECT_EQ(edit->GetCertificate(), "000002");
  dialogs.Plan(mrYes);
  EXPECT_FALSE(edit->DeleteRecord());
  EXPECT_EQ(dialogs.Texts().back(), kOnlyOneRecord);
  // LoadLines hands the records to the model directly, so this mode does not depend on what the
  // file holds. Deleting is refused here although two records are present.
  TQuilEdit rejects((folder / "ABC1234.QIN").string(), kEditQuilRejects);
  ASSERT_TRUE(rejects.LoadLines({Line(1), Line(2)}));
  EXPECT_FALSE(rejects.DeleteRecord());
  EXPECT_EQ(dialogs.Texts().back(), kDeletingNotAvailable);
}

TEST_F(QuilEditTest, AccessorsKeepTheRecordAndItsPlace) {
  auto edit = Open({Line(10), Line(20), Line(30)});
  edit->GoTo(1);
  using Set = void (TQuilEdit::*)(char);
  using Get = char (TQuilEdit::*)() const;
  // Pairs of member pointers put the one-character fields through the same round trip. A new field
  // of this kind needs a row here to be covered.
  const std::vector<std::pair<Set, Get>> chars = {
      {&TQuilEdit::SetMannerOfDeath, &TQuilEdit::GetMannerOfDeath},
      {&TQuilEdit::SetIntentionalReject, &TQuilEdit::GetIntentionalReject},
      {&TQuilEdit::SetQuilReject, &TQuilEdit::GetQuilReject},
      {&TQuilEdit::SetPlaceOfInjury, &TQuilEdit::GetPlaceOfInjury},
      {&TQuilEdit::SetAutopsy, &TQuilEdit::GetAutopsy},
      {&TQuilEdit::SetFindings, &TQuilEdit::GetFindings},
      {&TQuilEdit::SetTobacco, &TQuilEdit::GetTobacco},
      {&TQuilEdit::SetPregnancy, &TQuilEdit::GetPregnancy},
      {&TQuilEdit::SetInjuryAtWork, &TQuilEdit::GetInjuryAtWork},
      {&TQuilEdit::SetActivity, &TQuilEdit::GetActivity},
  };
  for (const auto& [set, get] : chars) {
    (edit.get()->*set)('7');
    EXPECT_EQ((edit.get()->*get)(), '7');
    (edit.get()->*set)('\0');
  }
  EXPECT_EQ(edit->GetMannerOfDeath(), '7');  // a zero character is ignored
  EXPECT_EQ(edit->GetPregnancy(), '\0');      // except by the pregnancy setter
  edit->SetPregnancy(' ');
  edit->SetUC("I219");
  EXPECT_EQ(edit->GetUC(), "I219");
  edit->SetUC("A1234567");  // cut at the field's width
  EXPECT_EQ(edit->GetUC(), "A1234");
  edit->SetCertifier("  DR SMITH ");
  EXPECT_EQ(edit->GetCertifier(), "DR SMITH");
  edit->SetCodes(std::string(130, 'X'));
  EXPECT_EQ(edit->GetCodes(), std::string(120, 'X'));
  edit->SetInjuryDate("03/04/2009");
  EXPECT_EQ(edit->GetInjuryDate(), "03/04/2009");
  // The record stores the date as eight digits without slashes from offset 175; the accessors take
  // the slashes out and put them back.
  EXPECT_EQ(edit->GetRecord().substr(175, 8), "03042009");
  edit->SetInjuryDate("");
  // An empty date comes back without its outer blanks, while an empty time keeps its two on either
  // side of the colon.
  EXPECT_EQ(edit->GetInjuryDate(), "/  /");
  edit->SetInjuryTime("13:45");
  EXPECT_EQ(edit->GetInjuryTime(), "13:45");
  edit->SetInjuryTime("");
  EXPECT_EQ(edit->GetInjuryTime(), "  :  ");
  edit->SetStateData("");
  // State data fills offsets 231 to 260, the end of the record. An empty value is stored as 29
  // blanks and a period, so the line still ends in a visible character and keeps its 261
  // characters.
  EXPECT_EQ(edit->GetRecord().substr(231), std::string(29, ' ') + ".");
  EXPECT_EQ(edit->GetStateData(), std::string(29, ' ') + ".");
  edit->SetStateData(std::string(40, 'S'));
  EXPECT_EQ(edit->GetStateData(), std::string(30, 'S'));
  EXPECT_EQ(edit->GetDataYear(), 2010);
  EXPECT_EQ(edit->GetCertificate(), "000020");
  EXPECT_EQ(edit->Position(), 2);
  ExpectAll261(*edit);
  // A new certificate number moves the record to its sorted place; the model follows it.
  edit->SetCertificate("000035");
  EXPECT_EQ(edit->Position(), 3);
  EXPECT_EQ(edit->GetCertificate(), "000035");
  EXPECT_EQ(edit->GetUC(), "A1234");
  EXPECT_TRUE(std::is_sorted(edit->Lines().begin(), edit->Lines().end()));
  EXPECT_EQ(edit->Count(), 3);
  ExpectAll261(*edit);
  std::string year = Line(1);
  year.replace(0, 4, "20X0");
  // A year that is not all digits reads as 9999.
  EXPECT_EQ(Open({year})->GetDataYear(), 9999);
}

TEST_F(QuilEditTest, CodeTextToCellsAndBack) {
  struct Case {
    const char* codes;
    std::vector<std::tuple<int, int, const char*>> cells;
    const char* back;  // the code text after showing
    std::vector<std::string> messages;
  };
  // A slash starts the next row and an asterisk jumps to row 5, which holds Part II. Thus
  // "A419//B20" leaves row 1 empty and puts B20 in row 2. "(C30)" lands two columns on and loses
  // its parentheses, and the gap closes when the text is built again. A second asterisk, or a
  // slash after the first, brings a message and acts as a blank.
  const std::vector<Case> cases = {
      {"A419 J189/I219*E119", {{0, 0, "A419"}, {0, 1, "J189"}, {1, 0, "I219"}, {5, 0, "E119"}}, "A419 J189/I219*E119", {}},
      {"A419,B20", {{0, 0, "A419"}, {0, 1, "B20"}}, "A419 B20", {}},
      {"A419//B20", {{0, 0, "A419"}, {2, 0, "B20"}}, "A419//B20", {}},
      {" A419 / B20 (C30) * ", {{0, 0, "A419"}, {1, 0, "B20"}, {1, 2, "C30"}}, "A419/B20 C30", {}},
      {"A419*B20*C30", {{0, 0, "A419"}, {5, 0, "B20"}, {5, 1, "C30"}}, "A419*B20 C30", {kOnePartIIMessage}},
      {"A419*B20/C30", {{0, 0, "A419"}, {5, 0, "B20"}, {5, 1, "C30"}}, "A419*B20 C30", {kSlashInPartIIMessage}},
      {"", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    auto edit = Open({Line(1, c.codes)});
    // Requests made while the file was opened are dropped, so that the messages compared below
    // come from reading and rebuilding the codes.
    dialogs.requests.clear();
    edit->CheckPartII();
    EXPECT_TRUE(edit->CodesFit());
    for (const auto& [row, column, text] : c.cells) EXPECT_EQ(edit->Cells().At(row, column), text);
    edit->BuildCodes();
    EXPECT_EQ(edit->GetCodes(), c.back);
    EXPECT_EQ(dialogs.Texts(), c.messages);
    ExpectAll261(*edit);
  }
}

TEST_F(QuilEditTest, CodesThatDoNotFitTheCellsAreKeptAsStored) {
  const std::vector<std::string> rows = {
      "A4199999 B20",                 // a code of seven characters or more
      "A1 A2 A3 A4 A5 A6 A7 A8 A9",  // a ninth code on a line
      "A1*B1 B2 B3 B4 B5 B6 B7 B8 B9",
  };
  for (const std::string& codes : rows) {
    SCOPED_TRACE(codes);
    auto edit = Open({Line(1, codes)});
    // The whole record is compared, not just the code text. Were the cells written back after a
    // reading that failed, the codes that had no cell would be lost.
    const std::string stored = edit->GetRecord();
    edit->CheckPartII();
    EXPECT_FALSE(edit->CodesFit());
    edit->BuildCodes();
    EXPECT_EQ(edit->GetRecord(), stored);
    // A text that fits is read again as usual.
    edit->SetCodes("A419");
    edit->CheckPartII();
    EXPECT_TRUE(edit->CodesFit());
  }
  // Eight codes on a line and a six-character code fit.
  auto edit = Open({Line(1, "A1 A2 A3 A4 A5 A6 A7 A8/B12345")});
  edit->CheckPartII();
  EXPECT_TRUE(edit->CodesFit());
  EXPECT_EQ(edit->Cells().At(0, 7), "A8");
  EXPECT_EQ(edit->Cells().At(1, 0), "B12345");
}

TEST_F(QuilEditTest, CellsCannotOverrun) {
  TCodeCells cells;
  // The cells are 6 rows by 8 columns of at most 6 characters. A longer text is cut and still
  // accepted, a character appended to a full cell is refused, and reading outside the cells gives
  // an empty text.
  EXPECT_FALSE(cells.Set(6, 0, "A"));
  EXPECT_FALSE(cells.Set(0, 8, "A"));
  EXPECT_FALSE(cells.Set(-1, 0, "A"));
  EXPECT_TRUE(cells.Set(0, 0, "ABCDEFGH"));
  EXPECT_EQ(cells.At(0, 0), "ABCDEF");
  EXPECT_FALSE(cells.Append(0, 0, 'X'));
  EXPECT_EQ(cells.At(9, 9), "");
}

TEST_F(QuilEditTest, MessagesOfTheRecordFromTheQms) {
  const fs::path qin = Write({Line(10), Line(20, "I219"), Line(30)});
  SetRunFileNames(qin.string(), folder.path().string() + "/");
  ASSERT_TRUE(OpenQmsFile());
  // A message line is the record's first 12 characters, a two-digit message number and the text,
  // padded to 261. Certificate 20 with "02" begins "2010AB00002002".
  auto message = [](int certificate, const std::string& number, const std::string& text) {
    std::string line = Line(certificate).substr(0, 12) + number + text;
    line.resize(261, ' ');
    return line;
  };
  for (const std::string& line : {message(10, "01", "HEAD 10"), message(20, "01", "HEAD 20"),
                                  message(20, "02", "QUIL UC: I219 maybe"), message(30, "01", "HEAD 30")})
    ASSERT_TRUE(WriteQmsLine(line));
  ASSERT_TRUE(CloseQmsFile());
  {
    TQuilEdit edit(qin.string(), kEditInput);
    ASSERT_TRUE(edit.MessagesPresent());
    edit.GoTo(1);
    ASSERT_TRUE(edit.LoadMessages());
    ASSERT_EQ(edit.Messages().size(), 2u);
    EXPECT_EQ(edit.Messages()[1], "2010AB00002002QUIL UC: I219 maybe");
    EXPECT_EQ(edit.GetUC(), "");  // only mode 3 fills the UC
    edit.GoTo(2);
    ASSERT_TRUE(edit.LoadMessages());
    // Loading replaces the messages of the record before, so the two of certificate 20 are gone.
    EXPECT_EQ(edit.Messages(), std::vector<std::string>{"2010AB00003001HEAD 30"});
  }
  TQuilEdit rejects(qin.string(), kEditQuilRejects);
  // Certificate 10 has a UC of its own, 20 has none, and 40 has no message in the file. That
  // covers a UC kept, a UC filled and a load that fails.
  ASSERT_TRUE(rejects.LoadLines({Line(10, "I219", "C349"), Line(20), Line(40)}));
  rejects.GoTo(2);
  EXPECT_FALSE(rejects.LoadMessages());
  EXPECT_TRUE(rejects.Messages().empty());
  rejects.GoTo(1);
  ASSERT_TRUE(rejects.LoadMessages());
  // The UC comes from the text "QUIL UC: I219 maybe" and takes the five characters from offset 45,
  // so the four-character code is followed by a blank.
  EXPECT_EQ(rejects.GetRecord().substr(45, 5), "I219 ");
  EXPECT_EQ(rejects.UpdateMaybes(), 0);  // the UC was filled already; the first keeps its own
  EXPECT_EQ(dialogs.Texts().back(), "0 - Maybes updated.");
  rejects.GoTo(1);
  // With its UC cleared, certificate 20 is the one record to fill, so the count goes from 0 to 1.
  // The pass ends on the last record, position 3.
  rejects.SetUC("");
  EXPECT_EQ(rejects.UpdateMaybes(), 1);
  EXPECT_EQ(dialogs.Texts().back(), "1 - Maybes updated.");
  EXPECT_EQ(rejects.Position(), 3);
  rejects.GoTo(0);
  EXPECT_EQ(rejects.GetUC(), "C349");
}

TEST_F(QuilEditTest, QcModeAsksTheSkipValue) {
  const fs::path qin = Write({Line(100)}, "QC.QIN");
  std::vector<TIntervalDialogRequest> asked;
  std::string answer = "5";
  // The lambda refers to answer, so the assignments below change what the next editor is told.
  // Each request is kept, to count the questions and to check the preset.
  SetIntervalDialogRunner([&](const TIntervalDialogRequest& request) {
    asked.push_back(request);
    return TIntervalDialogAnswer{answer, IntervalClose::Enter};
  });
  EXPECT_EQ(TQuilEdit(qin.string(), kEditQc).SkipValue(), 5);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].preset, "1");
  answer = "";
  EXPECT_EQ(TQuilEdit(qin.string(), kEditQc).SkipValue(), 1);
  answer = "0";
  EXPECT_EQ(TQuilEdit(qin.string(), kEditQc).SkipValue(), 1);
  EXPECT_EQ(TQuilEdit(qin.string(), kEditInput).SkipValue(), 1);
  // QC mode asked three times. An empty answer and "0" both fell back to 1, and the editor in
  // input mode took 1 without asking.
  EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
}  // namespace plox::quil
