/*
 * Checks the handling of E10 lines from raw file bytes down to single fields. ReadAll sends bytes
 * through a temporary file and E10LineReader, while the other cases call the cleaning, padding,
 * line kinds, field reads and writes, and position names directly. Many expected numbers are the
 * positions and widths of the layout tables written out, so a change to a table has to be matched
 * here. The cases share no state.
 */
#include "entry/batchfiles/E10Layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace plox {
namespace {

// Lets unique_ptr close the temporary file on every way out of ReadAll; a file made by tmpfile is
// deleted when it is closed.
struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Every line the reader gives for the bytes of a file.
std::vector<std::string> ReadAll(const std::string& bytes) {
  std::unique_ptr<std::FILE, Closer> f(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  // The write left the position at the end of the file; without the rewind the reader would meet
  // the end at once and give no lines.
  std::rewind(f.get());
  E10LineReader reader(f.get());
  std::vector<std::string> lines;
  TWholeLine line;
  while (reader.Next(line)) lines.push_back(line.text);
  return lines;
}

TEST(E10LineReaderTest, KeepsAtMost1280CharactersAndStripsTheLineEnd) {
  const std::string longLine = std::string(1280, 'A') + "BBBBB";
  // The two CRs and the LF after AFTER are expected to count as one line end, and the CR LF that
  // follows gives the empty line. LAST has no line end and must still come back, which makes six
  // lines.
  const std::vector<std::string> lines = ReadAll("ONE\r\nTWO\n" + longLine + "\r\nAFTER\r\r\n\r\nLAST");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "ONE");
  EXPECT_EQ(lines[1], "TWO");
  // The rest of the long line is passed over, never read as a line of its own.
  EXPECT_EQ(lines[2], std::string(1280, 'A'));
  EXPECT_EQ(lines[3], "AFTER");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "LAST");
  EXPECT_TRUE(ReadAll("").empty());
}

// The carriage return would be the 1280th character and so still fits the read limit. If it stayed
// in the text, the length would be 1280 and no longer mark the 2003 layout.
TEST(E10LineReaderTest, A1279CharacterLineWithItsCarriageReturnComesBackWhole) {
  const std::string line(1279, 'X');
  const std::vector<std::string> lines = ReadAll(line + "\r\n" + line + "\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 1279u);
  EXPECT_EQ(lines[1].size(), 1279u);
}

TEST(E10CleaningTest, ControlAndHighBytesBecomeBlanksInLinesOfEveryLength) {
  std::string line(1279, 'a');
  line[10] = '\t';
  line[11] = static_cast<char>(0xE9);
  line[12] = '\x7F';
  // A NUL in the middle must not end the line: the string carries its own length, and the byte is
  // cleaned like other control bytes.
  line[13] = '\0';
  const std::string cleaned = CleanE10Line(line);
  EXPECT_EQ(cleaned.substr(10, 4), "    ");
  EXPECT_EQ(cleaned[9], 'a');  // cleaning does not change case

  // The lengths of the demographic variant and of the older layout too.
  for (const size_t length : {size_t{42}, size_t{995}, size_t{600}}) {
    std::string other(length, 'a');
    other[10] = '\t';
    other[11] = '\0';
    // The last byte turns into a blank but is not trimmed off. The length decides the kind of
    // line, so a 42-character line has to keep 42 characters after cleaning.
    other[length - 1] = static_cast<char>(0x85);
    const std::string cleanedOther = CleanE10Line(other);
    ASSERT_EQ(cleanedOther.size(), length);
    EXPECT_EQ(cleanedOther.substr(9, 4), "a  a") << length;
    EXPECT_EQ(cleanedOther[length - 1], ' ') << length;
  }

  // A line of 1280 characters is cleaned in its first 1279 and cut there.
  std::string longer(1280, 'b');
  longer[1278] = '\t';
  longer[1279] = '\t';
  const std::string cut = CleanE10Line(longer);
  ASSERT_EQ(cut.size(), 1279u);
  EXPECT_EQ(cut[1278], ' ');
  // The cut comes before the kind is judged: a raw line of 1280 characters counts as 1279 and is
  // read as the 2003 layout, where 1280 itself would mean the older one.
  EXPECT_EQ(KindOfLine(cut.size()), E10LineKind::Layout2003);
}

TEST(E10CleaningTest, KindsAndPadding) {
  EXPECT_EQ(KindOfLine(1279), E10LineKind::Layout2003);
  EXPECT_EQ(KindOfLine(42), E10LineKind::Demographic);
  EXPECT_EQ(KindOfLine(995), E10LineKind::Older);
  EXPECT_EQ(KindOfLine(600), E10LineKind::Older);
  // The escape ends before the x, which is no hex digit, so the text has 8 characters. The high
  // byte stays because PadE10Line does not clean; that is CleanE10Line's work.
  const std::string padded = PadE10Line("2003ad\xe9x");
  ASSERT_EQ(padded.size(), 1279u);
  EXPECT_EQ(padded.substr(0, 8), "2003AD\xe9X");  // only ASCII letters change case
  EXPECT_EQ(padded.substr(8).find_first_not_of(' '), std::string::npos);
  EXPECT_TRUE(IsSeparatorLine("***  Additional Information Follows"));
  EXPECT_TRUE(IsSeparatorLine("***"));
  EXPECT_FALSE(IsSeparatorLine("**"));
  // The mark counts only at position 0, so a leading blank makes this an ordinary line.
  EXPECT_FALSE(IsSeparatorLine(" ***"));
}

TEST(E10FieldTest, FieldsReadBlanksBeyondTheLineAndWritesStayInsideTheirWidth) {
  // The field starts at position 6 and the line ends after position 7, so two characters are real
  // and four are filled in.
  EXPECT_EQ(e10::kCertNumber.Read("2003AD12"), "12    ");
  EXPECT_EQ(e10::kStateData.Read("short"), std::string(30, ' '));

  E10LineWriter w;
  w.Put(e10::kCertNumber, "1234567890");  // cut at its width
  w.Put(e10::kSex, "");                    // leaves the blank
  w.Put(e10::kStateData, std::string(40, 'Z'));
  // Only one of the five characters fits, at position 1278, where it replaces the last Z of the
  // field before. That is why the Z check below covers 29 characters and not 30.
  w.Put(E10Field{1278, 5}, "QRSTU");  // never past the end of the line
  w.Put(E10Field{2000, 5}, "QRSTU");
  const std::string& line = w.Line();
  ASSERT_EQ(line.size(), 1279u);
  // The seventh character is position 12, the next field; its blank shows that the cut text did
  // not spill over.
  EXPECT_EQ(line.substr(6, 7), "123456 ");
  EXPECT_EQ(line[37], ' ');
  EXPECT_EQ(line.substr(1249, 29), std::string(29, 'Z'));
  EXPECT_EQ(line[1278], 'Q');
  EXPECT_EQ(w.LineWithEnd().substr(1279), "\r\n");
}

TEST(E10FieldTest, TheLayoutsTileTheirLines) {
  // The fields of the 2003 layout follow one another without gaps up to position 1279.
  using namespace e10;
  // Fields that overlap others are left out: kAgeCode (38, 4) covers unit and value, and
  // kInjuryTime (854, 4) covers hour and minute. Listing them would break the chain of positions.
  const std::vector<E10Field> fields = {kDataYear, kStateCode, kCertNumber, kCoderStatus, kLot, kSection, kShipment,
                                        kFiller8, kFiller4, kDeathMonth, kDeathDay, kSex, kAgeUnit, kAgeValue,
                                        kCauseText[0], kCauseDuration[0], kCauseText[1], kCauseDuration[1],
                                        kCauseText[2], kCauseDuration[2], kCauseText[3], kCauseDuration[3], kPartTwo,
                                        kTobaccoUse, kFemaleStatus, kFemeditF, kMannerOfDeath, kInjuryDate,
                                        kInjuryHour, kInjuryMinute, kTimeUnit, kPlaceText, kInjuryAtWork,
                                        kInjuryDescription, kTransportInjury, kAutopsyPerformed, kAutopsyFindings,
                                        kCertifier, kSurgeryDate, kIncomplete, kContinuesIb, kContinuesIc,
                                        kContinuesId, kContinuesPartII, kActivity, kPlaceCode, kAuxFile, kStateData};
  size_t pos = 0;
  for (const E10Field& f : fields) {
    // Each field must start where the one before ended, so this finds gaps and overlaps alike: 42
    // + 120 = 162 is where the first duration begins.
    EXPECT_EQ(f.pos, pos);
    pos = f.pos + f.width;
  }
  EXPECT_EQ(pos, kLineLength);

  const std::vector<E10Field> olderFields = {
      older::kMannerOfDeath, older::kPlaceCode, older::kActivity, older::kSex, older::kDeathMonth, older::kDeathDay,
      older::kAgeUnit, older::kAgeValue, older::kInjuryDate, older::kInjuryAtWork, older::kSurgeryDate,
      older::kCauseText[0], older::kCauseDuration[0], older::kCauseText[1], older::kCauseDuration[1],
      older::kCauseText[2], older::kCauseDuration[2], older::kCauseText[3], older::kCauseDuration[3],
      older::kPartTwo, older::kInjuryDescription, older::kPlaceText, older::kIncomplete, older::kContinuesIb,
      older::kContinuesIc, older::kContinuesId, older::kStateData, older::kOccupation, older::kIndustry,
      older::kEducation};
  // The older table has no fields of its own before 31: positions 0 to 20 are shared with the 2003
  // layout, and 21 to 30 are not read.
  pos = 31;
  for (const E10Field& f : olderFields) {
    EXPECT_EQ(f.pos, pos);
    pos = f.pos + f.width;
  }
  EXPECT_EQ(pos, kOlderLength);
  // This mark lies inside the text of line Id (479 + 120 - 1 = 598), so it cannot stand in the
  // chain above and is checked by itself.
  EXPECT_EQ(older::kContinuesPartII.pos, older::kCauseText[3].pos + older::kCauseText[3].width - 1);
}

// The field that the listing names for a position, at the ends of fields and of the parts that
// are not read.
TEST(E10FieldTest, FieldNamesByPosition) {
  struct Case {
    E10LineKind kind;
    size_t pos;
    std::string_view name;
  };
  using K = E10LineKind;
  // Pairs of neighbours pin the borders: 161 is the last character of line Ia (42 + 120 - 1) and
  // 162 the first of its duration. Positions 21 and 32 bound the two filler fields, which have no
  // name.
  const Case cases[] = {
      {K::Layout2003, 0, "Data Year"},          {K::Layout2003, 11, "Certificate Number"},
      {K::Layout2003, 20, "Shipment Number"},   {K::Layout2003, 21, ""},
      {K::Layout2003, 32, ""},                  {K::Layout2003, 33, "Date of Death"},
      {K::Layout2003, 36, "Date of Death"},     {K::Layout2003, 41, "Age"},
      {K::Layout2003, 42, "Cause Line Ia"},     {K::Layout2003, 161, "Cause Line Ia"},
      {K::Layout2003, 162, "Duration Ia"},      {K::Layout2003, 601, "Duration Id"},
      {K::Layout2003, 602, "Part II"},          {K::Layout2003, 854, "Injury Time"},
      {K::Layout2003, 1192, "Certifier"},       {K::Layout2003, 1234, "Continuation Marks"},
      {K::Layout2003, 1278, "State-Specific Data"}, {K::Layout2003, 1279, ""},
      {K::Older, 20, "Shipment Number"},        {K::Older, 21, ""},
      {K::Older, 30, ""},                       {K::Older, 31, "Manner of Death"},
      {K::Older, 59, "Cause Line Ia"},          {K::Older, 598, "Cause Line Id"},
      {K::Older, 599, "Duration Id"},           {K::Older, 994, "Education"},
      {K::Older, 995, ""},                      {K::Older, 1278, ""},
      {K::Demographic, 41, "Age"},              {K::Demographic, 42, ""},
  };
  // The kind is cast because a scoped enum has no stream output; the number and position tell
  // which row failed.
  for (const Case& c : cases) EXPECT_EQ(FieldNameAt(c.kind, c.pos), c.name) << static_cast<int>(c.kind) << " " << c.pos;
}

TEST(E10FieldTest, PlaceCodeLetters) {
  EXPECT_EQ(e10::PlaceTextOfCode('A'), "HOME");
  EXPECT_EQ(e10::PlaceTextOfCode('F'), "SCHOOL, OTHER INTITUTION");
  EXPECT_EQ(e10::PlaceTextOfCode('K'), "STREET/HIGHWAY");
  EXPECT_EQ(e10::PlaceTextOfCode('Q'), "UNSPECIFIED");
  // An unknown letter gives one blank rather than an empty text, and a lower-case letter counts as
  // unknown.
  EXPECT_EQ(e10::PlaceTextOfCode('Z'), " ");
  EXPECT_EQ(e10::PlaceTextOfCode('a'), " ");
}

}  // namespace
}  // namespace plox
