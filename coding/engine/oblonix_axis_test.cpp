// The translation of the entity axis as a table of cases on the fixture OBLXTAB.2KX: each record
// goes through the stage with the trace on, and the case gives its record axis (statistics
// character, underlying cause, codes) and the trace lines of its record after the heading.
#include "coding/engine/oblonix_axis.h"

#include "coding/engine/oblonix_test_support.h"
#include "common/base/strfuns.h"

namespace plox::quil {
namespace {

using testing::OblonixTest;
using testing::OinRecord;

// One row of TranslationCases: the first three fields after the name build the input record, the
// last two are what the stage must give for it. Rows are filled by position, so the order of the
// fields matters to the table below.
struct Case {
  const char* name;
  // The stage reads the deciding digit at column 11 of the record, the last of the six certificate
  // characters that start at column 6. "000010" therefore decides with 0 and "000001" with 1.
  std::string certificate;  // its last digit decides ambivalent entries with indicator "0"
  // The underlying cause, five columns wide in the record from column 50. It is handed to the
  // translation apart from the items, so it may also stand among them, as A60 does in one case.
  std::string uc;
  std::vector<std::string> items;
  // One statistics character, five columns for the cause, then five for each code: "3Z99  E10" is
  // the character 3, the cause Z99 and the code E10.
  std::string axis;  // the record axis without its trailing blanks
  // Compared as a whole, so a missing, extra or reordered line fails the case.
  std::vector<std::string> trace;
};

// The query lines of the trace, as the stage completes them.
const std::string kAnchorQuery = "  IS ANCHOR CODE IN TABLE 1 OR 2?               ";
// The leading blank belongs to the linkage lines, where a line and position stand before it.
// Deletion lines drop it with substr(1) because they write ten columns before the text instead of
// nine; after the 16 blanks of kPad the text starts at column 26 in both.
const std::string kSameTable = " IN THE SAME TABLE WITH ANCHOR CODE  ";
// This query and the others are followed by an answer three columns wide, "YES" or " NO", so the
// blank before NO is part of the expected text.
const std::string kDeletion = "        IN DELETION TABLE?                            ";
const std::string kAnotherTable = "                IS ANCHOR CODE IN ANOTHER TABLE?              ";
const std::string kPad = "                ";  // 16 blanks
// Also used as a prefix by TenRecodesAreAllKept to count the recode lines, so it must hold nothing
// that depends on the code created.
const std::string kRecode = "                           RECODE = ";
// Expected where the cause is neither the anchor, the partner nor the output code of the entry;
// the decision then falls to the rule character, on the line that follows.
const std::string kUcNoResolve = "                       UC DOES NOT RESOLVE AMBIVALENCE";

// The pieces joined in order.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> pieces) {
  std::vector<std::string> lines;
  for (const auto& piece : pieces) lines.insert(lines.end(), piece.begin(), piece.end());
  return lines;
}

// The two codes on lines 1 and 2 tried as anchors, neither in a table, and their items.
std::vector<std::string> Unanchored(const std::string& first, const std::string& second) {
  // Padding to five columns gives both codes the width they have in the trace and lets std::min
  // and std::max compare texts of equal length.
  const std::string a = Fit(first, 5), b = Fit(second, 5);
  // The anchor lines keep the order of the record, while the list of items is sorted.
  // Unanchored("A60", "A50") tries A60 first but lists A50 before A60. The step numbers 1 and 2
  // are used up here, so the deletion queries of the callers go on with 3 and 4.
  return {" 1 " + a + "  1  1" + kAnchorQuery + " NO", " 2 " + b + "  2  1" + kAnchorQuery + " NO",
          "    TEM R/A CD:   " + std::min(a, b) + "O " + std::max(a, b) + "O"};
}

// After a linkage of the anchor on line 1 with its partner on line 2 was refused: no further
// partner, no table "CM", the partner tried as anchor, the items and their deletion queries.
std::vector<std::string> NotLinked(const std::string& anchor, const std::string& partner) {
  const std::string a = Fit(anchor, 5), p = Fit(partner, 5);
  // Unlike in Unanchored, the codes are not sorted here: the anchor must sort before its partner,
  // as A30 does before B30, or the list of items and the steps 3 and 4 would be expected in the
  // wrong order.
  return {kPad + p + " 2 1" + kSameTable + " NO", kAnotherTable + " NO", " 2 " + p + "  2  1" + kAnchorQuery + " NO",
          "    TEM R/A CD:   " + a + "O " + p + "O", " 3 " + a + kDeletion + " NO", " 4 " + p + kDeletion + " NO"};
}

// The anchor A22 on line 1 and B20 on line 2 linked into C22 by the ambivalent entry of rule 2,
// which a certificate ending in 1 takes.
std::vector<std::string> A22LinksB20() {
  // The lines end at the recode because the next one, "REV. CODES", differs between the callers:
  // it also names C22 where the record holds a duplicate of the recode.
  return {" 1 A22    1  1" + kAnchorQuery + "YES    TABLE CD",
          kPad + "B20    CREATES AMBIVALENT LINKAGE",
          kUcNoResolve,
          "                       USING FLAG 2 - MAYBE DETERMINED TO BE  YES",
          kPad + "B20   2 1" + kSameTable + "YES",
          kRecode + "C22  "};
}

// Shared by the tests below: Run takes one record through the whole stage and reads the files it
// leaves, and Check compares the result with a Case. Tests that compute their expectations call
// Run directly.
class AxisTest : public OblonixTest {
 protected:
  // Runs the record through the stage; checks its .OBX record around the axis and answers the
  // record axis and the trace lines after the record's heading.
  void Run(const std::string& oin, std::string& axis, std::vector<std::string>& trace) {
    // The results come back through parameters because the ASSERT macros need a function that
    // returns void. When one fails, Run returns early and the caller goes on with an axis and
    // trace that may be unfilled.
    WriteOin({oin});
    // The argument turns the trace on, without which no .OMS file is opened. The stage answers 1
    // when it ran to its end; a stage not started gives 0.
    ASSERT_EQ(RunOblonix(true), 1);
    const std::vector<std::string> obx = Lines("ABC1234.OBX");
    ASSERT_EQ(obx.size(), 1u);
    // Fatal, because the substr calls below throw when the record is shorter than their starting
    // column.
    ASSERT_EQ(obx[0].size(), kObxLength);
    EXPECT_EQ(obx[0].substr(0, 215), oin.substr(0, 215));
    // The 91 columns after the entity axis move from 215 to 316, making room for the record axis
    // of 101 columns between them.
    std::string tail = oin.substr(215, 91);
    // The stage puts a period in column 406, the last of the output record (316 + 90), when it is
    // blank there, so the expected tail gets the same change.
    if (tail.back() == ' ') tail.back() = '.';
    EXPECT_EQ(obx[0].substr(316), tail);
    // Trailing blanks are cut so that the cases need not spell out the unused code columns; the
    // leading statistics character stays even when it is blank.
    axis = trim_right(obx[0].substr(215, kRecordAxisLength));
    const std::vector<std::string> oms = Lines("ABC1234.OMS");
    // Guards the iterator below, which must not pass the end. Of the ten lines skipped, the first
    // four are the heading of the run; the rest come before the decisions on the record.
    ASSERT_GE(oms.size(), 10u);
    trace.assign(oms.begin() + 10, oms.end());
  }

  void Check(const Case& c) {
    // Puts the name of the case on failures raised inside Run too, where the line number alone
    // would not tell the cases apart.
    SCOPED_TRACE(c.name);
    std::string axis;
    std::vector<std::string> trace;
    Run(OinRecord(c.certificate, c.uc, c.items), axis, trace);
    // Neither comparison is fatal, so a wrong axis is reported together with the trace that
    // explains it.
    EXPECT_EQ(axis, c.axis);
    EXPECT_EQ(trace, c.trace);
  }
};

TEST_F(AxisTest, TranslationCases) {
  // Cases that share a pair of codes differ in one thing, the certificate or the cause. A22 with
  // B20 links for "000001" and not for "000010"; A30 with B30 links when the cause is the output
  // C30 and is refused when the cause is A30 or B30.
  const Case cases[] = {
      {"one item: no anchor is tried; the cause is dropped", "000001", "A50", {"11A50"}, " A50",
       {"    TEM R/A CD:   A50  O", "    UC A50   DISCARDED", "    RECORD AX.: "}},
      {"one item that is not the cause stays", "000001", "Z99", {"11A50"}, " Z99  A50",
       {"    TEM R/A CD:   A50  O", "    RECORD AX.: A50  "}},
      {"table 1 links lines 1 and 2; the recode is tried again as anchor and recodes again", "000001", "Z99",
       {"11A10", "21B10", "22D10"}, "3Z99  E10",
       {" 1 A10    1  1" + kAnchorQuery + "YES    TABLE CD",
        kPad + "B10   2 1" + kSameTable + "YES",
        kRecode + "C10  ",
        " REV. CODES:   A10   B10   D10  ",
        " 2 C10    1  1" + kAnchorQuery + "YES    TABLE CD",
        kPad + "D10   2 2" + kSameTable + "YES",
        kRecode + "E10  ",
        " REV. CODES:   A10   B10   D10  ",
        " 3 E10    1  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   E10  R", "    RECORD AX.: E10  "}},
      {"a table 1 anchor without a partner on the next line goes on to table 2", "000001", "Z99", {"11A10", "12F10"},
       "3Z99  C11",
       {" 1 A10    1  1" + kAnchorQuery + "YES    TABLE CD",
        kAnotherTable + "YES    TABLE CM",
        kPad + "F10   1 2" + kSameTable + "YES",
        kRecode + "C11  ",
        " REV. CODES:   A10   F10  ",
        " 2 C11    1  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   C11  R", "    RECORD AX.: C11  "}},
      {"a table 1 anchor on line 5 has no partner line and goes on to table 2", "000001", "Z99", {"11F51", "51E50"},
       "3Z99  X51",
       {" 1 F51    1  1" + kAnchorQuery + " NO",
        " 2 E50    5  1" + kAnchorQuery + "YES    TABLE CD",
        kAnotherTable + "YES    TABLE CM",
        kPad + "F51   1 1" + kSameTable + "YES",
        kRecode + "X51  ",
        " REV. CODES:   F51   E50  ",
        " 3 X51    5  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   X51  R", "    RECORD AX.: X51  "}},
      {"a table 1 anchor on line 5 takes no partner from Part II", "000001", "Z99", {"51E50", "61F50"},
       " Z99  E50  F50",
       {" 1 E50    5  1" + kAnchorQuery + "YES    TABLE CD",
        kAnotherTable + "YES    TABLE CM",
        kPad + "F50   6 1" + kSameTable + " NO",
        " 2 F50    6  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   E50  O F50  O",
        " 3 E50  " + kDeletion + " NO",
        " 4 F50  " + kDeletion + " NO",
        "    RECORD AX.: E50  F50  "}},
      {"a code in table 2 only links with a code anywhere", "000001", "Z99", {"11H15", "12G10"}, "3Z99  G11",
       {" 1 H15    1  1" + kAnchorQuery + " NO",
        " 2 G10    1  2" + kAnchorQuery + "YES    TABLE CM",
        kPad + "H15   1 1" + kSameTable + "YES",
        kRecode + "G11  ",
        " REV. CODES:   H15   G10  ",
        " 3 G11    1  2" + kAnchorQuery + " NO",
        "    TEM R/A CD:   G11  R", "    RECORD AX.: G11  "}},
      {"rule 2 takes a certificate ending in 1", "000001", "Z99", {"11A22", "21B20"}, "4Z99  C22",
       Join({A22LinksB20(),
             {" REV. CODES:   A22   B20  ",
              " 2 C22    1  1" + kAnchorQuery + " NO",
              "    TEM R/A CD:   C22  R", "    RECORD AX.: C22  "}})},
      {"rule 2 leaves a certificate ending in 0; the linkage still sets 4", "000010", "Z99", {"11A22", "21B20"},
       "4Z99  A22  B20",
       Join({{" 1 A22    1  1" + kAnchorQuery + "YES    TABLE CD", kPad + "B20    CREATES AMBIVALENT LINKAGE",
              kUcNoResolve, "                       USING FLAG 2 - MAYBE DETERMINED TO BE   NO"},
             NotLinked("A22", "B20"),
             {"    RECORD AX.: A22  B20  "}})},
      {"the cause as the output code takes an ambivalent linkage", "000000", "C30", {"11A30", "21B30"}, "4C30",
       {" 1 A30    1  1" + kAnchorQuery + "YES    TABLE CD",
        kPad + "B30    CREATES AMBIVALENT LINKAGE",
        "                AMBIVALENT RULE #3 USING UC, MAYBE BECOMES YES",
        kPad + "B30   2 1" + kSameTable + "YES",
        kRecode + "C30  ",
        " REV. CODES:   A30   B30  ",
        " 2 C30    1  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   C30  R", "    UC C30   DISCARDED", "    RECORD AX.: "}},
      {"the cause as the anchor refuses it", "000001", "A30", {"11A30", "21B30"}, "4A30  B30",
       Join({{" 1 A30    1  1" + kAnchorQuery + "YES    TABLE CD", kPad + "B30    CREATES AMBIVALENT LINKAGE",
              "                AMBIVALENT RULE #3 USING UC, MAYBE BECOMES  NO"},
             NotLinked("A30", "B30"),
             {"    UC A30   DISCARDED", "    RECORD AX.: B30  "}})},
      {"the cause as the partner refuses it", "000001", "B30", {"11A30", "21B30"}, "4B30  A30",
       Join({{" 1 A30    1  1" + kAnchorQuery + "YES    TABLE CD", kPad + "B30    CREATES AMBIVALENT LINKAGE",
              "                AMBIVALENT RULE #3 USING UC, MAYBE BECOMES  NO"},
             NotLinked("A30", "B30"),
             {"    UC B30   DISCARDED", "    RECORD AX.: A30  "}})},
      {"an entry whose indicator is not 0 leaves it to the next entry for the pair", "000002", "Z99", {"11A31", "21B31"},
       "4Z99  C32",
       {" 1 A31    1  1" + kAnchorQuery + "YES    TABLE CD",
        kPad + "B31    CREATES AMBIVALENT LINKAGE",
        kUcNoResolve,
        "                       USING FLAG 5 - MAYBE DETERMINED TO BE  YES",
        kPad + "B31   2 1" + kSameTable + "YES",
        kRecode + "C32  ",
        " REV. CODES:   A31   B31  ",
        " 2 C32    1  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   C32  R", "    RECORD AX.: C32  "}},
      {"no further entry for the pair: the linkage is not taken", "000001", "Z99", {"11A32", "21B32"}, "4Z99  A32  B32",
       Join({{" 1 A32    1  1" + kAnchorQuery + "YES    TABLE CD", kPad + "B32    CREATES AMBIVALENT LINKAGE",
              kUcNoResolve, "                       NO FURTHER ENTRY - MAYBE DETERMINED TO BE   NO"},
             NotLinked("A32", "B32"),
             {"    RECORD AX.: A32  B32  "}})},
      {"a deletion whose partner is present", "000001", "Z99", {"11K10", "21L15"}, "3Z99  L15",
       Join({Unanchored("K10", "L15"),
             {" 3 K10  " + kDeletion + "YES",
              kPad + "L15       " + kSameTable.substr(1) + "YES",
              " 4 L15  " + kDeletion + " NO",
              " REV. CODES:   L15  O       ",
              "    RECORD AX.: L15       "}})},
      {"a deletion whose partner is absent", "000001", "Z99", {"11K10", "21L20"}, " Z99  K10  L20",
       Join({Unanchored("K10", "L20"),
             {" 3 K10  " + kDeletion + "YES",
              kPad + "L20       " + kSameTable.substr(1) + " NO",
              " 4 L20  " + kDeletion + " NO",
              "    RECORD AX.: K10  L20  "}})},
      {"an ambivalent deletion the cause as partner takes", "000001", "L21", {"11K21", "21L21"}, "4L21",
       Join({Unanchored("K21", "L21"),
             {" 3 K21  " + kDeletion + "YES",
              kPad + "L21    CREATES AMBIVALENT LINKAGE",
              "                AMBIVALENT RULE #3 USING UC, MAYBE BECOMES YES",
              kPad + "L21       " + kSameTable.substr(1) + "YES",
              " 4 L21  " + kDeletion + " NO",
              " REV. CODES:   L21  O       ",
              "    UC L21   DISCARDED",
              "    RECORD AX.:      "}})},
      {"an ambivalent deletion of the cause itself is refused", "000001", "K21", {"11K21", "21L21"}, "4K21  L21",
       Join({Unanchored("K21", "L21"),
             {" 3 K21  " + kDeletion + "YES",
              kPad + "L21    CREATES AMBIVALENT LINKAGE",
              "                AMBIVALENT RULE #3 USING UC, MAYBE BECOMES  NO",
              kPad + "L21       " + kSameTable.substr(1) + " NO",
              " 4 L21  " + kDeletion + " NO",
              "    UC K21   DISCARDED", "    RECORD AX.: L21  "}})},
      {"an ambivalent deletion decided by the last digit", "000003", "Z99", {"11K20", "21L20"}, "4Z99  L20",
       Join({Unanchored("K20", "L20"),
             {" 3 K20  " + kDeletion + "YES",
              kPad + "L20    CREATES AMBIVALENT LINKAGE",
              kUcNoResolve,
              "                       USING FLAG 3 - MAYBE DETERMINED TO BE  YES",
              kPad + "L20       " + kSameTable.substr(1) + "YES",
              " 4 L20  " + kDeletion + " NO",
              " REV. CODES:   L20  O       ",
              "    RECORD AX.: L20       "}})},
      {"a code and its duplicate", "000001", "Z99", {"11A50", "21A50"}, "5Z99  A50",
       {" 1 A50    1  1" + kAnchorQuery + " NO",
        " 2 A50    2  1" + kAnchorQuery + " NO",
        "    TEM R/A CD:   A50  O", "    RECORD AX.: A50  "}},
      {"a recode and a duplicate of it: the recode's 3 stays", "000001", "Z99", {"11A10", "21B10", "31C10"},
       "3Z99  C10",
       {" 1 A10    1  1" + kAnchorQuery + "YES    TABLE CD",
        kPad + "B10   2 1" + kSameTable + "YES",
        kRecode + "C10  ",
        " REV. CODES:   A10   B10   C10  ",
        " 2 C10    1  1" + kAnchorQuery + "YES    TABLE CD",
        kAnotherTable + " NO",
        " 3 C10    3  1" + kAnchorQuery + "YES    TABLE CD",
        kAnotherTable + " NO",
        "    TEM R/A CD:   C10  R", "    RECORD AX.: C10  "}},
      {"an ambivalent recode and a duplicate of it: the 4 stays", "000001", "Z99", {"11A22", "21B20", "31C22"},
       "4Z99  C22",
       Join({A22LinksB20(),
             {" REV. CODES:   A22   B20   C22  ",
              " 2 C22    1  1" + kAnchorQuery + " NO",
              " 3 C22    3  1" + kAnchorQuery + " NO",
              "    TEM R/A CD:   C22  R", "    RECORD AX.: C22  "}})},
      {"the underlying cause among the items", "000001", "A60", {"11A60", "21A50"}, " A60  A50",
       Join({Unanchored("A60", "A50"),
             {" 3 A50  " + kDeletion + " NO",
              " 4 A60  " + kDeletion + " NO",
              "    UC A60   DISCARDED", "    RECORD AX.: A50  "}})},
      {"a created code is converted", "000001", "Z99", {"11X599", "21A50&"}, "6Z99  A50  X59",
       Join({Unanchored("X599", "A50"),
             {" 3 A50  " + kDeletion + " NO",
              " 4 X599 " + kDeletion + " NO",
              "Created code X599   converted to X59  ",
              "    RECORD AX.: A50  X59  "}})},
      {"reading stops at an item whose line or position is out of range", "000001", "Z99", {"11A50", "71A60", "21A70"},
       " Z99  A50", {"    TEM R/A CD:   A50  O", "    RECORD AX.: A50  "}},
  };
  // The cases share one fixture object and can follow each other because the stage begins a run
  // with a fresh table cache, record count and statistics.
  for (const Case& c : cases) Check(c);
}

// Each rule character on the certificate's last digit: "1" takes 5; "2" 1, 3, 6, 7; "3" 0, 1, 3,
// 4, 5, 7; "4" every digit but 4; "5" every digit; any other character none.
TEST_F(AxisTest, TheLastDigitDecidesByTheRuleCharacter) {
  // Checks the rule function by itself, seven characters against ten digits, before the records
  // below show that the stage uses it. The characters '9' and ' ' stand for those that take no
  // digit.
  const struct {
    char rule;
    const char* takes;
  } rules[] = {{'1', "5"}, {'2', "1367"}, {'3', "013457"}, {'4', "012356789"}, {'5', "0123456789"}, {'9', ""}, {' ', ""}};
  for (const auto& r : rules)
    for (char digit = '0'; digit <= '9'; ++digit)
      EXPECT_EQ(IsDigitOfSet(r.rule, digit), std::string(r.takes).find(digit) != std::string::npos) << r.rule << digit;
  // Through the stage, one record for each rule character with a digit it takes and one it leaves.
  const struct {
    // The last character of the anchor is also the rule character expected in the trace, and its
    // two digits give the output code. A new row must keep to this pattern.
    const char* anchor;
    // A null pointer in this or the next field means no such digit exists: rule 5 leaves none, and
    // the character 9 takes none.
    const char* yes;
    const char* no;
  } records[] = {{"A21", "000005", "000004"}, {"A22", "000007", "000008"}, {"A23", "000004", "000006"},
                 {"A24", "000009", "000004"}, {"A25", "000000", nullptr}, {"A29", nullptr, "000005"}};
  for (const auto& r : records) {
    // The parentheses move the pointer past the "A", so "A22" gives "22" and the recode "C22".
    const std::string recode = std::string("C") + (r.anchor + 1);
    for (const char* certificate : {r.yes, r.no}) {
      if (certificate == nullptr) continue;
      std::string axis;
      std::vector<std::string> trace;
      Run(OinRecord(certificate, "Z99", {"11" + std::string(r.anchor), "21B20"}), axis, trace);
      // Compares pointers, not texts. It works because certificate is a copy of one of the two
      // pointers in the row, and null was skipped above.
      const bool taken = certificate == r.yes;
      // The character is 4 in both outcomes, as meeting an ambivalent entry sets it even when the
      // linkage is refused. Taken, A22 and B20 become C22; refused, both codes stay.
      EXPECT_EQ(axis, taken ? "4Z99  " + recode : "4Z99  " + std::string(r.anchor) + "  B20") << r.anchor << certificate;
      // Fatal, as the next check reads the fourth line: anchor query, ambivalent linkage, cause
      // without effect, then the decision by flag.
      ASSERT_GE(trace.size(), 4u);
      EXPECT_EQ(trace[3], std::string("                       USING FLAG ") + r.anchor[2] + " - MAYBE DETERMINED TO BE  " +
                              (taken ? "YES" : " NO"));
    }
  }
}

// A code's deletion entries are found from the first, wherever the halving search lands.
TEST_F(AxisTest, EveryDeletionEntryOfACodeIsFound) {
  // Each partner calls for a different deletion entry of M10. If the search missed it, M10 would
  // stay in the axis beside its partner.
  for (const char* partner : {"N10", "N40", "N70"}) {
    std::string axis;
    std::vector<std::string> trace;
    Run(OinRecord("000001", "Z99", {"11M10", "21" + std::string(partner)}), axis, trace);
    EXPECT_EQ(axis, "3Z99  " + std::string(partner)) << partner;
  }
  // Tables in which the code's seven entries stand at every distance from the middle.
  for (int before = 0; before < 12; ++before) {
    std::string text = "CODE|TABLE|LOW|HIGH|OUTPUT|INDICATOR|RULE\n";
    // Numbering from 10 keeps the numbers at two digits, A10 to A20 at most, so the entries stay
    // in sorted order, which a halving search depends on.
    for (int i = 0; i < before; ++i) text += "A" + std::to_string(10 + i) + "|DE|B10||||\n";
    for (int n = 1; n <= 7; ++n) text += "M10|DE|N" + std::to_string(n) + "0||||\n";
    for (int i = 0; i < 11 - before; ++i) text += "Z" + std::to_string(10 + i) + "|DE|B10||||\n";
    testing::WriteTable(tables(), "OBLXTAB.2KX", text);
    // The table was just rewritten under the same name; without the reset a lookup could still
    // answer from the text of the round before.
    ResetCodeTableCache();
    // No entry can stand at -1, so an offset the lookup failed to set shows up below.
    long offset = -1;
    ASSERT_EQ(LookupOblxDeletion("M10", offset), 1) << before;
    // The offset counts bytes from the first entry, without the heading line: with three entries
    // before M10 it is three record lengths. Landing on a later M10 entry would give a larger
    // value.
    EXPECT_EQ(offset, before * kOblxRecordLength) << before;
    // M11 sorts directly after the M10 block, so the search ends beside entries that nearly match
    // and must still report none.
    EXPECT_EQ(LookupOblxDeletion("M11", offset), 0);
  }
}

// The recode list has no limit of nine: ten pairs give ten recodes.
TEST_F(AxisTest, TenRecodesAreAllKept) {
  std::vector<std::string> items;
  for (int i = 1; i <= 10; ++i) {
    char p[8], q[8];
    std::snprintf(p, sizeof p, "P%02d", i);
    std::snprintf(q, sizeof q, "Q%02d", i);
    // Pushed side by side so that partners get neighbouring positions. Eight places hold four
    // whole pairs, so no pair is split between two lines.
    items.push_back(p);
    items.push_back(q);
  }
  // Twenty places: line 1 holds the first eight codes, line 2 the next eight, line 3 the rest.
  for (size_t i = 0; i < items.size(); ++i) items[i] = std::to_string(1 + i / 8) + std::to_string(1 + i % 8) + items[i];
  std::string axis;
  std::vector<std::string> trace;
  // The cause R05 is itself one of the recodes, which also tests that it is dropped after the
  // linkage.
  Run(OinRecord("000001", "R05", items), axis, trace);
  // R05 appears in the column of the cause and not again among the codes, leaving nine of the ten
  // recodes.
  EXPECT_EQ(axis, "3R05  R01  R02  R03  R04  R06  R07  R08  R09  R10");
  // rfind with position 0 matches at the start of the line alone, so this counts lines that begin
  // with the recode text.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind(kRecode, 0) == 0; }), 10);
  // The list of items is written before the cause is discarded, so R05 still stands in it.
  EXPECT_NE(std::find(trace.begin(), trace.end(),
                      "    TEM R/A CD:   R01  R R02  R R03  R R04  R R05  R R06  R R07  R R08  R R09  R R10  R"),
            trace.end());
  // The statistics live on in the run state after the stage has ended. They are made new at its
  // start, so the ten come from this record alone.
  EXPECT_EQ(Oblonix().stats.Get(TOBXstats::kNonAmbivalentUsed + 1), 10);
}

// Twenty codes remain and none is the cause: the record axis takes the first nineteen in sorted
// order.
TEST_F(AxisTest, TwentyCodesWithoutTheCauseGiveTheFirstNineteen) {
  std::vector<std::string> items;
  // The codes go in backwards, from "11Z20" to "34Z01", so a result in sorted order cannot come
  // from the order of the record.
  for (int i = 20; i >= 1; --i) {
    const int place = 20 - i;
    char item[16];
    std::snprintf(item, sizeof item, "%d%dZ%02d", 1 + place / 8, 1 + place % 8, i);
    items.push_back(item);
  }
  std::string axis;
  std::vector<std::string> trace;
  Run(OinRecord("000001", "Y99", items), axis, trace);
  // Six columns: a blank statistics character, since nothing was linked, deleted, doubled or
  // converted, and the cause padded to five.
  std::string expected = " Y99  ";
  // Stops at Z19. With five columns a code, 6 + 19 * 5 = 101 fills the record axis, and Z20, the
  // last in sorted order, finds no room.
  for (int i = 1; i <= 19; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "Z%02d  ", i);
    expected += code;
  }
  // Run cuts the trailing blanks of the axis, so the two after Z19 must go from the expected text
  // as well.
  EXPECT_EQ(axis, trim_right(expected));
  // The last trace line holds the codes without the statistics character and the cause, hence the
  // cut of six columns. It is compared with its trailing blanks, as trace lines are not trimmed.
  EXPECT_EQ(trace.back(), "    RECORD AX.: " + expected.substr(6));
}

}  // namespace
}  // namespace plox::quil
