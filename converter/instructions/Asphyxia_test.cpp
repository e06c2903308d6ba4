/*
 * Runs CheckAsphyxia over small hand-built records and sample tables, and compares what it leaves
 * behind: the cells of the grid, the items kept for later steps, the rule count and the messages
 * in their order. Rows of AspCase go through one parameterised body, which builds the record,
 * applies the row's own changes, runs the step and compares. The adjacent E-code pass is tested
 * through the same call, with rows whose anchor gets no result in the main scan. Two separate
 * tests cover flags left set before the run and a conversion table changed on disk.
 */
#include "converter/instructions/Asphyxia.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "converter/instructions/instructions_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::StepFixture;
using testing_support::StepTerm;
using Lines = std::vector<std::string>;

// Goes in a StepTerm's flag list. PairAdjacentECodes passes over a term without this flag, so the
// number alone does not make a term an anchor there.
constexpr size_t A = entry::kAsphyxiaAnchor;
// Changes what the searches do with a term: 106000 with this flag beside anchor 093940 gives
// 093941, and in front of 905440 it keeps instruction 12 from that subanchor.
constexpr size_t D = entry::kDisease;
// The parameterised test puts this line before each row's messages, so rows list just what follows
// it. It is expected even where the anchor has no record.
const std::string kOpening = "   ASPHYXIA, ETC. TABLES POSSIBLE";

// The sample anchors (ASPATIN.W99.txt) and their instructions: 093871 1, 093880 6, 093890 25,
// 093900 31, 093910 24, 093920 12, 093930 3, 093940 0 then 29, 093950 17, 093955 7, 093960 8, 093965 3
// with a missing second record, 093970 27, 093975 18, 093980 30, 093985 16, 093990 32, 093995
// 40, 093997 3 nine times. Their subanchors (ASPSTIN.W99.txt): 110400 serves 1 and 2, 9054n0
// and 9054n1 the instruction of their anchor (905460 serves 9, 905475 18). LPTABLE.W99.txt pairs
// 093930 with 905150 (093931) and with 905151 (093932).
const std::vector<testing_support::ResultRow> kResults = {
    {"093872", "J690"}, {"093881", "T71"}, {"093891", "J690"}, {"902422", "W79"},  {"093901", "T71"},
    {"093911", "T71"},  {"093921", "T71"}, {"093931", "T71"},  {"093932", "T71"},  {"093941", "J690"},
    {"093961", "T71"},  {"093971", "T71"}, {"093976", "T71"},  {"093991", "T71"},  {"900501", "W80"},
    {"905150", "X70"},  {"905410", "W79"}, {"905411", "W79"},  {"905440", "W78"},  {"905441", "W78"},
    {"905450", "W80"},  {"905457", "W75"},  {"905480", "W75"},
};

// The anchor line that the dispatch writes.
std::string AnchorLine(int line, int term, const std::string& anchor, int instruction) {
  // The text takes 73 characters with a six-digit anchor and two-digit numbers; snprintf would cut
  // a longer one short instead of overrunning the buffer.
  char text[96];
  std::snprintf(text, sizeof text, "   LINE %02d TERM# %02d LINE REFERENCE NO.: %s IS ANCHOR CODE IN TAB.: %02d", line,
                term, anchor.c_str(), instruction);
  return text;
}

// The record items the step keeps for later steps, as one line.
std::string Kept(const TWorkRecord& rec) {
  char text[160];
  // The flags are printed with %c, so a clear flag has to hold the character '0'; a zero byte
  // would end the returned string at that point.
  const auto flag = [&](GeneralFlag f) { return rec.flags.Get(f); };
  std::snprintf(text, sizeof text, "recode=%d reloc=%d amp=%02d%02d ne=%02d%02d move=%c placed=%d y07=%c nfound=%c nefound=%c",
                rec.asphyxiaRecode, rec.eCodeRelocation, rec.ampersandECodePosition.line,
                rec.ampersandECodePosition.term, rec.firstNEPosition.line, rec.firstNEPosition.term,
                flag(GeneralFlag::kECodeMove), rec.ampersandPlaced, flag(GeneralFlag::kY07), flag(GeneralFlag::kNCodeFound),
                flag(GeneralFlag::kNECodeFound));
  return text;
}
// An item added to Kept has to be added here and in each row that spells the text out.
const std::string kNothingKept = "recode=0 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0";

// The lines with terms, each as "ll: number.status@entry ...".
Lines Grid(const StepFixture& f) {
  Lines lines;
  // Goes to the end of the grid and not just to the last line in use, so a term put on an
  // unexpected line shows up as an extra element.
  for (int line = 1; line <= kLastGridLine; ++line) {
    if (f.run.p->rec.TermsOn(line) == 0) continue;
    char label[16];
    std::snprintf(label, sizeof label, "%02d: ", line);
    lines.push_back(label + f.Line(line));
  }
  return lines;
}

// Code slot 2 of a prepared term's entry.
void SetCode2(TWorkRecord& rec, int line, int term, std::string_view code) {
  // The entry is reached through the cell's index, so the term must already be placed. Where
  // Mutable gives null, nothing is changed and no failure is reported here.
  if (TConversionEntry* e = rec.entries.Mutable(rec.entryIndex.At(line, term))) e->codeSlots[2] = code;
}
// Unit '0' goes with plain years, such as 50 or 20. The rows for units '2' and '3' repeat the unit
// in the hundreds: 6 months is '2' with 206, and '3' goes with 303.
void SetAge(TWorkRecord& rec, char unit, int number) {
  rec.header.ageUnit = unit;
  rec.header.ageNumber = number;
}

// One run of the step: the terms and changes that go in, and what must come out. Rows fill the
// fields by position, so the order of the fields matters. Entries are numbered in the order of the
// terms, so with two terms the first recode gets entry 3.
struct AspCase {
  const char* name;
  std::vector<StepTerm> terms;
  // Runs after the default age and manner are set and so can replace them. An empty {} leaves the
  // record as built.
  std::function<void(TWorkRecord&)> prepare;
  // Compared as a whole, so each line that holds terms must be listed, changed or not.
  Lines grid;
  Lines messages;  // after the opening line
  // Counts recodes and not conversion messages: Instruction25AtPosition1PairsWith902422 has two
  // such messages for one count, Instruction12AfterInstruction25 three for two.
  long rules;
  // Comes last so that a row which expects nothing to be kept can leave it out.
  std::string kept = kNothingKept;
};

// GoogleTest finds this overload through the type's namespace and shows the row's name on failure;
// without it the row would be dumped as bytes.
void PrintTo(const AspCase& c, std::ostream* os) { *os << c.name; }

// Empty because the body builds a new StepFixture for each row; the class only ties the groups of
// rows to that body.
class AsphyxiaTest : public ::testing::TestWithParam<AspCase> {};

// The order of the setup matters: the terms come first because a row's change may address a cell,
// then the defaults, then the row's changes, and Ready last before the step.
TEST_P(AsphyxiaTest, ConvertsAsTheCaseSays) {
  const AspCase& c = GetParam();
  StepFixture f;
  f.SampleTables({"ASPATIN.W99", "ASPSTIN.W99", "LPTABLE.W99"});
  f.Results(kResults);
  f.Terms(c.terms);
  // An adult by default. The two rows for instruction 32 differ in the age alone: 50 leaves 093990
  // as it is, while unit '3' with 303 gives 093991.
  SetAge(f.run.p->rec, '0', 50);
  // Instruction 24 depends on the manner: on the same record 093910 stays under 'N', while under
  // 'H' 905150 takes its place.
  f.run.p->rec.header.manner = 'N';
  // Has to follow the defaults, or they would overwrite the row's age or manner. The check is
  // needed because calling an empty std::function throws.
  if (c.prepare) c.prepare(f.run.p->rec);
  f.Ready();
  // The rows for table errors expect 1 as well, so a failed lookup is seen in the messages and the
  // unchanged grid, not in the return value.
  EXPECT_EQ(CheckAsphyxia(*f.run.p), 1);
  EXPECT_EQ(Grid(f), c.grid);
  EXPECT_EQ(Kept(f.run.p->rec), c.kept);
  // The adjacent pass counts under this same name, so its recodes and those of the anchor scan add
  // up in one number.
  EXPECT_EQ(f.Rule("ASPIRATION/ASPHYXIA RECODE"), c.rules);
  EXPECT_FALSE(f.run.p->rec.reasonRaised) << "no reject reason";
  Lines expected = {kOpening};
  expected.insert(expected.end(), c.messages.begin(), c.messages.end());
  // Compares text, number and order, so an extra message fails the row just as a missing one does.
  EXPECT_EQ(f.Messages(), expected);
}

// Twelve terms on line 2: eleven plain ones, then `last`.
std::vector<StepTerm> AnchorAboveAFullLine(const std::string& anchor, const std::string& last) {
  // The anchor takes entry 1, the plain terms 2 to 12 and `last` 13, so the first recode is entry
  // 14.
  std::vector<StepTerm> terms = {{1, 1, anchor, {A}}};
  for (int t = 1; t <= 11; ++t) terms.push_back({2, t, "106001"});
  terms.push_back({2, 12, last});
  return terms;
}
// Both ends are included: PlainCells(2, 12) gives eleven cells. Each cell keeps its trailing space
// so that the next one can be added straight after it.
std::string PlainCells(int from, int to) {
  std::string cells;
  for (int entry = from; entry <= to; ++entry) cells += "106001.0@" + std::to_string(entry) + " ";
  return cells;
}

// To read a row, take LowerLineResult: 093871 is entry 1 and 110400 entry 2. The match gives
// 093872, which replaces the anchor as new entry 3 with status 5, while the subanchor keeps entry
// 2 and status 0. The row's name becomes part of the test's name, so it must be unique in its
// group and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Searches, AsphyxiaTest,
    ::testing::Values(
        AspCase{"LowerLineResult",
                {{1, 1, "093871", {A}}, {2, 1, "110400"}},
                {},
                {"01: 093872.5@3", "02: 110400.0@2"},
                {AnchorLine(1, 1, "093871", 1), "   LINE 01 TERM# 01 CONVERTED TO 093872"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        // Two subanchors on the lower line: the later one is tried first and wins.
        AspCase{"LowerLineTriedBackwards",
                {{1, 1, "093880", {A}}, {2, 1, "905410"}, {2, 2, "905411"}},
                {},
                {"01: 905411.2@4", "02: 905410.0@2 905411.5@3"},
                {AnchorLine(1, 1, "093880", 6), "   LINE 01 TERM# 01 CONVERTED TO 905411",
                 "      PRECEDE E-CODE WITH &", "      RELOCATE &E-CODE TO LINE 01"},
                1,
                "recode=1 reloc=1 amp=0202 ne=0101 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction25AtPosition1PairsWith902422",
                {{1, 1, "093890", {A}}, {1, 2, "905421"}, {2, 1, "905420"}},
                {},
                {"01: 093891.5@4 905421.1@2", "02: 902422.6@5"},
                {AnchorLine(1, 1, "093890", 25), "   LINE 01 TERM# 01 CONVERTED TO 093891",
                 "   LINE 02 TERM# 01 CONVERTED TO 902422"},
                1,
                "recode=1 reloc=1 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        // Instruction 25 looks at the first term of the lower line only.
        AspCase{"Instruction25PassesOverTheLowerLinesLaterTerms",
                {{1, 1, "093890", {A}}, {2, 1, "106001"}, {2, 2, "905420"}},
                {},
                {"01: 093890.0@1", "02: 106001.0@2 905420.0@3"},
                {AnchorLine(1, 1, "093890", 25)},
                0},
        AspCase{"Instruction25AtPosition2WritesNothing",
                {{1, 1, "106000", {D}}, {1, 2, "093890", {A}}, {2, 1, "905420"}},
                {},
                {"01: 106000.0@1 093890.0@2", "02: 905420.0@3"},
                {},
                0},
        AspCase{"Instruction31At20YearsDoesNothing",
                {{1, 1, "093900", {A}}, {2, 1, "905430"}},
                [](TWorkRecord& rec) { SetAge(rec, '0', 20); },
                {"01: 093900.0@1", "02: 905430.0@2"},
                {AnchorLine(1, 1, "093900", 31)},
                0},
        // At 6 months the whole record is searched; a subanchor for 31 has no match action.
        AspCase{"Instruction31At6MonthsErrsAtMatch",
                {{1, 1, "093900", {A}}, {2, 1, "106000"}, {3, 1, "905430"}},
                [](TWorkRecord& rec) { SetAge(rec, '2', 206); },
                {"01: 093900.0@1", "02: 106000.0@2", "03: 905430.0@3"},
                {AnchorLine(1, 1, "093900", 31), "   ERROR IN ASP INSTRUCTION FLAG AT MATCH"},
                0},
        AspCase{"Instruction24MannerHWithPoisonIsCancelled",
                {{1, 1, "093910", {A}}, {2, 1, "106000"}},
                [](TWorkRecord& rec) {
                  rec.header.manner = 'H';
                  rec.flags.Set(GeneralFlag::kPoison);
                },
                {"01: 093910.0@1", "02: 106000.0@2"},
                {AnchorLine(1, 1, "093910", 24), "   ASPYXIA RECODE CANCELLED DUE TO DRUG ON RECORD"},
                0},
        AspCase{"Instruction24MannerHTakesThePart2ExternalCause",
                {{1, 1, "093910", {A}}, {2, 1, "106000"}, {10, 1, "905150"}},
                [](TWorkRecord& rec) { rec.header.manner = 'H'; },
                {"01: 905150.5@4", "02: 106000.0@2", "10: 905150.1@3"},
                {AnchorLine(1, 1, "093910", 24), "   LINE 01 TERM# 01 CONVERTED DUE TO MANNER OF DEATH, TO 905150"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        // A drug on the record cancels the recode; the external cause stays deleted.
        AspCase{"Instruction24CancelledKeepsTheExternalCauseDeleted",
                {{1, 1, "093910", {A}}, {2, 1, "106000"}, {10, 1, "905150"}},
                [](TWorkRecord& rec) {
                  // Under the default 'N' the same terms leave 905150 at status 0, as the
                  // natural-manner row shows, so the manner has to change for the external cause
                  // to be touched at all.
                  rec.header.manner = 'A';
                  // A different flag from the one in the poison row, but the same cancel message
                  // is expected.
                  rec.flags.Set(GeneralFlag::kDrugTherapyClass, '1');
                },
                {"01: 093910.0@1", "02: 106000.0@2", "10: 905150.1@3"},
                {AnchorLine(1, 1, "093910", 24), "   ASPYXIA RECODE CANCELLED DUE TO DRUG ON RECORD"},
                0},
        AspCase{"Instruction24NaturalMannerKeepsTheAnchor",
                {{1, 1, "093910", {A}}, {2, 1, "106000"}, {10, 1, "905150"}},
                {},
                {"01: 093910.0@1", "02: 106000.0@2", "10: 905150.0@3"},
                {AnchorLine(1, 1, "093910", 24)},
                0},
        // The asphyxia E-code right after the subanchor takes the anchor's place.
        AspCase{"Instruction12FollowedByAW78ECode",
                {{1, 1, "093920", {A}}, {2, 1, "905440"}, {2, 2, "905441"}},
                [](TWorkRecord& rec) { SetCode2(rec, 2, 2, "W78  "); },
                {"01: 905441.2@4", "02: 905440.0@2 905441.5@3"},
                {AnchorLine(1, 1, "093920", 12), "   LINE 01 TERM# 01 CONVERTED TO 905441", "      PRECEDE E-CODE WITH &"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        // A subanchor at term 12 has no term after it.
        AspCase{"Instruction12SubanchorAtTerm12",
                AnchorAboveAFullLine("093920", "905440"),
                {},
                {"01: 905440.2@14", "02: " + PlainCells(2, 12) + "905440.5@13"},
                {AnchorLine(1, 1, "093920", 12), "   LINE 01 TERM# 01 CONVERTED TO 905440", "      PRECEDE E-CODE WITH &"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction12PassesASubanchorAfterADisease",
                {{1, 1, "093920", {A}}, {2, 1, "106000", {D}}, {2, 2, "905440"}},
                {},
                {"01: 093920.0@1", "02: 106000.0@2 905440.0@3"},
                {AnchorLine(1, 1, "093920", 12)},
                0},
        AspCase{"Instruction0ThenChildAbuse",
                {{1, 1, "093940", {A}}, {2, 1, "905490"}},
                {},
                {"01: 093940.0@1", "02: 905490.0@2"},
                {AnchorLine(1, 1, "093940", 0), AnchorLine(1, 1, "093940", 29), "     CHILD ABUSE FLAG SET"},
                0,
                "recode=0 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=1 nfound=0 nefound=0"},
        AspCase{"Instruction0DiseaseOnTheAnchorsLine",
                {{1, 1, "093940", {A}}, {1, 2, "106000", {D}}},
                {},
                {"01: 093941.5@3 106000.0@2"},
                {AnchorLine(1, 1, "093940", 0), "   LINE 01 TERM# 01 CONVERTED TO 093941"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction17RelocatesFromItsLine",
                {{1, 1, "093950", {A}}, {1, 2, "905450"}},
                {},
                {"01: 093950.2@1 905450.0@2"},
                {AnchorLine(1, 1, "093950", 17), "     RELOCATE &E-CODE (17C)"},
                0,
                "recode=0 reloc=1 amp=0102 ne=0101 move=1 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction17DeletesTheUpperECode",
                {{1, 1, "905451"}, {2, 1, "093950", {A}}, {3, 1, "905450"}},
                {},
                {"01: 905451.2@1", "02: 905450.2@4", "03: 905450.5@3"},
                {AnchorLine(2, 1, "093950", 17), "   LINE 02 TERM# 01 CONVERTED TO 905450", "      PRECEDE E-CODE WITH &",
                 "     DELETE ANCHOR E-CODE (17B)", "     DELETE SUBANCHOR2 E-CODE (17B)"},
                1,
                "recode=1 reloc=1 amp=0301 ne=0101 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction8AlternateRelocates",
                {{1, 1, "093960", {A}}, {2, 1, "905460"}},
                {},
                {"01: 093961.2@3", "02: 905460.5@2"},
                {AnchorLine(1, 1, "093960", 8), "   LINE 01 TERM# 01 CONVERTED TO 093961", "      RELOCATE &E-CODE TO LINE 01"},
                1,
                "recode=1 reloc=1 amp=0201 ne=0101 move=1 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction18RelocatesAndPlacesTheAmpersand",
                {{1, 1, "093975", {A}}, {2, 1, "905475"}},
                {},
                {"01: 093976.2@3", "02: 905475.5@2"},
                {AnchorLine(1, 1, "093975", 18), "   LINE 01 TERM# 01 CONVERTED TO 093976", "      RELOCATE &E-CODE TO LINE 01"},
                1,
                "recode=1 reloc=1 amp=0201 ne=0101 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction27ConvertsWithASubanchorAnywhere",
                {{1, 1, "106000"}, {1, 2, "905470"}, {2, 1, "093970", {A}}},
                {},
                {"01: 106000.0@1 905470.6@2", "02: 093971.2@4"},
                {AnchorLine(2, 1, "093970", 27), "   LINE 02 TERM# 01 CONVERTED TO 093971"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction30TheTermAfterTheAnchor",
                {{1, 1, "093980", {A}}, {1, 2, "905480"}},
                {},
                {"01: 905480.0@3 905480.2@2"},
                {AnchorLine(1, 1, "093980", 30), "   LINE 01 TERM# 02 IS SUBANCHOR", "   LINE 01 TERM# 01 CONVERTED TO 905480"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        // An anchor at term 12 has no term after it: the Part II lines are searched.
        AspCase{"Instruction30AtTerm12SearchesPart2",
                {{1, 1, "106001"}, {1, 2, "106001"}, {1, 3, "106001"}, {1, 4, "106001"}, {1, 5, "106001"},
                 {1, 6, "106001"}, {1, 7, "106001"}, {1, 8, "106001"}, {1, 9, "106001"}, {1, 10, "106001"},
                 {1, 11, "106001"}, {1, 12, "093980", {A}}, {10, 1, "905480"}},
                {},
                {"01: " + PlainCells(1, 11) + "905480.0@14", "10: 905480.2@13"},
                {AnchorLine(1, 12, "093980", 30), "   LINE 10 TERM# 01 IS SUBANCHOR", "   LINE 01 TERM# 12 CONVERTED TO 905480"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction32ForAChild",
                {{1, 1, "093990", {A}}},
                [](TWorkRecord& rec) { SetAge(rec, '3', 303); },
                {"01: 093991.5@2"},
                {AnchorLine(1, 1, "093990", 32), "   LINE 01 TERM# 01 CONVERTED TO 093991"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction32ForAnAdult",
                {{1, 1, "093990", {A}}},
                {},
                {"01: 093990.0@1"},
                {AnchorLine(1, 1, "093990", 32)},
                0},
        // Without a subanchor below or beside it, instruction 7 searches the Part II lines.
        AspCase{"Instruction7GoesOnToPart2",
                {{1, 1, "093955", {A}}, {1, 2, "106000"}, {2, 1, "106001"}, {10, 1, "905457"}},
                {},
                {"01: 905457.2@5 106000.0@2", "02: 106001.0@3", "10: 905457.5@4"},
                {AnchorLine(1, 1, "093955", 7), "   LINE 01 TERM# 01 CONVERTED TO 905457", "      PRECEDE E-CODE WITH &",
                 "      RELOCATE &E-CODE TO LINE 01"},
                1,
                "recode=1 reloc=1 amp=1001 ne=0101 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        // A disease on the next line keeps instruction 6 from its own line.
        AspCase{"Instruction6StopsAtADiseaseBelow",
                {{1, 1, "093880", {A}}, {1, 2, "905410"}, {2, 1, "106000", {D}}},
                {},
                {"01: 093880.0@1 905410.0@2", "02: 106000.0@3"},
                {AnchorLine(1, 1, "093880", 6)},
                0},
        AspCase{"Instruction6OnItsOwnLine",
                {{1, 1, "093880", {A}}, {1, 2, "905410"}, {2, 1, "106001"}},
                {},
                {"01: 905410.2@4 905410.5@2", "02: 106001.0@3"},
                {AnchorLine(1, 1, "093880", 6), "   LINE 01 TERM# 01 CONVERTED TO 905410", "      PRECEDE E-CODE WITH &",
                 "      RELOCATE &E-CODE TO LINE 01"},
                1,
                "recode=1 reloc=1 amp=0102 ne=0101 move=1 placed=1 y07=0 nfound=0 nefound=0"},
        // After instruction 25's recode, instruction 12's subanchor takes status '6'.
        AspCase{"Instruction12AfterInstruction25",
                {{1, 1, "093890", {A}}, {2, 1, "905420"}, {3, 1, "093920", {A}}, {4, 1, "905440"}},
                {},
                {"01: 093891.5@5", "02: 902422.6@6", "03: 905440.0@7", "04: 905440.6@4"},
                {AnchorLine(1, 1, "093890", 25), "   LINE 01 TERM# 01 CONVERTED TO 093891",
                 "   LINE 02 TERM# 01 CONVERTED TO 902422", AnchorLine(3, 1, "093920", 12),
                 "   LINE 03 TERM# 01 CONVERTED TO 905440"},
                2,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"},
        // Once an E-code is relocated, instruction 17 without a subanchor deletes its anchor's E-code.
        AspCase{"Instruction17AfterARelocation",
                {{1, 1, "093950", {A}}, {1, 2, "905450"}, {2, 1, "093950", {A}}},
                {},
                {"01: 093950.2@1 905450.0@2", "02: 093950.2@3"},
                {AnchorLine(1, 1, "093950", 17), "     RELOCATE &E-CODE (17C)", AnchorLine(2, 1, "093950", 17)},
                0,
                "recode=0 reloc=1 amp=0102 ne=0101 move=1 placed=0 y07=0 nfound=0 nefound=0"},
        AspCase{"Instruction16TakesObstructedBreathingBelow",
                {{1, 1, "093985", {A}}, {2, 1, "106000"}, {3, 1, "900501"}},
                {},
                {"01: 900501.0@4", "02: 106000.0@2", "03: 900501.0@3"},
                {AnchorLine(1, 1, "093985", 16), "   LINE 01 TERM# 01 CONVERTED TO 900501"},
                1,
                "recode=1 reloc=0 amp=0000 ne=0000 move=0 placed=0 y07=0 nfound=0 nefound=0"}),
    [](const ::testing::TestParamInfo<AspCase>& c) { return std::string(c.param.name); });

// Each row ends without a recode, and its anchor keeps entry 1. The number in a table error is the
// record's sequence followed by the anchor: 1093999 is the first record of 093999, 2093965 the
// second of 093965. An absent first record gives no anchor line, since there is no instruction to
// print, while an instruction out of range, here 40, is printed before its error.
INSTANTIATE_TEST_SUITE_P(
    TableErrors, AsphyxiaTest,
    ::testing::Values(
        AspCase{"InstructionOutOfRange",
                {{1, 1, "093995", {A}}},
                {},
                {"01: 093995.0@1"},
                {AnchorLine(1, 1, "093995", 40), "   ERROR IN ASP INSTRUCTION FLAG"},
                0},
        AspCase{"NoAnchorRecord", {{1, 1, "093999", {A}}}, {}, {"01: 093999.0@1"}, {"   ERROR IN ASP ANCHOR TABLE - 1093999"}, 0},
        AspCase{"MissingSecondRecord",
                {{1, 1, "093965", {A}}},
                {},
                {"01: 093965.0@1"},
                {AnchorLine(1, 1, "093965", 3), "   ERROR IN ASP ANCHOR TABLE - 2093965"},
                0},
        // The key holds one sequence digit: the ninth record's continuation ends the anchor.
        AspCase{"ContinuationPastSequence9",
                {{1, 1, "093997", {A}}},
                {},
                {"01: 093997.0@1"},
                {AnchorLine(1, 1, "093997", 3), AnchorLine(1, 1, "093997", 3), AnchorLine(1, 1, "093997", 3),
                 AnchorLine(1, 1, "093997", 3), AnchorLine(1, 1, "093997", 3), AnchorLine(1, 1, "093997", 3),
                 AnchorLine(1, 1, "093997", 3), AnchorLine(1, 1, "093997", 3), AnchorLine(1, 1, "093997", 3),
                 "   ERROR IN ASP ANCHOR TABLE - 10093997"},
                0}),
    [](const ::testing::TestParamInfo<AspCase>& c) { return std::string(c.param.name); });

// The adjacent E-code pass after the anchor scan (093930's instruction 3 finds nothing).
INSTANTIATE_TEST_SUITE_P(
    AdjacentPass, AsphyxiaTest,
    ::testing::Values(
        AspCase{"PairedWithTheTermAfter",
                {{1, 1, "905151"}, {1, 2, "093930", {A}}, {1, 3, "905150"}},
                {},
                {"01: 905151.0@1 093930.1@2 093931.0@4"},
                {AnchorLine(1, 2, "093930", 3), "   LINE 01 TERM# 02 DELETED.", "   LINE 01 TERM# 03 CONVERTED TO 093931"},
                1},
        AspCase{"NextWithoutAPairIsNotPairedWithTheOneBefore",
                {{1, 1, "905151"}, {1, 2, "093930", {A}}, {1, 3, "905152"}},
                {},
                {"01: 905151.0@1 093930.0@2 905152.0@3"},
                {AnchorLine(1, 2, "093930", 3)},
                0},
        AspCase{"PairedWithTheTermBefore",
                {{1, 1, "905151"}, {1, 2, "093930", {A}}},
                {},
                {"01: 093932.0@3 093930.1@2"},
                {AnchorLine(1, 2, "093930", 3), "   LINE 01 TERM# 02 DELETED.", "   LINE 01 TERM# 01 CONVERTED TO 093932"},
                1},
        AspCase{"ADeletedAnchorIsPairedAgain",
                {{1, 1, "093930", {A}}, {1, 2, "905150"}},
                [](TWorkRecord& rec) { SetCellStatus(rec, 1, 1, '1'); },
                {"01: 093930.1@1 093931.0@3"},
                {"   LINE 01 TERM# 01 DELETED.", "   LINE 01 TERM# 02 CONVERTED TO 093931"},
                1}),
    [](const ::testing::TestParamInfo<AspCase>& c) { return std::string(c.param.name); });

// The flags the step owns start clear on every run; the ampersand-placed flag of an earlier
// step does not keep the subanchor from its ampersand.
TEST(AsphyxiaSteps, ClearsItsFlagsAtTheStart) {
  StepFixture f;
  f.SampleTables({"ASPATIN.W99", "ASPSTIN.W99", "LPTABLE.W99"});
  f.Results(kResults);
  f.Terms({{1, 1, "093920", {A}}, {2, 1, "905440"}});
  f.run.p->rec.asphyxiaRecode = true;
  // The expected messages of instruction 12 rows show no relocation for this pair, so reloc=0
  // below means that the old value was cleared.
  f.run.p->rec.eCodeRelocation = true;
  // True before and after the run, so placed=1 alone would prove little; status 2 on the anchor,
  // status 5 on the subanchor and move=1 show that the ampersand was handled in this run.
  f.run.p->rec.ampersandPlaced = true;
  f.Ready();
  CheckAsphyxia(*f.run.p);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Grid(f), (Lines{"01: 905440.2@3", "02: 905440.5@2"}));
  EXPECT_EQ(Kept(f.run.p->rec), "recode=1 reloc=0 amp=0000 ne=0000 move=1 placed=1 y07=0 nfound=0 nefound=0");
}

// The N-code and N/E-code found flags of a relocation come from the anchor's new entry.
TEST(AsphyxiaSteps, RelocationTakesTheFoundFlagsFromTheAnchorsEntry) {
  StepFixture f;
  f.SampleTables({"ASPATIN.W99", "ASPSTIN.W99", "LPTABLE.W99"});
  f.Results(kResults);
  // CVTERN.W99's record of 905410 (72 bytes, its first flag byte at offset 19) with the N/E-code
  // (bit 2, column 23) and N-code (bit 6, column 28) flags.
  std::string table = FileBytes(f.run.dir / "CVTERN.W99");
  bool patched = false;
  // Steps by whole records; the bound leaves out a shorter piece at the end, so offset 19 is
  // inside the table on each pass.
  for (size_t at = 0; at + 72 <= table.size(); at += 72) {
    // The cast to unsigned char has to come first: where char is signed, a byte above 127 would
    // widen with all its high bits set and spoil the number. The two low bytes of 905410, 0xC2 and
    // 0xD0, are such bytes.
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(table[at + i])); };
    // The record's number is in its first four bytes, lowest first: C2 D0 0D 00 is 0x0DD0C2, which
    // is 905410.
    if ((byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24) != 905410) continue;
    // 0x44 is 0100 0100 in binary, so bits 2 and 6 are set. The whole byte is replaced, which
    // makes its other six bits 0.
    table[at + 19] = static_cast<char>(0x44);
    patched = true;
  }
  // Ends the test here if the table has no such record; otherwise the last check would fail
  // without showing why.
  ASSERT_TRUE(patched);
  // Written before the terms are placed and Ready is called, so that nothing they take from the
  // table can hold the old byte.
  ASSERT_TRUE(WriteFileAtomically(f.run.dir / "CVTERN.W99", table));
  f.Terms({{1, 1, "093880", {A}}, {2, 1, "905410"}});
  f.Ready();
  CheckAsphyxia(*f.run.p);
  EXPECT_EQ(f.Line(1), "905410.2@3");
  // Instruction6OnItsOwnLine relocates with the same result, 905410, from the unpatched table and
  // expects both found flags at 0, so the two 1s here come from the patched byte.
  EXPECT_EQ(Kept(f.run.p->rec), "recode=1 reloc=1 amp=0201 ne=0101 move=1 placed=1 y07=0 nfound=1 nefound=1");
}

}  // namespace
}  // namespace plox::vorel200
