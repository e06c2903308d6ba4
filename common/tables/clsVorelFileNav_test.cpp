// Moving through a certificate table and changing it: seeks, the moves at the ends, append,
// update, delete, pack, the counts under each tag and the ordinal position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/write_faults.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::SampleCert;

// Ten certificates 000010 to 000100, appended out of number order; 000030, 000070 and 000090
// are rejected.
class NavTest : public tables_testing::TableTest {
 protected:
  NavTest() : file(code, "BATCH01.DBF", data(), kMainFile) {
    for (int n : {50, 10, 30, 20, 40, 70, 60, 90, 80, 100}) {
      CertRecord r = SampleCert(Number(n));
      if (n == 30 || n == 70 || n == 90) r.SetFlag(kCertRejected, true);
      EXPECT_EQ(file.Append(r), 0);
    }
    EXPECT_EQ(file.Flush(), 0);
  }
  static std::string Number(int n) {
    std::string s = std::to_string(n);
    return std::string(6 - s.size(), '0') + s;
  }
  // A record that no row can be mistaken for.
  static CertRecord Marker() {
    CertRecord r;
    r.certNumber = "MARKER";
    return r;
  }
  std::vector<long> Counts() {
    return {file.Count(kCountLive), file.Count(kCountDeleted), file.Count(kCountAll), file.Count(kCountRejects)};
  }

  TVorelFile file;
};

TEST_F(NavTest, AnEmptyTableAnswersWithoutTouchingTheRecord) {
  TVorelFile empty(code, "EMPTY01.DBF", data(), kMainFile);
  ASSERT_TRUE(empty.IsOpen());
  CertRecord r = Marker();
  EXPECT_EQ(empty.Seek(r, "000010"), -1);
  EXPECT_EQ(empty.Next(r), -1);
  EXPECT_EQ(empty.Prior(r), -1);
  EXPECT_EQ(empty.First(r), 0);
  EXPECT_EQ(empty.Last(r), 0);
  EXPECT_EQ(empty.SeekNext(r, "000010"), -1);
  EXPECT_EQ(empty.Update(SampleCert("000010"), "000010"), -1);
  EXPECT_EQ(empty.UpdateFlags("000010", 256), -1);
  EXPECT_EQ(empty.Delete("000010"), -1);
  EXPECT_EQ(r.certNumber, "MARKER");
  EXPECT_EQ(empty.Count(kCountLive), 0);
  EXPECT_EQ(empty.Position(), 1);
  // A tag chosen while the table is empty is kept for the rows that come.
  EXPECT_TRUE(empty.SelectTag(2));
  EXPECT_EQ(empty.Count(kCountDeleted), 0);
  EXPECT_EQ(empty.Append(SampleCert("000010")), 0);
  EXPECT_EQ(empty.Seek(r, "000010"), 0);
  EXPECT_EQ(r.certNumber, "000010");

  tables_testing::BuildTable(data() / "DOSEMPTY.DBF", tables_testing::DosFixtureFields(), {},
                             tables_testing::TagsOf<DKVOREL_TBL>());
  TVorelFile dos(code, "DOSEMPTY.DBF", data(), kDosFile);
  ASSERT_TRUE(dos.IsOpen());
  EXPECT_EQ(dos.Position(), 0);
  EXPECT_EQ(dos.Count(kCountLive), 0);
}

TEST_F(NavTest, MovesFollowTheCertificateNumberOrderAndStopAtTheEnds) {
  CertRecord r = Marker();
  ASSERT_EQ(file.First(r), 0);
  std::vector<std::string> seen = {r.certNumber.Str()};
  while (file.Next(r) == 0) seen.push_back(r.certNumber.Str());
  std::vector<std::string> want;
  for (int n = 10; n <= 100; n += 10) want.push_back(Number(n));
  EXPECT_EQ(seen, want);
  // Next at the end stays on the last row and reads it again.
  CertRecord again = Marker();
  EXPECT_EQ(file.Next(again), -1);
  EXPECT_EQ(again.certNumber, "000100");
  EXPECT_EQ(file.Position(), 10);

  ASSERT_EQ(file.Last(r), 0);
  EXPECT_EQ(r.certNumber, "000100");
  ASSERT_EQ(file.Prior(r), 0);
  EXPECT_EQ(r.certNumber, "000090");
  ASSERT_EQ(file.First(r), 0);
  EXPECT_EQ(file.Prior(r), -1);
  EXPECT_EQ(r.certNumber, "000010");
  EXPECT_EQ(file.Position(), 1);
}

TEST_F(NavTest, NextNumberWalksAsNextDoesReadingOnlyTheNumber) {
  CertRecord full = Marker();
  ASSERT_EQ(file.First(full), 0);
  std::vector<std::string> want = {full.certNumber.Str()};
  std::vector<int> answers;
  for (int rc = 0; rc == 0;) {
    rc = file.Next(full);
    answers.push_back(rc);
    want.push_back(full.certNumber.Str());
  }
  CertRecord numbers = Marker();
  numbers.lines[0].text = "UNTOUCHED";
  ASSERT_EQ(file.First(full), 0);
  std::vector<std::string> seen = {full.certNumber.Str()};
  std::vector<int> numberAnswers;
  for (int rc = 0; rc == 0;) {
    rc = file.NextNumber(numbers);
    numberAnswers.push_back(rc);
    seen.push_back(numbers.certNumber.Str());
  }
  EXPECT_EQ(numberAnswers, answers);
  EXPECT_EQ(seen, want);
  EXPECT_EQ(numbers.lines[0].text, "UNTOUCHED");
  EXPECT_EQ(file.Position(), 10);

  TVorelFile empty(code, "EMPTY02.DBF", data(), kMainFile);
  ASSERT_TRUE(empty.IsOpen());
  CertRecord r = Marker();
  EXPECT_EQ(empty.NextNumber(r), -1);
  EXPECT_EQ(r.certNumber, "MARKER");
}

TEST_F(NavTest, AFailedSeekLeavesTheRecordOnTheRowBeforeOrGoesToTheTop) {
  CertRecord r;
  ASSERT_EQ(file.Seek(r, "000070"), 0);  // the seventh certificate
  EXPECT_EQ(file.Position(), 7);
  CertRecord miss = Marker();
  EXPECT_EQ(file.Seek(miss, "000035"), -1);
  EXPECT_EQ(miss.certNumber, "000070");
  EXPECT_EQ(file.Position(), 7);

  // Past the last number: the table goes to the top and nothing is read.
  miss = Marker();
  EXPECT_EQ(file.Seek(miss, "000999"), -1);
  EXPECT_EQ(miss.certNumber, "MARKER");
  EXPECT_EQ(file.Position(), 1);

  // SeekNext reads the row it stops on unless it ran past the end.
  ASSERT_EQ(file.Seek(r, "000020"), 0);
  EXPECT_EQ(file.SeekNext(r, "000020"), xbase::r4after);
  EXPECT_EQ(r.certNumber, "000030");
  ASSERT_EQ(file.Seek(r, "000100"), 0);
  miss = Marker();
  EXPECT_EQ(file.SeekNext(miss, "000100"), xbase::r4eof);
  EXPECT_EQ(miss.certNumber, "MARKER");
}

TEST_F(NavTest, HoldsAnswersAsSeekDoesAndStaysWhereItWasOnAMiss) {
  CertRecord r;
  ASSERT_EQ(file.Seek(r, "000070"), 0);
  for (const char* number : {"000035", "000999", "000005"}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(file.Holds(number));
    EXPECT_EQ(file.Position(), 7);
  }
  EXPECT_TRUE(file.Holds("000020"));
  EXPECT_EQ(file.Position(), 2);
  // A rejected certificate and one marked deleted are rows of the number order too.
  EXPECT_TRUE(file.Holds("000090"));
  ASSERT_EQ(file.Delete("000040"), 0);
  EXPECT_EQ(file.Holds("000040"), file.Seek(r, "000040") == 0);

  TVorelFile empty(code, "EMPTY01.DBF", data(), kMainFile);
  EXPECT_FALSE(empty.Holds("000010"));
}

TEST_F(NavTest, UpdateAndAppendChangeOnlyWhatTheyFind) {
  CertRecord r;
  ASSERT_EQ(file.Seek(r, "000040"), 0);
  CertRecord changed = SampleCert("000045");
  changed.lines[0].text = "NOT WRITTEN";
  EXPECT_EQ(file.Update(changed, "000045"), -1);
  EXPECT_EQ(file.Position(), 4);
  EXPECT_EQ(file.UpdateFlags("000045", 256), -1);
  EXPECT_EQ(file.Position(), 4);
  // The flags of the row found, and nothing else of it; the table then stands on that row.
  ASSERT_EQ(file.Seek(r, "000030"), 0);
  const CertRecord before = r;
  ASSERT_EQ(file.UpdateFlags("000040", r.flags | 256), 0);
  EXPECT_EQ(file.Next(r), 0);
  EXPECT_EQ(r.certNumber, "000050");
  ASSERT_EQ(file.Seek(r, "000040"), 0);
  EXPECT_NE(r.flags & 256, 0);
  ASSERT_EQ(file.Seek(r, "000030"), 0);
  EXPECT_EQ(r.flags, before.flags);
  EXPECT_EQ(file.Append(SampleCert("000040")), 2);
  EXPECT_EQ(file.Count(kCountAll), 10);

  // Renumbering: the new number in the record, the old one as the key.
  changed.lines[0].text = "RENUMBERED";
  ASSERT_EQ(file.Update(changed, "000040"), 0);
  ASSERT_EQ(file.Flush(), 0);
  EXPECT_EQ(file.Seek(r, "000040"), -1);
  ASSERT_EQ(file.Seek(r, "000045"), 0);
  EXPECT_EQ(tables_testing::WithoutPadding(r).lines[0].text, "RENUMBERED");
  ASSERT_EQ(file.First(r), 0);
  do EXPECT_NE(tables_testing::WithoutPadding(r).lines[0].text, "NOT WRITTEN");
  while (file.Next(r) == 0);
  EXPECT_EQ(file.Count(kCountAll), 10);
}

// A changed row that cannot be stored as the table moves on (a full drive) is told once, by that
// table's next flush; the flushes after it that write everything answer success, and another
// table of the same context (the batch's additional-information table, say) never hears of it.
TEST_F(NavTest, AFailedWriteIsToldOnceAndOnlyByItsOwnTable) {
  TVorelFile ai(code, "BATCH01A.DBF", data(), kMainFile);
  ASSERT_EQ(ai.Append(SampleCert(Number(10))), 0);
  ASSERT_EQ(ai.Flush(), 0);

  CertRecord r;
  ASSERT_EQ(file.Seek(r, "000040"), 0);
  // A new number moves the row in the number order: its index must be written as it is stored.
  ASSERT_EQ(file.Update(SampleCert("000045"), "000040"), 0);
  {
    ScopedWriteFault full(1, WriteFaultMode::kFullDrive);
    file.Next(r);  // the row is stored as the table leaves it, and cannot be
    ASSERT_TRUE(WriteFaultFired());
  }
  // Room made: the untouched table closes and flushes as it is; the failed one says it once.
  EXPECT_EQ(ai.Flush(), 0);
  EXPECT_EQ(file.Flush(), -1);
  EXPECT_EQ(file.Flush(), 0);
  ASSERT_EQ(file.Seek(r, "000050"), 0);
  ASSERT_EQ(file.Update(SampleCert("000055"), "000050"), 0);
  EXPECT_EQ(file.Flush(), 0);
  EXPECT_EQ(file.Seek(r, "000055"), 0);
  EXPECT_EQ(ai.Close(), 0);
  EXPECT_EQ(file.Close(), 0);

  // A close is told of a lost row that no flush has reported.
  TVorelFile again(code, "BATCH01.DBF", data(), kMainFile);
  ASSERT_EQ(again.Seek(r, "000060"), 0);
  ASSERT_EQ(again.Update(SampleCert("000065"), "000060"), 0);
  {
    ScopedWriteFault full(1, WriteFaultMode::kFullDrive);
    again.Next(r);
    ASSERT_TRUE(WriteFaultFired());
  }
  EXPECT_EQ(again.Close(), -1);
}

// A batch larger than the memory its table may hold back, whose certificates get new numbers
// one after another: each row is stored as the table moves on, and once the rows held back fill
// their memory, the table writes them to the file to make room. That write fails once (a drive
// that fills, and has room again after): the row in hand is not stored, and nothing of it
// reached the file, so the index, which still describes it as it was, matches the table. The
// lost change is told once; the flush after it, the close and the next open find the batch
// whole, every certificate found by its number, with nothing to repair.
TEST_F(NavTest, ARowWriteThatFailsAtTheFileLeavesTheIndexInStepWithTheTable) {
  constexpr int kRows = 1800;
  constexpr int kStride = 100;  // more than a page of the file between two changed rows
  xbase::Code4 small;
  small.errorSink = code.errorSink;
  xbase::code4optimizeMemory(small, 1);
  {
    TVorelFile batch(small, "BATCH02.DBF", data(), kMainFile);
    ASSERT_TRUE(batch.IsOpen());
    for (int n = 1; n <= kRows; ++n) ASSERT_EQ(batch.Append(SampleCert(Number(n))), 0);
    ASSERT_EQ(batch.Close(), 0);
  }
  const auto renumbered = [](int n) { return Number(n + 900000); };
  {
    TVorelFile batch(small, "BATCH02.DBF", data(), kMainFile);
    ASSERT_TRUE(batch.IsOpen());
    CertRecord r;
    int failedMoves = 0;
    for (int n = 1; n <= kRows; n += kStride) {
      // The seek stores the row changed before. The first store marks the index before the
      // fault is armed; the next write after that fails.
      if (n == 1 + 2 * kStride) ArmWriteFault(1, WriteFaultMode::kOnce);
      if (batch.Seek(r, Number(n)) != 0) {
        ++failedMoves;
        ASSERT_EQ(batch.Seek(r, Number(n)), 0);
      }
      ASSERT_EQ(batch.Update(SampleCert(renumbered(n)), Number(n)), 0);
    }
    EXPECT_EQ(failedMoves, 1);
    batch.First(r);
    ASSERT_TRUE(WriteFaultFired());
    DisarmWriteFaults();
    EXPECT_EQ(batch.Flush(), -1);
    EXPECT_EQ(batch.Flush(), 0);
    EXPECT_EQ(batch.Close(), 0);
  }
  dialogs.requests.clear();
  TVorelFile again(small, "BATCH02.DBF", data(), kMainFile);
  ASSERT_TRUE(again.IsOpen());
  EXPECT_EQ(again.RepairReport(), "");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{});
  EXPECT_EQ(again.Count(kCountLive), kRows);
  // Every certificate by its number: the one whose change was lost by its old one.
  int kept = 0;
  CertRecord r;
  for (int n = 1; n <= kRows; n += kStride) {
    const bool moved = again.Seek(r, renumbered(n)) == 0;
    const bool stayed = again.Seek(r, Number(n)) == 0;
    EXPECT_NE(moved, stayed) << n;
    kept += stayed ? 1 : 0;
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(NavTest, DeletePackAndTheCountsUnderEachTag) {
  struct Step {
    const char* what;
    std::function<int()> act;
    int result;
    std::vector<long> counts;  // live, deleted, all, rejects
  };
  const Step steps[] = {
      {"start", [] { return 0; }, 0, {10, 0, 10, 3}},
      {"delete a rejected certificate", [&] { return file.Delete("000030"); }, 0, {9, 1, 10, 2}},
      {"delete another", [&] { return file.Delete("000010"); }, 0, {8, 2, 10, 2}},
      {"delete it again", [&] { return file.Delete("000010"); }, -1, {8, 2, 10, 2}},
      {"delete a number never there", [&] { return file.Delete("000011"); }, -1, {8, 2, 10, 2}},
      {"pack", [&] { return file.Pack(); }, 0, {8, 0, 8, 2}},
      {"delete right after the pack", [&] { return file.Delete("000020"); }, 0, {7, 1, 8, 2}},
      {"update right after the pack", [&] {
         CertRecord r;
         return file.Pack() == 0 && file.Update(SampleCert("000040"), "000040") == 0 && file.Next(r) == 0 ? 0 : -1;
       }, 0, {7, 0, 7, 2}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.act(), s.result);
    EXPECT_EQ(Counts(), s.counts);
  }
  // The counts leave order and position as they found them.
  CertRecord r;
  ASSERT_TRUE(file.SelectTag(3));
  ASSERT_EQ(file.First(r), 0);
  ASSERT_EQ(file.Next(r), 0);
  EXPECT_EQ(r.certNumber, "000090");
  Counts();
  EXPECT_EQ(file.Position(), 2);
  EXPECT_EQ(xbase::d4tagSelected(file.Data()), file.MainTable()->REJ_TAG);

  // A kind-5 object never marks a row.
  EXPECT_EQ(file.Close(), 0);
  TVorelFile quiet(code, "BATCH01.DBF", data(), kMainFileQuiet);
  ASSERT_TRUE(quiet.IsOpen());
  EXPECT_EQ(quiet.Delete("000050"), 0);
  EXPECT_EQ(quiet.Count(kCountLive), 7);
}

TEST_F(NavTest, PositionCountsInTheSelectedOrder) {
  CertRecord r;
  ASSERT_EQ(file.Seek(r, "000070"), 0);
  EXPECT_EQ(file.Position(), 7);
  ASSERT_TRUE(file.SelectTag(3));  // the rejects: 000030, 000070, 000090
  EXPECT_EQ(file.Position(), 2);
  ASSERT_EQ(file.Last(r), 0);
  EXPECT_EQ(r.certNumber, "000090");
  EXPECT_EQ(file.Position(), 3);
  ASSERT_TRUE(file.SelectTag(0));  // physical order
  ASSERT_EQ(file.First(r), 0);
  EXPECT_EQ(r.certNumber, "000050");
  // A row marked deleted answers 1.
  ASSERT_EQ(file.Delete("000100"), 0);
  EXPECT_EQ(file.Position(), 1);
  EXPECT_EQ(file.Flush(), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Flush(), -1);
}

// The position that a walk from the top of the order gives, without the object's known place.
long WalkedPosition(TVorelFile& file) {
  xbase::Data4* d = file.Data();
  const long row = xbase::d4recNo(d);
  long position = 1;
  for (int rc = xbase::d4top(d); rc == 0 && !xbase::d4eof(d) && xbase::d4recNo(d) != row; rc = xbase::d4skip(d, 1)) {
    ++position;
  }
  xbase::d4go(d, row);
  return position;
}

TEST_F(NavTest, ThePositionAfterMovesAndChangesIsTheOneAWalkFinds) {
  // 200 more certificates, so that a move far away leaves the rows near the known place.
  for (int n = 101; n <= 300; ++n) ASSERT_EQ(file.Append(SampleCert(Number(n))), 0);
  CertRecord r;
  std::vector<std::string> steps;
  auto check = [&](const std::string& step) {
    const long position = file.Position();
    EXPECT_EQ(position, WalkedPosition(file)) << step;
    EXPECT_EQ(file.Position(), position) << step << " (asked again)";
  };
  file.First(r);
  check("first");
  for (int i = 0; i < 5; ++i) {
    file.Next(r);
    check("next");
  }
  file.Prior(r);
  check("prior");
  ASSERT_EQ(file.Seek(r, "000250"), 0);
  check("seek far");
  ASSERT_EQ(file.Seek(r, "000240"), 0);
  check("seek back a little");
  file.Last(r);
  EXPECT_EQ(file.Position(), 210);
  check("last");
  ASSERT_EQ(file.Seek(r, "000150"), 0);
  check("seek");
  CertRecord same = r;
  same.lines[0].text = "REWRITTEN";
  ASSERT_EQ(file.Update(same, "000150"), 0);
  check("rewrite under its number");
  CertRecord renumbered = r;
  renumbered.certNumber = "000005";
  ASSERT_EQ(file.Update(renumbered, "000150"), 0);
  ASSERT_EQ(file.Seek(r, "000160"), 0);
  check("rewrite under another number");
  ASSERT_EQ(file.Delete("000020"), 0);
  ASSERT_EQ(file.Seek(r, "000161"), 0);
  check("delete");
  ASSERT_EQ(file.Append(SampleCert("000001")), 0);
  ASSERT_EQ(file.Seek(r, "000162"), 0);
  check("append");
  ASSERT_EQ(file.Pack(), 0);
  ASSERT_EQ(file.Seek(r, "000163"), 0);
  check("pack");
  ASSERT_TRUE(file.SelectTag(3));
  ASSERT_EQ(file.Seek(r, "000090"), 0);
  check("rejects order");
  ASSERT_TRUE(file.SelectTag(1));
  check("number order again");
}

TEST_F(NavTest, AnEmptiedTableGoesWithItsOwnFilesOnly) {
  const std::filesystem::path folder = data();
  // A table whose files arrived in lower case.
  TVorelFile ai(code, "batch01a.dbf", folder, kMainFile);
  ASSERT_TRUE(ai.IsOpen());
  ASSERT_EQ(ai.Append(SampleCert("000010")), 0);
  ASSERT_EQ(ai.Flush(), 0);
  ASSERT_TRUE(std::filesystem::exists(folder / "batch01a.fpt"));
  // Its header and a file that only begins with the table's name stay.
  tables_testing::WriteText(folder / "BATCH01A.HDR", "header");
  tables_testing::WriteText(folder / "BATCH01AB.DBF", "another table");
  ASSERT_TRUE(ai.CloseAndDeleteFiles());
  EXPECT_FALSE(ai.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(folder / "batch01a.dbf"));
  EXPECT_FALSE(std::filesystem::exists(folder / "batch01a.cdx"));
  EXPECT_FALSE(std::filesystem::exists(folder / "batch01a.fpt"));
  EXPECT_TRUE(std::filesystem::exists(folder / "BATCH01A.HDR"));
  EXPECT_TRUE(std::filesystem::exists(folder / "BATCH01AB.DBF"));
  EXPECT_TRUE(std::filesystem::exists(folder / "BATCH01.DBF"));
  EXPECT_TRUE(std::filesystem::exists(folder / "BATCH01.CDX"));
  // Nothing open: nothing to delete.
  EXPECT_FALSE(ai.CloseAndDeleteFiles());
}

}  // namespace
}  // namespace plox
