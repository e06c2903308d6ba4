// Moving through a certificate table and changing it: seeks, the moves at the ends, append,
// update, delete, pack, the counts under each tag and the ordinal position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST_F(NavTest, UpdateAndAppendChangeOnlyWhatTheyFind) {
  CertRecord r;
  ASSERT_EQ(file.Seek(r, "000040"), 0);
  CertRecord changed = SampleCert("000045");
  changed.lines[0].text = "NOT WRITTEN";
  EXPECT_EQ(file.Update(changed, "000045"), -1);
  EXPECT_EQ(file.Position(), 4);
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
  file.Close();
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
  file.Close();
  EXPECT_EQ(file.Flush(), -1);
}

}  // namespace
}  // namespace plox
