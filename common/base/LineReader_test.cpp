#include "common/base/LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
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
  EXPECT_EQ(WholeLines("AB\r\r\nCD\r\r\r\nEF\r\r", 10), (Lines{"AB|2|2|1", "CD|2|2|2", "EF|2|2|3", "|0|0|4"}))
      << "the CRs before an LF are one line end with it; a CR that no LF follows ends a line";
  EXPECT_EQ(WholeLines("AB\r\r\rCD", 10), (Lines{"AB|2|2|1", "|0|0|2", "|0|0|3", "CD|2|2|4"}));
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
  EXPECT_EQ(WholeLines(first + "\r\r\nB", 3), (Lines{"AAA|65535|65535|1", "B|1|1|2"}));
  EXPECT_EQ(WholeLines(first + "\r\rB", 3), (Lines{"AAA|65535|65535|1", "|0|0|2", "B|1|1|3"}));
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

// The three forms of a read give the same lines: a new string, a string of the caller's and a
// view into the block, for lines cut by the limit, CR and LF at their ends, an empty last line,
// and lines that a block's end cuts (a CR LF split across it included).
TEST(LineReader, EveryFormOfAReadGivesTheSameLines) {
  const std::string nearlyBlock((1 << 16) - 3, 'B');
  const std::string cases[] = {"",
                               "AB\r\nCD\nEF",
                               "ABCDEFGHIJKLM\r\n\r\nX\r\r\n",
                               "ABCDEFG\rHIJ\r",
                               nearlyBlock + "\r\nNEXT\r\n",
                               nearlyBlock + "CCCCC\nD",
                               nearlyBlock + "C\rEEEEEEEE\n",
                               std::string(200000, 'L') + "\nEND"};
  for (const size_t limit : {size_t{1}, size_t{5}, size_t{700}}) {
    for (const std::string& text : cases) {
      SCOPED_TRACE(std::to_string(limit) + " / " + std::to_string(text.size()) + " bytes: " + text.substr(0, 8));
      std::string bytes = text;
      auto open = [&] { return fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb"); };
      std::vector<std::string> asNew, asKept, asView;
      if (std::FILE* f = open()) {
        TLineReader reader(f);
        while (std::optional<std::string> line = reader.Read(limit)) asNew.push_back(*line);
        std::fclose(f);
      }
      if (std::FILE* f = open()) {
        TLineReader reader(f);
        for (std::string line; reader.Read(limit, line);) asKept.push_back(line);
        std::fclose(f);
      }
      if (std::FILE* f = open()) {
        TLineReader reader(f);
        for (std::string_view line; reader.ReadView(limit, line);) asView.emplace_back(line);
        std::fclose(f);
      }
      EXPECT_EQ(asKept, asNew);
      EXPECT_EQ(asView, asNew);
    }
  }
  {
    std::string bytes = "AB\nCD\n";
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    TLineReader reader(f);
    std::string_view line;
    EXPECT_FALSE(reader.ReadView(0, line)) << "no read of no characters, as Read(0) gives none";
    std::fclose(f);
  }
}

}  // namespace
}  // namespace plox
