#include "entry/literal/EXTCAUSE.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/token_stage.h"

namespace plox {
namespace {

struct S {
  std::string term;
  std::string ern;
};
using Slots = std::vector<S>;

void Fill(term_slot* slots, int n, const Slots& with) {
  for (int i = 0; i < n; ++i) slots[i].Clear();
  for (size_t i = 0; i < with.size(); ++i) {
    slots[i].term = with[i].term;
    slots[i].ern = with[i].ern;
  }
}

Slots Read(const term_slot* slots, int n) {
  Slots out;
  for (int i = 0; i < n; ++i) out.push_back({slots[i].term.Str(), slots[i].ern.Str()});
  while (!out.empty() && out.back().term.empty() && out.back().ern.empty()) out.pop_back();
  return out;
}

std::string Show(const Slots& s) {
  std::string t;
  for (const S& x : s) t += "{" + x.term + "|" + x.ern + "} ";
  return t;
}

// The engine's working state over the sample dictionary; the pass works through the engine's own
// token stage and position look-up.
class ExternalPassTest : public testing_support::DictionaryTest {
 protected:
  ExternalPassTest() {
    UseSampleTables();
    open_dictionary_tables();
    reset_working_state();
    work_record.Clear();
    external_cause_suspended = false;
    external_processing_off = false;
  }
  ~ExternalPassTest() override {
    reset_working_state();
    work_record.Clear();
    external_cause_suspended = false;
    external_processing_off = false;
    drown_seen = false;
    submer_seen = false;
  }

  static void Line(int l, const Slots& s) { Fill(line_groups[static_cast<size_t>(l)].slots.data(), kSlotCount, s); }
  static void Injury(const Slots& s) { Fill(injury_slots.data(), kInjurySlotCount, s); }
  static Slots LineNow(int l) { return Read(line_groups[static_cast<size_t>(l)].slots.data(), kSlotCount); }
  static Slots InjuryNow() { return Read(injury_slots.data(), kInjurySlotCount); }
};


TEST_F(ExternalPassTest, CodesAndGuards) {
  struct Case {
    const char* name;
    const char* injury_description;
    const char* place;
    Slots line0;
    Slots injury;
    Slots line0_after;
    Slots injury_after;
  } cases[] = {
      {"an injury description becomes its prompt-answer code",
       "FELL FROM LADDER", "", {}, {{"FELL FROM LADDER", "EXTERN"}},
       {}, {{">O01", "905201"}}},
      {"a fall from a roof on a cause line takes the place text and is coded there",
       "WORKING ON HOUSE", "(HOME)", {{"FELL FROM ROOF", "EXTERN"}}, {},
       {{">O01", "905201"}}, {}},
      {"no external-cause term changes nothing",
       "HEAD INJURY", "", {{"PNEUMONIA", "093870"}}, {{"HEAD INJURY", "905030"}},
       {{"PNEUMONIA", "093870"}}, {{"HEAD INJURY", "905030"}}},
      {"a single term of the external-cause numbers alone writes nothing",
       "FELL", "", {}, {{"FELL", "905001"}}, {}, {{"FELL", "905001"}}},
      // The cause line's FALL adds " FALL" to the pass's copy of the injury description, which
      // then supports O; the two items join and the code goes to the injury slot.
      {"a fall on a cause line joins the injury description",
       "FROM LADDER", "", {{"FALL", "905000"}}, {{"FROM LADDER", "EXTERN"}},
       {{"FALL", "905000"}}, {{">O01", "905201"}}},
      {"K without a drowning or submersion is refused",
       "FOUND IN BATHTUB WATER", "", {}, {{"FOUND IN BATHTUB WATER", "EXTERN"}},
       {}, {{"FOUND IN BATHTUB WATER", "EXTERN"}}},
      // The drowning word is coded as a term of its own in front of the code.
      {"a drowning is coded with its mechanism word",
       "DROWNED IN POOL", "HOME", {}, {{"DROWNED IN POOL", "EXTERN"}},
       {}, {{"DROWNED", "905401"}, {">K010101", "905202"}}},
      {"a weapon abbreviation on a cause line is coded",
       "", "", {{"SHOT WITH H38R", "EXTERN"}}, {}, {{">I0402", "905210"}}, {}},
      {"legal intervention keeps the term, with its weapon written out",
       "", "", {{"SHOT BY POLICE WITH H38R", "EXTERN"}}, {},
       {{"SHOT BY POLICE WITH HANDGUN 38 REVOLVER", "EXTERN"}}, {}},
      {"BEATEN is coded in front of the code",
       "BEATEN AND SHOT WITH HANDGUN", "", {}, {{"BEATEN AND SHOT", "EXTERN"}},
       {}, {{"BEATEN", "905230"}, {">I0402", "905210"}}},
      // 097455 makes a second item at the next injury slot: the slots after it move on and the
      // old fourth slot is lost.
      {"an external-cause number of the injury description gets a second item",
       "SHOT WITH HANDGUN", "", {}, {{"SHOT", "097455"}, {"HEAD", "999999"}, {"", ""}, {"OLD", "111111"}},
       {}, {{"SHOT", "097455"}, {">I0402", "905210"}, {"HEAD", "999999"}}},
      // Every item extern: the combined item is made at the slot after the first one.
      {"every item extern: a combined item",
       "", "", {{"FALL", "905000"}, {"FELL", "905001"}, {"PNEUMONIA", "093870"}}, {},
       {{"FALL", "905000"}, {">O01", "905201"}, {"FELL", "905001"}, {"PNEUMONIA", "093870"}}, {}},
      {"a refused combined item leaves the room it made filled",
       "", "", {{"GUNSHOT WOUND", "905020"}, {"GUNSHOT BY POLICE", "905020"}}, {},
       {{"GUNSHOT WOUND", "905020"}, {"GUNSHOT BY POLICE", "905020"}, {"GUNSHOT BY POLICE", "905020"}}, {}},
      // The injury item has no later coded slot: it takes the whole description and empties
      // the later slots of several words, prompt answers and weapon words; HEAD stays.
      {"the whole description replaces later slots",
       "SHOT WITH HANDGUN", "",
       {}, {{"SHOT WITH", "EXTERN"}, {"HANDGUN WOUND", "999999"}, {"REVOLVER", "999999"}, {"HEAD", "999999"}},
       {}, {{">I0402", "905210"}, {"", ""}, {"", ""}, {"HEAD", "999999"}}},
  };
  for (const Case& c : cases) {
    reset_working_state();
    work_record.Clear();
    work_record.injuryDescription = c.injury_description;
    work_record.placeOfInjury = c.place;
    Line(0, c.line0);
    Injury(c.injury);
    ExternalCausePass();
    EXPECT_EQ(Show(LineNow(0)), Show(c.line0_after)) << c.name;
    EXPECT_EQ(Show(InjuryNow()), Show(c.injury_after)) << c.name;
    EXPECT_EQ(work_record.injuryDescription.View(), c.injury_description) << c.name;
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ExternalPassTest, ThePlaceSuffixIsTheCleanedPlaceAndTheKeyedPlaceStays) {
  work_record.placeOfInjury = "(HOME), YARD";
  Line(0, {{"FELL FROM ROOF", "EXTERN"}});
  ExternalCausePass();
  EXPECT_EQ(Show(LineNow(0)), Show({{">O01", "905201"}}));
  EXPECT_EQ(work_record.placeOfInjury.View(), "(HOME), YARD");
  EXPECT_TRUE(work_record.injuryDescription.Empty());

  ExternalText text("FELL FROM ROOF");
  add_place_suffix(text, 'O');
  EXPECT_EQ(text.View(), "FELL FROM ROOF HOME YARD");
  EXPECT_EQ(work_record.placeOfInjury.View(), "(HOME), YARD");
}

TEST_F(ExternalPassTest, AnAnswerCodeInTheCertificateSuspendsThePass) {
  // The cause line already holds a prompt answer; the token stage meets it while the line is
  // coded and suspends the pass for this certificate.
  work_record.lines[0].text = "FELL FROM LADDER >O01";
  TokenArray tokens;
  int32_t count = 0;
  standardize_tokens(work_record.lines[0].text.View(), tokens, count);
  EXPECT_TRUE(external_cause_suspended);
  work_record.injuryDescription = "FELL FROM LADDER";
  Injury({{"FELL FROM LADDER", "EXTERN"}});
  EXPECT_FALSE(external_cause_active());
  external_cause_step();
  EXPECT_EQ(Show(InjuryNow()), Show({{"FELL FROM LADDER", "EXTERN"}}));
  EXPECT_FALSE(external_cause_suspended);  // the next certificate is not suspended

  external_cause_step();
  EXPECT_EQ(Show(InjuryNow()), Show({{">O01", "905201"}}));

  // Turned off by the coder: no pass at all.
  Injury({{"FELL FROM LADDER", "EXTERN"}});
  external_processing_off = true;
  EXPECT_FALSE(external_cause_active());
  external_cause_step();
  EXPECT_EQ(Show(InjuryNow()), Show({{"FELL FROM LADDER", "EXTERN"}}));
}

TEST_F(ExternalPassTest, CodesCompatible) {
  struct Case {
    const char* a;
    const char* b;
    bool compatible;
  } cases[] = {
      {">IO", ">O", true},   // the O of the second occurs in the first
      {">O", ">IO", true},
      {">O", ">F", true},    // O goes with B, C, D, F, G, K, M, N
      {">F", ">O", true},
      {">O", ">", true},     // and with a code of no letter
      {">O", " ", true},
      {">I", ">K", false},
      {">I", ">F", false},
      {">IK  ", ">K", true},  // trailing blanks do not count
      {">I", ">$", true},
      {"", "", false},
      {"      ", ">I", false},
      {">O", ">I", false},
  };
  for (const Case& c : cases) {
    ExternalCode a(c.a);
    ExternalCode b(c.b);
    EXPECT_EQ(codes_compatible(a, b), c.compatible) << "'" << c.a << "' '" << c.b << "'";
    EXPECT_EQ(a.View().find_last_not_of(' ') + 1, a.Length()) << c.a;
  }
  // O goes with exactly B, C, D, F, G, K, M and N (and with itself), either way round.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string other = std::string(">") + letter;
    const bool partner = std::string_view("BCDFGKMNO").find(letter) != std::string_view::npos;
    ExternalCode o1(">O"), x1(other);
    EXPECT_EQ(codes_compatible(o1, x1), partner) << letter;
    ExternalCode x2(other), o2(">O");
    EXPECT_EQ(codes_compatible(x2, o2), partner) << letter;
  }
}

TEST_F(ExternalPassTest, ExternalTermTests) {
  struct Case {
    const char* term;
    const char* ern;
    bool external;
    int mark;
  } cases[] = {
      {"ANYTHING", "EXTERN", true, 0},
      {"FELL", "905001", true, 1},          // an external-cause number
      {"COCAINE", "905000", false, 1},      // ... but a substance word takes it back
      {"FALL", "077821", true, 0},          // these two numbers clear the mark
      {"FALL", "093289", true, 0},
      {"FELL FROM CHAIR", "999999", true, 0},  // not found, with an injury word
      {"LADDER", "999999", true, 0},        // a word the dictionary does not know
      {"HEART", "999999", false, 0},
      {"PNEUMONIA", "999999", false, 1},    // a condition word marks, without making it external
      {"PNEUMONIA", "093870", false, 0},
  };
  for (const Case& c : cases) {
    extern_mark = 0;
    EXPECT_EQ(is_external_term(c.term, c.ern), c.external) << c.term << " " << c.ern;
    EXPECT_EQ(extern_mark, c.mark) << c.term << " " << c.ern;
  }
}

TEST_F(ExternalPassTest, InsertPositionTerm) {
  Injury({{"A", "111111"}, {"B", "222222"}, {"C", "333333"}});
  TokenArray tokens;
  int32_t count = 0;
  standardize_tokens("BEATEN", tokens, count);
  int32_t slot = 0;
  insert_position_term(tokens, kInjuryLine, slot, true);
  EXPECT_EQ(slot, 1);
  // Slot 1 keeps its old content until the caller writes there; the old slot 3 is lost.
  EXPECT_EQ(Show(InjuryNow()), Show({{"BEATEN", "905230"}, {"B", "222222"}, {"B", "222222"}, {"C", "333333"}}));

  standardize_tokens("BEATEN", tokens, count);  // already there: nothing
  slot = 2;
  insert_position_term(tokens, kInjuryLine, slot, true);
  EXPECT_EQ(slot, 2);
  standardize_tokens("NOTHING KNOWN", tokens, count);  // not found: nothing
  insert_position_term(tokens, 0, slot, true);
  EXPECT_EQ(slot, 2);
  EXPECT_TRUE(LineNow(0).empty());

  // Without advance the slot is overwritten; slots outside the tables are left alone.
  standardize_tokens("DROWNED", tokens, count);
  slot = 11;
  insert_position_term(tokens, 0, slot, false);
  EXPECT_EQ(line_groups[0].slots[11].term.View(), "DROWNED");
  EXPECT_EQ(slot, 11);
  slot = 12;
  standardize_tokens("BEATEN", tokens, count);
  insert_position_term(tokens, 0, slot, true);
  insert_position_term(tokens, 12, slot, true);
  EXPECT_EQ(slot, 12);
}

TEST_F(ExternalPassTest, StarJoinsAndPunctuation) {
  struct Case {
    const char* text;
    const char* joined;
  } cases[] = {
      {"MVA DRIVER * DRIVER STRUCK TREE", "DRIVER STRUCK TREE"},
      {"FROM LADDER * FALL", "FROM LADDER FALL"},
      {"SHOT WITH HANDGUN * SHOT", "SHOT WITH HANDGUN"},
      {"FALL *** FELL * FALL", "FALL FELL"},
      {"* ALONE", "ALONE"},
      {"NO STAR", "NO STAR"},
  };
  for (const Case& c : cases) {
    ExternalText t(c.text);
    merge_star_joins(t);
    EXPECT_EQ(t.View(), c.joined) << c.text;
  }

  ExternalText p("CAR-TRUCK. ROLLOVER, DRIVER AND PASSENGER: 2/3;");
  punctuation_to_blanks(p);
  EXPECT_EQ(p.View(), "CAR TRUCK  ROLLOVER  DRIVER PASSENGER  2 3 ");
}

TEST_F(ExternalPassTest, TextsStayWithinTheirWidths) {
  // The place suffix of a full text is cut at the text's width.
  work_record.placeOfInjury = "SWIMMING POOL";
  ExternalText full(std::string(495, 'X'));
  add_place_suffix(full, 'K');
  EXPECT_EQ(full.Length(), kExternalTextWidth);
  EXPECT_EQ(full.View().substr(495), " SWI");

  // A weapon rewrite that would not fit the slot's 79 characters is not made, nor cut.
  const std::string long_term = "SHOT WITH H 22LR R " + std::string(58, 'Z');
  ASSERT_EQ(long_term.size(), 77u);
  Line(0, {{long_term, "EXTERN"}});
  ExternalCausePass();
  EXPECT_EQ(line_groups[0].slots[0].term.View(), long_term);

  // A long joined text: two long items on a cause line and the injury description.
  const std::string words = "SHOT WITH HANDGUN " + std::string(60, 'Q');
  reset_working_state();
  work_record.injuryDescription = std::string("SHOT WITH HANDGUN ") + std::string(230, 'W');
  Line(0, {{words, "EXTERN"}, {words + " AGAIN", "EXTERN"}});
  Injury({{"SHOT WITH HANDGUN", "EXTERN"}});
  ExternalCausePass();
  EXPECT_EQ(line_groups[0].slots[0].term.View(), ">I0402");
}

TEST_F(ExternalPassTest, AThirtyFirstItemIsNotWrittenPastTheList) {
  // Twelve lines of twelve external-cause terms: 144 candidates, 30 collected, all extern. The
  // combined item would need a 31st entry and is not made.
  for (int l = 0; l < kLineGroupCount; ++l) {
    Slots s;
    for (int m = 0; m < kSlotCount; ++m) s.push_back({"FALL", "905000"});
    Line(l, s);
  }
  ExternalCausePass();
  for (int l = 0; l < kLineGroupCount; ++l)
    for (int m = 0; m < kSlotCount; ++m) EXPECT_EQ(line_groups[static_cast<size_t>(l)].slots[static_cast<size_t>(m)].term.View(), "FALL");

  // Thirty non-extern items, each with a mechanism word: no mechanism item past the list.
  for (int l = 0; l < kLineGroupCount; ++l) {
    Slots s;
    for (int m = 0; m < kSlotCount; ++m) s.push_back({"BEATEN AND SHOT WITH HANDGUN", "EXTERN"});
    Line(l, s);
  }
  ExternalCausePass();
  EXPECT_TRUE(dialogs.requests.empty());
  int coded = 0;
  for (int l = 0; l < kLineGroupCount; ++l)
    for (int m = 0; m < kSlotCount; ++m)
      if (line_groups[static_cast<size_t>(l)].slots[static_cast<size_t>(m)].term.At(0) == '>') ++coded;
  EXPECT_GT(coded, 0);
}

}  // namespace
}  // namespace plox
