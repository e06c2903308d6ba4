// The demo's road without a display, over a copy of the sample in a private folder: SAMPLE1.E10
// imported by plox_demo_run, OmnVOREL SAMPLE1 in batch mode, then VOREL200 $ SAMPLE1 with the
// demo's settings (the multiple-cause switch off), each exiting 0. The converter's SAMPLE1.QIN
// is compared with the golden sample/data/SAMPLE1.QIN, which is also the list of codes that the
// coding stages' sample VCODES must hold; no record of the batch may be rejected because the
// sample tables lack its entity number (reason 6) or its E-code rule (reason 8).
// PLOX_WRITE_GOLDEN=1 in the environment writes the golden file anew (to be reviewed).
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/dialogs/ProgramSession_test.h"
#include "common/platform/atomic_file.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = fs::path(PLOX_BINARY_DIR) / "bin";
const fs::path kSample = fs::path(PLOX_SOURCE_DIR) / "sample";

// Text of the suite's own files has CR LF line ends.
std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

// The demo's folders and settings file (scripts/demo, the road without a display): a data folder,
// and a table folder with every built sample table, the state table and the external-cause
// prompt file.
class RoadSession : public testing::Session {
 public:
  RoadSession() : testing::Session(QString::fromStdString((kBin / "OmnVOREL").string())) {
    fs::create_directories(Data());
    fs::create_directories(Tables());
    fs::create_directories(Folder() / "Backup");
    for (const auto& e : fs::directory_iterator(fs::path(PLOX_BINARY_DIR) / "sample" / "Tables"))
      if (e.is_regular_file()) fs::copy_file(e.path(), Tables() / e.path().filename());
    std::string states;
    EXPECT_TRUE(ReadWholeFile(kSample / "tables" / "States03.txt", states));
    EXPECT_TRUE(WriteFileAtomically(Tables() / "States03.txt", CrLf(states)));
    fs::copy_file(kSample / "tables" / "EXTERN10.DAT", Tables() / "EXTERN10.DAT");
    fs::copy_file(kSample / "data" / "SAMPLE1.E10", Data() / "SAMPLE1.E10");
    const std::string data = Data().string();
    const std::string tables = Tables().string();
    const std::string backup = (Folder() / "Backup").string();
    EXPECT_TRUE(WriteFileAtomically(
        Folder() / "PLOX2003.INI",
        CrLf("[OmniVOREL]\nDataPath=" + data + "\nTablePath=" + tables + "\nBackupPath=" + backup +
             "\nQDWPath=" + Folder().string() +
             "\nDictionaryActive=true\nCoderStatActive=false\nAutoOpenLastFileOpened=false\n"
             "[VOREL200]\nDataPath=" +
             data + "\nTablePath=" + tables + "\nBackupPath=" + backup +
             "\nMultipleCauseActive=false\nAutoOpenLastFileOpened=false\n")));
    WithoutDisplay();
  }
  fs::path Data() const { return Folder() / "Data"; }
  fs::path Tables() const { return Folder() / "Tables"; }

  struct Result {
    int status = -1;
    std::string output;
  };
  // Runs one program of the road to its end in the data folder.
  Result Run(const char* program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(Env());
    process.setWorkingDirectory(QString::fromStdString(Data().string()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString((kBin / program).string()), arguments);
    Result result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
      process.kill();
      process.waitForFinished(10000);
      result.output = program + std::string(" did not run to its end");
      return result;
    }
    result.output = process.readAll().toStdString();
    if (process.exitStatus() == QProcess::NormalExit) result.status = process.exitCode();
    return result;
  }
  std::string Bytes(const char* name) const { return FileBytes(Data() / name); }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SampleRoad, TheSampleBatchFromTheStateFileToTheConvertersQin) {
  RoadSession road;
  const RoadSession::Result import =
      road.Run("plox_demo_run", {"--import-only", QString::fromStdString((road.Data() / "SAMPLE1.E10").string())});
  ASSERT_EQ(import.status, 0) << import.output;
  const RoadSession::Result entry = road.Run("OmnVOREL", {"SAMPLE1"});
  ASSERT_EQ(entry.status, 0) << entry.output;
  ASSERT_TRUE(fs::exists(road.Data() / "SAMPLE1.10N"));
  const RoadSession::Result converter = road.Run("VOREL200", {"$", "SAMPLE1"});
  ASSERT_EQ(converter.status, 0) << converter.output;

  const std::string qin = road.Bytes("SAMPLE1.QIN");
  ASSERT_FALSE(qin.empty());
  // The switch is off: rejects go to .2RJ with their "R99" copy in QIN, and no .VRJ is written.
  EXPECT_FALSE(fs::exists(road.Data() / "SAMPLE1.VRJ"));

  // Reasons 6 and 8 mean the sample tables lack a row that the sample batch needs.
  const std::string messages = road.Bytes("SAMPLE1.2MS");
  EXPECT_FALSE(messages.empty());
  for (const char* reason : {"*ERROR: TERM(ERN) NOT IN VOREL200 DICTIONARY(CVTERN)", "*ERROR: ECCVTIN LOOKUP NOT FOUND ERROR"}) {
    for (size_t at = messages.find(reason); at != std::string::npos; at = messages.find(reason, at + 1)) {
      const size_t start = messages.rfind('\n', at);
      ADD_FAILURE() << "SAMPLE1 certificate " << messages.substr(start == std::string::npos ? 6 : start + 7, 6)
                    << " rejected: " << reason;
    }
  }
  const std::string statistics = road.Bytes("SAMPLE1.2ST");
  for (const char* line : {"8. ERN# NOT IN CVTERN DICTIONARY", "6. ECCVTIN LOOKUP FAILURE - ERROR"}) {
    const size_t at = statistics.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << statistics;
    const size_t end = statistics.find('\n', at);
    const std::string rest = statistics.substr(at + std::string(line).size(), end - at - std::string(line).size());
    EXPECT_EQ(rest.find_first_not_of(" 0.%\r"), std::string::npos) << line << rest;
  }

  const fs::path golden = kSample / "data" / "SAMPLE1.QIN";
  const char* write = std::getenv("PLOX_WRITE_GOLDEN");
  if (write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(WriteFileAtomically(golden, qin));
    return;
  }
  EXPECT_EQ(qin, FileBytes(golden)) << "golden sample/data/SAMPLE1.QIN";
  EXPECT_TRUE(Contains(road.Bytes("VRL2BAT.LOG"), "File processed:  - " + (road.Data() / "SAMPLE1.10N").string()));
}

}  // namespace
}  // namespace plox
