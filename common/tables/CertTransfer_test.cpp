// Certificate records written to a row and read back: what survives, what is cut where, what
// the writer leaves alone, and a rewrite over stored texts.
#include "common/tables/CertTransfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::SampleCert;

// Gives each test a main table file of its own; the tests write through it and then look at the
// raw fields of its current row.
class CertTransferTest : public tables_testing::TableTest {
 protected:
  CertTransferTest() : file(code, "TRANSFR.DBF", data(), kMainFile) {}
  // The row of `number` as stored, field by field.
  std::string Stored(xbase::Field4* f) { return xbase::f4type(f) == 'M' ? xbase::f4memoStr(f) : xbase::f4str(f); }

  TVorelFile file;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Comparing the whole record at once also catches a change in a field that a case does not
// mention.
bool SameRecord(const CertRecord& a, const CertRecord& b) {
  // The record's bytes; every buffer is NUL-padded, so equal texts give equal bytes.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each case changes a sample, appends it, seeks it by number and compares it with what was
// written, adjusted by `expect` where the transfer is meant to alter it. The `check` step then
// looks at the row itself, because a cut on writing and a cut on reading look the same in the
// record.
TEST_F(CertTransferTest, RecordsComeBackAsWrittenWithinTheirReadLimits) {
  struct Case {
    const char* what;
    std::function<void(CertRecord&)> write;   // changes to the sample before it is written
    std::function<void(CertRecord&)> expect;  // how the record read back differs from it
    std::function<void(OMNVOREL_TBL&)> check;  // the row as stored
  };
  auto none = [](CertRecord&) {};
  auto nothing = [](OMNVOREL_TBL&) {};
  const Case cases[] = {
      {"every field", none, none, nothing},
      {"line Ia longer than 120 characters is stored to 121 and read to 120",
       [](CertRecord& r) { r.lines[0].text = Repeat('A', 130); },
       [](CertRecord& r) { r.lines[0].text = Repeat('A', 120); },
       [this](OMNVOREL_TBL& t) { EXPECT_EQ(Stored(t.DESCR_LIN1), Repeat('A', 121)); }},
      {"lines Ib to Id are stored whole and read to 120",
       [](CertRecord& r) {
         // Adding i to 'A' fills lines Ib, Ic and Id with B, C and D, so a mix-up of the three
         // columns would show.
         for (int i = 1; i <= 3; ++i) r.lines[i].text = Repeat(static_cast<char>('A' + i), 200);
       },
       [](CertRecord& r) {
         for (int i = 1; i <= 3; ++i) r.lines[i].text = Repeat(static_cast<char>('A' + i), 120);
       },
       [this](OMNVOREL_TBL& t) {
         // The memo columns keep all 200 characters, which shows that the 120 in the record comes
         // from reading.
         EXPECT_EQ(Stored(t.DESCR_LIN2), Repeat('B', 200));
         EXPECT_EQ(Stored(t.DESCR_LIN4), Repeat('D', 200));
       }},
      {"Part II keeps 240 characters", [](CertRecord& r) { r.lines[4].text = Repeat('P', 240); }, none, nothing},
      {"memo texts at their widths", [](CertRecord& r) {
         // Nothing is expected to differ here, so each text must come back at its full length.
         r.injuryDescription = Repeat('I', 250);
         r.industry = Repeat('N', 120);
         r.occupation = Repeat('O', 120);
         r.codedEntity = Repeat('9', 360);
       }, none, nothing},
      {"character fields at their widths", [](CertRecord& r) {
         r.certifier = Repeat('C', 30);
         r.placeOfInjury = Repeat('L', 50);
         r.transportInjury = Repeat('T', 30);
         r.auxFile = Repeat('X', 12);
         for (auto& line : r.lines) line.duration = Repeat('D', 20);
       }, none, nothing},
      {"additional information is read to 30 characters",
       [](CertRecord& r) { r.additionalInfo = Repeat('S', 33); },
       [](CertRecord& r) { r.additionalInfo = Repeat('S', 30); },
       [this](OMNVOREL_TBL& t) { EXPECT_EQ(Stored(t.ADDT_INF), Repeat('S', 31)); }},
      {"the age passes through its code", [](CertRecord& r) {
         // The value 3 with "MOS" is stored as 2003. Reading knows only the code, so the unit
         // returns as "MONTHS" and not as the word that was written.
         r.age = "3";
         r.ageUnit = "MOS";
       }, [](CertRecord& r) { r.ageUnit = "MONTHS"; },
       [this](OMNVOREL_TBL& t) { EXPECT_EQ(Stored(t.AGE), "2003 "); }},
      {"an age unit that is not a word gives the unknown age", [](CertRecord& r) { r.ageUnit = "YAERS"; },
       [](CertRecord& r) {
         // The value of the sample is lost as well: the stored code is 9999, which reads back as
         // 999 with "UNKNOWN".
         r.age = "999";
         r.ageUnit = "UNKNOWN";
       },
       [this](OMNVOREL_TBL& t) { EXPECT_EQ(Stored(t.AGE), "9999 "); }},
      {"flag bit 0 writes REJECTS", [](CertRecord& r) { r.flags = kCertRejected | kCertProcessed; }, none,
       [](OMNVOREL_TBL& t) {
         EXPECT_TRUE(xbase::f4true(t.REJECTS));
         // The number stands right-aligned in nine characters, five blanks and then 1025.
         EXPECT_EQ(xbase::f4str(t.ATTR_BYTE), "     1025");
       }},
  };
  int number = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives 000101, 000102 and so on. Each case needs a number of its own, or Seek
    // could stop at the row of an earlier case.
    CertRecord written = SampleCert(std::to_string(++number).insert(0, "000"));
    c.write(written);
    ASSERT_EQ(file.Append(written), 0);
    CertRecord back;
    // Stale text in the target shows whether Seek replaces what the record held before.
    back.certifier = "left over";
    ASSERT_EQ(file.Seek(back, written.certNumber), 0);
    CertRecord expected = written;
    c.expect(expected);
    // The row returns character fields filled with blanks while the sample has none, so the
    // padding is taken off both sides before the bytes are compared.
    EXPECT_TRUE(SameRecord(tables_testing::WithoutPadding(back), tables_testing::WithoutPadding(expected)))
        << back.lines[0].text.View() << " / " << back.age.View() << " " << back.ageUnit.View();
    // Character columns come back with their blank padding, one character short of the column.
    EXPECT_EQ(back.sex, "F");
    // The length counts the blanks too, so it is 30 for a short name as well: the column has 31
    // characters and the record takes 30.
    EXPECT_EQ(back.certifier.Length(), 30u);
    EXPECT_EQ(back.lines[4].duration.Length(), 20u);
    // This relies on the Seek above, which left the table on the row of this case.
    c.check(*file.MainTable());
  }
}

TEST_F(CertTransferTest, ARewriteStoresEveryCharacterFieldAsAnAssignmentWould) {
  // A field that holds its new text already is not assigned again: whatever the stored and the
  // new text, the row must come out as assigning every field makes it (the text cut at the
  // column's width, then blanks).
  struct Case {
    // The first text is appended and the second then written over it. The pairs cover equal texts,
    // longer and shorter ones, blanks, a difference in case and texts beyond the column width.
    std::string stored, text;
  } cases[] = {
      {"SMITH", "SMITH"}, {"SMITH", "SMITH   "}, {"SMITH", "SMITHS"}, {"SMITHS", "SMITH"}, {"", ""},
      {"", "   "},        {"A  B", "A B"},      {"smith", "SMITH"},   {"", Repeat('C', 30)}, {"X", Repeat('C', 30)},
      {Repeat('A', 125), Repeat('A', 130)},     {Repeat('A', 125), Repeat('A', 120)},
  };
  OMNVOREL_TBL& t = *file.MainTable();
  int number = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " -> " + c.text);
    CertRecord r = SampleCert(std::to_string(++number).insert(0, "000"));
    r.certifier = c.stored;
    // The same text goes into a column of 31 characters and one of 121, so each pair is tried
    // against two widths.
    r.lines[0].text = c.stored;
    ASSERT_EQ(file.Append(r), 0);
    r.certifier = c.text;
    r.lines[0].text = c.text;
    ASSERT_EQ(file.Update(r, r.certNumber.View()), 0);
    ASSERT_EQ(file.Flush(), 0);
    CertRecord back;
    ASSERT_EQ(file.Seek(back, r.certNumber.View()), 0);
    // Builds the expected column from the record's text: a full width of blanks is added and the
    // sum cut at the width. Thirty C's give 30 C's and one blank.
    const std::string certifier = r.certifier.Str() + Repeat(' ', 31);
    const std::string line = r.lines[0].text.Str() + Repeat(' ', 121);
    EXPECT_EQ(Stored(t.CERTIFIER), certifier.substr(0, 31));
    // The pair of 125 and 120 A's is the sharpest one here. The row first holds 121 A's, and the
    // rewrite has to turn the last of them into a blank although the first 120 agree.
    EXPECT_EQ(Stored(t.DESCR_LIN1), line.substr(0, 121));
    // The number is the same in both writes, so this covers a field whose text does not change.
    EXPECT_EQ(Stored(t.CERT_NMB), r.certNumber.Str() + " ");
  }
}

// A row read and changed, written back column by column where its fields changed, holds what a
// rewrite of the whole record gives it: for each field changed alone, for several at once and for
// none.
TEST_F(CertTransferTest, AChangedColumnsWriteStoresWhatAWholeRewriteStores) {
  struct Case {
    const char* what;
    // Applied to the record as read from the row, blank padding included, and not to the sample.
    std::function<void(CertRecord&)> change;
  };
  const Case cases[] = {
      {"nothing", [](CertRecord&) {}},
      {"activity", [](CertRecord& r) { r.activity = "9"; }},
      {"flags", [](CertRecord& r) { r.flags |= kCertWritten10N; }},
      {"the reject flag", [](CertRecord& r) { r.SetFlag(kCertRejected, !r.HasFlag(kCertRejected)); }},
      {"age value", [](CertRecord& r) { r.age = "7"; }},
      {"age unit", [](CertRecord& r) { r.ageUnit = "MONTHS"; }},
      {"date of death", [](CertRecord& r) { r.dateOfDeath = "01/02/2004"; }},
      {"sex", [](CertRecord& r) { r.sex = "F"; }},
      {"manner", [](CertRecord& r) { r.mannerOfDeath = "H"; }},
      {"surgery", [](CertRecord& r) { r.dateOfSurgery = "02/03/2004"; }},
      {"line Ia", [](CertRecord& r) { r.lines[0].text = "SEPSIS"; }},
      {"line Ib", [](CertRecord& r) { r.lines[1].text = "PNEUMONIA"; }},
      {"line Ic emptied", [](CertRecord& r) { r.lines[2].text.Clear(); }},
      {"line Id", [](CertRecord& r) { r.lines[3].text = Repeat('D', 120); }},
      {"Part II", [](CertRecord& r) { r.lines[4].text = "DIABETES"; }},
      {"an interval", [](CertRecord& r) { r.lines[2].duration = "3 DAYS"; }},
      {"injury date", [](CertRecord& r) { r.dateOfInjury = "01/01/2004"; }},
      {"place and its code", [](CertRecord& r) {
         r.placeOfInjury = "FARM";
         r.placeOfInjuryCode = "B";
       }},
      {"at work", [](CertRecord& r) { r.injuryAtWork = "Y"; }},
      {"injury description", [](CertRecord& r) { r.injuryDescription = "STRUCK BY TREE"; }},
      {"state data", [](CertRecord& r) { r.additionalInfo = "COUNTY 12"; }},
      {"industry and occupation", [](CertRecord& r) {
         r.industry = "MINING";
         r.occupation = "MINER";
       }},
      {"education", [](CertRecord& r) { r.education = "16"; }},
      {"coded entity string", [](CertRecord& r) { r.codedEntity = "11/000321"; }},
      {"coded entity string emptied", [](CertRecord& r) { r.codedEntity.Clear(); }},
      {"tobacco, pregnancy, transport", [](CertRecord& r) {
         r.tobaccoUse = "Y";
         r.pregnancy = "2";
         r.transportInjury = "PASSENGER";
       }},
      {"autopsy", [](CertRecord& r) {
         r.autopsyPerformed = "N";
         r.autopsyFindings = "Y";
       }},
      {"certifier", [](CertRecord& r) { r.certifier = "DR NEW"; }},
      {"time of injury", [](CertRecord& r) {
         r.timeOfInjury = "11:45";
         r.timeOfInjuryUnit = "P";
       }},
      {"female edit flag and auxiliary file", [](CertRecord& r) {
         r.femeditF = "Z";
         r.auxFile = "AUX9";
       }},
      {"several", [](CertRecord& r) {
         // Mixes a number, a memo and two character columns in one write. The reject bit is not
         // among the changes, so REJECTS has to stay as it was.
         r.flags |= kCertProcessed;
         r.codedEntity = "11/000999";
         r.lines[0].text = "STROKE";
         r.placeOfInjuryCode = "A";
       }},
  };
  // The second table is the yardstick: it gets the same rows but is updated with the whole record,
  // while `file` gets only the changed columns.
  TVorelFile whole(code, "WHOLE01.DBF", data(), kMainFile);
  ASSERT_TRUE(whole.IsOpen());
  // Reads the raw fields and not the record, so that REJECTS, which no record read takes in, and
  // texts beyond the read limits are compared too.
  auto columns = [this](TVorelFile& f, std::string_view cert) {
    CertRecord r;
    EXPECT_EQ(f.Seek(r, cert), 0);
    std::vector<std::string> out;
    xbase::Data4* d = f.Data();
    // The engine numbers fields from 1, so the last one is d4numFields itself.
    for (int i = 1; i <= xbase::d4numFields(d); ++i) out.push_back(Stored(xbase::d4fieldJ(d, i)));
    return out;
  };
  int number = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CertRecord r = SampleCert("000" + std::to_string(++number));
    // Gives the case that empties the string something to lose; after it both tables must still
    // hold 11/000123.
    r.codedEntity = "11/000123";
    ASSERT_EQ(whole.Append(r), 0);
    ASSERT_EQ(file.Append(r), 0);
    CertRecord before;
    // The earlier record has to be the one read from this row, since UpdateChanged decides by it
    // which columns to write.
    ASSERT_EQ(file.Seek(before, r.certNumber.View()), 0);
    CertRecord after = before;
    c.change(after);
    ASSERT_EQ(whole.Update(after, r.certNumber.View()), 0);
    ASSERT_EQ(file.UpdateChanged(before, after, r.certNumber.View()), 0);
    ASSERT_EQ(whole.Flush(), 0);
    ASSERT_EQ(file.Flush(), 0);
    EXPECT_EQ(columns(file, r.certNumber.View()), columns(whole, r.certNumber.View()));
    // The reject count has to follow the flag on both paths, which the case that flips the reject
    // flag puts to the test.
    EXPECT_EQ(file.Count(kCountRejects), whole.Count(kCountRejects));
  }
  // This test appends its rows from 000301 on and never reaches 000999, so there is no row to
  // update.
  EXPECT_EQ(file.UpdateChanged(CertRecord(), SampleCert("000999"), "000999"), -1);
}

TEST_F(CertTransferTest, AnEmptyCodedStringLeavesTheStoredOneAndRejectsIsNotRead) {
  CertRecord r = SampleCert("000001");
  r.codedEntity = "11/000123";
  ASSERT_EQ(file.Append(r), 0);
  r.codedEntity.Clear();
  // Changing a line in the same write proves that the update reached the row, so the kept string
  // is not just the result of a write that did nothing.
  r.lines[0].text = "CHANGED";
  ASSERT_EQ(file.Update(r, "000001"), 0);
  ASSERT_EQ(file.Flush(), 0);
  CertRecord back;
  ASSERT_EQ(file.Seek(back, "000001"), 0);
  EXPECT_EQ(back.codedEntity, "11/000123");
  // The 7 letters and 113 blanks make up the 120 characters that are read from the line.
  EXPECT_EQ(back.lines[0].text, "CHANGED" + std::string(113, ' '));

  // The flag word alone says whether a record is rejected; a text that is not a number is 0.
  OMNVOREL_TBL& t = *file.MainTable();
  // Assigning the fields directly makes REJECTS and the flag word disagree, which WriteCertRecord
  // would not do.
  xbase::f4assign(t.REJECTS, "T");
  // The digits before the x do not count: the whole text has to be a number, so the flags are 0
  // and not 12.
  xbase::f4assign(t.ATTR_BYTE, "   12x");
  ReadCertRecord(t, back);
  EXPECT_EQ(back.flags, 0);
  EXPECT_FALSE(back.HasFlag(kCertRejected));
  // Now the other way round, with the bit set and REJECTS at "F"; the record must follow the bit.
  xbase::f4assignLong(t.ATTR_BYTE, kCertRejected);
  xbase::f4assign(t.REJECTS, "F");
  ReadCertRecord(t, back);
  EXPECT_TRUE(back.HasFlag(kCertRejected));
}

}  // namespace
}  // namespace plox
