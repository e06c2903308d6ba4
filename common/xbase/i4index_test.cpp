// The index layer at the table: the certificate table's three tags through appends, deletes, key
// changes and pack; seeks; moving in tag order; the index kept across opens, and a missing or
// damaged index found so that it is built again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/index4.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

using testing::AppendCertificate;
using testing::CertificateFields;
using testing::CertificateTags;
using testing::FileBytes;
using testing::RecordingContext;
using testing::WalkTag;
using Rows = std::vector<std::string>;

// Rows in a tag's order, counted by walking it, as the table layer counts.
long CountIn(Data4* d, const char* tag) { return static_cast<long>(WalkTag(d, d4tag(d, tag), "CERT_NMB").size()); }

// The 1-based place of the current row in the selected tag's order, found by stepping from the
// top as the table layer does; the table goes back to the row.
long PositionOf(Data4* d) {
  const long saved = d4recNo(d);
  if (d4deleted(d)) return 1;
  long place = 1;
  for (int rc = d4top(d); rc == 0 && d4recNo(d) != saved; rc = d4skip(d, 1)) ++place;
  d4go(d, saved);
  return place;
}

class CertificateIndexTest : public ::testing::Test {
 protected:
  plox::TestFolder dir;
  RecordingContext ctx;
  Code4& c = ctx.code;
  std::string Name() { return (dir / "CERT01").string(); }

  Data4* Create() {
    Data4* d = d4create(c, Name(), CertificateFields(), CertificateTags());
    EXPECT_NE(d, nullptr);
    return d;
  }
};

TEST_F(CertificateIndexTest, TagsCountAndPlaceCertificatesThroughEveryChange) {
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(FileBytes(dir / "CERT01.DBF")[28], 0x01);  // the structural index flag
  ASSERT_TRUE(std::filesystem::exists(dir / "CERT01.CDX"));
  EXPECT_EQ(d4tagNext(d, nullptr), d4tag(d, "cert_tag"));
  EXPECT_EQ(t4alias(d4tagNext(d, d4tag(d, "CERT_TAG"))), "DEL_TAG");
  EXPECT_EQ(d4tagNext(d, d4tag(d, "REJ_TAG")), nullptr);
  EXPECT_EQ(t4expr(d4tag(d, "REJ_TAG")), "cert_nmb");
  EXPECT_EQ(t4filter(d4tag(d, "REJ_TAG")), ".NOT.DELETED().AND.rejects=.T.");
  EXPECT_EQ(d4tagDefault(d), d4tag(d, "CERT_TAG"));
  code4offError(c, 1);
  EXPECT_EQ(d4tag(d, "NOSUCH"), nullptr);
  EXPECT_EQ(code4errorCode(c), e4tagName);
  code4offError(c, 0);

  // Physical order differs from certificate order; one number is there twice.
  struct Row { const char* cert; bool rejected; bool deleted; };
  const Row rows[] = {{"000300", false, false}, {"000100", true, false}, {"000200", false, true},
                      {"000050", true, false},  {"000100", false, false}, {"000400", true, true}};
  for (const Row& r : rows) ASSERT_EQ(AppendCertificate(d, r.cert, r.rejected, r.deleted), 0);
  Tag4* cert = d4tag(d, "CERT_TAG");
  Tag4* del = d4tag(d, "DEL_TAG");
  Tag4* rej = d4tag(d, "REJ_TAG");
  EXPECT_EQ(WalkTag(d, cert, "CERT_NMB"), (Rows{"000050:4", "000100:2", "000300:1"}));
  EXPECT_EQ(WalkTag(d, del, "CERT_NMB"), (Rows{"000200:3", "000400:6"}));
  EXPECT_EQ(WalkTag(d, rej, "CERT_NMB"), (Rows{"000050:4", "000100:2"}));
  EXPECT_EQ(d4recCount(d), 6);

  // Delete a live certificate: one less in CERT_TAG, one more in DEL_TAG, the same row count.
  // The other row with its number takes its place in CERT_TAG.
  d4tagSelect(d, cert);
  ASSERT_EQ(d4seek(d, "000100"), r4found);
  EXPECT_EQ(d4recNo(d), 2);
  ASSERT_EQ(d4delete(d), 0);
  ASSERT_EQ(d4flush(d), 0);
  EXPECT_EQ(WalkTag(d, cert, "CERT_NMB"), (Rows{"000050:4", "000100:5", "000300:1"}));
  EXPECT_EQ(WalkTag(d, del, "CERT_NMB"), (Rows{"000100:2", "000200:3", "000400:6"}));
  EXPECT_EQ(WalkTag(d, rej, "CERT_NMB"), (Rows{"000050:4"}));
  EXPECT_EQ(CountIn(d, "CERT_TAG"), 3);
  EXPECT_EQ(CountIn(d, "DEL_TAG"), 3);
  EXPECT_EQ(d4recCount(d), 6);

  // A key change moves the row; a reject flag set moves it into REJ_TAG.
  ASSERT_EQ(d4seek(d, "000300"), r4found);
  f4assign(d4field(d, "CERT_NMB"), "000075");
  f4assign(d4field(d, "REJECTS"), "T");
  ASSERT_EQ(d4skip(d, 1), 0);  // from the row's new place
  EXPECT_EQ(f4str(d4field(d, "CERT_NMB")), "000100 ");
  EXPECT_EQ(WalkTag(d, cert, "CERT_NMB"), (Rows{"000050:4", "000075:1", "000100:5"}));
  EXPECT_EQ(WalkTag(d, rej, "CERT_NMB"), (Rows{"000050:4", "000075:1"}));

  // Positions follow the selected tag; a deleted row answers 1.
  d4tagSelect(d, cert);
  ASSERT_EQ(d4seek(d, "000100"), r4found);
  EXPECT_EQ(PositionOf(d), 3);
  d4tagSelect(d, rej);
  d4go(d, 1);
  EXPECT_EQ(PositionOf(d), 2);
  d4go(d, 3);
  EXPECT_EQ(PositionOf(d), 1);

  // A recalled row comes back into the live tags.
  d4go(d, 6);
  ASSERT_EQ(d4recall(d), 0);
  ASSERT_EQ(d4flush(d), 0);
  EXPECT_EQ(WalkTag(d, rej, "CERT_NMB"), (Rows{"000050:4", "000075:1", "000400:6"}));
  EXPECT_EQ(WalkTag(d, del, "CERT_NMB"), (Rows{"000100:2", "000200:3"}));

  // Pack: deleted rows go, rows are renumbered, the tags are rebuilt.
  d4tagSelect(d, cert);
  ASSERT_EQ(d4pack(d), 0);
  ASSERT_EQ(d4reindex(d), 0);
  EXPECT_EQ(d4recCount(d), 4);
  EXPECT_EQ(WalkTag(d, cert, "CERT_NMB"), (Rows{"000050:2", "000075:1", "000100:3", "000400:4"}));
  EXPECT_EQ(WalkTag(d, del, "CERT_NMB"), Rows{});
  EXPECT_EQ(WalkTag(d, rej, "CERT_NMB"), (Rows{"000050:2", "000075:1", "000400:4"}));
  EXPECT_EQ(d4tagSelected(d), cert);

  // The index stays with the table: reopened (with the index, as the header flags it).
  ASSERT_EQ(d4close(d), 0);
  d = d4open(c, Name());
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d4tag(d, "REJ_TAG"), nullptr);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), (Rows{"000050:2", "000075:1", "000100:3", "000400:4"}));
  EXPECT_EQ(WalkTag(d, d4tag(d, "REJ_TAG"), "CERT_NMB"), (Rows{"000050:2", "000075:1", "000400:4"}));
  EXPECT_TRUE(ctx.reports.empty()) << ctx.reports.front().second;
}

TEST_F(CertificateIndexTest, AMissingOrDamagedIndexIsReportedAndBuiltAgain) {
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  for (const char* cert : {"000003", "000001", "000002"}) ASSERT_EQ(AppendCertificate(d, cert), 0);
  ASSERT_EQ(d4close(d), 0);
  const std::string good = FileBytes(dir / "CERT01.CDX");

  // How the table layer opens a table: without the index, then the index on its own.
  code4autoOpen(c, 0);
  code4openError(c, 0);
  code4createError(c, 0);
  auto reopen = [&](int wantError) {
    code4errorCode(c, 0);
    Data4* t = d4open(c, Name());
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(i4open(t), nullptr);
    EXPECT_EQ(code4errorCode(c), wantError);
    // Rebuilt from the rows, replacing whatever is there.
    code4errorCode(c, 0);
    EXPECT_EQ(i4create(t, {}, CertificateTags()), nullptr);  // safety keeps an existing file ...
    code4safety(c, 0);
    code4errorCode(c, 0);
    EXPECT_NE(i4create(t, {}, CertificateTags()), nullptr);  // ... unless it is off
    code4safety(c, 1);
    EXPECT_EQ(code4errorCode(c), 0);
    EXPECT_EQ(WalkTag(t, d4tag(t, "CERT_TAG"), "CERT_NMB"), (Rows{"000001:2", "000002:3", "000003:1"}));
    EXPECT_EQ(d4close(t), 0);
  };

  std::filesystem::remove(dir / "CERT01.CDX");
  {
    code4errorCode(c, 0);
    Data4* t = d4open(c, Name());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(i4open(t), nullptr);
    EXPECT_EQ(code4errorCode(c), e4open);
    code4errorCode(c, 0);
    ASSERT_NE(i4create(t, {}, CertificateTags()), nullptr);  // nothing there: safety does not matter
    EXPECT_EQ(WalkTag(t, d4tag(t, "CERT_TAG"), "CERT_NMB"), (Rows{"000001:2", "000002:3", "000003:1"}));
    EXPECT_EQ(d4close(t), 0);
  }
  // Damaged: a node overwritten; cut short; an index of another table (entries for rows this one
  // does not hold).
  std::string bad = good;
  for (size_t i = 1536; i < 2048; ++i) bad[i] = static_cast<char>(0xA5);
  testing::WriteBytes(dir / "CERT01.CDX", bad);
  reopen(e4index);
  testing::WriteBytes(dir / "CERT01.CDX", good.substr(0, 700));
  reopen(e4index);
  {
    Data4* other = d4create(c, (dir / "OTHER").string(), CertificateFields(), CertificateTags());
    ASSERT_NE(other, nullptr);
    for (const char* cert : {"1", "2", "3", "4"}) ASSERT_EQ(AppendCertificate(other, cert), 0);
    ASSERT_EQ(d4close(other), 0);
    std::filesystem::copy_file(dir / "OTHER.CDX", dir / "CERT01.CDX",
                               std::filesystem::copy_options::overwrite_existing);
  }
  reopen(e4index);

  // With the index opened by d4open, a damaged one fails the open.
  testing::WriteBytes(dir / "CERT01.CDX", bad);
  code4autoOpen(c, 1);
  code4errorCode(c, 0);
  EXPECT_EQ(d4open(c, Name()), nullptr);
  EXPECT_EQ(code4errorCode(c), e4index);
}

TEST_F(CertificateIndexTest, TheIndexIsFoundInAnyLetterCaseAndCreatedOnlyAsSafetyAllows) {
  const std::string lower = (dir / "cert02.dbf").string();
  Data4* d = d4create(c, lower, CertificateFields(), CertificateTags());
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "cert02.cdx"));  // in the letter case of the table
  ASSERT_EQ(AppendCertificate(d, "000001"), 0);
  ASSERT_EQ(d4close(d), 0);
  std::filesystem::rename(dir / "cert02.cdx", dir / "CERT02.CDX");
  code4autoOpen(c, 0);
  d = d4open(c, lower);
  ASSERT_NE(d, nullptr);
  Index4* index = i4open(d, "Cert02.Cdx");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(i4open(d), index);  // already open
  EXPECT_EQ(i4close(index), 0);
  EXPECT_EQ(d4tag(d, "CERT_TAG"), nullptr);
  ASSERT_NE(i4open(d), nullptr);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), (Rows{"000001:1"}));
  ASSERT_EQ(d4close(d), 0);

  // A table created with tags where an index of its name is left: refused under safety before
  // anything is written, replaced without it.
  std::filesystem::remove(dir / "cert02.dbf");
  std::filesystem::remove(dir / "cert02.fpt");
  const std::string stale = FileBytes(dir / "CERT02.CDX");
  code4offError(c, 1);
  EXPECT_EQ(d4create(c, lower, CertificateFields(), CertificateTags()), nullptr);
  EXPECT_EQ(code4errorCode(c), e4create);
  EXPECT_FALSE(std::filesystem::exists(dir / "cert02.dbf"));
  EXPECT_EQ(FileBytes(dir / "CERT02.CDX"), stale);
  code4safety(c, 0);
  d = d4create(c, lower, CertificateFields(), CertificateTags());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), Rows{});
  // Zap empties every tag.
  ASSERT_EQ(AppendCertificate(d, "000009"), 0);
  ASSERT_EQ(d4zap(d), 0);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), Rows{});
  ASSERT_EQ(AppendCertificate(d, "000008"), 0);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), (Rows{"000008:1"}));
}

TEST_F(CertificateIndexTest, ChangesNotWrittenBackLeaveAnIndexThatIsBuiltAgain) {
  code4optimize(c, 1);
  code4optimizeWrite(c, 1);
  code4exclusive(c, 1);
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(AppendCertificate(d, "000001"), 0);
  ASSERT_EQ(d4flush(d), 0);
  ASSERT_EQ(AppendCertificate(d, "000002"), 0);
  // What a crash would leave on disk now.
  ASSERT_EQ(d4flush(d), 0);
  ASSERT_EQ(AppendCertificate(d, "000003"), 0);
  const std::string cdx = FileBytes(dir / "CERT01.CDX");
  ASSERT_EQ(d4close(d), 0);
  const std::string closed = FileBytes(dir / "CERT01.CDX");
  EXPECT_NE(cdx, closed);
  {
    CdxFile f;
    EXPECT_EQ(f.OpenImage(cdx), e4index);
    EXPECT_EQ(f.OpenImage(closed), 0) << f.ErrorText();
  }
  code4optimize(c, 0);
  code4optimizeWrite(c, 0);
  d = d4open(c, Name());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), (Rows{"000001:1", "000002:2", "000003:3"}));
}

// A table of many rows opened with one leaf of its index in memory walks its tags as one held
// whole does, through a change of its rows; an index cut short under the open table (another
// program) is reported where a leaf cannot be read back, not taken for the end of the tag.
TEST_F(CertificateIndexTest, AnIndexReadBackLeafByLeafWalksWholeAndReportsOneCutShort) {
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  Rows all;
  for (int i = 1; i <= 3000; ++i) {
    char cert[8];
    std::snprintf(cert, sizeof cert, "%06d", i);
    ASSERT_EQ(AppendCertificate(d, cert, i % 7 == 0), 0);
    all.push_back(std::string(cert) + ":" + std::to_string(i));
  }
  ASSERT_EQ(d4close(d), 0);
  c.indexLeaves = 1;
  d = d4open(c, Name());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), all);
  ASSERT_EQ(d4go(d, 14), 0);
  ASSERT_EQ(f4assign(d4field(d, "REJECTS"), "F"), 0);
  ASSERT_EQ(d4flush(d), 0);
  EXPECT_EQ(CountIn(d, "REJ_TAG"), 3000 / 7 - 1);
  EXPECT_LE(d->index->file.LeavesInMemory(), 8u);
  ASSERT_EQ(d4close(d), 0);

  d = d4open(c, Name());
  ASSERT_NE(d, nullptr);
  d4tagSelect(d, d4tag(d, "CERT_TAG"));
  ASSERT_EQ(d4top(d), 0);
  std::filesystem::resize_file(dir / "CERT01.CDX", 4096);
  code4errorCode(c, 0);
  int rc = 0;
  long rows = 1;
  while ((rc = d4skip(d, 1)) == 0) ++rows;
  EXPECT_EQ(rc, e4index) << "after " << rows << " rows";
  EXPECT_LT(rows, 3000);
  EXPECT_EQ(code4errorCode(c), e4index);
  ASSERT_FALSE(ctx.reports.empty());
  EXPECT_NE(ctx.reports.back().second.find("could not be read back"), std::string::npos) << ctx.reports.back().second;
}

TEST_F(CertificateIndexTest, ARowChangedOutsideAUniqueTagIsReportedNotEnteredTwice) {
  Data4* d = Create();
  for (const char* cert : {"000001", "000002", "000003"}) ASSERT_EQ(AppendCertificate(d, cert), 0);
  ASSERT_EQ(d4close(d), 0);
  // Another program changes the second row's number in the table, not in the index.
  std::string table = FileBytes(dir / "CERT01.DBF");
  table.replace(table.find("000002"), 6, "000009");
  testing::WriteBytes(dir / "CERT01.DBF", table);
  d = d4open(c, Name());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d4go(d, 2), 0);
  ASSERT_EQ(f4assign(d4field(d, "CERT_NMB"), "000008"), 0);
  code4errorCode(c, 0);
  EXPECT_EQ(d4go(d, 1), e4index);
  EXPECT_EQ(code4errorCode(c), e4index);
  // No row stands in the tag twice.
  const Rows walked = WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB");
  EXPECT_LE(walked.size(), 3u);
}

TEST_F(CertificateIndexTest, ABuildThatMeetsARepeatedKeySaysSoAndLeavesItOut) {
  Data4* d = d4create(c, Name(), CertificateFields());
  ASSERT_NE(d, nullptr);
  for (const char* cert : {"000007", "000005", "000007"}) ASSERT_EQ(AppendCertificate(d, cert), 0);
  code4errorCode(c, 0);
  ASSERT_NE(i4create(d, {}, CertificateTags()), nullptr);
  EXPECT_EQ(code4errorCode(c), r4unique);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), (Rows{"000005:2", "000007:1"}));
  // Appending another repeat is no failure either: stored, and left out of the tag.
  code4errorCode(c, 0);
  EXPECT_EQ(AppendCertificate(d, "000005"), 0);
  EXPECT_EQ(code4errorCode(c), 0);
  EXPECT_EQ(d4recCount(d), 4);
  EXPECT_EQ(WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB"), (Rows{"000005:2", "000007:1"}));
  // The default unique error is what the build reports.
  code4defaultUniqueError(c, 99);
  code4errorCode(c, 0);
  code4safety(c, 0);
  ASSERT_NE(i4create(d, {}, CertificateTags()), nullptr);
  EXPECT_EQ(code4errorCode(c), 99);
}

TEST_F(CertificateIndexTest, SeeksFindPrefixesAndStopAfterOrPastTheEnd) {
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  for (const char* cert : {"000300", "000100", "000200", "000100"}) ASSERT_EQ(AppendCertificate(d, cert), 0);
  ASSERT_EQ(AppendCertificate(d, "000150", false, true), 0);
  d4tagSelect(d, d4tag(d, "CERT_TAG"));
  struct Case {
    const char* key;
    int result;
    long recNo;
  };
  const Case cases[] = {
      {"000100", r4found, 2},   // six characters of the seven: the stored number
      {"000100 ", r4found, 2},  // the whole key
      {"0002", r4found, 3},     // a prefix finds the first it begins
      {"000150", r4after, 3},   // a deleted row is not in CERT_TAG: the next one
      {"000", r4found, 2},
      {"", r4found, 2},
      {"000100  ", r4after, 3},  // longer than the key: nothing found
      {"000301", r4eof, 6},      // past the end: no current row (recCount + 1)
  };
  for (const Case& k : cases) {
    EXPECT_EQ(d4seek(d, k.key), k.result) << k.key;
    EXPECT_EQ(d4recNo(d), k.recNo) << k.key;
    EXPECT_EQ(d4eof(d), k.result == r4eof) << k.key;
  }
  // seekNext steps over the row it stands on when it matches.
  ASSERT_EQ(d4seek(d, "0001"), r4found);
  EXPECT_EQ(d4seekNext(d, "0001"), r4after);  // 000100 once in the unique tag; then 000200
  EXPECT_EQ(d4recNo(d), 3);
  ASSERT_EQ(d4seek(d, "000"), r4found);
  EXPECT_EQ(d4seekNext(d, "000"), r4found);
  EXPECT_EQ(d4recNo(d), 3);
  EXPECT_EQ(d4seekNext(d, "000"), r4found);
  EXPECT_EQ(d4recNo(d), 1);
  EXPECT_EQ(d4seekNext(d, "000"), r4eof);
  EXPECT_EQ(d4seekNext(d, "0003"), r4found);  // not standing on a match: a seek
  EXPECT_EQ(d4recNo(d), 1);
  // In DEL_TAG; and with no tag selected in the first tag, physical order kept afterwards.
  d4tagSelect(d, d4tag(d, "DEL_TAG"));
  EXPECT_EQ(d4seek(d, "000150"), r4found);
  EXPECT_EQ(d4recNo(d), 5);
  d4tagSelect(d, nullptr);
  EXPECT_EQ(d4seek(d, "000200"), r4found);
  EXPECT_EQ(d4recNo(d), 3);
  EXPECT_EQ(d4tagSelected(d), nullptr);
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(d4recNo(d), 4);
  code4offError(c, 1);
  EXPECT_EQ(d4seekDouble(d, 100), e4parm);  // a character tag
}

TEST_F(CertificateIndexTest, ASeekFindsTheCurrentRowOnlyWhereASeekWouldLandOnIt) {
  // Only a table held alone: another program could change a shared one's rows under it.
  {
    Data4* shared = d4create(c, (dir / "SHARED01").string(), CertificateFields(), CertificateTags());
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(AppendCertificate(shared, "000100"), 0);
    d4tagSelect(shared, d4tag(shared, "CERT_TAG"));
    ASSERT_EQ(d4top(shared), 0);
    EXPECT_FALSE(d4seekFindsCurrent(shared, "000100"));
    d4close(shared);
  }
  c.exclusive = 1;
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  // Rows 1-5; row 4 repeats 000100 and is left out of CERT_TAG; row 5's number sorts before
  // 000200 and begins as it does.
  for (const char* cert : {"000300", "000100", "000200", "000100", "00020\x01"}) ASSERT_EQ(AppendCertificate(d, cert), 0);
  d4tagSelect(d, d4tag(d, "CERT_TAG"));
  const char* keys[] = {"", "000", "0001", "000100", "000100 ", "00020", "00020\x01", "000200", "000300", "000400"};
  // Whenever the answer is yes, a seek lands on the current row and finds it.
  auto check = [&](const char* where) {
    std::vector<std::string> yes;
    const long row = d4recNo(d);
    for (const char* key : keys) {
      if (!d4seekFindsCurrent(d, key)) continue;
      yes.push_back(key);
      EXPECT_EQ(d4seek(d, key), r4found) << where << " " << key;
      EXPECT_EQ(d4recNo(d), row) << where << " " << key;
    }
    return yes;
  };
  ASSERT_EQ(d4top(d), 0);
  EXPECT_EQ(check("top"), (Rows{"", "000", "0001", "000100", "000100 "}));
  ASSERT_EQ(d4skip(d, 1), 0);
  ASSERT_EQ(d4recNo(d), 5);
  EXPECT_EQ(check("row 5"), (Rows{"00020", "00020\x01"}));
  ASSERT_EQ(d4skip(d, 1), 0);
  ASSERT_EQ(d4recNo(d), 3);
  EXPECT_EQ(check("row 3"), (Rows{"000200"}));  // 00020 finds row 5 first
  // A row that holds a change is never taken as found.
  ASSERT_EQ(f4assign(d4field(d, "CERT_NMB"), "000200"), 0);
  EXPECT_FALSE(d4seekFindsCurrent(d, "000200"));
  // Nor one whose tag changed since its cursor stood there: row 3 now holds 000250.
  ASSERT_EQ(f4assign(d4field(d, "CERT_NMB"), "000250"), 0);
  ASSERT_EQ(d4flush(d), 0);
  ASSERT_EQ(d4recNo(d), 3);
  EXPECT_FALSE(d4seekFindsCurrent(d, "000200"));
  EXPECT_FALSE(d4seekFindsCurrent(d, "000250"));
  EXPECT_EQ(d4seek(d, "000250"), r4found);
  EXPECT_EQ(check("row 3 sought"), Rows{});  // no key of the list begins 000250
  EXPECT_TRUE(d4seekFindsCurrent(d, "00025"));
  // The left-out row, reached by its row number: a seek of its number finds row 2.
  ASSERT_EQ(d4go(d, 4), 0);
  EXPECT_EQ(check("row 4"), Rows{});
  for (int row = 1; row <= 5; ++row) {
    ASSERT_EQ(d4go(d, row), 0);
    check("go");
  }
  // Physical order: the seek goes to the first tag, and a cursor left on the row still counts.
  d4tagSelect(d, nullptr);
  ASSERT_EQ(d4seek(d, "000300"), r4found);
  EXPECT_TRUE(d4seekFindsCurrent(d, "000300"));
}

TEST_F(CertificateIndexTest, MovingInTagOrderKeepsItsEndsAndItsPlace) {
  Data4* d = Create();
  ASSERT_NE(d, nullptr);
  for (const char* cert : {"000040", "000010", "000030", "000020"}) ASSERT_EQ(AppendCertificate(d, cert), 0);
  d4tagSelect(d, d4tag(d, "CERT_TAG"));
  auto cert = [&] { return f4str(d4field(d, "CERT_NMB")).substr(0, 6); };
  ASSERT_EQ(d4bottom(d), 0);
  EXPECT_EQ(cert(), "000040");
  EXPECT_EQ(d4skip(d, 1), r4eof);
  EXPECT_TRUE(d4eof(d));
  EXPECT_EQ(d4recNo(d), 5);
  EXPECT_EQ(d4skip(d, -1), 0);
  EXPECT_EQ(cert(), "000040");
  EXPECT_EQ(d4skip(d, -2), 0);
  EXPECT_EQ(cert(), "000020");
  EXPECT_EQ(d4skip(d, -5), r4bof);
  EXPECT_TRUE(d4bof(d));
  EXPECT_EQ(cert(), "000010");
  EXPECT_EQ(d4skip(d, 3), 0);
  EXPECT_EQ(cert(), "000040");
  EXPECT_FALSE(d4bof(d));
  EXPECT_EQ(d4skip(d, 0), 0);
  EXPECT_EQ(cert(), "000040");

  // From a row outside the tag: between its neighbours.
  d4go(d, 3);  // 000030
  d4delete(d);
  d4flush(d);
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(cert(), "000040");
  d4go(d, 3);
  EXPECT_EQ(d4skip(d, -1), 0);
  EXPECT_EQ(cert(), "000020");
  // From a row whose key changed: from its new place.
  d4go(d, 2);  // 000010
  f4assign(d4field(d, "CERT_NMB"), "000035");
  EXPECT_EQ(d4skip(d, -1), 0);
  EXPECT_EQ(cert(), "000020");
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(cert(), "000035");
  // An empty order.
  d4tagSelect(d, d4tag(d, "REJ_TAG"));
  EXPECT_EQ(d4top(d), r4eof);
  EXPECT_TRUE(d4eof(d) && d4bof(d));
  EXPECT_EQ(d4bottom(d), r4eof);
}

TEST(IndexKinds, NumericDateLogicalAndDescendingTags) {
  plox::TestFolder dir;
  Code4 c;
  Data4* d = d4create(c, (dir / "ERN").string(),
                      {{"ERN", 'N', 6, 0}, {"AMT", 'N', 8, 2}, {"TERM", 'C', 20, 0},
                       {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}},
                      {{"ERN", "ern", "", r4uniqueContinue, false},
                       {"AMTDOWN", "AMT", "", 0, true},
                       {"BORN", "born", "ok", 0, false},
                       {"OKS", "OK", "", 0, false},
                       {"TERMS", "UPPER(TRIM(term)) + 'X'", "", 0, false}});
  ASSERT_NE(d, nullptr);
  struct Row { long ern; double amt; const char* term; const char* born; bool ok; };
  const Row rows[] = {{120, -3.5, "heart", "20200102", true}, {7, 10, "Lung", "19991231", false},
                      {-4, 0, "acute", "", true},             {99999, 2.25, "b", "20200101", true}};
  for (const Row& r : rows) {
    ASSERT_EQ(d4appendStart(d), 0);
    f4assignLong(d4field(d, "ERN"), r.ern);
    f4assignDouble(d4field(d, "AMT"), r.amt);
    f4assign(d4field(d, "TERM"), r.term);
    f4assign(d4field(d, "BORN"), r.born);
    f4assign(d4field(d, "OK"), r.ok ? "T" : "F");
    ASSERT_EQ(d4append(d), 0);
  }
  EXPECT_EQ(WalkTag(d, d4tag(d, "ERN"), "ERN"), (Rows{"    -4:3", "     7:2", "   120:1", " 99999:4"}));
  EXPECT_EQ(WalkTag(d, d4tag(d, "AMTDOWN"), "ERN"), (Rows{"     7:2", " 99999:4", "    -4:3", "   120:1"}));
  EXPECT_EQ(WalkTag(d, d4tag(d, "BORN"), "ERN"), (Rows{"    -4:3", " 99999:4", "   120:1"}));
  EXPECT_EQ(WalkTag(d, d4tag(d, "OKS"), "ERN"), (Rows{"     7:2", "   120:1", "    -4:3", " 99999:4"}));
  EXPECT_EQ(WalkTag(d, d4tag(d, "TERMS"), "TERM"), (Rows{"acute:3", "b:4", "heart:1", "Lung:2"}));
  EXPECT_EQ(d4tag(d, "TERMS")->keyLength, 21);

  d4tagSelect(d, d4tag(d, "ERN"));
  EXPECT_EQ(d4seekDouble(d, 7), r4found);
  EXPECT_EQ(d4recNo(d), 2);
  EXPECT_EQ(d4seek(d, " 120"), r4found);  // numeric tags read a text key as a number
  EXPECT_EQ(d4recNo(d), 1);
  EXPECT_EQ(d4seekDouble(d, 8), r4after);
  EXPECT_EQ(d4recNo(d), 1);
  EXPECT_EQ(d4seekDouble(d, 100000), r4eof);
  d4tagSelect(d, d4tag(d, "BORN"));
  EXPECT_EQ(d4seek(d, "20200101"), r4found);
  EXPECT_EQ(d4recNo(d), 4);
  d4tagSelect(d, d4tag(d, "AMTDOWN"));
  EXPECT_EQ(d4seekDouble(d, 5), r4after);  // descending: the next is the next smaller
  EXPECT_EQ(d4recNo(d), 4);

  // Expressions a tag cannot have.
  code4offError(c, 1);
  code4safety(c, 0);
  const std::vector<Tag4Info> bad[] = {
      {{"X", "nosuch", "", 0, false}},
      {{"X", "ern", "term", 0, false}},               // a filter that is not logical
      {{"X", "term + term + term + term + term + term + term + term + term + term + term + term + term",
        "", 0, false}},                                // keys longer than 240
      {{"1X", "ern", "", 0, false}},
      {{"X", "ern", "", 0, false}, {"x", "term", "", 0, false}},
  };
  for (const auto& tagList : bad) {
    code4errorCode(c, 0);
    EXPECT_EQ(i4create(d, {}, tagList), nullptr) << tagList[0].expression;
    EXPECT_NE(code4errorCode(c), 0);
  }
  EXPECT_EQ(d4close(d), 0);
}

TEST(IndexKinds, TheSuitesOtherTagsAreBuilt) {
  plox::TestFolder dir;
  Code4 c;
  Data4* d = d4create(c, (dir / "VRLTIME").string(),
                      {{"CODERID", 'C', 8, 0}, {"DATE", 'C', 8, 0}, {"MINUTES", 'N', 8, 0}},
                      {{"DATE_TAG", "DATE", ".NOT.DELETED()", 0, false}});
  ASSERT_NE(d, nullptr);
  for (const char* date : {"20240302", "20240301", "20240302"}) {
    d4appendStart(d);
    f4assign(d4field(d, "DATE"), date);
    ASSERT_EQ(d4append(d), 0);
  }
  EXPECT_EQ(WalkTag(d, d4tag(d, "DATE_TAG"), "DATE"), (Rows{"20240301:2", "20240302:1", "20240302:3"}));
  d = d4create(c, (dir / "DKVOREL").string(), {{"CERT_NMB", 'C', 7, 0}, {"REJECTS", 'L', 1, 0}},
               {{"REJ_TAG", "CERT_NMB", ".NOT.DELETED() .AND. REJECTS = .T.", r4uniqueContinue, false}});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d4tag(d, "REJ_TAG")->keyLength, 7);
}

TEST(IndexKinds, KeysCannotReadMemoFields) {
  plox::TestFolder dir;
  Code4 c;
  c.offError = 1;
  EXPECT_EQ(d4create(c, (dir / "MEMO").string(), {{"K", 'C', 4, 0}, {"NOTE", 'M', 10, 0}},
                     {{"NOTE", "SUBSTR(note, 1, 10)", "", 0, false}}),
            nullptr);
  EXPECT_EQ(code4errorCode(c), e4expr);
  EXPECT_FALSE(std::filesystem::exists(dir / "MEMO.DBF"));  // nothing left of the failed create
  EXPECT_FALSE(std::filesystem::exists(dir / "MEMO.FPT"));
}

// A row rewrite re-evaluates only the tags whose key or filter reads a byte that changed; the
// tags end as a fresh build gives them, whatever changed.
TEST(IndexUpkeep, RewritesTouchOnlyTheTagsThatReadAChangedField) {
  plox::TestFolder dir;
  Code4 c;
  Data4* d = d4create(c, (dir / "UPKEEP").string(),
                      {{"NAME", 'C', 10, 0}, {"CODE", 'C', 6, 0}, {"BIRTH", 'D', 8, 0},
                       {"AGE", 'N', 3, 0}, {"FLAG", 'L', 1, 0}, {"NOTE", 'C', 20, 0}},
                      {{"UNAME", "UPPER(NAME)", ".NOT.DELETED()", r4uniqueContinue, false},
                       {"CODEDOWN", "CODE", "", 0, true},
                       {"BORN", "BIRTH", "FLAG", 0, false},
                       {"AGE", "AGE", "AGE > 10", 0, false},
                       {"MIX", "SUBSTR(CODE,1,3)+IIF(FLAG,\"Y\",\"N\")", "", r4uniqueContinue, true},
                       {"LATE", "RTRIM(NAME)+CODE", "BIRTH > CTOD(\"01/01/2000\")", 0, false}});
  ASSERT_NE(d, nullptr);
  struct Start { const char* name; const char* code; const char* birth; long age; bool flag; };
  const Start start[] = {{"ann", "AB1", "19990101", 30, true}, {"Bob", "AB2", "20010505", 5, false},
                         {"ANN", "CD1", "20100101", 12, true}, {"cy", "AB1", "19800303", 40, false}};
  for (const Start& s : start) {
    d4appendStart(d);
    f4assign(d4field(d, "NAME"), s.name);
    f4assign(d4field(d, "CODE"), s.code);
    f4assign(d4field(d, "BIRTH"), s.birth);
    f4assignLong(d4field(d, "AGE"), s.age);
    f4assign(d4field(d, "FLAG"), s.flag ? "T" : "F");
    ASSERT_EQ(d4append(d), 0);
  }
  std::string touched;  // the tags that the last rewrite re-evaluated
  d->rowWriteHook = [&](Data4& t, long, std::string_view before, std::string_view after) {
    touched.clear();
    for (const auto& tag : t.index->tags) {
      if (tag->MayChange(t, before, after)) touched += (touched.empty() ? "" : " ") + tag->cdx->Name();
    }
    return 0;
  };
  auto entries = [&] {
    std::vector<std::pair<std::string, long>> all;
    for (const auto& tag : d->index->tags) {
      CdxCursor walk(*tag->cdx);
      for (bool on = walk.First(); on; on = walk.Next()) all.emplace_back(std::string(walk.Key()), walk.RecNo());
      all.emplace_back("--", 0);
    }
    return all;
  };
  struct Change { long row; const char* field; const char* value; const char* touched; };
  const Change changes[] = {
      {1, "NOTE", "coded", ""},                         // a field no tag reads
      {1, "NOTE", "coded", "unwritten"},                // the same again: the row is not written
      {2, "NAME", "BOB", "UNAME LATE"},                 // bytes differ, the upper-case key not
      {3, "NAME", "Ann", "UNAME LATE"},                 // a unique key's second holder
      {1, "NAME", "Zed", "UNAME LATE"},                 // the holder leaves: row 3 takes its place
      {1, "CODE", "CD9", "CODEDOWN MIX LATE"},
      {4, "FLAG", "T", "BORN MIX"},                     // into a filter, and a key through IIF
      {3, "FLAG", "F", "BORN MIX"},
      {2, "AGE", "11", "AGE"},                          // into the filter
      {4, "AGE", "9", "AGE"},                           // out of it
      {2, "BIRTH", "19991231", "BORN LATE"},            // out of a filter over CTOD
      {4, "BIRTH", "20200101", "BORN LATE"},
      {1, "*", "delete", "UNAME"},                      // the deletion flag
      {1, "*", "recall", "UNAME"},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(std::string(ch.field) + "=" + ch.value + " on row " + std::to_string(ch.row));
    ASSERT_EQ(d4go(d, ch.row), 0);
    touched = "unwritten";
    if (std::string(ch.field) == "*") {
      ASSERT_EQ(std::string(ch.value) == "delete" ? d4delete(d) : d4recall(d), 0);
    } else {
      f4assign(d4field(d, ch.field), ch.value);
    }
    ASSERT_EQ(d4flush(d), 0);
    EXPECT_EQ(touched, ch.touched);
    const auto kept = entries();
    ASSERT_EQ(d->RebuildTags(), 0);
    EXPECT_EQ(kept, entries());
  }
  EXPECT_EQ(d4close(d), 0);
}

}  // namespace
}  // namespace xbase
