// Certificates coded end to end from the sample dictionary: read from a batch table, coded,
// given their place-of-injury code and written back, with the error listing of the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/literal/process_test_support.h"

namespace plox::testing_support {
namespace {

class EndToEndTest : public ProcessTest {
 protected:
  EndToEndTest() { code.errorSink = [](int, const std::string&) {}; }
  ~EndToEndTest() override { xbase::code4initUndo(code); }

  TestFolder dir;
  xbase::Code4 code;
};

TEST_F(EndToEndTest, Print) {
  std::vector<CertRecord> certs;
  auto add = [&](CertRecord r) { certs.push_back(r); };
  add(MakeCertificate("000001", {"ACUTE MYOCARDIAL INFARCTION"}));
  add(MakeCertificate("000002", {"CONGESTIVE HEART FAILURE DUE TO ACUTE MYOCARDIAL INFARCTION"}));
  add(MakeCertificate("000003", {"PNEUMONIA AND SEPSIS"}));
  add(MakeCertificate("000004", {"CONGESTIVE HEART", "FAILURE"}));
  CertRecord d = MakeCertificate("000005", {"PNEUMONIA", "", "", "", "HISTORY OF HYPERTENSION"});
  d.lines[0].duration = "3 DAYS";
  add(d);
  add(MakeCertificate("000006", {"CARDIAC FAILURE"}));
  add(MakeCertificate("000007", {"HEAD INJURY"}, "FELL FROM LADDER", "HOME"));
  add(MakeCertificate("000008", {"PNEUMONIA", "FLIBBERGASTITIS"}));

  const std::filesystem::path path = dir.path() / "BATCH01.DBF";
  TVorelFile f(code, "BATCH01.DBF", dir.path(), kMainFile);
  ASSERT_TRUE(f.IsOpen());
  for (const CertRecord& r : certs) ASSERT_EQ(f.Append(r), 0);
  ASSERT_TRUE(f.SelectTag(1));

  TProcessCoder coder;
  coder.BuildListingHeading(path, "05/14/03");
  ASSERT_TRUE(coder.CreateListing(path));
  coder.WriteListingHeading();
  long processed = 0;
  for (int rc = f.First(work_record); rc != -1; rc = f.Next(work_record)) {
    coder.RecordIncomplete = 0;
    ++processed;
    EXPECT_EQ(coder.ProcessRecord(&f, nullptr, false, false, kProcessAll), 0);
    TProcessCoder::SetPlaceOfInjuryCode(work_record);
    ASSERT_EQ(f.Update(work_record, work_record.certNumber.View()), 0);
  }
  ASSERT_TRUE(coder.FinishListing(processed));
  for (const CertRecord& c : certs) {
    CertRecord r;
    ASSERT_EQ(f.Seek(r, c.certNumber.View()), 0);
    printf("%s [%s] [%s] flags=%x rej=%d plac=[%s]\n", r.certNumber.c_str(), Part1(r).c_str(), Part2(r).c_str(), (unsigned)r.flags, (int)xbase::f4true(f.MainTable()->REJECTS), r.placeOfInjuryCode.c_str());
  }
  std::string bytes;
  ReadWholeFile(TProcessCoder::ListingPath(path), bytes);
  printf("%s", bytes.c_str());
}

}  // namespace
}  // namespace plox::testing_support
