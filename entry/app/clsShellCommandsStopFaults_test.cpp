// The batch-file commands of the main menu with their writes failing one at a time
// (write_fault_sweep.h), each started as the main window's controller starts it: File > Import,
// File > Export, Process > Generate VOREL200 File with its .ERN file, and Tools > Create QC Sample
// w/ QIN file. Every write point of a run over a small batch fails in turn, once (a passing fault)
// and from there on (a drive that fills). At each point the command either does what an unfailed
// run does and says so, or says what failed and claims nothing: never "Complete" over a file that
// is not the command's whole one, never a file cut short under its name, never a row marked as
// exported into a file that is not there. (The stops by Esc, the close box and the end signals:
// frmMainFormStops_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/platform/write_fault_sweep.h"
#include "common/tables/clsStateList.h"
#include "common/xbase/xbase.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/app_test_support.h"
#include "entry/app/clsHeaderChecks.h"
#include "entry/batchfiles/QCSampleRules.h"
#include "entry/batchfiles/import_test_support.h"
#include "entry/literal/access.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStates = "AD0160Aldermoor\r\nZA0151Zarland\r\n";
constexpr const char* kStamp = "03/18/2010, 02:07:45 PM  --  ";
constexpr const char* kEarlierLog = "03/17/2010, 09:00:00 AM  --  File|Open\r\n";

std::string Number(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", i);
  return text;
}

const char* ModeName(WriteFaultMode mode) { return mode == WriteFaultMode::kOnce ? "a passing fault" : "a drive that fills"; }

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What a table's index finds: every tag (its name, key, filter and count), then its entries in
// the tag's order as "key:row", each one looked up by its key again; "(does not open ...)" when
// the table or its index does not open.
std::vector<std::string> IndexEntries(const fs::path& table) {
  xbase::Code4 code;
  code.readOnly = 1;
  code.errorSink = [](int, const std::string&) {};
  xbase::Data4* d = fs::exists(table) ? xbase::d4open(code, table.string()) : nullptr;
  if (d == nullptr) return {"(does not open: " + std::to_string(xbase::code4errorCode(code)) + ")"};
  std::vector<std::string> out;
  for (xbase::Tag4* t = xbase::d4tagNext(d, nullptr); t != nullptr; t = xbase::d4tagNext(d, t)) {
    out.push_back(xbase::t4alias(t) + " " + xbase::t4expr(t) + " FOR " + xbase::t4filter(t) + ": " +
                  std::to_string(xbase::t4count(t)) + " rows");
    xbase::Expr4* key = xbase::expr4parse(d, xbase::t4expr(t));
    if (key == nullptr) return {"(a key that does not parse)"};
    xbase::d4tagSelect(d, t);
    std::vector<std::pair<std::string, long>> entries;
    std::map<std::string, long> first;
    for (int rc = xbase::d4top(d); rc == 0; rc = xbase::d4skip(d, 1)) {
      entries.emplace_back(xbase::expr4str(key), xbase::d4recNo(d));
      first.emplace(entries.back());
    }
    for (const auto& [k, row] : entries) {
      const bool found = xbase::d4seek(d, k) == 0 && xbase::d4recNo(d) == first.at(k);
      out.push_back(k + ":" + std::to_string(row) + (found ? "" : " (not found by its key)"));
    }
    xbase::expr4free(key);
  }
  xbase::d4close(d);
  return out;
}

class StopFaultsTest : public testing_support::ControllerTest {
 protected:
  void SetUp() override {
    MakeFolders();
    fs::create_directories(inbox());
    CopySampleTables(kStates);
  }
  void TearDown() override {
    DisarmWriteFaults();
    SetHeaderDialogRunner({});
    SetQCSampleDialogRunner({});
    ControllerTest::TearDown();
  }

  fs::path inbox() const { return dir.path() / "in"; }
  fs::path File(const std::string& name) const { return data() / name; }

  // The data folder as `files` holds it, and the settings as the program had them.
  void Restore(const FolderFiles& files) {
    fs::remove_all(data());
    MakeFolders();
    for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFileAtomically(data() / name, bytes)) << name;
  }
  // One command with a controller of its own, ended as the program ends; what it said is kept.
  void Command(const std::function<void()>& command) {
    dialogs.texts.clear();
    shared.reports.clear();
    StartController();
    command();
    ControllerTest::TearDown();
    said.clear();
    for (const std::string& text : dialogs.texts) said += text + "\n";
  }
  bool Said(const char* part) const { return Holds(said, part); }

  // The batch of `count` live certificates, each with one coded entity, the first `additional`
  // with an additional-information row, the test header and the earlier action log.
  void MakeBatch(const std::string& name, int count, int additional) {
    ASSERT_NO_FATAL_FAILURE(testing_support::MakeCodedBatch(
        data(), name, count, additional, [](int i) { return "PNEUMONIA " + std::to_string(i); },
        [](int i) { return "AMENDED " + std::to_string(i); }));
    ASSERT_TRUE(WriteFileAtomically(File(name + ".EEL"), kEarlierLog));
  }
  std::vector<std::string> Flagged(const std::string& table, uint32_t flag) const {
    return testing_support::FlaggedCertificates(data(), table, flag);
  }
  // A sweep of `run` over the data folder, each run from the files `before`.
  WriteFaultSweep SweepOver(const FolderFiles& before, std::function<bool()> run) {
    WriteFaultSweep sweep;
    sweep.restore = [this, before] { Restore(before); };
    sweep.run = std::move(run);
    sweep.files = [this] { return ReadFolderFiles(data()); };
    return sweep;
  }
  // The batch's tables (main and additional-information, with their index and memo files) and its
  // action log, which the sweeps judge by their rows and lines in place of their bytes.
  static bool TableOrLog(const std::string& name, const std::string& file) {
    if (file == name + ".EEL") return true;
    for (const char* kind : {".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"})
      if (file == name + kind) return true;
    return false;
  }
  // What is wrong with the action log: it must keep the earlier lines and add whole lines only.
  std::string LogProblem(const std::string& name, const std::string& earlier) const {
    if (!fs::exists(File(name))) return earlier.empty() ? "" : name + " is gone";
    const std::string log = FileBytes(File(name));
    if (log.rfind(earlier, 0) != 0) return name + " lost its earlier lines";
    for (size_t at = earlier.size(); at < log.size();) {
      const size_t end = log.find("\r\n", at);
      if (end == std::string::npos || log.compare(at, std::strlen(kStamp), kStamp) != 0) return name + " holds a cut line";
      at = end + 2;
    }
    return "";
  }
  // The sweep in both modes, with the problems of every point reported.
  void Sweep(WriteFaultSweep sweep, unsigned long long atLeast) {
    for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
      SCOPED_TRACE(ModeName(mode));
      sweep.mode = mode;
      const WriteFaultSweepResult result = SweepWriteFaults(sweep);
      EXPECT_GE(result.points, atLeast);
      EXPECT_GT(result.failedRuns, 0u);
      RecordProperty(std::string("write_points_") + (mode == WriteFaultMode::kOnce ? "once" : "full"),
                     std::to_string(result.points));
      for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
    }
  }

  // The command at each of its write points failing in turn, once and then as a drive that
  // fills, each run from the files `before`; `problem` says what is wrong after a run (empty
  // when nothing is). Unlike the sweep, it asks after every run, also one that said it succeeded.
  void AtEachWritePoint(const FolderFiles& before, const std::function<void()>& command,
                        const std::function<std::string()>& problem) {
    for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
      Restore(before);
      CountWriteCalls();
      Command(command);
      DisarmWriteFaults();
      const unsigned long long points = WriteCallsSeen();
      ASSERT_GT(points, 10u);
      for (unsigned long long n = 1; n <= points; ++n) {
        Restore(before);
        ArmWriteFault(n, mode);
        Command(command);
        DisarmWriteFaults();
        const std::string wrong = problem();
        if (!wrong.empty()) ADD_FAILURE() << ModeName(mode) << ", write point " << n << ": " << wrong << "\nsaid: " << said;
      }
    }
  }
  // File > Import of `input` as the menu starts it.
  std::function<void()> ImportOf(const fs::path& input) {
    return [this, input] {
      shared.openAnswers.push_back(input.string());
      commands->FileImportClick();
    };
  }

  std::string said;
};

// The input of the import's tests: six certificates, one line whose certificate number is not
// one (a listing line), the separator and one additional-information record.
std::string ImportInput() {
  std::string input;
  for (int i = 1; i <= 6; ++i) input += import_testing::ValidLine(Number(i)).LineWithEnd();
  input += import_testing::ValidLine("00007X").LineWithEnd();
  return input + std::string(e10::kSeparatorLine) + "\r\n" + import_testing::ValidLine(Number(2)).LineWithEnd();
}

// ---- File > Import ----

TEST_F(StopFaultsTest, FileImportWithEachWriteFailingInTurn) {
  const std::string name = "STOPS02";
  std::string input;
  for (int i = 1; i <= 6; ++i) input += import_testing::ValidLine(Number(i)).LineWithEnd();
  input += std::string(e10::kSeparatorLine) + "\r\n" + import_testing::ValidLine(Number(2)).LineWithEnd();
  const fs::path inputPath = inbox() / (name + ".E10");
  ASSERT_TRUE(WriteFileAtomically(inputPath, input));
  const FolderFiles before = {{"OTHER01.TXT", "a file of another batch\r\n"}};
  const auto rowsNow = [&] {
    return std::pair{testing_support::TableCauses(data(), name + ".DBF"), testing_support::TableCauses(data(), name + "A.DBF")};
  };

  // The rows of the import without a fault.
  Restore(before);
  Command([&] {
    shared.openAnswers.push_back(inputPath.string());
    commands->FileImportClick();
  });
  ASSERT_EQ(said, "Import Complete. No Errors.\n");
  const auto rows = rowsNow();
  ASSERT_EQ(rows.first.size(), 6u);
  ASSERT_EQ(rows.second.size(), 1u);
  const std::string header = FileBytes(File(name + ".HDR"));

  std::vector<std::string> successProblems;
  int runs = 0;
  const auto run = [&] {
    ++runs;
    Command([&] {
      shared.openAnswers.push_back(inputPath.string());
      commands->FileImportClick();
    });
    // (A table that the command could not make at its start and the load made later is said,
    // and the import is whole all the same.)
    const bool success = Said("Import Complete. No Errors.") && !Said("could not be written") && !Said("could not be copied");
    if (success && rowsNow() != rows) successProblems.push_back("run " + std::to_string(runs) + ": no errors said over rows lost");
    return success;
  };

  WriteFaultSweep sweep = SweepOver(before, run);
  // The tables are judged by their rows (what a table the load made again after a failed start
  // holds in its header is the table layer's own matter); the log by its lines.
  sweep.ignored = [&](const std::string& file) { return TableOrLog(name, file); };
  // A failed import leaves its batch as far as it got, and its listing.
  sweep.keptWhenFailed = [&](const std::string& file) {
    return (file.rfind(name, 0) == 0 || file == "VRLLOAD.RPT") && !file.ends_with("tmp$");
  };
  sweep.failedProperly = [&]() -> std::string {
    std::string wrong;
    const std::string listing = fs::exists(File("VRLLOAD.RPT")) ? FileBytes(File("VRLLOAD.RPT")) : "";
    const bool failureSaid = Said("could not") || Said("did not complete");
    const bool failureListed = Holds(listing, std::strerror(ENOSPC)) || Holds(listing, "could not");
    if (!failureSaid && !failureListed) wrong += "nothing said what failed; ";
    if (failureListed && !failureSaid && !Said("Import Complete, ")) wrong += "the listing's lines not counted; ";
    // "No Errors" only over the whole batch, when what failed was the listing or a table the load
    // made again.
    if (Said("No Errors") && rowsNow() != rows) wrong += "no errors said over rows lost; ";
    // A table the import could not write to its end is listed, and the import did not complete.
    if ((Said("did not complete") || Holds(listing, "could not be written to its end")) && Said("Import Complete"))
      wrong += "Complete over tables not written; ";
    // No certificate stored otherwise than the unfailed run stores it, and each one missing named
    // in the listing or the failure said.
    const auto stored = rowsNow();
    for (const auto& [got, expected] : {std::pair{stored.first, rows.first}, std::pair{stored.second, rows.second}}) {
      for (const auto& [number, cause] : got) {
        if (!expected.count(number) || expected.at(number) != cause) wrong += number + " stored wrongly; ";
      }
      for (const auto& [number, cause] : expected) {
        if (got.count(number) || failureSaid || Holds(listing, ("Certificate " + number + ": ").c_str())) continue;
        wrong += number + " missing unsaid; ";
      }
    }
    // The files beside the batch are whole or absent.
    if (fs::exists(File(name + ".E10")) && FileBytes(File(name + ".E10")) != input) wrong += "a cut copy of the input; ";
    if (fs::exists(File(name + ".IEL")) && FileBytes(File(name + ".IEL")) != listing) wrong += "a cut .IEL; ";
    if (fs::exists(File(name + ".HDR")) && FileBytes(File(name + ".HDR")) != header) wrong += "a cut .HDR; ";
    const std::string log = fs::exists(File(name + ".EEL")) ? FileBytes(File(name + ".EEL")) : "";
    if (Holds(log, "(No Errors)") && rowsNow() != rows) wrong += "logged as without errors; ";
    wrong += LogProblem(name + ".EEL", "");
    if (!wrong.empty()) wrong += "said: " + said;
    return wrong;
  };
  Sweep(sweep, 20);
  for (const std::string& problem : successProblems) ADD_FAILURE() << problem;
}

// A main table that cannot be made (the drive is full from the import's first write on): the
// import says that it failed, naming the table and the cause, logs nothing, shows no listing,
// and leaves nothing of the batch, so that the file can be imported once there is room.
TEST_F(StopFaultsTest, FileImportWhoseMainTableCannotBeMadeSaysItFailed) {
  const fs::path input = inbox() / "NOTMADE.E10";
  ASSERT_TRUE(WriteFileAtomically(input, ImportInput()));
  Command([&] {
    shared.openAnswers.push_back(input.string());
    ArmWriteFault(1, WriteFaultMode::kFullDrive);
    commands->FileImportClick();
    DisarmWriteFaults();
    EXPECT_FALSE(controller->FileIsOpen());
    EXPECT_EQ(window->State().Caption(), "OmniVOREL");
    EXPECT_TRUE(shared.reports.empty());
  });
  EXPECT_TRUE(Said(("The import of NOTMADE.E10 failed: nothing was imported.\nThe batch table " +
                    File("NOTMADE.DBF").string() + " could not be made (" + std::strerror(ENOSPC) + ").\n")
                       .c_str()))
      << said;
  EXPECT_FALSE(Said("Complete")) << said;
  EXPECT_FALSE(Said("displayed next")) << said;
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_NE(entry.path().filename().string().rfind("NOTMADE", 0), 0u) << entry.path();
  }

  Command(ImportOf(input));
  EXPECT_TRUE(Said("Import Complete, 1 Error(s).")) << said;
  EXPECT_EQ(testing_support::TableCauses(data(), "NOTMADE.DBF").size(), 6u);
}

// At every write point of the import: "Import Complete" (and a log line of a whole import) only
// over a batch that holds every certificate an unfailed run stores. A table that cannot be made,
// or that refuses a certificate, makes the import say that it failed or did not complete.
TEST_F(StopFaultsTest, FileImportSaysCompleteOnlyOverEveryCertificateStored) {
  const fs::path input = inbox() / "STORED1.E10";
  ASSERT_TRUE(WriteFileAtomically(input, ImportInput()));
  const FolderFiles before = {{"OTHER01.TXT", "a file of another batch\r\n"}};
  const auto rowsNow = [&] {
    return std::pair{testing_support::TableCauses(data(), "STORED1.DBF"), testing_support::TableCauses(data(), "STORED1A.DBF")};
  };
  Restore(before);
  Command(ImportOf(input));
  ASSERT_TRUE(Said("Import Complete, 1 Error(s).")) << said;
  const auto rows = rowsNow();
  ASSERT_EQ(rows.first.size(), 6u);
  ASSERT_EQ(rows.second.size(), 1u);

  AtEachWritePoint(before, ImportOf(input), [&]() -> std::string {
    const std::string log = fs::exists(File("STORED1.EEL")) ? FileBytes(File("STORED1.EEL")) : "";
    const bool logged = Holds(log, ("File|Import " + input.string() + " (").c_str());
    if ((Said("Import Complete") || logged) && rowsNow() != rows) return "a whole import said or logged over rows missing";
    return "";
  });
}

// At every write point of the import, whose run has a listing line: the listing is announced
// ("will be displayed next") and shown only when it was written, its copy named only when it
// was made; a listing that could not be written is said in place of the announcement, and no
// viewer is sent after a file that is not there.
TEST_F(StopFaultsTest, FileImportAnnouncesAndShowsItsListingOnlyWhenItWasWritten) {
  const fs::path input = inbox() / "LISTED1.E10";
  ASSERT_TRUE(WriteFileAtomically(input, ImportInput()));
  const FolderFiles before = {{"OTHER01.TXT", "a file of another batch\r\n"}};
  AtEachWritePoint(before, ImportOf(input), [&]() -> std::string {
    std::string wrong;
    const bool written = fs::exists(File("VRLLOAD.RPT"));
    if (Said("will be displayed next") && !written) wrong += "a listing not written announced; ";
    if (!shared.reports.empty() && !written) wrong += "the viewer sent after a listing not written; ";
    if (Said("could not be found")) wrong += "a listing looked for that is not there; ";
    if (Said("also copied to LISTED1.IEL") && !fs::exists(File("LISTED1.IEL"))) wrong += "a copy named that was not made; ";
    if (!written && Said("Import Complete, ") && !Said("import error listing")) wrong += "a listing not written unsaid; ";
    return wrong;
  });
}

// At every write point of the import: a batch left without its header file is told so.
TEST_F(StopFaultsTest, FileImportSaysWhenTheBatchHeaderCouldNotBeWritten) {
  const fs::path input = inbox() / "HEADER1.E10";
  ASSERT_TRUE(WriteFileAtomically(input, ImportInput()));
  const FolderFiles before = {{"OTHER01.TXT", "a file of another batch\r\n"}};
  AtEachWritePoint(before, ImportOf(input), [&]() -> std::string {
    if (Said("failed: nothing was imported")) return "";  // no batch, so no header
    if (fs::exists(File("HEADER1.HDR"))) return "";
    if (Said(("The header file " + File("HEADER1.HDR").string() + " could not be written").c_str())) return "";
    return "the batch has no .HDR, and nothing said so";
  });
}

// At every write point of the import: no message that a table of the batch could not be opened
// or made comes before the import's end while that table is then made and loaded after all.
TEST_F(StopFaultsTest, FileImportNeverSaysATableCouldNotBeOpenedThatItThenLoads) {
  const fs::path input = inbox() / "OPENED1.E10";
  ASSERT_TRUE(WriteFileAtomically(input, ImportInput()));
  const FolderFiles before = {{"OTHER01.TXT", "a file of another batch\r\n"}};
  AtEachWritePoint(before, ImportOf(input), [&]() -> std::string {
    // What the import said up to its closing message (a reopen afterwards speaks for itself).
    size_t end = std::string::npos;
    for (const char* closing : {"Import Complete", "did not complete", "failed: nothing was imported"}) {
      end = std::min(end, said.find(closing));
    }
    const std::string duringImport = said.substr(0, end);
    std::string wrong;
    for (const std::string table : {"OPENED1.DBF", "OPENED1A.DBF"}) {
      const bool toldUnopened = Holds(duringImport, (table + ", could not be opened").c_str()) ||
                                Holds(duringImport, (File(table).string() + " could not be made").c_str());
      if (toldUnopened && !testing_support::TableCauses(data(), table).empty()) {
        wrong += table + " said not to open, and then loaded; ";
      }
    }
    return wrong;
  });
}

// ---- File > Export ----

TEST_F(StopFaultsTest, FileExportWithEachWriteFailingInTurn) {
  const std::string name = "EXPORT2";
  const std::string earlier = "the earlier export\r\n";
  ASSERT_NO_FATAL_FAILURE(MakeBatch(name, 6, 2));
  ASSERT_TRUE(WriteFileAtomically(File(name + ".EEX"), earlier));
  // One row carries the mark of an earlier export, which stays whatever this run does.
  {
    xbase::Code4 code;
    TVorelFile batch(code, name + ".DBF", data(), kMainFile);
    CertRecord r;
    ASSERT_EQ(batch.Seek(r, "000003"), 0);
    ASSERT_EQ(batch.UpdateFlags("000003", r.flags | static_cast<int32_t>(kCertExported)), 0);
    ASSERT_EQ(batch.Close(), 0);
  }
  const FolderFiles before = ReadFolderFiles(data());
  const auto rows = testing_support::TableCauses(data(), name + ".DBF");
  const auto aiRows = testing_support::TableCauses(data(), name + "A.DBF");
  const std::vector<std::string> allMain = {"000001", "000002", "000003", "000004", "000005", "000006"};
  const std::vector<std::string> allAi = {"000001", "000002"};

  std::vector<std::string> successProblems;
  int runs = 0;
  const auto run = [&] {
    ++runs;
    Command([&] {
      ASSERT_TRUE(controller->FileOpen(File(name + ".DBF").string()));
      commands->FileExportClick();
    });
    const bool success = Said("Export Complete") && !Said("could not");
    // A run that says it exported has marked every row it wrote.
    if (success && (Flagged(name + ".DBF", kCertExported) != allMain || Flagged(name + "A.DBF", kCertExported) != allAi)) {
      successProblems.push_back("run " + std::to_string(runs) + ": said complete with rows not marked");
    }
    return success;
  };

  WriteFaultSweep sweep = SweepOver(before, run);
  // The tables are judged by their rows below; the log by its lines.
  sweep.ignored = [&](const std::string& file) { return TableOrLog(name, file); };
  // The export file of a failed run: the earlier one, or the whole new one (the batch's rows
  // then failed to take their marks).
  sweep.madeAnew = [&](const std::string& file) { return file == name + ".EEX"; };
  sweep.failedProperly = [&]() -> std::string {
    std::string wrong;
    if (!Said("could not")) wrong += "nothing said what failed: " + said + "; ";
    const bool earlierKept = FileBytes(File(name + ".EEX")) == earlier;
    const std::string log = FileBytes(File(name + ".EEL")).substr(std::strlen(kEarlierLog));
    if (earlierKept) {
      if (Said("Export Complete")) wrong += "Export Complete over the earlier file; ";
      if (Holds(log, ("File|Export " + File(name + ".EEX").string()).c_str())) wrong += "logged as exported; ";
      // No row of this run keeps the mark, unless the batch said it could not take the change.
      if (!Said("could not be taken back") && !Said("could not be written to its end")) {
        if (Flagged(name + ".DBF", kCertExported) != std::vector<std::string>{"000003"}) wrong += "main rows still marked; ";
        if (!Flagged(name + "A.DBF", kCertExported).empty()) wrong += "additional rows still marked; ";
      }
    }
    if (testing_support::TableCauses(data(), name + ".DBF") != rows) wrong += "main rows lost or changed; ";
    if (testing_support::TableCauses(data(), name + "A.DBF") != aiRows) wrong += "additional rows lost or changed; ";
    wrong += LogProblem(name + ".EEL", kEarlierLog);
    return wrong;
  };
  Sweep(sweep, 10);
  for (const std::string& problem : successProblems) ADD_FAILURE() << problem;
}

// ---- Process > Generate VOREL200 File and its .ERN file ----

TEST_F(StopFaultsTest, GenerateVorel200FileWithEachWriteFailingInTurn) {
  const std::string name = "ERNFIL2";
  ASSERT_NO_FATAL_FAILURE(MakeBatch(name, 6, 1));
  ASSERT_TRUE(WriteFileAtomically(File(name + ".10N"), "the earlier VOREL200 file\r\n"));
  ASSERT_TRUE(WriteFileAtomically(File(name + ".ERN"), "2009ZA000001399999\r\n"));
  const FolderFiles before = ReadFolderFiles(data());
  const auto run = [&] {
    dialogs.answers["VOREL 200 File Exists!"] = {mrYes};
    Command([&] {
      ASSERT_TRUE(controller->FileOpen(File(name + ".DBF").string()));
      commands->Process200Click();
    });
    close_dictionary_tables();
    return Said(".10N File Complete") && Said("ERN file generated.") && !Said("could not") && !Said("not produced") &&
           !Said("rror");
  };

  WriteFaultSweep sweep = SweepOver(before, run);
  // The rows' written marks belong to the VOREL200 file's own sweep; the log is judged by its
  // lines.
  sweep.ignored = [&](const std::string& file) {
    for (const char* kind : {".EEL", ".DBF", ".CDX", ".FPT", "A.DBF", "A.CDX", "A.FPT"})
      if (file == name + kind) return true;
    return false;
  };
  sweep.madeAnew = [&](const std::string& file) {
    return file == name + ".10N" || file == name + ".ERN" || file == name + ".HDR";
  };
  sweep.failedProperly = [&]() -> std::string {
    std::string wrong;
    if (said.empty()) wrong += "nothing said; ";
    if (FileBytes(File(name + ".ERN")) == before.at(name + ".ERN") && Said("ERN file generated."))
      wrong += "ERN file generated over the earlier file; ";
    wrong += LogProblem(name + ".EEL", kEarlierLog);
    return wrong;
  };
  Sweep(sweep, 10);
}

// ---- Tools > Create QC Sample w/ QIN file ----

TEST_F(StopFaultsTest, CreateQcSampleWithEachWriteFailingInTurn) {
  const std::string source = "ZASRC09", sample = "ZASAMP9";
  ASSERT_NO_FATAL_FAILURE(MakeBatch(source, 20, 0));
  const FolderFiles before = ReadFolderFiles(data());
  const auto command = [&] {
    // The dialog as the operator fills it and presses Get Sample; the header dialog enters the
    // sample's own shipment number.
    SetQCSampleDialogRunner([](TQCSampleRules& rules) {
      rules.begText = "000001", rules.endText = "000020", rules.startText = "5", rules.skipText = "10";
      QCControl focus = QCControl::None;
      return int(rules.GetBtnClick(focus) == TQCSampleRules::Outcome::Ok ? mrOk : mrCancel);
    });
    SetHeaderDialogRunner([](const HeaderDialogRequest& request) {
      return testing_support::AcceptHeader(request, kStates, "Q07");
    });
    shared.newFileAnswers = {{mrOk, sample}};
    Command([&] {
      ASSERT_TRUE(controller->FileOpen(File(source + ".DBF").string()));
      commands->ToolsQCClick();
    });
    return Said(".QIN file generation complete.") && !Said("could not") && !Said("not produced") &&
           !Said("not completed");
  };
  // What the unfailed run says, and the sample's index it leaves.
  Restore(before);
  ASSERT_TRUE(command()) << said;
  const std::string unfailedSaid = said;
  const std::vector<std::string> index = IndexEntries(File(sample + ".DBF"));
  ASSERT_EQ(index.size(), 5u) << ::testing::PrintToString(index);  // three tags, two certificates

  std::vector<std::string> successProblems;
  int runs = 0;
  const auto run = [&] {
    ++runs;
    const bool success = command();
    if (!success) return false;
    // A run that reports success has nothing else to say either (such as a batch index repaired
    // on the way, which a write that failed had left looking damaged).
    if (said != unfailedSaid) successProblems.push_back("run " + std::to_string(runs) + " said: " + said);
    if (IndexEntries(File(sample + ".DBF")) != index) {
      successProblems.push_back("run " + std::to_string(runs) + ": the sample's index finds other rows than the unfailed run's: " +
                                ::testing::PrintToString(IndexEntries(File(sample + ".DBF"))));
    }
    return true;
  };
  WriteFaultSweep sweep = SweepOver(before, run);
  // The source batch's tables are judged by their rows (a walk over them may rewrite their index
  // as it was); the logs by their lines. The sample's index is judged by what it finds (above):
  // it starts as a copy of the source batch's, and the header of an index file counts the writes
  // the file has had (bytes 8 to 11). When the pack of the source batch at the start of Get Sample
  // fails, the command goes on with the source as it was, and its index, as written before or
  // built again at its close, has been written another number of times: the sample's index then
  // holds the same tags with the same keys for the same rows, under another count.
  const auto rows = testing_support::TableCauses(data(), source + ".DBF");
  sweep.ignored = [&](const std::string& file) {
    return file == source + ".EEL" || file == sample + ".EEL" || file == source + ".DBF" || file == source + ".CDX" ||
           file == source + ".FPT" || file == sample + ".CDX";
  };
  // A sample whose QIN file failed keeps its batch (the dialog wrote it before).
  sweep.keptWhenFailed = [&](const std::string& file) {
    return file.rfind(sample, 0) == 0 && !file.ends_with("tmp$") && file != sample + ".QIN";
  };
  sweep.failedProperly = [&]() -> std::string {
    std::string wrong;
    if (said.empty()) wrong += "nothing said; ";
    const fs::path path = File(sample + ".QIN");
    if (Said(".QIN file generation complete.") && !fs::exists(path)) wrong += "said complete without a QIN file; ";
    if (fs::exists(path) && FileBytes(path).size() % 263 != 0) wrong += "a cut QIN file; ";
    if (testing_support::TableCauses(data(), source + ".DBF") != rows) wrong += "the source batch's rows changed; ";
    // A sample batch left behind holds the sample's certificates only.
    for (const auto& [number, cause] : testing_support::TableCauses(data(), sample + ".DBF")) {
      if (number != "000005" && number != "000015") wrong += "the sample holds " + number + "; ";
    }
    wrong += LogProblem(source + ".EEL", kEarlierLog);
    if (!wrong.empty()) wrong += "said: " + said;
    return wrong;
  };
  Sweep(sweep, 10);
  for (const std::string& problem : successProblems) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace plox
