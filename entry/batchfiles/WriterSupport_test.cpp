// The record image of the batch-file writers: a field is copied from its position, cut at its
// width and at the end of the line, and an empty field (a slice past the end of its text among
// them, which has no characters at all) leaves the blanks.
#include "entry/batchfiles/WriterSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace plox {
namespace {

TEST(RecordImage, AFieldIsCutAtItsWidthAndAtTheEndOfTheLine) {
  const struct {
    size_t pos;
    size_t width;
    std::string_view text;
    const char* line;
  } cases[] = {
      {1, 3, "AB", " AB     "},     {1, 3, "ABCD", " ABC    "},  {6, 4, "WXYZ", "      WX"},
      {8, 2, "AB", "        "},     {0, 8, "", "        "},      {2, 3, std::string_view(), "        "},
      {2, 3, Slice("ABC", 5, 3), "        "}, {2, 3, Slice("ABC", 1, 3), "  BC    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line(8, '-');
    RecordImage image(line.data(), line.size());
    image.Put(c.pos, c.width, c.text);
    EXPECT_EQ(line, c.line);
  }
}

}  // namespace
}  // namespace plox
