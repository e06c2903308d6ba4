#include "common/base/LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace plox {
namespace {

// The lines of `bytes` as the whole-line reader gives them: "text|length|usedLength|number".
std::vector<std::string> WholeLines(std::string bytes, size_t keep) {
  std::vector<std::string> out;
  std::FILE* file = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
  if (file == nullptr && !bytes.empty()) return out;
  TWholeLineReader reader(file, keep);
  TWholeLine line;
  while (reader.Read(line))
    out.push_back(line.text + "|" + std::to_string(line.length) + "|" + std::to_string(line.usedLength) + "|" +
                  std::to_string(line.number));
  if (file != nullptr) std::fclose(file);
  return out;
}

using Lines = std::vector<std::string>;

TEST(WholeLineReader, EveryLineEndEndsALine) {
  EXPECT_EQ(WholeLines("AB\r\nCD\nEF\rGH", 10), (Lines{"AB|2|2|1", "CD|2|2|2", "EF|2|2|3", "GH|2|2|4"}));
  EXPECT_EQ(WholeLines("AB\r\rCD\r\n\n", 10), (Lines{"AB|2|2|1", "|0|0|2", "CD|2|2|3", "|0|0|4"}))
      << "a CR alone ends a line; CR LF is one line end";
  EXPECT_EQ(WholeLines("", 10), Lines{});
  EXPECT_EQ(WholeLines("\r\n", 10), (Lines{"|0|0|1"}));
}

TEST(WholeLineReader, ALongLineIsOneLineWithItsFirstCharactersKept) {
  const std::string tail(700, 'Y');
  EXPECT_EQ(WholeLines("ABCDEF" + tail + "\r\nGH\r\n", 4), (Lines{"ABCD|706|706|1", "GH|2|2|2"}));
  EXPECT_EQ(WholeLines("AB   " + std::string(600, ' ') + "\r\n", 3), (Lines{"AB |605|2|1"}))
      << "the blanks at the end do not count as used";
}

// A CR LF split between two blocks of the file is still one line end.
TEST(WholeLineReader, ACrLfAcrossTheBlockBoundary) {
  const std::string first((1 << 16) - 1, 'A');
  const Lines lines = WholeLines(first + "\r\nB\r\n", 3);
  EXPECT_EQ(lines, (Lines{"AAA|65535|65535|1", "B|1|1|2"}));
}

// Records of a file longer than one block: the record that the block's end cuts is read whole, as
// is a line longer than a block.
TEST(WholeLineReader, ALineThatABlockEndCutsIsOneLine) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += std::string(503, 'R') + static_cast<char>('0' + i % 10) + "\r\n";
  const Lines lines = WholeLines(bytes, 504);
  ASSERT_EQ(lines.size(), 200u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(lines[static_cast<size_t>(i)], std::string(503, 'R') + static_cast<char>('0' + i % 10) + "|504|504|" +
                                                 std::to_string(i + 1));
  EXPECT_EQ(WholeLines("AB" + std::string(150000, 'C') + "\nD\n", 2), (Lines{"AB|150002|150002|1", "D|1|1|2"}));
}

// The count of reads without reading: as many as TLineReader::Read gives, for lines shorter
// than the limit, of the limit with and without their line end, longer ones, empty lines, a last
// line without a line end, and lines across the block boundary.
TEST(CountLineReads, CountsWhatTheReaderReads) {
  const size_t limit = 5;
  const std::string block((1 << 16) - 2, 'Z');
  const std::string cases[] = {"",       "\n",        "AB\n",      "ABCD\n",   "ABCDE\n",        "ABCDEFGHIJ\n",
                               "ABCDEF", "AB\r\nCD",  "\n\n\n",    "ABCDE",    block + "\r\nABC", block + "ABCDEFG\n",
                               "ABCDEFGHI\nJ"};
  for (const std::string& text : cases) {
    std::string bytes = text;
    std::FILE* counted = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    std::FILE* read = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    long expected = 0;
    if (read != nullptr) {
      TLineReader reader(read);
      while (reader.Read(limit)) ++expected;
      std::fclose(read);
    }
    const long got = counted == nullptr ? 0 : CountLineReads(counted, limit);
    if (counted != nullptr) std::fclose(counted);
    EXPECT_EQ(got, expected) << text.size() << " bytes: " << text.substr(0, 12);
  }
}

}  // namespace
}  // namespace plox
