#include "common/base/TraceLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLoggingOn(true); }
  void TearDown() override { SetLoggingOn(false); }
  TestFolder dir;
};

TEST_F(TraceLogTest, LineFormatRepeatsAndCountGaps) {
  TTraceLog log;
  log.SetFileName((dir / "TRACE.CSV").string());
  ASSERT_TRUE(log.Open());
  log.Write("C:\\src\\ClsOmnVorel.cpp", "TOmnVorel::TOmnVorel", 12, "Start", "2010.10");
  log.SetCurrentRecord("000123");
  log.Write("src/access.cpp", "elookup", 40, "FOUND", "HEART ATTACK, \"x\"");
  log.Write("src/access.cpp", "elookup", 40, "FOUND", "HEART ATTACK, \"x\"");  // repeat: dropped
  log.Write("a.b.c", "f", 1, "E", "M");
  log.Close();
  auto lines = Lines(dir / "TRACE.CSV");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0,ClsOmnVorel,TOmnVorel::TOmnVorel,12,,\"Start\",\"2010.10\"");
  EXPECT_EQ(lines[1], "1,access,elookup,40,000123,\"FOUND\",\"HEART ATTACK, \"x\"\"");
  EXPECT_EQ(lines[2], "3,a,f,1,000123,\"E\",\"M\"");
  EXPECT_EQ(log.Count(), 4);
}

TEST_F(TraceLogTest, FlushesAtMultiplesOfFifty) {
  TTraceLog log;
  auto path = dir / "TRACE.CSV";
  log.SetFileName(path.string());
  ASSERT_TRUE(log.Open());
  log.Write("x.cpp", "f", 1, "E", "first");
  EXPECT_EQ(Lines(path).size(), 1u);  // count 0 is flushed at once
  for (int i = 1; i < 50; ++i) log.Write("x.cpp", "f", 1, "E", std::to_string(i));
  size_t beforeFifty = Lines(path).size();
  EXPECT_LT(beforeFifty, 50u);  // still buffered
  log.Write("x.cpp", "f", 1, "E", "fifty");
  EXPECT_EQ(Lines(path).size(), 51u);
}

TEST_F(TraceLogTest, AppendWithPlusEmptiesWithout) {
  auto path = dir / "TRACE.CSV";
  std::ofstream(path) << "old line\n";
  {
    TTraceLog log;
    log.SetFileName(path.string() + "+");
    EXPECT_TRUE(log.Append());
    EXPECT_EQ(log.FileName(), path.string());
    ASSERT_TRUE(log.Open());
    log.Write("x.cpp", "f", 1, "E", "M");
  }
  EXPECT_EQ(Lines(path).size(), 2u);
  {
    TTraceLog log;
    log.SetFileName(path.string());
    ASSERT_TRUE(log.Open());
  }
  EXPECT_EQ(Lines(path).size(), 0u);
}

TEST_F(TraceLogTest, OffMeansNoFile) {
  SetLoggingOn(false);
  TTraceLog log;
  log.SetFileName((dir / "TRACE.CSV").string());
  EXPECT_FALSE(log.Open());
  log.Write("x.cpp", "f", 1, "E", "M");
  EXPECT_FALSE(std::filesystem::exists(dir / "TRACE.CSV"));
  EXPECT_EQ(log.Count(), 0);
}

TEST_F(TraceLogTest, FileIsPrivateToItsOwner) {
  TTraceLog log;
  log.SetFileName((dir / "TRACE.CSV").string());
  ASSERT_TRUE(log.Open());
  struct stat st {};
  ASSERT_EQ(::stat((dir / "TRACE.CSV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace
}  // namespace plox
