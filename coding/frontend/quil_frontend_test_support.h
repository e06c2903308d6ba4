// What the coding front end's tests share: a program folder with its settings file and a data and
// a table folder holding the sample code tables (built from sample/coding) and the sample state
// table, fixture QIN files,
// recording dialogs, and a stand-in for the coding stages that records its runs and ends each
// with a planned outcome.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/engine/quil_test_support.h"
#include "coding/frontend/QuilHeaderDialog.h"
#include "coding/frontend/QuilStages.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"

namespace plox::quil::testing {

namespace fs = std::filesystem;

// The code tables of the coding stages as the build makes them from sample/coding.
inline const std::vector<std::string>& SampleCodeTables() {
  static const std::vector<std::string> names = {"VCODES.2KX", "TRIV.2KX",    "CONV.2KX",     "TABA.2KX",
                                                 "TABB.2KX",   "OBLXTAB.2KX", "SUPINJ.2K8",   "ASTERISK.2K8",
                                                 "ZCODE.2K8",  "WITHSUB.2K8"};
  return names;
}

inline void CopySampleCodeTables(const fs::path& folder) {
  const fs::path built = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
  for (const std::string& name : SampleCodeTables()) {
    std::error_code ec;
    fs::copy_file(built / name, folder / name, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << (built / name) << ": " << ec.message();
  }
}

// The settings file of a program folder: a "Quil" section over the data and table folders.
inline std::string QuilSettings(const fs::path& data, const fs::path& tables, const std::string& more = {}) {
  return "[Quil]\r\nDataPath=" + data.string() + "\r\nTablePath=" + tables.string() +
         "\r\nBackupPath=" + (data.parent_path() / "Backup").string() + "\r\nAutoOpenLastFileOpened=false\r\n" + more;
}

// Fixture records: accepted by the sample tables' selection, certificate numbers from 1 on.
inline std::vector<std::string> FixtureRecords(const std::vector<std::string>& codes, const std::string& year = "2010") {
  std::vector<std::string> records;
  int number = 1;
  for (const std::string& c : codes) {
    QinFields f;
    f.year = year;
    const std::string digits = std::to_string(number++);
    f.certificate = std::string(6 - std::min<size_t>(6, digits.size()), '0') + digits;
    f.codes = c;
    records.push_back(QinRecord(f));
  }
  return records;
}

// The records of a small batch: three accepted by the selection, one that rejects (state 14).
inline std::vector<std::string> FixtureBatch() {
  std::vector<std::string> records = FixtureRecords({"I219", "I500 /I219 E119 /I10", "I10 I500", "I219"});
  records[3][42] = '5';
  return records;
}

// Runs of the stages, recorded; each run ends with the next planned outcome (worked to its end
// when none is planned left). `during` runs inside each run, as the stage's message pump would.
class StandInStages : public IQuilStages {
 public:
  struct Calls {
    std::vector<std::string> runs;  // "input", "rejects", "oblonix" or "oblonix trace"
    std::vector<std::string> inputs;  // the run file set's input path at each run
    std::vector<bool> startedWithArguments;
    std::vector<std::string> reprocessSwitches;
    std::deque<StageOutcome> planned;
    std::function<void()> during;
  };
  explicit StandInStages(Calls& calls) : calls_(calls) {}

  void RunQuilInput() override { Run("input"); }
  bool RunQuilRejects() override {
    Run("rejects");
    return true;
  }
  int RunOblonix(bool trace) override {
    Run(trace ? "oblonix trace" : "oblonix");
    return 1;
  }
  StageOutcome LastStageOutcome() override { return last_; }
  void SetStartedWithArguments(bool started) override { calls_.startedWithArguments.push_back(started); }
  void SetReprocessSwitch(const std::string& text) override { calls_.reprocessSwitches.push_back(text); }

 private:
  void Run(const std::string& what) {
    calls_.runs.push_back(what);
    calls_.inputs.push_back(RunFiles().inputPath);
    if (calls_.during) calls_.during();
    last_ = {StageEnd::kFinished, StopCause::kNone};
    if (!calls_.planned.empty()) {
      last_ = calls_.planned.front();
      calls_.planned.pop_front();
    }
  }
  Calls& calls_;
  StageOutcome last_;
};

// The lines of a text, without their line ends (CR LF or LF).
inline std::vector<std::string> SplitLines(const std::string& text) { return split_lines(text); }

// The golden files of the coding front end: coding/frontend/testdata/<name>.
inline void ExpectFrontEndGolden(const std::string& name, const std::string& actual) {
  ExpectGoldenIn("coding/frontend/testdata", name, actual);
}

// A program folder with its settings, a data folder and a table folder with the sample code
// tables; recording dialogs and shared dialogs; the engine reset before and after.
class FrontEndTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetQuilEngine();
    fs::create_directories(data());
    fs::create_directories(tables());
    CopySampleCodeTables(tables());
    // The sample state table (AD Aldermoor 01 to HL Hollin Lakes 08) for the header fields.
    std::error_code ec;
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "States03.txt", tables() / "States03.txt", ec);
    ASSERT_FALSE(ec) << ec.message();
    WriteSettings();
  }
  void TearDown() override { ResetQuilEngine(); }

  fs::path program() const { return folder_.path(); }
  fs::path data() const { return folder_.path() / "Data"; }
  fs::path tables() const { return folder_.path() / "Tables"; }
  fs::path file(const std::string& name) const { return data() / name; }
  std::string bytes(const std::string& name) const { return FileBytes(file(name)); }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }
  void WriteData(const std::string& name, const std::string& content) {
    ASSERT_TRUE(WriteFileAtomically(file(name), content));
  }
  void WriteRecords(const std::string& name, const std::vector<std::string>& records) {
    WriteData(name, CrLfLines(records));
  }
  void WriteSettings(const std::string& more = {}) {
    ASSERT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI", QuilSettings(data(), tables(), more)));
  }

  // A controller over the program folder with the stand-in stages.
  std::unique_ptr<TQuil> MakeController() {
    auto controller = std::make_unique<TQuil>(program());
    controller->SetStages(std::make_unique<StandInStages>(calls));
    controller->SetClock([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
    return controller;
  }
  // The controller with the file of the data folder as its current file, as File > Open leaves it.
  void Open(TQuil& controller, const std::string& name) {
    shared.openAnswers.push_back(file(name).string());
    ASSERT_TRUE(controller.FileOpen());
  }

  std::vector<std::string> Texts() const { return dialogs.Texts(); }

  TestFolder folder_;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  StandInStages::Calls calls;
};

// The header dialog of a new input file as an operator fills it for the test batch (data year
// 2010, state AD, coder status 1, lot 0042, section 3, shipment B12) and accepts it.
inline void AcceptTheTestHeader() {
  SetQuilHeaderDialogRunner([](const QuilHeaderDialogRequest& request) {
    THeaderFields& header = *request.header;
    header.SetText(QuilHeaderField::DataYear, "2010");
    header.SetText(QuilHeaderField::StateCode, "AD");
    header.SetText(QuilHeaderField::CoderStatus, "1");
    header.SetText(QuilHeaderField::Lot, "0042");
    header.SetText(QuilHeaderField::Section, "3");
    header.SetText(QuilHeaderField::Shipment, "B12");
    return mrOk;
  });
}

}  // namespace plox::quil::testing
