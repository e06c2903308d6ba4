// The tools' tests: fixture batches written from readable rows, the rows of a batch read back in
// certificate-number order, and a program around the tools (IToolHost) over a data folder, whose
// open, close and header dialog behave as the controller's do and record every call.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/ScriptedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/tools/clsFilterExpression.h"
#include "entry/tools/clsScanForms.h"
#include "entry/tools/clsToolHost.h"

namespace plox::tools_testing {

namespace fs = std::filesystem;

// One row of a certificate table: its stored texts by field name (fields not named stay blank).
struct Cert {
  std::map<std::string, std::string> fields;
  bool deleted = false;

  const std::string& operator[](const std::string& name) const {
    static const std::string kNone;
    const auto it = fields.find(name);
    return it == fields.end() ? kNone : it->second;
  }
  std::string Number() const { return (*this)["CERT_NMB"]; }
};

inline constexpr const char* kFixtureHeader = "S01\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n";

// A certificate table of the batch layout at `base` (no kind) with the rows, in the order given.
inline void WriteTable(const fs::path& base, const std::vector<Cert>& rows) {
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  OMNVOREL_TBL table;
  ASSERT_EQ(table.Open(code, base.string(), true), 0) << base;
  for (const Cert& row : rows) {
    ASSERT_EQ(xbase::d4appendStart(table.data, 0), 0);
    ASSERT_EQ(xbase::d4blank(table.data), 0);
    for (const auto& [name, text] : row.fields) {
      xbase::Field4* f = xbase::d4field(table.data, name);
      ASSERT_NE(f, nullptr) << name;
      if (xbase::f4type(f) == 'M') {
        xbase::f4memoAssign(f, text);
      } else {
        xbase::f4assign(f, text);
      }
    }
    ASSERT_EQ(xbase::d4append(table.data), 0);
    if (row.deleted) {
      ASSERT_EQ(xbase::d4delete(table.data), 0);
    }
  }
  ASSERT_EQ(table.Close(), 0);
}

// A batch `name` in `folder`: its certificate table, its additional-information table when rows
// are given for it, and its header file.
inline void WriteBatch(const fs::path& folder, const std::string& name, const std::vector<Cert>& main,
                       const std::optional<std::vector<Cert>>& ai = std::nullopt,
                       const std::string& header = kFixtureHeader) {
  WriteTable(folder / name, main);
  if (ai) WriteTable(folder / (name + "A"), *ai);
  if (!header.empty()) {
    ASSERT_TRUE(WriteFileAtomically(folder / (name + ".HDR"), header));
  }
}

// The live rows of a certificate table (`base` without kind), in certificate-number order (with
// `physical`, every row in the order of the file); every field's stored text (memo fields their
// text). Nothing when the table does not exist.
inline std::vector<Cert> ReadTable(const fs::path& base, bool physical = false) {
  std::vector<Cert> rows;
  if (!TableFileExists(base.string())) return rows;
  xbase::Code4 code;
  code.errorSink = [](int, const std::string&) {};
  OMNVOREL_TBL table;
  if (table.Open(code, base.string(), true) != 0) return rows;
  xbase::d4tagSelect(table.data, physical ? nullptr : table.CERT_TAG);
  for (int rc = xbase::d4top(table.data); rc == 0; rc = xbase::d4skip(table.data, 1)) {
    Cert row;
    row.deleted = xbase::d4deleted(table.data);
    for (int j = 1; j <= xbase::d4numFields(table.data); ++j) {
      xbase::Field4* f = xbase::d4fieldJ(table.data, j);
      row.fields[xbase::f4name(f)] = xbase::f4str(f);
    }
    rows.push_back(std::move(row));
  }
  table.Close();
  return rows;
}

// The six-digit numbers of rows, in order.
inline std::vector<std::string> Numbers(const std::vector<Cert>& rows) {
  std::vector<std::string> numbers;
  for (const Cert& r : rows) numbers.push_back(r.Number().substr(0, 6));
  return numbers;
}

// The files of a folder, by name.
inline std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One condition row as the dialog shows it.
struct RowSpec {
  std::string parameter, op, value, unit, logic;
};

// The conditions of up to three rows, each row's controls shown, the unit only for "Age".
inline FilterConditions Rows(const std::vector<RowSpec>& rows, const std::string& dataYear = "2009") {
  FilterConditions c;
  c.dataYear = dataYear;
  for (size_t r = 0; r < rows.size(); ++r) {
    const int k = RowStart(static_cast<int>(r));
    const std::string texts[5] = {rows[r].parameter, rows[r].op, rows[r].value, rows[r].unit, rows[r].logic};
    for (int i = 0; i < 5 && k + i < kConditionPositions; ++i) {
      c.texts[static_cast<size_t>(k + i)] = texts[i];
      c.visible[static_cast<size_t>(k + i)] = i != 3 || rows[r].parameter == "Age";
    }
  }
  return c;
}

inline std::string OperatorItem(int index) { return kOperatorItems[static_cast<size_t>(index)]; }

// The program around the tools, over one data folder.
class FakeToolHost : public IToolHost {
 public:
  explicit FakeToolHost(fs::path data) : data_(std::move(data)) {
    code_.errorSink = [](int, const std::string&) {};
  }
  ~FakeToolHost() override { FileClose(); }

  std::string DataPath() const override { return data_.string(); }
  std::string TablePath() const override { return tablePath; }
  std::string CurrentFileName() const override { return current_; }
  bool FileIsOpen() const override { return main_ && main_->IsOpen(); }

  bool FileOpen(const std::string& fileName, bool) override {
    calls.push_back("open " + fs::path(fileName).filename().string());
    if (main_) FileClose();
    const fs::path path(fileName);
    const std::optional<fs::path> found = FindFileNoCase(path.parent_path(), path.filename().string());
    if (!found) return false;
    main_ = std::make_unique<TVorelFile>(code_, found->filename().string(), found->parent_path(), kMainFile);
    if (!main_->IsOpen()) {
      main_.reset();
      return false;
    }
    main_->SelectTag(1);
    const std::string stem = found->stem().string();
    if (std::optional<fs::path> ai = FindFileNoCase(found->parent_path(), stem + "A.DBF")) {
      ai_ = std::make_unique<TVorelFile>(code_, ai->filename().string(), found->parent_path(), kMainFile);
      if (ai_->IsOpen()) ai_->SelectTag(1);
    } else {
      ai_ = std::make_unique<TVorelFile>(code_, found->parent_path(), kMainFile);
    }
    header = main_->Header();
    current_ = fileName;
    return true;
  }
  bool FileClose() override {
    if (main_) calls.push_back("close");
    if (main_) {
      EXPECT_EQ(main_->Close(), 0);
    }
    if (ai_) {
      EXPECT_EQ(ai_->Close(), 0);
    }
    main_.reset();
    ai_.reset();
    current_.clear();
    header.Clear();
    return true;
  }
  bool EditHeaderInformation(bool) override {
    calls.push_back("header");
    headersShown.push_back(header);
    bool ok = true;
    if (!headerAnswers.empty()) {
      ok = headerAnswers.front();
      headerAnswers.pop_front();
    }
    if (ok && main_ && main_->HeaderFile() != nullptr) {
      if (editHeader) editHeader(header);
      main_->Header() = header;
      ok = main_->HeaderFile()->Write();
    }
    return ok;
  }
  HeaderRecord& HeaderCopy() override { return header; }
  TVorelFile* MainFile() override { return main_.get(); }
  TVorelFile* AIFile() override { return ai_.get(); }
  CertRecord& HandOverRecord() override { return handOver; }
  int32_t AIBackgroundColor() const override { return aiColor; }
  bool BatchMode() const override { return batchMode; }
  std::optional<fs::path> StateTablePath() const override { return stateTable; }
  bool ViewReportFile(const std::string& path) override {
    if (!fs::exists(path)) {
      ShowMessage("The File:" + path + ", could not be found.");
      return false;
    }
    viewed.push_back(path);
    return true;
  }
  IScanFormFactory* CertificateForms() override { return forms; }
  IScanSpeller* Speller() override { return speller; }
  LocalClock Clock() const override { return clock; }
  void UpdateCaption(const std::string& name) override { captions.push_back(name); }
  void SetMenuState(int state) override { menuStates.push_back(state); }
  bool ProcessingMultiple() const override { return processingMultiple; }
  int MultiFileIndex() const override { return multiIndex; }
  int MultiFileCount() const override { return multiCount; }
  void LogAction(const std::string& text) override { logged.push_back(text); }

  HeaderRecord header;
  std::string tablePath;
  CertRecord handOver;
  int32_t aiColor = 7629762;
  bool batchMode = false;
  std::optional<fs::path> stateTable;
  std::vector<std::string> viewed;  // the reports shown through ViewReportFile
  std::vector<std::string> logged;  // the action-log lines
  IScanFormFactory* forms = nullptr;
  IScanSpeller* speller = nullptr;
  LocalClock clock = [] { return LocalDateTime{2010, 3, 7, 14, 5, 9}; };
  bool processingMultiple = false;
  int multiIndex = 0;
  int multiCount = 0;
  std::deque<bool> headerAnswers;                  // the header dialog's answers (OK when none left)
  std::function<void(HeaderRecord&)> editHeader;   // what the operator types into it
  std::vector<HeaderRecord> headersShown;
  std::vector<std::string> captions;
  std::vector<int> menuStates;
  std::vector<std::string> calls;

 private:
  fs::path data_;
  xbase::Code4 code_;
  std::unique_ptr<TVorelFile> main_;
  std::unique_ptr<TVorelFile> ai_;
  std::string current_;
};

// A data folder, scripted boxes and shared dialogs, and the program around the tools.
class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { TVorelFile::SetHeaderStateLookup(HeaderStateLookup{false, ""}); }
  void TearDown() override { TVorelFile::SetHeaderStateLookup(HeaderStateLookup{}); }

  fs::path data() const { return dir.path(); }
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  // The name dialog answers OK with each name in turn.
  void Names(std::initializer_list<const char*> names) {
    for (const char* n : names) shared.newFileAnswers.push_back({mrOk, n});
  }
  // Every question of a run answered Yes, unless planned otherwise.
  void AnswerYes(const std::string& start) { dialogs.answers[start] = {mrYes}; }
  void AnswerNo(const std::string& start) { dialogs.answers[start] = {mrNo}; }

  TestFolder dir;
  testing_support::ScriptedDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
  FakeToolHost host{dir.path()};
};

}  // namespace plox::tools_testing
