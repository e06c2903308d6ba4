// Fixtures of the certificate form's tests: a host over a small batch made by the table layer in
// a test folder, a window whose modal run plays a script, and certificates written as text.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/base/ScriptedDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "entry/certificate/CertFormHost.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"

namespace plox::cert_testing {

namespace fs = std::filesystem;

inline constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";

// A window that records what the form asks of it; its modal run plays the script (each step
// gets the form) and, when the form is still open at the end, closes it as the window's close
// button does.
class ScriptedView : public ICertFormView {
 public:
  using Step = std::function<void(TEditBrowseCert&)>;
  ScriptedView(TEditBrowseCert& form, std::vector<std::string>& events, std::deque<Step>& script)
      : form_(form), events_(events), script_(script) {}
  void ShowModal() override {
    events_.push_back("modal " + form_.Text(kCertVal));
    while (!closed_ && !script_.empty()) {
      Step step = std::move(script_.front());
      script_.pop_front();
      step(form_);
    }
    if (!closed_) form_.Close();
  }
  void ShowNonBlocking() override { events_.push_back("show " + form_.Text(kCertVal)); }
  void Hide() override { events_.push_back("hide"); }
  void ShowAgain() override { events_.push_back("show again"); }
  void Close() override {
    closed_ = true;
    events_.push_back("close");
  }
  Rect Bounds() const override { return bounds_; }
  void SetBounds(const Rect& bounds) override { bounds_ = bounds; }
  void Refresh() override { ++refreshes; }

  int refreshes = 0;

 private:
  TEditBrowseCert& form_;
  std::vector<std::string>& events_;
  std::deque<Step>& script_;
  bool closed_ = false;
  Rect bounds_;
};

// The program around the form, over a batch in a test folder.
class FakeCertHost : public ICertFormHost {
 public:
  explicit FakeCertHost(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_ / "Tables");
    WriteFileAtomically(folder_ / "Tables" / "States03.txt", kStates);
    tablePath = (folder_ / "Tables").string();
    programFolder = folder_;
  }
  ~FakeCertHost() override {
    if (ai) ai->Close();
    if (main) main->Close();
    TVorelFile::SetHeaderStateLookup({});
  }

  // Opens (creating when missing) the batch's main table, and its additional-information table
  // when `withAI` (else an object that opens nothing).
  void OpenBatch(const std::string& name = "TESTBAT.DBF", bool withAI = false) {
    // The batch header completes its state codes from the state table of the table folder.
    TVorelFile::SetHeaderStateLookup(HeaderStateLookup{true, tablePath});
    main = std::make_unique<TVorelFile>(code, name, folder_, kMainFile);
    ASSERT_TRUE(main->IsOpen());
    main->SelectTag(1);
    const std::string stem = name.substr(0, name.find('.'));
    aiFileName = stem + "A.DBF";
    if (withAI) {
      ai = std::make_unique<TVorelFile>(code, aiFileName, folder_, kMainFile);
      ASSERT_TRUE(ai->IsOpen());
      ai->SelectTag(1);
    } else {
      ai = std::make_unique<TVorelFile>(code, folder_, kMainFile);
    }
    fileName = name;
  }

  TVorelFile* MainFile() override { return main.get(); }
  TVorelFile* AIFile() override { return ai.get(); }
  std::string AIFileName() const override { return aiFileName; }
  std::string CurrentFileName() const override { return fileName; }
  CertRecord& HandOverRecord() override { return handOver; }
  TEditBrowseCert* EntryForm() override { return entryForm; }
  std::string TablePath() const override { return tablePath; }
  fs::path ProgramFolder() const override { return programFolder; }
  int32_t AIBackgroundColor() const override { return aiColor; }
  bool CoderStatActive() const override { return coderStatActive; }
  void RecordCoderStatistics(int32_t start, int32_t count) override { periods.emplace_back(start, count); }
  void SetMenuState(int state) override { menuStates.push_back(state); }
  Rect EntryFormBounds() const override { return bounds; }
  void RememberEntryFormBounds(const Rect& b) override { bounds = b; }
  ScreenSize Screen() const override { return screen; }
  void SetBusyCursor(bool busy) override { busyCalls.push_back(busy); }
  void ShowHelp(int context) override { helpContexts.push_back(context); }
  bool FunctionKeyCardVisible() const override { return keyCardVisible; }
  void CloseFunctionKeyCard() override { ++keyCardClosed; }
  void PrintCertificate(const CertRecord& record) override { printed.push_back(record); }
  LocalClock Clock() const override {
    return [this] { return now; };
  }
  std::unique_ptr<ICertFormView> MakeView(TEditBrowseCert& form) override {
    if (!withWindow) return nullptr;
    if (viewFactory) return viewFactory(form);
    auto view = std::make_unique<ScriptedView>(form, events, script);
    lastView = view.get();
    return view;
  }

  xbase::Code4 code;
  std::unique_ptr<TVorelFile> main;
  std::unique_ptr<TVorelFile> ai;
  CertRecord handOver;
  TEditBrowseCert* entryForm = nullptr;
  std::string aiFileName;
  std::string fileName;
  std::string tablePath;
  fs::path programFolder;
  int32_t aiColor = 7629762;
  bool coderStatActive = false;
  std::vector<std::pair<int32_t, int32_t>> periods;
  std::vector<int> menuStates;
  Rect bounds;
  ScreenSize screen;
  std::vector<bool> busyCalls;
  std::vector<int> helpContexts;
  bool keyCardVisible = false;
  int keyCardClosed = 0;
  std::vector<CertRecord> printed;
  LocalDateTime now{2010, 3, 18, 14, 7, 45};
  bool withWindow = true;
  // Another window than the scripted one (the Qt form).
  std::function<std::unique_ptr<ICertFormView>(TEditBrowseCert&)> viewFactory;
  std::vector<std::string> events;
  std::deque<ScriptedView::Step> script;
  ScriptedView* lastView = nullptr;

 private:
  fs::path folder_;
};

// A certificate with every required field: number, sex, date of death, age and unit.
inline CertRecord Certificate(std::string_view number, std::string_view line1a = "CARDIAC ARREST") {
  CertRecord r;
  r.certNumber = number;
  r.sex = "F";
  r.dateOfDeath = "05/14/2003";
  r.age = "45";
  r.ageUnit = "YEARS";
  r.lines[0].text = line1a;
  return r;
}

// Types a text into a control through the key entry point: the control entered, its text
// emptied, then each character as a key.
inline void TypeText(TEditBrowseCert& form, CertControl control, const std::string& text) {
  form.Model().SetFocus(control);
  form.Model().SetText(control, {});
  for (char ch : text) form.KeyDown(static_cast<unsigned char>(ch), {}, ch);
}

// The required fields of a new certificate typed in: number, sex, date of death, age and unit.
inline void TypeRequiredFields(TEditBrowseCert& form, const std::string& number) {
  TypeText(form, kCertVal, number);
  TypeText(form, kSexVal, "M");
  TypeText(form, kDODVal, "0303");
  TypeText(form, kAgeVal, "70");
  TypeText(form, kUnitVal, "YEARS");
}

// The sample dictionary (for the place-of-injury classification), a host over a test folder,
// the recorded dialogs and the batch header copy.
class CertFormTest : public ::testing::Test {
 protected:
  CertFormTest() : host(dir.path()) {
    close_dictionary_tables();
    set_dictionary_row_source(std::make_shared<TextTableRowSource>());
    set_table_folder(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables");
    current_header_copy.Clear();
    current_header_copy.dataYear = "2003";
    current_header_copy.alphaState = "ZA";
  }
  ~CertFormTest() override {
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
    set_table_folder({});
    current_header_copy.Clear();
  }

  // The rows of the main table in certificate-number order.
  std::vector<CertRecord> Rows(TVorelFile& file) {
    std::vector<CertRecord> rows;
    if (file.Count(kCountLive) == 0) return rows;
    CertRecord r;
    file.First(r);
    rows.push_back(r);
    while (file.Next(r) == 0) rows.push_back(r);
    return rows;
  }
  void Append(const CertRecord& r) { ASSERT_EQ(host.main->Append(r), 0); }

  TestFolder dir;
  testing_support::ScriptedDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  FakeCertHost host;
};

}  // namespace plox::cert_testing
