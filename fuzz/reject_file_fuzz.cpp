// Reader: entry/tools/clsUtilsVorel.cpp entry/tools/clsReportViewer.cpp common/tables/clsVorelTables.cpp
// Arbitrary bytes as a reject file of each kind (.VRJ, QIN, .QRJ), read as the reject database
// reads it and run through the reject database over a small batch whose numbers begin one
// another (000001, 000012, 000123, 001234). Every entry holds at most its columns; blank lines
// give none; and the count the run asks about is exactly the entries whose whole six-character
// number the batch holds, of the batch's state and (but for .QRJ) its data year: a partial
// number finds nothing. The count question is answered No, so nothing is written. The same bytes
// go through the rejects printout over the batch, whose print question is answered No. Then the
// run again with every question answered Yes and the new batch named REJ0001: when the file
// lists a certificate of the batch, the new batch holds exactly the listed certificates (and the
// additional information of those that have it), else no batch is made.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/access.h"
#include "entry/tools/clsReportViewer.h"
#include "entry/tools/clsToolHost.h"
#include "entry/tools/clsUtilsVorel.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

const std::set<std::string> kNumbers = {"000001", "000012", "000123", "001234"};

// The batch and its header (data year 2009, state ZA), made once.
const fs::path& Batch() {
  static const fs::path folder = [] {
    const fs::path f = fuzzing::FreshFolder("batch");
    xbase::Code4 code;
    code.errorSink = [](int, const std::string&) {};
    OMNVOREL_TBL table;
    table.Open(code, (f / "SRC0001").string(), true);
    for (const std::string& n : kNumbers) {
      xbase::d4appendStart(table.data, 0);
      xbase::d4blank(table.data);
      xbase::f4assign(table.CERT_NMB, n);
      xbase::d4append(table.data);
    }
    table.Close();
    // Additional information for two of them.
    OMNVOREL_TBL additional;
    additional.Open(code, (f / "SRC0001A").string(), true);
    for (const char* n : {"000012", "001234"}) {
      xbase::d4appendStart(additional.data, 0);
      xbase::d4blank(additional.data);
      xbase::f4assign(additional.CERT_NMB, n);
      xbase::d4append(additional.data);
    }
    additional.Close();
    fuzzing::WriteBytes(f / "SRC0001.HDR", "S01\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
    // The printout decodes through the dictionary's entity-number table, which the table layer
    // makes empty where it is missing: in the batch folder, not wherever the run stands.
    set_table_folder(f);
    return f;
  }();
  return folder;
}

class NoProgram : public IToolHost {
 public:
  // With `accept`, the new batch opens and its header dialog is accepted.
  explicit NoProgram(bool accept = false) : accept_(accept) {}
  std::string DataPath() const override { return Batch().string(); }
  // The table folder is the batch folder here.
  std::string TablePath() const override { return Batch().string(); }
  std::string CurrentFileName() const override { return {}; }
  bool FileIsOpen() const override { return false; }
  bool FileOpen(const std::string&, bool) override { return accept_; }
  bool FileClose() override { return true; }
  bool EditHeaderInformation(bool) override { return accept_; }
  HeaderRecord& HeaderCopy() override { return header_; }
  TVorelFile* MainFile() override { return nullptr; }
  TVorelFile* AIFile() override { return nullptr; }
  CertRecord& HandOverRecord() override { return record_; }
  int32_t AIBackgroundColor() const override { return 0; }
  bool BatchMode() const override { return true; }
  std::optional<std::filesystem::path> StateTablePath() const override { return std::nullopt; }
  bool ViewReportFile(const std::string&) override { return true; }
  IScanFormFactory* CertificateForms() override { return nullptr; }
  IScanSpeller* Speller() override { return nullptr; }
  LocalClock Clock() const override {
    return [] { return LocalDateTime{2009, 3, 14, 10, 30, 0}; };
  }
  void UpdateCaption(const std::string&) override {}
  void SetMenuState(int) override {}
  bool ProcessingMultiple() const override { return false; }
  int MultiFileIndex() const override { return 0; }
  int MultiFileCount() const override { return 0; }

 private:
  bool accept_ = false;
  HeaderRecord header_;
  CertRecord record_;
};

// The live certificate numbers of a table of the batch folder; nothing when it is missing.
std::set<std::string> Numbers(const std::string& table) {
  std::set<std::string> numbers;
  if (!fs::exists(Batch() / table)) return numbers;
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  TVorelFile file(code, table, Batch(), kMainFileQuiet);
  if (!file.IsOpen()) return numbers;
  file.SelectTag(1);
  if (file.Count(kCountLive) == 0) return numbers;
  CertRecord record;
  for (int rc = file.First(record); rc == 0; rc = file.Next(record)) numbers.insert(record.certNumber.Str());
  return numbers;
}

// Records the texts shown and answers No (or Yes) to every question.
class Recorder : public IUserDialogs {
 public:
  explicit Recorder(int answer = mrNo) : answer_(answer) {}
  int Ask(const DialogRequest& request) override {
    texts.push_back(request.text);
    return answer_;
  }
  int answer_;
  void ShowBusy(const std::string&, const std::string&) override {}
  void HideBusy() override {}
  std::vector<std::string> texts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"RUN.VRJ", "RUN.QIN", "run.qrj"}) {
    const RejectFileKind kind = RejectFileKindOf(name);
    const std::vector<RejectEntry> entries = ReadRejectEntries(bytes, kind);
    size_t expected = 0;
    for (const RejectEntry& e : entries) {
      FUZZ_REQUIRE(e.certNumber.size() <= 6 && e.state.size() <= 2 && e.dataYear.size() <= 4);
      if (kind == RejectFileKind::Qrj) FUZZ_REQUIRE(e.dataYear.empty());
      const bool year = kind == RejectFileKind::Qrj || e.dataYear == "2009";
      if (year && e.state == "ZA" && kNumbers.count(e.certNumber) != 0) ++expected;
    }

    fuzzing::WriteBytes(Batch() / name, bytes);
    Recorder dialogs;
    ScopedUserDialogs scoped(dialogs);
    NoProgram host;
    TUtilsVOREL utils(host);
    utils.SourceFileName = (Batch() / "SRC0001.DBF").string();
    FUZZ_REQUIRE(utils.GenerateRejectDatabase((Batch() / name).string()) == 0);
    FUZZ_REQUIRE(dialogs.texts.size() == 1);
    if (expected == 0) {
      FUZZ_REQUIRE(dialogs.texts[0] == kNoRejectsMessage);
    } else if (expected == 1) {
      FUZZ_REQUIRE(dialogs.texts[0] == kOneRejectQuestion);
    } else {
      FUZZ_REQUIRE(dialogs.texts[0] == std::to_string(expected) + kRejectsQuestionSuffix);
    }

    // The printout of the listed certificates: found by their whole numbers, asked about, not
    // printed.
    {
      xbase::Code4 code;
      code.errorSink = [](int, const std::string&) {};
      TVorelFile file(code, "SRC0001.DBF", Batch(), kMainFileQuiet);
      FUZZ_REQUIRE(file.IsOpen());
      file.SelectTag(1);
      CertRecord working;
      TReportViewer viewer(host, working, file);
      dialogs.texts.clear();
      FUZZ_REQUIRE(!viewer.PrintRejects((Batch() / name).string()));
      for (const std::string& text : dialogs.texts) FUZZ_REQUIRE(text.find("could not") == std::string::npos);
    }
    // The copy into a new batch.
    {
      std::set<std::string> listed;
      std::set<std::string> listedAI;
      for (const RejectEntry& e : entries) {
        const bool year = kind == RejectFileKind::Qrj || e.dataYear == "2009";
        if (!year || e.state != "ZA" || kNumbers.count(e.certNumber) == 0) continue;
        listed.insert(e.certNumber);
        if (e.certNumber == "000012" || e.certNumber == "001234") listedAI.insert(e.certNumber);
      }
      Recorder yes(mrYes);
      ScopedUserDialogs scopedYes(yes);
      FakeSharedDialogs shared;
      ScopedSharedDialogs scopedShared(shared);
      shared.newFileAnswers.push_back({mrOk, "rej0001"});
      NoProgram accepting(true);
      TUtilsVOREL copy(accepting);
      copy.SourceFileName = (Batch() / "SRC0001.DBF").string();
      const int made = copy.GenerateRejectDatabase((Batch() / name).string());
      FUZZ_REQUIRE(made == (listed.empty() ? 0 : 1));
      FUZZ_REQUIRE(Numbers("REJ0001.DBF") == listed);
      FUZZ_REQUIRE(Numbers("REJ0001A.DBF") == listedAI);
      for (const auto& entry : fs::directory_iterator(Batch())) {
        if (entry.path().filename().string().rfind("REJ0001", 0) == 0) fs::remove(entry.path());
      }
    }
    fs::remove(Batch() / name);
  }
  return 0;
}
