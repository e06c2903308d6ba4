// The batch-file commands of the main menu over fixture batches with scripted boxes: File >
// Export writes the batch's .EEX, logs it, and leaves the batch open again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "entry/app/app_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStates = "ZA0151Zarland\r\n";
constexpr const char* kHdr = "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

class BatchFilesCommandTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    CopySampleTables(kStates);
    StartController();
  }

  // A batch of live certificates 1..`certificates` with a valid header, and additional-information
  // rows for the first `aiRows` of them.
  void MakeBatch(const std::string& name, int certificates, int aiRows = 0) {
    {
      xbase::Code4 code;
      TVorelFile batch(code, name + ".DBF", data(), kMainFile);
      ASSERT_TRUE(batch.IsOpen());
      for (int i = 1; i <= certificates; ++i) {
        CertRecord record;
        record.certNumber = "00000" + std::to_string(i);
        record.sex = "F";
        record.dateOfDeath = "03/14/2009";
        ASSERT_EQ(batch.Append(record), 0);
      }
      batch.Close();
      if (aiRows > 0) {
        TVorelFile ai(code, name + "A.DBF", data(), kMainFile);
        for (int i = 1; i <= aiRows; ++i) {
          CertRecord record;
          record.certNumber = "00000" + std::to_string(i);
          ASSERT_EQ(ai.Append(record), 0);
        }
        ai.Close();
      }
    }
    ASSERT_TRUE(WriteFileAtomically(data() / (name + ".HDR"), kHdr));
  }
  fs::path Data(const std::string& name) const { return data() / name; }
};

TEST_F(BatchFilesCommandTest, FileExportWritesTheFileLogsItAndReopensTheBatch) {
  MakeBatch("EXP0001", 3, 1);
  ASSERT_TRUE(controller->FileOpen(Data("EXP0001.DBF").string()));
  window->SetMenuState(3);
  commands->FileExportClick();

  const std::string file = FileBytes(Data("EXP0001.EEX"));
  ASSERT_EQ(file.size(), 4u * 1281 + 37);
  EXPECT_EQ(file.substr(0, 29), "2009ZA000001300421B1200000000");
  EXPECT_EQ(file.substr(3 * 1281, 37), "***  Additional Information Follows\r\n");
  EXPECT_TRUE(dialogs.Saw("Export Complete"));
  const std::string log = FileBytes(Data("EXP0001.EEL"));
  EXPECT_NE(log.find("  --  File|Export " + Data("EXP0001.EEX").string() + "\r\n"), std::string::npos) << log;

  // The batch is open again with its rows marked, its name in the caption; Generate VOREL200
  // File is off.
  ASSERT_TRUE(controller->FileIsOpen());
  EXPECT_EQ(window->State().Caption(), "OmniVOREL-" + Data("EXP0001.DBF").string());
  EXPECT_FALSE(window->State().Menu().Enabled("Process200"));
  EXPECT_TRUE(window->State().Menu().Enabled("FileExport"));
  CertRecord r;
  for (const char* cert : {"000001", "000002", "000003"}) {
    ASSERT_EQ(controller->MainFile->Seek(r, cert), 0);
    EXPECT_TRUE(r.HasFlag(kCertExported)) << cert;
  }
  ASSERT_EQ(controller->AIFile->Seek(r, "000001"), 0);
  EXPECT_TRUE(r.HasFlag(kCertExported));
}

}  // namespace
}  // namespace plox
