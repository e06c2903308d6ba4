// Rows of the DOS-era certificate table read into the older certificate record, and the three
// moves over that table.
#include "common/tables/DosCertRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

using tables_testing::BuildTable;
using tables_testing::FieldsOf;
using tables_testing::TagsOf;

class DosRecordTest : public tables_testing::TableTest {
 protected:
  // Two rows: the first with a five-digit number, a blank MOD7, a long DESCRIPT12 and a flag
  // text that is not a number; the second plain.
  void SetUp() override {
    const auto fields = tables_testing::DosFixtureFields();
    auto row = [&](const std::string& number, bool special) {
      std::vector<std::string> v;
      for (const auto& f : fields) {
        std::string value;
        const std::string& n = f.name;
        if (n == "CERT_NMB") value = number;
        if (n == "ATTR_BYTE") value = special ? "x1" : "300";
        if (n == "AGE") value = "1045";
        if (n.rfind("MOD", 0) == 0 || n.rfind("IMOD", 0) == 0) value = "4";
        if (n == "MOD7" && special) value = "";
        if (n == "MOD8") value = "3";
        if (n == "DESCRIPT1") value = "CARDIAC ARREST";
        if (n == "DESCRIPT12") value = std::string(200, 'L');
        if (n == "IDESCRIPT2") value = "FELL";
        if (n == "RFRNC_CD3") value = "ABCDEFG";
        if (n == "ADDT_INF") value = std::string(30, 'S');
        if (n == "VRL100") value = std::string(361, 'V');
        if (n == "D_OF_INJ") value = "03/10/2003XY";
        value.resize(std::min<size_t>(value.size(), static_cast<size_t>(f.type == 'M' ? 1000 : f.len)));
        v.push_back(value);
      }
      return v;
    };
    BuildTable(data() / "DOSB.DBF", fields, {row("12345", true), row("000002", false)}, TagsOf<DKVOREL_TBL>());
  }
};

int32_t IntAt(const DosCertRecord& r, size_t offset) {
  int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, sizeof v);
  return v;
}
std::string TextAt(const DosCertRecord& r, size_t offset) { return reinterpret_cast<const char*>(&r) + offset; }

TEST_F(DosRecordTest, ARowFillsTheRecordAtItsOffsets) {
  TVorelFile f(code, "DOSB.DBF", data(), kDosFile);
  ASSERT_TRUE(f.IsOpen());
  DosCertRecord r;
  std::memset(static_cast<void*>(&r), 0x55, sizeof r);  // the read must clear it
  ASSERT_TRUE(f.SelectTag(0));                            // physical order: the first row
  ASSERT_EQ(f.FirstDosRecord(r), 0);
  EXPECT_EQ(TextAt(r, 13), "12345 ");  // five digits and the blank after them
  EXPECT_EQ(IntAt(r, 4), 0);           // "x1" is not a number
  EXPECT_EQ(TextAt(r, 8), "1045");
  EXPECT_EQ(TextAt(r, 48 + 15), std::string("CARDIAC ARREST") + std::string(80 - 14, ' '));
  EXPECT_EQ(IntAt(r, 48 + 104 * 6 + 100), 0);  // MOD7 blank
  EXPECT_EQ(IntAt(r, 48 + 104 * 7 + 100), 3);  // and the groups after it still filled
  EXPECT_EQ(IntAt(r, 48 + 104 * 19 + 100), 4);
  EXPECT_EQ(TextAt(r, 48 + 104 * 11 + 15), std::string(80, 'L'));
  EXPECT_EQ(TextAt(r, 48 + 104 * 2 + 8), "ABCDEF");
  EXPECT_EQ(TextAt(r, 2128), "03/10/2003");
  EXPECT_EQ(TextAt(r, 2192 + 104 + 15).substr(0, 4), "FELL");
  EXPECT_EQ(IntAt(r, 2192 + 104 * 3 + 100), 4);
  EXPECT_EQ(TextAt(r, 2608), std::string(30, 'S'));
  EXPECT_EQ(TextAt(r, 2639), std::string(360, 'V'));  // the 361-wide column cut at 360
  const char* bytes = reinterpret_cast<const char*>(&r);
  for (size_t i = 2141; i < 2190; ++i) ASSERT_EQ(bytes[i], '\0') << i;
  EXPECT_EQ(bytes[2999], '\0');
}

TEST_F(DosRecordTest, TheMovesStopAtTheEndAndServeOnlyTheDosKind) {
  TVorelFile f(code, "DOSB.DBF", data(), kDosFile);
  DosCertRecord r;
  ASSERT_EQ(f.FirstDosRecord(r), 0);
  EXPECT_EQ(r.certNumber, "000002");  // CERT_TAG order
  ASSERT_EQ(f.NextDosRecord(r), 0);
  EXPECT_EQ(r.certNumber, "12345 ");
  DosCertRecord again;
  EXPECT_EQ(f.NextDosRecord(again), -1);
  EXPECT_EQ(again.certNumber, "12345 ");
  ASSERT_EQ(f.LastDosRecord(r), 0);
  EXPECT_EQ(r.certNumber, "12345 ");
  EXPECT_EQ(f.Count(kCountLive), 2);
  EXPECT_EQ(f.Count(kCountNotBit11), 2);   // flags 300 and 0: bit 11 clear in both
  EXPECT_EQ(f.Count(kCountNotWritten), 1);  // 300 has bit 8 set
  EXPECT_EQ(f.Delete("000002"), 0);
  EXPECT_EQ(f.Count(kCountLive), 1);

  TVorelFile main(code, "MAIN01.DBF", data(), kMainFile);
  DosCertRecord untouched;
  untouched.certNumber = "MARKER";
  EXPECT_EQ(main.FirstDosRecord(untouched), 0);
  EXPECT_EQ(main.LastDosRecord(untouched), 0);
  EXPECT_EQ(main.NextDosRecord(untouched), 0);
  EXPECT_EQ(untouched.certNumber, "MARKER");
}

}  // namespace
}  // namespace plox
