// The linked spelling library over a small word list made in a test folder with the aspell
// program, as the demo makes the program's own.
#include "common/platform/speller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/platform/test_folder.h"

namespace plox {
namespace {

class SpellerTest : public ::testing::Test {
 protected:
  void MakeWordList(const std::vector<std::string>& words) {
    std::ofstream out(dir / "words.txt", std::ios::binary);
    for (const std::string& w : words) out << w << '\n';
  }
  TestFolder dir;
};

TEST_F(SpellerTest, KnownAndUnknownWordsOverAWordListOfOurOwn) {
  MakeWordList({"pneumonia", "pneumonias", "sepsis", "cardiac", "arrest"});
  std::string error;
  ASSERT_TRUE(BuildMasterDictionary(dir.path(), dir / "words.txt", error)) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "PLOX_Spell"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PLOX_Spell.tmp$"));

  SpellerCreation made = MakeAspellSpeller(dir.path());
  ASSERT_NE(made.speller, nullptr) << made.error;
  ISpeller& speller = *made.speller;
  EXPECT_TRUE(speller.Check("PNEUMONIA"));  // the words come upper case
  EXPECT_TRUE(speller.Check("sepsis"));
  EXPECT_FALSE(speller.Check("PNEUMONA"));
  EXPECT_FALSE(speller.Check("XYZZY"));
  // The empty word and a punctuation word are let through: no dialog comes for them.
  EXPECT_TRUE(speller.Check(""));
  EXPECT_TRUE(speller.Check("?"));
  EXPECT_TRUE(speller.Check("("));

  const std::vector<std::string> suggestions = speller.Suggest("PNEUMONA");
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions.front(), "PNEUMONIA");  // the speller's order: the nearest first
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "PNEUMONIAS"), suggestions.end());
  EXPECT_TRUE(speller.Suggest("QQQQQQQQQQ").empty());
}

TEST_F(SpellerTest, AFolderWithoutTheWordListGivesTheLibrarysMessage) {
  SpellerCreation made = MakeAspellSpeller(dir.path());
  EXPECT_EQ(made.speller, nullptr);
  EXPECT_NE(made.error.find("PLOX_Spell"), std::string::npos) << made.error;

  // A word list that cannot be read leaves nothing behind.
  std::string error;
  EXPECT_FALSE(BuildMasterDictionary(dir.path(), dir / "missing.txt", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "PLOX_Spell"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PLOX_Spell.tmp$"));
}

}  // namespace
}  // namespace plox
