// The program around the certificate form for its tests and its fuzz target: a host over a
// small batch made by the table layer in a folder, and a window whose modal run plays a script.
#pragma once

#include <deque>
#include <filesystem>
#include <stdexcept>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "entry/certificate/CertDialog.h"
#include "entry/certificate/CertFieldSeams.h"
#include "entry/certificate/CertFormHost.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/certificate/clsExternCList.h"
#include "entry/certificate/clsR88Text.h"

namespace plox::cert_testing {

namespace fs = std::filesystem;

inline constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";

// The key-down code of the key that types `ch` (letters and digits their own, the blank, the
// punctuation row as the platform numbers it); 0 for a character of no key of its own.
inline int VirtualKeyOf(char ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') return ch;
  switch (ch) {
    case ';': case ':': return 0xBA;
    case '=': case '+': return 0xBB;
    case ',': case '<': return 0xBC;
    case '-': case '_': return 0xBD;
    case '.': case '>': return 0xBE;
    case '/': case '?': return 0xBF;
    case '`': case '~': return 0xC0;
    case '[': case '{': return 0xDB;
    case '\\': case '|': return 0xDC;
    case ']': case '}': return 0xDD;
    case '\'': case '"': return 0xDE;
    default: return 0;
  }
}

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
  void Activate() override { events_.push_back("activate"); }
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

// Pickers that answer from a script: each run takes the next answer planned for its kind (a line,
// or nothing for Cancel); a kind with none left cancels. Every run is recorded.
class ScriptedPickers : public ICertPickers {
 public:
  std::optional<std::string> RunPicker(CertPickerKind kind, TEditBrowseCert&) override {
    runs.push_back(kind);
    auto& planned = answers[kind];
    if (planned.empty()) return std::nullopt;
    std::optional<std::string> answer = planned.front();
    planned.pop_front();
    return answer;
  }
  std::map<CertPickerKind, std::deque<std::optional<std::string>>> answers;
  std::vector<CertPickerKind> runs;
};

// A spelling checker whose answers come from a function (the text upper-cased and trimmed by
// default); every check is recorded with its arguments.
class ScriptedSpeller : public ICertSpeller {
 public:
  struct Call {
    std::string text;
    bool dialogAllowed;
    size_t maxLength;
  };
  bool CanSpell() override { return canSpell; }
  bool CheckText(const std::string& text, TEditBrowseCert&, bool dialogAllowed, size_t maxLength) override {
    calls.push_back({text, dialogAllowed, maxLength});
    if (correct) {
      result = correct(text);
    } else {
      result = trim(text);
      for (char& c : result) c = UpperAnsi(c);
    }
    return !text.empty();
  }
  std::string ResultText() override { return result; }
  bool canSpell = true;
  std::function<std::string(const std::string&)> correct;
  std::vector<Call> calls;
  std::string result;
};

// A dialog window whose modal run plays the steps planned for it, in turn; each gets the dialog.
// When the steps end with the dialog still open, the run ends (the dialog then cancels).
template <class Dialog>
class ScriptedDialogView : public ICertDialogView {
 public:
  using Step = std::function<void(Dialog&)>;
  ScriptedDialogView(Dialog& dialog, std::deque<Step>& steps) : dialog_(dialog), steps_(steps) {}
  void ShowModal() override {
    while (!closed_ && !steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step(dialog_);
    }
  }
  void Close() override { closed_ = true; }
  void Refresh() override {}

 private:
  Dialog& dialog_;
  std::deque<Step>& steps_;
  bool closed_ = false;
};

// Keys for a dialog's script: a text typed, then a key.
template <class Dialog>
std::function<void(Dialog&)> TypeInto(std::string text, int key = 0) {
  return [text, key](Dialog& d) {
    for (char ch : text) d.KeyDown(static_cast<unsigned char>(UpperAnsi(ch)), {}, ch);
    if (key == vk::Return) d.KeyDown(vk::Return, {}, '\r');
    if (key == vk::Escape) d.KeyDown(vk::Escape, {}, 0x1B);
  };
}

// The program around the form, over a batch in a test folder.
class FakeCertHost : public ICertFormHost {
 public:
  explicit FakeCertHost(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_ / "Tables");
    if (!WriteFileAtomically(folder_ / "Tables" / "States03.txt", kStates))
      throw std::runtime_error("the state table of the test could not be written");
    tablePath = (folder_ / "Tables").string();
    programFolder = folder_;
  }
  ~FakeCertHost() override {
    CloseBatch();
    TVorelFile::SetHeaderStateLookup({});
  }

  // Opens (creating when missing) the batch's main table, and its additional-information table
  // when `withAI` (else an object that opens nothing).
  // False when a table could not be opened.
  bool OpenBatch(const std::string& name = "TESTBAT.DBF", bool withAI = false) {
    // The batch header completes its state codes from the state table of the table folder.
    TVorelFile::SetHeaderStateLookup(HeaderStateLookup{true, tablePath});
    main = std::make_unique<TVorelFile>(code, name, folder_, kMainFile);
    if (!main->IsOpen()) return false;
    main->SelectTag(1);
    const std::string stem = name.substr(0, name.find('.'));
    aiFileName = stem + "A.DBF";
    if (withAI) {
      ai = std::make_unique<TVorelFile>(code, aiFileName, folder_, kMainFile);
      if (!ai->IsOpen()) return false;
      ai->SelectTag(1);
    } else {
      ai = std::make_unique<TVorelFile>(code, folder_, kMainFile);
    }
    fileName = name;
    return true;
  }
  // False when a table could not be written to its end as it closed.
  bool CloseBatch() {
    const bool aiWritten = !ai || ai->Close() == 0;
    const bool mainWritten = !main || main->Close() == 0;
    ai.reset();
    main.reset();
    return aiWritten && mainWritten;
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
  void CloseFunctionKeyCard() override {
    ++keyCardClosed;
    keyCardVisible = false;
  }
  void ShowFunctionKeyCard() override {
    ++keyCardShown;
    keyCardVisible = true;
  }
  std::optional<std::string> FindCertificate() override {
    ++searches;
    if (foundNumbers.empty()) return std::nullopt;
    std::optional<std::string> found = foundNumbers.front();
    foundNumbers.pop_front();
    return found;
  }
  void ShowProcessedOutput(const CertRecord& record) override { processedShown.push_back(record); }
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
  ICertPickers* Pickers() override {
    if (!withPickers) return nullptr;
    return realPickers != nullptr ? realPickers : &pickers;
  }
  ICertSpeller* Speller() override {
    if (!withSpeller) return nullptr;
    return realSpeller != nullptr ? realSpeller : &speller;
  }
  std::unique_ptr<ICertDialogView> MakeExternCListView(TExternCList& picker) override {
    ++externCListRuns;
    if (externCListFactory) return externCListFactory(picker);
    return std::make_unique<ScriptedDialogView<TExternCList>>(picker, externCListScript);
  }
  std::unique_ptr<ICertDialogView> MakeR88TextView(TR88Text& box) override {
    ++r88TextRuns;
    r88TextLengths.push_back(box.MaxLength());
    if (r88TextFactory) return r88TextFactory(box);
    return std::make_unique<ScriptedDialogView<TR88Text>>(box, r88TextScript);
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
  int keyCardShown = 0;
  // The search dialog's answers in turn (nothing: the coder left it with Esc).
  std::deque<std::optional<std::string>> foundNumbers;
  int searches = 0;
  std::vector<CertRecord> processedShown;
  std::vector<CertRecord> printed;
  LocalDateTime now{2010, 3, 18, 14, 7, 45};
  bool withWindow = true;
  // Another window than the scripted one (the Qt form).
  std::function<std::unique_ptr<ICertFormView>(TEditBrowseCert&)> viewFactory;
  std::vector<std::string> events;
  std::deque<ScriptedView::Step> script;
  ScriptedView* lastView = nullptr;
  // The pickers, the spelling checker and the windows of the form's own dialogs.
  ScriptedPickers pickers;
  bool withPickers = true;
  ScriptedSpeller speller;
  bool withSpeller = true;
  // The program's own pickers and checker in place of the scripted ones (not owned).
  ICertPickers* realPickers = nullptr;
  ICertSpeller* realSpeller = nullptr;
  std::deque<ScriptedDialogView<TExternCList>::Step> externCListScript;
  std::deque<ScriptedDialogView<TR88Text>::Step> r88TextScript;
  int externCListRuns = 0;
  int r88TextRuns = 0;
  std::vector<int> r88TextLengths;
  std::function<std::unique_ptr<ICertDialogView>(TExternCList&)> externCListFactory;
  std::function<std::unique_ptr<ICertDialogView>(TR88Text&)> r88TextFactory;

 private:
  fs::path folder_;
};

}  // namespace plox::cert_testing
