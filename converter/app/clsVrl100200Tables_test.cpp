// The tables a run reads and the records it keeps out: a table folder that lacks a table file, or
// holds one that cannot be used, stops the run before any output is opened (a message or a log
// line that names the file, exit status 1, no "File processed:"); a line whose certificate
// number is blank is a logged reject that never reaches the QIN.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "converter/app/ConverterTables.h"
#include "converter/app/clsBatchStart.h"
#include "converter/app/clsVrl100200.h"
#include "converter/app/converter_test_support.h"

namespace plox::vorel200 {
namespace {

using testing_support::ConverterFolders;
using testing_support::Entries;
using testing_support::StandInScript;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string kHeading = "BATCH RAN ON.....: 10/07/2010\r\n";

// Each table file of the run missing in turn, then the other ways a table cannot be used: the
// batch is not converted, its log line names the file, and its earlier statistics stay.
TEST(ConverterTables, EveryTableTheRunReadsIsCheckedBeforeAnyOutput) {
  struct Case {
    std::string what;
    std::function<void(const fs::path& tables)> arrange;
    std::string file;    // the file the log names
    std::string reason;  // "" when the batch converts
  };
  const std::string missing = "No such file or directory";
  std::vector<Case> cases;
  for (const TConverterTableFile& file : ConverterTableFiles()) {
    if (!file.otherwise.empty()) {
      // The older set stands in for the newer one; without both, the older is the one missing.
      cases.push_back({file.name + " missing, " + file.otherwise + " there",
                       [name = file.name](const fs::path& t) { fs::remove(t / name); }, "", ""});
      // A table folder without either conversion table is no table folder of the converter's: the
      // settings have put the default one in its place (ConverterSettings).
      if (file.name == "CVTERN.2K8") continue;
      cases.push_back({file.name + " and " + file.otherwise + " missing",
                       [name = file.name, other = file.otherwise](const fs::path& t) {
                         fs::remove(t / name);
                         fs::remove(t / other);
                       },
                       file.otherwise, missing});
    } else {
      cases.push_back({file.name + " missing", [name = file.name](const fs::path& t) { fs::remove(t / name); },
                       file.name, missing});
    }
  }
  cases.push_back({"RHDTIN.W99 empty",
                   [](const fs::path& t) { ASSERT_TRUE(WriteFileAtomically(t / "RHDTIN.W99", "")); }, "RHDTIN.W99",
                   "holds no record"});
  cases.push_back({"LST2FIL.W99 shorter than one record",
                   [](const fs::path& t) { ASSERT_TRUE(WriteFileAtomically(t / "LST2FIL.W99", std::string(31, 'x'))); },
                   "LST2FIL.W99", "holds no record"});
  cases.push_back({"a folder named HISTCAN.W99",
                   [](const fs::path& t) {
                     fs::remove(t / "HISTCAN.W99");
                     fs::create_directory(t / "HISTCAN.W99");
                   },
                   "HISTCAN.W99", "is not a file"});
  cases.push_back({"a word file in another letter case",
                   [](const fs::path& t) { fs::rename(t / "SYNONYM.FIL", t / "synonym.fil"); }, "", ""});
  cases.push_back({"an empty abbreviation file",
                   [](const fs::path& t) { ASSERT_TRUE(WriteFileAtomically(t / "ABBREV.FIL", "")); }, "", ""});
  cases.push_back({"no state table", [](const fs::path& t) { fs::remove(t / "States03.txt"); }, "", ""});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConverterFolders folders;
    c.arrange(folders.tables());
    folders.Make10N("AL10001.10N", 2);
    ASSERT_TRUE(WriteFileAtomically(folders.data() / "AL10001.1ST", "earlier statistics\r\n"));
    FakeUserDialogs messages;
    ScopedUserDialogs scoped(messages);
    StandInScript script;
    const int status =
        RunVorel200Batch(*testing_support::StandInController(folders.program(), script), {"AL10001"});
    const std::string batch = (folders.data() / "AL10001.10N").string();
    if (c.reason.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(folders.Log(), kHeading + "File processed:  - " + batch + "\r\n");
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(folders.Log(), kHeading + "**Error** Cannot open table " + (folders.tables() / c.file).string() + " " +
                                 c.reason + ":  - " + batch + "\r\n");
    EXPECT_TRUE(messages.Texts().empty()) << "batch mode logs";
    EXPECT_EQ(Entries(folders.data()), (Names{"AL10001.10N", "AL10001.1ST", "VRL2BAT.LOG"}));
    EXPECT_EQ(FileBytes(folders.data() / "AL10001.1ST"), "earlier statistics\r\n");
    for (const std::string& call : script.calls) EXPECT_NE(call, "Run") << "the first pass never ran";
  }
}

// Without its entity numbers the first pass would code every number of a cause text as
// unmatched: the run stops as for a dictionary it cannot use.
TEST(ConverterTables, WithoutTheEntityNumberTableTheRunStops) {
  ConverterFolders folders;
  fs::remove(folders.tables() / "ERN.DBF");
  fs::remove(folders.tables() / "ERN.CDX");
  folders.Make10N("AL10001.10N", 2);
  FakeUserDialogs messages;
  ScopedUserDialogs scoped(messages);
  StandInScript script;
  EXPECT_EQ(RunVorel200Batch(*testing_support::StandInController(folders.program(), script), {"AL10001"}), 1);
  EXPECT_EQ(folders.Log(), kHeading + "Unable to open VRL100 Processing Tables.\r\n **Process aborted.**\r\n");
  EXPECT_EQ(Entries(folders.data()), (Names{"AL10001.10N", "VRL2BAT.LOG"}));
}

// Process > All Records says which file is missing, and reports the run as not completed.
TEST(ConverterTables, TheWindowSaysWhichTableIsMissing) {
  ConverterFolders folders;
  fs::remove(folders.tables() / "RHDTIN.W99");
  folders.Make10N("AL10001.10N", 2);
  FakeUserDialogs messages;
  ScopedUserDialogs scoped(messages);
  StandInScript script;
  auto controller = testing_support::StandInController(folders.program(), script);
  controller->SetCurrentFileName((folders.data() / "AL10001.10N").string());
  EXPECT_FALSE(controller->ProcessAll());
  EXPECT_EQ(messages.Texts(), (Names{"Cannot open - " + (folders.tables() / "RHDTIN.W99").string() +
                                     " No such file or directory\nProcess aborted."}));
  EXPECT_EQ(Entries(folders.data()), Names{"AL10001.10N"});
}

// The real passes over records of the sample batch: without RHDTIN.W99 the batch is not
// converted (it would be, with no rheumatic heart disease step, and logged as processed).
TEST(ConverterTables, AConversionWithoutItsRheumaticHeartDiseaseTableFails) {
  for (const bool withTable : {true, false}) {
    SCOPED_TRACE(withTable ? "with the table" : "without it");
    ConverterFolders folders;
    if (!withTable) fs::remove(folders.tables() / "RHDTIN.W99");
    ASSERT_TRUE(WriteFileAtomically(folders.data() / "AL10001.10N", ConverterFolders::SampleRecords(100, "ADWHOLE.10N")));
    FakeUserDialogs messages;
    ScopedUserDialogs scoped(messages);
    TVrl100200 controller(folders.program());
    controller.SetClock([] { return testing_support::kLogTime; });
    EXPECT_EQ(RunVorel200Batch(controller, {"AL10001"}), withTable ? 0 : 1);
    const bool processed = folders.Log().find("File processed:") != std::string::npos;
    EXPECT_EQ(processed, withTable) << folders.Log();
    EXPECT_EQ(fs::exists(folders.data() / "AL10001.QIN"), withTable);
  }
}

// A line whose data year and state are there but whose certificate number is blank: logged as a
// format error, counted as a reject, and no QIN record; the records around it convert as they do
// without it.
TEST(ConverterRecords, ALineWithABlankCertificateNumberIsALoggedRejectAndNoQinRecord) {
  std::string lines = ConverterFolders::SampleRecords(3, "ADWHOLE.10N");
  const size_t second = lines.find('\n') + 1;
  std::string blank = lines;
  blank.replace(second + 6, 6, "      ");
  std::vector<std::string> qin;
  for (const std::string* input : {&lines, &blank}) {
    ConverterFolders folders;
    ASSERT_TRUE(WriteFileAtomically(folders.data() / "AL10001.10N", *input));
    FakeUserDialogs messages;
    ScopedUserDialogs scoped(messages);
    TVrl100200 controller(folders.program());
    controller.SetClock([] { return testing_support::kLogTime; });
    EXPECT_EQ(RunVorel200Batch(controller, {"AL10001"}), 0);
    const std::string batch = (folders.data() / "AL10001.10N").string();
    if (input == &blank) {
      EXPECT_EQ(folders.Log(), kHeading + "**Error** FORMAT ERROR, line 2: the certificate number is blank - " + batch +
                                   "\r\nFile processed:  - " + batch + "\r\n");
    }
    qin.push_back(FileBytes(folders.data() / "AL10001.QIN"));
  }
  const auto records = [](const std::string& text) {
    std::vector<std::string> certificates;
    for (size_t at = 0; at < text.size();) {
      certificates.push_back(text.substr(at + 6, 6));
      const size_t end = text.find('\n', at);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return certificates;
  };
  ASSERT_EQ(records(qin[0]).size(), 3u) << qin[0];
  EXPECT_EQ(records(qin[1]), (Names{records(qin[0])[0], records(qin[0])[2]}));
}

}  // namespace
}  // namespace plox::vorel200
