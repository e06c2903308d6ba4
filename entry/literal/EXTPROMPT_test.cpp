#include "entry/literal/EXTPROMPT.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "entry/literal/WORDUTIL.h"
#include "entry/literal/literal_test_support.h"

namespace plox {
namespace {

using Lines = std::vector<std::string>;

const std::filesystem::path kSampleFolder = std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "tables";

class PromptFileTest : public ::testing::Test {
 protected:
  PromptFileTest() : scoped_(dialogs) { set_prompt_picker(&picker); }
  ~PromptFileTest() override {
    free_prompt_lines();
    close_prompt_file();
    set_prompt_picker(nullptr);
  }

  // Writes the lines (each ended by `eol`) as a prompt file of the test folder.
  std::filesystem::path Write(const Lines& lines, const std::string& eol = "\r\n",
                              const std::string& name = "EXTERN10.DAT") {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + eol;
    const std::filesystem::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> t = dialogs.Texts();
    dialogs.requests.clear();
    return t;
  }

  FakeUserDialogs dialogs;
  PromptPicker picker;
  TestFolder dir;

 private:
  ScopedUserDialogs scoped_;
};

TEST_F(PromptFileTest, WalkThroughTheSampleFile) {
  ASSERT_EQ(open_prompt_file(prompt_file_in(kSampleFolder)), 1);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(prompt_current_section(), 0);
  EXPECT_EQ(picker.display, (Lines{"  EXTERNAL CAUSE OF INJURY", " ", "A. FALL", "B. FIREARM",
                                   "C. DROWNING OR SUBMERSION", "R. OTHER: TYPE THE TERM IN FULL",
                                   "  TYPE THE LETTER OF THE ANSWER"}));
  // The first answers are the letters; each appends its category letter to the ">" the picker
  // starts with.
  EXPECT_EQ(prompt_link_at(0).key.View(), ">A");
  EXPECT_EQ(prompt_link_at(0).code.View(), "O");
  EXPECT_EQ(prompt_link_at(0).target.View(), "FALLS");
  EXPECT_EQ(prompt_link_at(3).key.View(), ">R");
  EXPECT_EQ(prompt_link_at(3).code.View(), "R88");
  EXPECT_TRUE(prompt_link_at(4).target.Empty());
  EXPECT_EQ(prompt_line(2), " A. FALL");  // the definition is cut out of the stored line

  picker.answer = ">";
  picker.selection = "A";
  EXPECT_EQ(prompt_answer("A"), 0);
  EXPECT_EQ(prompt_chosen_code(), "O");
  EXPECT_EQ(picker.answer, ">O");
  EXPECT_TRUE(picker.selection.empty());
  EXPECT_EQ(picker.list_box, (Lines{"  HOW DID THE FALL HAPPEN?", "01. FROM A LADDER", "02. FROM A ROOF",
                                    "03. ON STAIRS   99. OTHER OR NOT STATED"}));
  EXPECT_EQ(picker.modal_result, mrNone);

  // The later answers are two digits; a letter is no key there.
  EXPECT_EQ(prompt_answer("A"), -1);
  EXPECT_EQ(Messages(), (Lines{"Invalid selection. Please choose again."}));
  EXPECT_EQ(picker.answer, ">O");
  EXPECT_EQ(picker.list_box.size(), 4u);

  EXPECT_EQ(prompt_answer("01"), 0);
  EXPECT_EQ(picker.modal_result, mrOk);
  EXPECT_EQ(picker.answer, ">O01");
  EXPECT_EQ(picker.caption, "Select External Cause: >O01");

  // Two links on one line.
  picker = PromptPicker{};
  picker.answer = ">";
  ASSERT_EQ(open_prompt_file(prompt_file_in(kSampleFolder)), 1);  // reopened and rewound
  for (const char* a : {"B", "04", "02"}) EXPECT_GE(prompt_answer(a), 0) << a;
  EXPECT_EQ(picker.answer, ">I0402");
  picker = PromptPicker{};
  picker.answer = ">";
  ASSERT_EQ(open_prompt_file(prompt_file_in(kSampleFolder)), 1);
  EXPECT_EQ(prompt_answer("A"), 0);
  EXPECT_EQ(prompt_answer("99"), 3);
  EXPECT_EQ(picker.answer, ">O99");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PromptFileTest, TheFileIsFoundWhateverItsCase) {
  const std::filesystem::path p = Write({"@TITLE=MAIN", "@LINK=>A,1,EXIT, A. YES"}, "\n", "extern10.dat");
  EXPECT_EQ(prompt_file_in(dir.path()), p);
  EXPECT_EQ(open_prompt_file(prompt_file_in(dir.path())), 1);  // bare LF lines read the same
  EXPECT_EQ(picker.display, (Lines{"A. YES"}));

  close_prompt_file();
  TestFolder empty;
  EXPECT_EQ(open_prompt_file(prompt_file_in(empty.path())), 0);
  EXPECT_EQ(Messages(), (Lines{"File could not be opened."}));
  EXPECT_FALSE(prompt_file_is_open());
}

TEST_F(PromptFileTest, BrokenFiles) {
  struct Case {
    const char* name;
    Lines file;
    int opened;
    Lines messages;
  } cases[] = {
      {"no MAIN", {"@TITLE=OTHER", "A LINE"}, 0, {"Error in external cause prompt file.", "File is empty."}},
      {"MAIN without lines", {"@TITLE=MAIN", "@TITLE=NEXT", "A LINE"}, 0, {"File is empty."}},
      {"nothing at all", {}, 0, {"Error in external cause prompt file.", "File is empty."}},
      {"a link without its commas", {"@TITLE=MAIN", "@LINK=>A,1 A. YES", "@LINK=>B,2,EXIT, B. NO"}, 1,
       {"Error in external cause prompt file."}},
      {"fields too wide", {"@TITLE=MAIN", "@LINK=>AB,1,EXIT,", "@LINK=>A,12345,EXIT,", "@LINK=>A,1,X23456789012345678901,",
                           "@LINK=,1,EXIT,", "@LINK=>A,1,,", "@LINK=>B,2,EXIT, B. NO"},
       1, {"Error in external cause prompt file."}},
      {"a title without a name", {"@TITLE=", "X", "@TITLE=MAIN", "@LINK=>B,2,EXIT, B. NO"}, 1,
       {"Error in external cause prompt file."}},
      {"a line too long", {"@TITLE=MAIN", std::string(600, 'L'), "@LINK=>B,2,EXIT, B. NO"}, 1,
       {"A line of the external cause prompt file is longer than 511 characters; its end is not shown."}},
  };
  for (const Case& c : cases) {
    picker = PromptPicker{};
    close_prompt_file();
    EXPECT_EQ(open_prompt_file(Write(c.file)), c.opened) << c.name;
    EXPECT_EQ(Messages(), c.messages) << c.name;
    if (c.opened == 1) {
      // Only the sound link is used.
      EXPECT_EQ(prompt_link_at(0).key.View(), ">B") << c.name;
      EXPECT_TRUE(prompt_link_at(1).target.Empty()) << c.name;
    }
  }
  EXPECT_EQ(prompt_line(0).size(), 511u);
  EXPECT_EQ(prompt_line_count(), 2);
  EXPECT_EQ(picker.display[0], std::string(511, 'L'));
}

TEST_F(PromptFileTest, ALinkToAMissingSectionEmptiesTheList) {
  ASSERT_EQ(open_prompt_file(Write({"@TITLE=MAIN", "@LINK=>A,1,NOWHERE, A. GO", "@LINK=b,2,EXIT, b. LOWER"})), 1);
  EXPECT_EQ(prompt_choice("A"), 0);
  EXPECT_EQ(Messages(), (Lines{"Error in external cause prompt file."}));
  EXPECT_TRUE(picker.list_box.empty());
  EXPECT_EQ(prompt_current_section(), -1);
  // The links of the old lines were cut out already: every answer is now invalid.
  EXPECT_EQ(prompt_choice("b"), -1);

  ASSERT_EQ(open_prompt_file(Write({"@TITLE=MAIN", "@LINK=>B,1,EXIT, B. UPPER", "@LINK=b,2,EXIT, b. LOWER"})), 1);
  Messages();
  EXPECT_EQ(prompt_choice("b"), 1);  // "b" itself, not ">b"
  EXPECT_EQ(prompt_chosen_code(), "2");
}

TEST_F(PromptFileTest, LimitsOfTheFile) {
  // 301 lines in MAIN: the first 300 are loaded.
  Lines big{"@TITLE=MAIN"};
  for (int i = 0; i < 301; ++i) big.push_back("LINE " + std::to_string(i));
  ASSERT_EQ(open_prompt_file(Write(big)), 1);
  EXPECT_EQ(prompt_line_count(), 300);
  EXPECT_EQ(prompt_line(299), "LINE 299");
  EXPECT_EQ(Messages(), (Lines{"The external cause prompt section has more than 300 lines; the others are not shown."}));

  // 101 sections: the 101st cannot be reached. A title of more than 19 characters is cut.
  Lines many{"@TITLE=MAIN", "@LINK=>A,1,ABCDEFGHIJKLMNOPQRS, A. LONG"};
  for (int i = 1; i < 100; ++i) many.insert(many.end(), {"@TITLE=S" + std::to_string(i), "TEXT"});
  many.insert(many.end(), {"@TITLE=S100", "TEXT", "@TITLE=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "LONG NAME"});
  close_prompt_file();
  ASSERT_EQ(open_prompt_file(Write(many)), 1);
  EXPECT_EQ(Messages(), (Lines{"The external cause prompt file has more than 100 sections; the others are not used."}));
  EXPECT_EQ(find_section("S99"), 99);
  EXPECT_EQ(find_section("S100"), -1);
  EXPECT_EQ(find_section("ABCDEFGHIJKLMNOPQRS"), -1);

  Lines cut{"@TITLE=MAIN", "@LINK=>A,1,ABCDEFGHIJKLMNOPQRS, A. LONG", "@TITLE=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "LONG NAME"};
  close_prompt_file();
  ASSERT_EQ(open_prompt_file(Write(cut)), 1);
  EXPECT_EQ(prompt_section_at(1).name.View(), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(prompt_choice("A"), 0);
  EXPECT_EQ(picker.list_box, (Lines{"LONG NAME"}));

  // 101 links in MAIN, 25 to a line: the first 100 are used.
  Lines links{"@TITLE=MAIN"};
  for (int i = 0; i < 101; ++i) {
    if (i % 25 == 0) links.emplace_back();
    links.back() += "@LINK=>A," + std::to_string(i) + ",EXIT,";
  }
  links.back() += " A.";
  close_prompt_file();
  ASSERT_EQ(open_prompt_file(Write(links)), 1);
  EXPECT_EQ(Messages(), (Lines{"The external cause prompt section has more than 100 links; the others are not used."}));
  EXPECT_EQ(prompt_link_at(99).code.View(), "99");
  EXPECT_EQ(prompt_line(0), "");
  EXPECT_EQ(prompt_line(4), " A.");
}

// Every walk of the sample file ends in a code that the sample dictionary knows.
class SamplePromptCodes : public testing_support::DictionaryTest {};

TEST_F(SamplePromptCodes, WalksEndInKnownCodes) {
  UseSampleTables();
  open_dictionary_tables();
  struct Walk {
    const char* answers;
    const char* code;
    const char* ern;
  } walks[] = {{"A 01", ">O01", "905201"}, {"B 04 02", ">I0402", "905210"}, {"C 01 01 01", ">K010101", "905202"}};
  for (const Walk& w : walks) {
    PromptPicker picker;
    picker.answer = ">";
    set_prompt_picker(&picker);
    ASSERT_EQ(open_prompt_file(prompt_file_in(kSampleFolder)), 1);
    std::istringstream answers(w.answers);
    for (std::string a; answers >> a;) EXPECT_GE(prompt_answer(a), 0) << w.answers;
    EXPECT_EQ(picker.modal_result, mrOk) << w.answers;
    EXPECT_EQ(picker.answer, w.code);
    FixedText<80> term(picker.answer);
    FixedText<6> ern;
    std::string attribute = "0";
    LookupTerm(term, ern, attribute);
    EXPECT_EQ(ern.View(), w.ern) << w.code;
    free_prompt_lines();
    close_prompt_file();
    set_prompt_picker(nullptr);
  }
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST(PromptDisplay, DisplayRules) {
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"@LINK=>B,7,FALLS, B. FALL", "B. FALL"},
      {"~~TITLE~TEXT", "  TITLE TEXT"},
      {"", " "},
      {"A. YES @LINK=>A,1,EXIT,  B. NO", "A. YES   B. NO"},
      {"@LINK=>A,1,EXIT, A. YES @LINK=>B,2,EXIT,B. NO", "A. YES B. NO"},
      {"@LINK=>A,1,EXIT,", " "},
      {"@NO COMMAS", " "},
      {"TEXT @BROKEN, LINK", "TEXT "},
      {"PLAIN, WITH COMMAS", "PLAIN, WITH COMMAS"},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt_display_text(c.line), c.shown) << c.line;
}

}  // namespace
}  // namespace plox
