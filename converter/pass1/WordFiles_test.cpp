// The word files of the first pass: their lines and pieces, and SUBERN.FIL as the fixed-table
// builder writes it, searched by halving.
#include "converter/pass1/WordFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace plox::vorel200 {
namespace {

namespace fs = std::filesystem;

TEST(TextPieces, LinesOfEitherEndCutIntoPieces) {
  // The last line has no line end and still counts, while the two empty lines, one of each kind,
  // give nothing.
  EXPECT_EQ(TextPieces("ONE\r\nTWO\n\n\r\nTHREE", 25), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  EXPECT_EQ(TextPieces("ABCDEFGHIJ\r\n", 4), (std::vector<std::string>{"ABCD", "EFGH", "IJ"}));
  EXPECT_TRUE(TextPieces("", 25).empty());
}

class WordFilesTest : public ::testing::Test {
 protected:
  // Both folders are the same one, so the path shown for a missing file, taken from the second
  // folder, is predictable. The body runs after all members are built, so `dir` already exists.
  WordFilesTest() { words.SetFolders(dir.path(), dir.path()); }
  FakeUserDialogs dialogs;
  // Declared after `dialogs`, which it refers to, and therefore destroyed before it.
  ScopedUserDialogs scoped{dialogs};
  TestFolder dir;
  TWordFiles words;
};

TEST_F(WordFilesTest, DeletedWordsWithTheirDurationsAndLongLinesInPieces) {
  // The lower-case file name checks that the lookup ignores letter case. The blank line and the
  // one with only a duration must yield no entry, and the last line, 38 characters long, must
  // split into 25 and 13.
  EXPECT_TRUE(WriteFileAtomically(dir / "delword.fil", "OLD \r\nRECENT >771\r\n   \r\n>772\r\nA LONG PHRASE OF MORE THAN TWENTY-FIVE\n"));
  ASSERT_TRUE(words.LoadDeletedWords());
  std::vector<std::string> texts, durations;
  for (const TDeletedWord& w : words.DeletedWords()) {
    texts.push_back(w.text);
    durations.push_back(w.duration);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"OLD ", "RECENT ", "A LONG PHRASE OF MORE THA", "N TWENTY-FIVE"}));
  EXPECT_EQ(durations, (std::vector<std::string>{"", "771", "", ""}));
  EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(WordFilesTest, SynonymsAndAbbreviationsAreWordStarReplacement) {
  // Only two of the four lines are pairs: one has no star and one has no word before it. "CVA*"
  // counts, with an empty replacement.
  EXPECT_TRUE(WriteFileAtomically(dir / "SYNONYM.FIL", "APOPLEXY*STROKE\r\nNO STAR\r\n*NOWORD\r\nCVA*\r\n"));
  EXPECT_TRUE(WriteFileAtomically(dir / "ABBREV.FIL", "CHF*CONGESTIVE HEART FAILURE\n"));
  ASSERT_NE(words.Synonyms(), nullptr);
  ASSERT_EQ(words.Synonyms()->size(), 2u);
  EXPECT_EQ((*words.Synonyms())[0].word, "APOPLEXY");
  EXPECT_EQ((*words.Synonyms())[0].replacement, "STROKE");
  EXPECT_EQ((*words.Synonyms())[1].replacement, "");
  ASSERT_NE(words.Abbreviations(), nullptr);
  EXPECT_EQ((*words.Abbreviations())[0].replacement, "CONGESTIVE HEART FAILURE");
  // Read once: a file changed during the run is not read again.
  EXPECT_TRUE(WriteFileAtomically(dir / "SYNONYM.FIL", ""));
  EXPECT_EQ(words.Synonyms()->size(), 2u);
  words.Free();
  // The file now exists but is empty, so the result is an empty list and not null.
  EXPECT_TRUE(words.Synonyms()->empty());
}

// The builder's SUBERN.FIL layout: 8-byte records, sorted by the number with repeated numbers in
// source order, found again by the halving search.
TEST_F(WordFilesTest, SubernAsTheBuilderWritesIt) {
  const FixedTableLayout* layout = FindFixedTableLayout("subern.fil");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->RecordLength(), 8);
  std::string bytes;
  // The rows are deliberately out of order, since the halving search depends on the builder
  // sorting them. The leading zero of 070000 does not make it octal: the key is 70000.
  const RowReadResult built = BuildFixedTableFromText(*layout,
                                                      "# substitutes\r\n"
                                                      "ERN    | SUBSTITUTE\r\n"
                                                      "300000 | 300001\r\n"
                                                      "100000 | 100001\r\n"
                                                      "200000 | 200001\r\n"
                                                      "070000 | 70001\r\n",
                                                      "SUBERN.FIL.txt", bytes);
  ASSERT_EQ(built.status, RowReadResult::kRead) << built.message;
  ASSERT_EQ(bytes.size(), 32u);
  // The smallest key comes first: 70000 is 0x11170 and 70001 is 0x11171, low byte first. The
  // explicit length is needed because the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x70\x11\x01\x00\x71\x11\x01\x00", 8));
  ASSERT_TRUE(WriteFileAtomically(dir / "SUBERN.FIL", bytes));
  // Each substitute in the source is its key plus one, so a record paired with the wrong key would
  // show.
  for (long number : {70000L, 100000L, 200000L, 300000L}) EXPECT_EQ(words.SearchSubernFile(number), number + 1) << number;
  // These fall below the first key, just under it, between two keys and just above the last, so
  // the search runs out on either side.
  for (long number : {0L, 69999L, 150000L, 300001L}) EXPECT_EQ(words.SearchSubernFile(number), std::nullopt) << number;
  EXPECT_TRUE(dialogs.Texts().empty());

  const RowReadResult refused =
      BuildFixedTableFromText(*layout, "ERN | SUBSTITUTE\n100000 | 10A\n", "SUBERN.FIL.txt", bytes);
  EXPECT_EQ(refused.status, RowReadResult::kUnreadable);
  EXPECT_EQ(refused.message, "SUBERN.FIL.txt line 2: SUBSTITUTE is not a whole number");
}

TEST_F(WordFilesTest, TheSampleSubernOfTheBuild) {
  // The sample folder becomes the first and the empty test folder the second, so the numbers come
  // from the table the build made.
  words.SetFolders(fs::path(PLOX_BINARY_DIR) / "sample" / "Tables", dir.path());
  EXPECT_EQ(words.SearchSubernFile(107999), 107502);
  EXPECT_EQ(words.SearchSubernFile(94011), 94009);
  EXPECT_EQ(words.SearchSubernFile(102310), std::nullopt);
}

TEST_F(WordFilesTest, AnEmptySubernHasNoSubstituteAndAMissingOneSaysSoEachTime) {
  // Three bytes make no whole record, yet the file exists: the search finds nothing and no message
  // appears.
  EXPECT_TRUE(WriteFileAtomically(dir / "SUBERN.FIL", std::string("\x01\x02\x03", 3)));  // less than a record
  EXPECT_EQ(words.SearchSubernFile(1), std::nullopt);
  EXPECT_TRUE(dialogs.Texts().empty());
  // Without this the empty table already loaded would answer, and the removal of the file would go
  // unnoticed.
  words.Free();
  fs::remove(dir / "SUBERN.FIL");
  EXPECT_EQ(words.SearchSubernFile(1), std::nullopt);
  EXPECT_EQ(words.SearchSubernFile(1), std::nullopt);
  const std::string missing = "Unable to open " + (dir / "SUBERN.FIL").string() + "\nNo such file or directory";
  // Two searches give four messages, because a failed read is not remembered for this file.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{missing, kSubernAbortMessage, missing, kSubernAbortMessage}));
}

}  // namespace
}  // namespace plox::vorel200
