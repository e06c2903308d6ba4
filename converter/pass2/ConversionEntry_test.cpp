/*
 * Builds small fixed-table files from text rows, points a run at their folder, calls ReselectErn
 * and compares the entry, the record's conversion state and the message texts with what the rows
 * should give. Tables() has to come first in a test, as it writes the tables, sets the folder and
 * loads a record with one term. Reselect() and Entry() then put a number in the conversion state
 * and return the last entry of the record, so entries pile up within a test. Message texts are
 * read after run.Close().
 */
#include "converter/pass2/ConversionEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/tables/FixedTable.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::Pass2In;
using testing_support::Pass2Run;
using namespace entry;

// One CVTERN source row: the number, code 1, the six flag bytes as '0'/'1' (bit 0 first), the
// four class characters and the seventeen numbers (0 none).
struct CvternRow {
  std::string ern;
  std::string code1 = "R99";
  std::array<std::string, 6> flags = {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000"};
  // In source order: late-effect class, traumatic class, drug class and column 174.
  std::string classes = "0000";
  // The index follows the source header from MALE on: index 0 is the male recode at column 37,
  // indexes 1 to 4 the age recodes at 44, 50, 56 and 62.
  std::array<long, 17> numbers{};
};

// The header names 31 fields and each row must write them in that order: 4 for number and codes, 6
// flag bytes, 4 classes, 17 numbers. A field added to one side needs its partner on the other.
std::string CvternSource(const std::vector<CvternRow>& rows) {
  std::string text =
      "ERN|CODE1|CODE2|CODE3|FLAGS1|FLAGS2|FLAGS3|FLAGS4|FLAGS5|FLAGS6|LATECLASS|TRAUMACLASS|DRUGCLASS|COLUMN174|"
      "MALE|NEWBORN|INFANT|CONGAGE|CHILD|SHORTDUR|LONGDUR|CONGENITAL|LATEEFFECT|TRAUMATIC|RHDTABLE|TOXIC|"
      "THERAPYPOISON|CARRIED1|CARRIED2|CARRIED3|CARRIED4\n";
  for (const CvternRow& r : rows) {
    // Codes 2 and 3 are the same in every row, so tests can expect "C2   " and "C3   " without
    // setting them.
    text += r.ern + "|" + r.code1 + "|C2|C3";
    for (const std::string& f : r.flags) text += "|" + f;
    for (char c : r.classes) text += std::string("|") + c;
    // A zero becomes an empty field, which the entry shows as "000000".
    for (long n : r.numbers) text += "|" + (n == 0 ? std::string() : std::to_string(n));
    text += "\n";
  }
  return text;
}

// Both table sets built from one source into the run's table folder.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { run.Open(); }
  // CVTERN.W99 is written in either case and CVTERN.2K8 on request. A failed ASSERT in here leaves
  // just this helper, not the test that called it.
  void Tables(const std::vector<CvternRow>& rows, bool twoK8 = false) {
    const std::string source = CvternSource(rows);
    for (const char* name : {"CVTERN.W99", "CVTERN.2K8"}) {
      if (!twoK8 && std::string(name) == "CVTERN.2K8") continue;
      std::string bytes;
      const RowReadResult result = BuildFixedTableFromText(*FindFixedTableLayout(name), source, name, bytes);
      ASSERT_EQ(result.status, RowReadResult::kRead) << result.message;
      ASSERT_TRUE(WriteFileAtomically(run.dir / name, bytes));
    }
    SetTableFolder(*run.p, run.dir.path());
    // The run chooses its table set from the folder: use2K8 is expected to be true exactly when
    // the 2K8 file was written.
    ASSERT_EQ(run.p->use2K8, twoK8);
    run.Load(Pass2In().Term(1, 1, "100001").Line());
  }
  // The entry of `ern` made by the reselection step.
  const TConversionEntry& Reselect(std::string_view ern) {
    run.p->rec.conversion.currentNumber = ern;
    EXPECT_EQ(ReselectErn(*run.p), 1);
    // The index of the newest entry equals the count. When the step makes no entry this is not an
    // entry of `ern`, so the tests of that case look at the count or at notFound.
    return run.p->rec.entries.At(run.p->rec.entries.Count());
  }
  std::string Entry(std::string_view ern, bool twoK8) {
    // Overrides the set chosen by SetTableFolder, so that one run can read the same number from
    // both files. The columns are returned as a copy.
    run.p->use2K8 = twoK8;
    return Reselect(ern).columns.Str();
  }
  Pass2Run run;
};

// The entry column of each flag bit, by flag byte and bit (0: bit not used by the W99 set).
constexpr std::array<std::array<size_t, 8>, 5> kBitColumns = {{
    {21, 22, 23, 24, 26, 27, 28, 29},
    {30, 31, 32, 33, 34, 35, 36, 43},
    {68, 75, 82, 83, 97, 98, 99, 100},
    {108, 109, 110, 111, 112, 113, 114, 115},
    {116, 117, 118, 125, 126, 25, 127, 0},
}};
// Indexes 0 to 10 are in both sets; from index 11 (column 129) on, the numbers are in the 2K8 set
// alone.
constexpr std::array<size_t, 17> kNumberColumnsOfRecord = {37,  44,  50,  56,  62,  69,  76,  84,  91,
                                                            102, 119, 129, 143, 149, 155, 161, 167};

// One row per flag bit, 48 in all, plus one row for the numbers and classes. Each row is read from
// both sets into the same record, so the entry table must have room for 98 entries.
TEST_F(ConversionTest, EachFlagBitAndNumberOfBothSetsLandsInItsColumn) {
  std::vector<CvternRow> rows;
  for (size_t byte = 0; byte < 6; ++byte)
    for (size_t bit = 0; bit < 8; ++bit) {
      CvternRow r;
      // The number encodes the bit: byte 4 bit 7 is 200047. The loop below rebuilds it the same
      // way.
      r.ern = std::to_string(200000 + byte * 10 + bit);
      r.flags[byte][bit] = '1';
      rows.push_back(r);
    }
  CvternRow numbers;
  numbers.ern = "300000";
  numbers.classes = "ABCD";
  // Distinct values, so a number that lands in another number's columns is noticed.
  for (size_t i = 0; i < 17; ++i) numbers.numbers[i] = 100 + static_cast<long>(i);
  rows.push_back(numbers);
  Tables(rows, true);

  for (size_t byte = 0; byte < 6; ++byte)
    for (size_t bit = 0; bit < 8; ++bit) {
      const std::string ern = std::to_string(200000 + byte * 10 + bit);
      const std::string w99 = Entry(ern, false);
      const std::string k8 = Entry(ern, true);
      ASSERT_EQ(w99.size(), kEntryLength);
      ASSERT_EQ(k8.size(), kEntryLength);
      // Expected: the bit's column in the 2K8 entry; in the W99 entry only the bits the set has.
      size_t column = byte < 5 ? kBitColumns[byte][bit] : (bit == 0 ? 0 : kCarried136 + bit - 1);
      // The bit that kBitColumns marks with 0 does have a column in the 2K8 entry.
      if (byte == 4 && bit == 7) column = kCarried128;
      // Column 0 stands for "no flag expected". Byte 5 bit 3 is expected at 136 + 3 - 1 = 138 in
      // the 2K8 entry and nowhere in the W99 entry; byte 5 bit 0 is expected in neither.
      const size_t w99Column = byte < 5 && !(byte == 4 && bit == 7) ? column : 0;
      // Starts after the number and the three codes, 6 + 3 x 5 = 21 characters, which are compared
      // as a whole below.
      for (size_t c = 21; c < kEntryLength; ++c) {
        // Columns inside number fields are passed over here, as are all from 143 on, so that what
        // is compared is flags and selectors.
        const bool numberColumn = (c >= 37 && c < 43) || c >= 143 || (c >= 129 && c < 135);
        if (numberColumn || c == 44 || (c > 44 && c < 68) || (c > 68 && c < 75) || (c > 75 && c < 82) ||
            (c > 83 && c < 90) || (c > 90 && c < 97) || (c > 101 && c < 108) || (c > 118 && c < 125))
          continue;
        if (c == kLateEffectClass || c == kTraumaticClass) continue;
        EXPECT_EQ(k8[c], c == column && column != 0 ? '1' : '0') << "2K8 byte " << byte << " bit " << bit << " col " << c;
        EXPECT_EQ(w99[c], c == w99Column && w99Column != 0 ? '1' : '0')
            << "W99 byte " << byte << " bit " << bit << " col " << c;
      }
      EXPECT_EQ(w99.substr(0, 21), ern + "R99  C2   C3   ");
    }

  const std::string k8 = Entry("300000", true);
  const std::string w99 = Entry("300000", false);
  for (size_t i = 0; i < 17; ++i) {
    const std::string digits = "000" + std::to_string(100 + i);
    EXPECT_EQ(k8.substr(kNumberColumnsOfRecord[i], 6), digits) << i;
    // Index 10 gives "000110" at column 119 in both entries; index 11 gives "000111" at column 129
    // in the 2K8 entry and "000000" in the W99 entry.
    EXPECT_EQ(w99.substr(kNumberColumnsOfRecord[i], 6), i < 11 ? digits : "000000") << i;
  }
  EXPECT_EQ(std::string() + k8[kLateEffectClass] + k8[kTraumaticClass] + k8[kDrugTherapyClass] + k8[kCarried174], "ABCD");
  EXPECT_EQ(std::string() + w99[kLateEffectClass] + w99[kTraumaticClass] + w99[kDrugTherapyClass] + w99[kCarried174],
            "AB00");
  // The same content gives the same entry but for column 128 and the columns only 2K8 holds.
  EXPECT_EQ(w99.substr(0, kCarried128), k8.substr(0, kCarried128));
  // The pieces add up to the 47 characters of columns 128 to 174: 1 + 6 + 8 + 6 + 24 + 2.
  EXPECT_EQ(w99.substr(128), std::string(1, '0') + "000000" + std::string(8, '0') + "000000" +
                                 std::string(24, '0') + "00");
}

TEST_F(ConversionTest, TheEntryKeepsCodeAndAgeRecodeSlotsCountsSurgeryAndSetsTheLateEffectECodeFlag) {
  CvternRow r;
  r.ern = "100001";
  r.code1 = "K359";
  r.flags[1] = "01000000";  // surgery
  r.flags[4] = "00000100";  // late-effect E-code
  // Indexes 1 to 4 fill age-recode slots 0 to 3, so slot 0 becomes "000011" and slot 3 "000014".
  r.numbers = {0, 11, 12, 13, 14};
  Tables({r});
  const TConversionEntry& e = Reselect("100001");
  EXPECT_EQ(run.p->rec.entries.Count(), 1);
  EXPECT_EQ(e.codeSlots[1].Str(), "K359 ");
  EXPECT_EQ(e.codeSlots[2].Str(), "C2   ");
  EXPECT_EQ(e.codeSlots[3].Str(), "C3   ");
  EXPECT_EQ(e.ageRecodes[0].Str(), "000011");
  EXPECT_EQ(e.ageRecodes[3].Str(), "000014");
  EXPECT_EQ(run.p->counts.rules[static_cast<size_t>(SBSCRPT("SURGERY: REPORTED ON INPUT RECORD"))], 1);
  EXPECT_TRUE(run.p->rec.flags.IsSet(GeneralFlag::kLateEffectECodeEntry));
  EXPECT_EQ(run.p->rec.conversion.reselecting, '0');
  EXPECT_EQ(run.p->rec.conversion.notFound, '0');
}

TEST_F(ConversionTest, ANumberNotInTheTableRaisesReasonSixAndTakesTheEntryOf999999) {
  CvternRow unknown;
  unknown.ern = "999999";
  Tables({unknown});
  const TConversionEntry& e = Reselect("123456");
  EXPECT_EQ(EntryNumber(e, kErn), "999999");
  // The substitute replaces the current number as well, so later steps work on 999999 and notFound
  // stays '0'.
  EXPECT_EQ(run.p->rec.conversion.currentNumber.Str(), "999999");
  EXPECT_EQ(run.p->rec.conversion.notFound, '0');
  run.Close();
  const std::vector<std::string> texts = run.MessageTexts();
  int reason6 = 0;
  for (const std::string& t : texts) reason6 += t.find(RejectReasonText(6)) != std::string::npos ? 1 : 0;
  EXPECT_EQ(reason6, 1);
}

// Here the fallback number is missing too, which is what turns notFound to '1'.
TEST_F(ConversionTest, WithoutTheEntryOf999999TheTermKeepsNoEntry) {
  CvternRow other;
  other.ern = "100001";
  Tables({other});
  Reselect("123456");
  EXPECT_EQ(run.p->rec.entries.Count(), 0);
  EXPECT_EQ(run.p->rec.conversion.notFound, '1');
}

TEST_F(ConversionTest, TheNewbornRecodeRevertsWhenItsTargetIsNotAPCode) {
  CvternRow before, pCode, other;
  before.ern = "100001";
  before.code1 = "Q000";
  pCode.ern = "100002";
  pCode.code1 = "P070";
  other.ern = "100003";
  other.code1 = "J189";
  Tables({before, pCode, other});
  TWorkRecord& rec = run.p->rec;
  // Line and term name the grid cell that a reversion writes the earlier number back to.
  rec.currentLine = 1;
  rec.currentTerm = 1;

  struct Case {
    const char* target;
    const char* entryNumber;
    const char* grid;
    bool message;
  };
  // The first target has code P070 and is kept. The second has J189, so the step goes back to
  // 100001 in both the entry and the grid.
  for (const Case& c : {Case{"100002", "100002", "100002", false}, Case{"100003", "100001", "100001", true}}) {
    SCOPED_TRACE(c.target);
    // The cell starts with the target, so finding 100001 there in the second case shows that the
    // step wrote it.
    rec.entities.Mutable(1, 1)->Set(c.target, '0');
    rec.conversion.previousNumber = std::string_view("100001");
    // Asks for the P-code check. The step clears it whatever the outcome, so it is set again for
    // each case.
    rec.conversion.newbornRevert = '1';
    const int count = rec.entries.Count();
    const TConversionEntry& e = Reselect(c.target);
    EXPECT_EQ(rec.entries.Count(), count + 1) << "one entry, for the number kept";
    EXPECT_EQ(EntryNumber(e, kErn), c.entryNumber);
    EXPECT_EQ(rec.entities.At(1, 1).Number(), c.grid);
    EXPECT_EQ(rec.conversion.newbornRevert, '0');
  }
  run.Close();
  const std::vector<std::string> texts = run.MessageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "   AGE RECODE NOT A P-CODE. REVERT TO ER# 100001");
}

TEST_F(ConversionTest, AFullEntryTableMakesNoFurtherEntryAndRaisesReasonNine) {
  CvternRow r;
  r.ern = "100001";
  Tables({r});
  // The last of these calls takes the last free place and must still succeed; the call after the
  // loop is the first to fail.
  for (int i = 0; i < kEntryTableSize; ++i) Reselect("100001");
  EXPECT_EQ(run.p->rec.entries.Count(), kEntryTableSize);
  EXPECT_EQ(run.p->rec.conversion.notFound, '0');
  Reselect("100001");
  EXPECT_EQ(run.p->rec.entries.Count(), kEntryTableSize);
  EXPECT_EQ(run.p->rec.conversion.notFound, '1');
  run.Close();
  bool reason9 = false;
  for (const std::string& t : run.MessageTexts()) reason9 = reason9 || t.find(RejectReasonText(9)) != std::string::npos;
  EXPECT_TRUE(reason9);
}

// A run asks the table once per number and keeps its answer: every later reselection of the
// number makes the same entry and raises the same reasons as the first, a record whose numbers
// do not fit is rejected each time, and a new table folder is asked afresh.
TEST_F(ConversionTest, EveryReselectionOfANumberAnswersAsTheFirst) {
  CvternRow kept, tooWide, unknown;
  kept.ern = "100001";
  kept.code1 = "J189";
  kept.numbers[1] = 100003;
  tooWide.ern = "100002";
  // Seven digits: the table can be built with this value, but expanding the record into six-digit
  // columns fails with reason 9.
  tooWide.numbers[0] = 1234567;
  unknown.ern = "999999";
  Tables({kept, tooWide, unknown});
  // Counts the messages with the reason's text, so a reason raised twice counts as 2.
  auto count = [&](int reason) {
    int n = 0;
    for (const std::string& t : run.MessageTexts()) n += t.find(RejectReasonText(reason)) != std::string::npos ? 1 : 0;
    return n;
  };
  const std::string first = Reselect("100001").columns.Str();
  for (int i = 0; i < 2; ++i) {
    const TConversionEntry& again = Reselect("100001");
    EXPECT_EQ(again.columns.Str(), first);
    EXPECT_EQ(again.codeSlots[1].Str(), "J189 ");
    EXPECT_EQ(again.ageRecodes[0].Str(), "100003");
  }
  const int entries = run.p->rec.entries.Count();
  for (int i = 0; i < 2; ++i) {
    Reselect("100002");
    EXPECT_EQ(run.p->rec.conversion.notFound, '1');
    // Mixing a rejected record with a missing number shows that neither answer spoils the other on
    // the second round.
    EXPECT_EQ(EntryNumber(Reselect("123456"), kErn), "999999");
  }
  EXPECT_EQ(run.p->rec.entries.Count(), entries + 2) << "two entries of 999999, none of the record that does not fit";

  CvternRow changed = kept;
  // Same number with another code: had the answer from the first folder been kept, the entry would
  // still show "J189 ".
  changed.code1 = "I10";
  TestFolder other;
  const std::string source = CvternSource({changed});
  std::string bytes;
  ASSERT_EQ(BuildFixedTableFromText(*FindFixedTableLayout("CVTERN.W99"), source, "CVTERN.W99", bytes).status,
            RowReadResult::kRead);
  ASSERT_TRUE(WriteFileAtomically(other.path() / "CVTERN.W99", bytes));
  SetTableFolder(*run.p, other.path());
  EXPECT_EQ(Reselect("100001").codeSlots[1].Str(), "I10  ");
  run.Close();
  // Two each, one per round of the loop above: a kept answer still raises its reason on each
  // reselection.
  EXPECT_EQ(count(9), 2);
  EXPECT_EQ(count(6), 2);
}

}  // namespace
}  // namespace plox::vorel200
