// What the engine's tests share: QIN records built from named fields, fixture code tables built
// from readable rows with the table layer's fixed-record builder, a test fixture with a data and
// a table folder, recording dialogs, a recording progress form and a fixed clock, and golden
// files compared byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/text_lines.h"
#include "common/base/FakeProgressView.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace plox::quil::testing {

namespace fs = std::filesystem;

// The fields of a QIN record by name; each is cut or blank-padded to its width.
struct QinFields {
  std::string year = "2003";
  std::string state = "AD";
  std::string certificate = "000001";
  std::string coderStatus = "1";
  std::string lot = "0001";
  std::string section = "1";
  std::string shipment = "001";
  std::string zeros = "        ";  // 21-28: blanks from the converter
  std::string field29 = "0101";
  std::string field33 = "0202";
  std::string age = "1072";
  std::string manner = "N";
  std::string intentionalReject = " ";
  std::string rejectMark = "0";
  std::string placeOfInjury = " ";
  std::string manualCause = "     ";
  std::string codes = "I219 /I10";
  std::string autopsy = " ";
  std::string findings = " ";
  std::string tobacco = " ";
  std::string pregnancy = " ";
  std::string field174 = "7";
  std::string injuryDate = "        ";
  std::string injuryTime = "    ";
  std::string atWork = " ";
  std::string certifier = "DR FICTIONAL";
  std::string activity = " ";
  std::string field219 = "ABCDEFGHIJKL";
  std::string stateData = "STATE SPECIFIC";
};

inline std::string QinRecord(const QinFields& f) {
  std::string r;
  auto put = [&](const std::string& value, size_t width) { r += Fit(value, width); };
  put(f.year, 4);
  put(f.state, 2);
  put(f.certificate, 6);
  put(f.coderStatus, 1);
  put(f.lot, 4);
  put(f.section, 1);
  put(f.shipment, 3);
  put(f.zeros, 8);
  put(f.field29, 4);
  put(f.field33, 4);
  put(f.age, 4);
  put(f.manner, 1);
  put(f.intentionalReject, 1);
  put(f.rejectMark, 1);
  put(f.placeOfInjury, 1);
  put(f.manualCause, 5);
  put(f.codes, 120);
  put(f.autopsy, 1);
  put(f.findings, 1);
  put(f.tobacco, 1);
  put(f.pregnancy, 1);
  put(f.field174, 1);
  put(f.injuryDate, 8);
  put(f.injuryTime, 4);
  put(f.atWork, 1);
  put(f.certifier, 30);
  put(f.activity, 1);
  put(f.field219, 12);
  put(f.stateData, 30);
  return r;
}

// The lines with CR LF after each.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Builds the table file `name` in `folder` from its readable source text.
inline void WriteTable(const fs::path& folder, const std::string& name, const std::string& text) {
  const FixedTableLayout* layout = FindFixedTableLayout(name);
  ASSERT_NE(layout, nullptr) << name;
  std::string bytes;
  const RowReadResult result = BuildFixedTableFromText(*layout, text, name, bytes);
  ASSERT_EQ(result.status, RowReadResult::kRead) << result.message;
  ASSERT_TRUE(WriteFileAtomically(folder / name, bytes));
}

// The fixture code tables of the tests: invented classes and relationships over codes chosen to
// reach the ranges the stages test.
inline void WriteFixtureTables(const fs::path& folder) {
  WriteTable(folder, "VCODES.2KX",
             "CODE|CLASS\n"
             "A01|0\nA02|1\nB01|2\nC01|3\nC02|4\nD01|5\nD02|8\nD03|9\n"
             "E119|0\nE149|0\nI10|0\nI219|0\nI251|0\nI500|0\nJ189|0\nR99|0\nX59|0\n");
  WriteTable(folder, "TRIV.2KX", "CODE\nJ00\nL989\n");
  WriteTable(folder, "CONV.2KX", "CODE|REPLACEMENT\nX599|X59\nI119|I10\n");
  WriteTable(folder, "TABA.2KX",
             "CODE|LOW|HIGH|MAYBE\n"
             "I219|I10|I159|\n"
             "I219|E119|E149|M\n"
             "I500|I10||\n"
             "J189|C349||\n");
  WriteTable(folder, "TABB.2KX",
             "CODE|RULE|LOW|HIGH|RESULT|MAYBE|RESULTCLASS\n"
             "I10|DS|I219|I259|I219||1\n"
             "I10|DSC|I500||I119|M|1\n"
             "I10|LMP|N189|||M|\n"
             "I10|SMC|E119|E149|E119||2\n"
             "I10|SDC|K746||||\n"
             "J440|LDC|J189||J440|M|2\n");
}

// A data folder and a table folder with the fixture tables, the engine reset, recording dialogs,
// a recording progress form and a fixed clock (07/04/2031).
class EngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetQuilEngine();
    fs::create_directories(data());
    fs::create_directories(tables());
    WriteFixtureTables(tables());
    SetEngineClock([] { return LocalDateTime{2031, 7, 4, 9, 30, 0}; });
    UseBatch("ABC1234");
  }
  void TearDown() override { ResetQuilEngine(); }

  fs::path data() const { return folder_.path() / "Data"; }
  fs::path tables() const { return folder_.path() / "Tables"; }
  fs::path file(const std::string& name) const { return data() / name; }
  std::string bytes(const std::string& name) const { return FileBytes(file(name)); }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }

  // Names the run file set after `batch` in the data folder.
  void UseBatch(const std::string& batch) {
    SetRunFileNames((data() / (batch + ".QIN")).string(), tables().string() + "/");
  }
  void WriteData(const std::string& name, const std::string& content) {
    ASSERT_TRUE(WriteFileAtomically(file(name), content));
  }
  void WriteInput(const std::vector<std::string>& records, const std::string& tail = {}) {
    WriteData(RunFiles().inputName, CrLfLines(records) + tail);
  }

  std::vector<std::string> Texts() const { return dialogs_.Texts(); }
  // The lines of a file of the data folder, without their line ends.
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    LineReader in(file(name));
    std::string line;
    while (in.Next(line)) lines.push_back(line);
    return lines;
  }

  TestFolder folder_;
  FakeUserDialogs dialogs_;
  ScopedUserDialogs scoped_{dialogs_};
  FakeProgress progress_;
};

// The selection step of the tests: a script per certificate; a record without one is accepted
// with its first code. Installed for the object's lifetime.
class ScriptedSelection {
 public:
  using Script = std::function<void(QuilRecordState&)>;
  ScriptedSelection() {
    SetSelectionStep([this] {
      QuilRecordState& r = Engine().record;
      calls.push_back(r.CertificateNumber());
      auto it = scripts_.find(r.CertificateNumber());
      if (it != scripts_.end()) it->second(r);
      else Accept(r.work.substr(55, 5).substr(0, r.work.find(' ', 55) - 55));
      return 1;
    });
  }
  ~ScriptedSelection() { SetSelectionStep({}); }
  ScriptedSelection(const ScriptedSelection&) = delete;
  ScriptedSelection& operator=(const ScriptedSelection&) = delete;

  void On(const std::string& certificate, Script script) { scripts_[certificate] = std::move(script); }

  // The record passes with `cause`: its message and its .OIN record.
  static void Accept(const std::string& cause) {
    QuilRecordState& r = Engine().record;
    r.work.replace(50, 5, Fit(cause, 5));
    if (r.work.substr(45, 3) == "   ") ++Engine().counters.noManualCause;
    WriteQuilMessage("TUC = " + r.work.substr(50, 5));
    WriteOinWorkRecord();
  }
  // The record ends in `state`.
  static void Reject(int state, const std::string& text = {}) {
    Engine().record.decisionState = state;
    bool written = false;
    WriteRejectMessage(state, written, text);
  }

  std::vector<std::string> calls;  // the certificates selected, in order

 private:
  std::map<std::string, Script> scripts_;
};

// Runs `run` in a child process whose files may not grow beyond `limit` bytes (a write beyond it
// fails as on a full disk); answers the child's exit status, the value `run` answered (0 to 255).
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& run) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::_exit(run());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Compares `actual` with the golden file <folder>/<name> (a folder of the source tree). With
// PLOX_WRITE_GOLDEN set in the environment the golden file is written instead (to be reviewed
// before it is kept).
inline void ExpectGoldenIn(const std::string& folder, const std::string& name, const std::string& actual) {
  const fs::path golden = fs::path(PLOX_SOURCE_DIR) / folder / name;
  if (std::getenv("PLOX_WRITE_GOLDEN") != nullptr) {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(WriteFileAtomically(golden, actual));
    return;
  }
  std::string expected;
  ASSERT_TRUE(ReadWholeFile(golden, expected)) << golden;
  EXPECT_EQ(actual, expected) << "golden file " << name;
}

// The golden files of the coding stages: coding/engine/testdata/<name>.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  ExpectGoldenIn("coding/engine/testdata", name, actual);
}

}  // namespace plox::quil::testing
