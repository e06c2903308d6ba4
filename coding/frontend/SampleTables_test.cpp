// The sample code tables against the road's golden QIN file (sample/data/SAMPLE1.QIN, which the
// converter writes from the sample batch): every code in its codes field must be a valid code of
// the sample VCODES, so that a change of the converter's tables cannot silently send the road's
// certificates into rejects for codes the coding stages do not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/platform/atomic_file.h"
#include "common/tables/TextTable.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

// The codes of a QIN record's codes field (120 characters at 50): codes separated by blanks, "/"
// before the next cause line, "*" before Part II, "&" as a mark after a code.
std::vector<std::string> CodesOfRecord(const std::string& record) {
  std::string field = record.size() > 50 ? record.substr(50, 120) : std::string();
  for (char& c : field) {
    if (c == '/' || c == '*' || c == '&') c = ' ';
  }
  std::vector<std::string> codes;
  size_t at = 0;
  while ((at = field.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = field.find(' ', at);
    codes.push_back(field.substr(at, end - at));
    at = end;
  }
  return codes;
}

TEST(SampleTables, CodesOfARecord) {
  std::string record(261, ' ');
  record.replace(50, 30, "I219 I10& /E119 *R99 /  /X59&");
  EXPECT_EQ(CodesOfRecord(record), (std::vector<std::string>{"I219", "I10", "E119", "R99", "X59"}));
  EXPECT_TRUE(CodesOfRecord(std::string(40, ' ')).empty());
}

TEST(SampleTables, EveryCodeOfTheRoadsGoldenQinIsInTheSampleVcodes) {
  const fs::path golden = fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / "SAMPLE1.QIN";
  if (!fs::exists(golden)) {
    GTEST_SKIP() << "sample/data/SAMPLE1.QIN, the converter's golden QIN file of the sample batch, does not exist "
                    "yet; this test checks its codes against sample/coding/VCODES.2KX.txt once it does";
  }
  TableData vcodes;
  const RowReadResult read = ReadTextTableFile(fs::path(PLOX_SOURCE_DIR) / "sample" / "coding" / "VCODES.2KX.txt",
                                               {{"CODE", 'C', 5}, {"CLASS", 'C', 1}}, vcodes);
  ASSERT_EQ(read.status, RowReadResult::kRead) << read.message;
  std::set<std::string> valid;
  for (const auto& row : vcodes.rows) valid.insert(row[static_cast<size_t>(vcodes.FieldIndex("CODE"))]);
  // The converter's copy of a rejected record carries R99.
  EXPECT_EQ(valid.count("R99"), 1u);

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(golden, bytes));
  size_t start = 0;
  int line = 0;
  int records = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string record = bytes.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!record.empty() && record.back() == '\r') record.pop_back();
    // An end-of-file mark may end the file.
    if (record.empty() || record[0] == '\x1a') continue;
    ++records;
    for (const std::string& code : CodesOfRecord(record)) {
      EXPECT_EQ(valid.count(code), 1u) << "SAMPLE1.QIN line " << line << " (certificate " << record.substr(6, 6)
                                       << "): " << code << " is not in the sample VCODES";
    }
  }
  EXPECT_GT(records, 0);
}

}  // namespace
}  // namespace plox
