// The listings' tests: a fixture batch with an additional-information table, fixture ERN and BBD
// rows, a scripted progress form, and scripted certificate forms and spelling checker.
#pragma once

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/base/FakeProgressView.h"
#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/clsScanForms.h"
#include "entry/tools/tools_test_support.h"

namespace plox::tools_testing {

class ScriptedScanForms;

// A form that records what the scan does with it; its modal run calls the factory's `onShow`.
class ScriptedScanForm : public IScanForm {
 public:
  ScriptedScanForm(ScriptedScanForms& owner, std::string number) : owner_(owner), number_(std::move(number)), held_(number_) {}
  ~ScriptedScanForm() override;
  void SetEditMode(TVorelFile& file) override;
  void ShowRecordPosition(long position, bool recount) override;
  void MakeAIScreen(int32_t panelColor) override;
  std::string Caption() const override { return caption_; }
  void ShowModal() override;
  std::string CertNumber() const override { return held_; }
  bool Visible() const override { return visible_; }
  void Hide() override;
  TEditBrowseCert* EntryForm() override { return nullptr; }

  const std::string& Number() const { return number_; }
  TVorelFile* File() const { return file_; }
  void Hold(std::string number) { held_ = std::move(number); }
  void ShowBehindDialog() { visible_ = true; }

 private:
  ScriptedScanForms& owner_;
  std::string number_;
  std::string held_;
  std::string caption_;
  TVorelFile* file_ = nullptr;
  bool visible_ = false;
};

class ScriptedScanForms : public IScanFormFactory {
 public:
  std::unique_ptr<IScanForm> OpenScanForm(const std::string& certNumber) override {
    log.push_back("open " + certNumber);
    auto form = std::make_unique<ScriptedScanForm>(*this, certNumber);
    current = form.get();
    return form;
  }
  std::vector<std::string> log;
  std::function<void(ScriptedScanForm&)> onShow;
  ScriptedScanForm* current = nullptr;
};

inline ScriptedScanForm::~ScriptedScanForm() {
  owner_.log.push_back("free " + number_);
  if (owner_.current == this) owner_.current = nullptr;
}
inline void ScriptedScanForm::SetEditMode(TVorelFile& file) {
  file_ = &file;
  caption_ = "Edit Certificates: " + file.TablePath().string();
  owner_.log.push_back("edit " + number_ + " on " + file.FileName());
}
inline void ScriptedScanForm::ShowRecordPosition(long position, bool recount) {
  owner_.log.push_back("position " + std::to_string(position) + (recount ? " recount" : ""));
}
inline void ScriptedScanForm::MakeAIScreen(int32_t panelColor) {
  caption_ += kAIScreenCaptionSuffix;
  owner_.log.push_back("AI screen " + std::to_string(panelColor));
}
inline void ScriptedScanForm::ShowModal() {
  owner_.log.push_back("show " + number_);
  if (owner_.onShow) owner_.onShow(*this);
}
inline void ScriptedScanForm::Hide() {
  visible_ = false;
  owner_.log.push_back("hide " + number_);
}

// A checker that upper-cases each text and replaces the words it was told; a replaced word
// counts as a dialog shown. In mode 0 a form of a certificate listed in `withAI` gets
// "AIFlagIsTrue" for an unknown word instead.
class ScriptedScanSpeller : public IScanSpeller {
 public:
  bool CanSpell() override { return canSpell; }
  std::string CheckText(IScanForm& form, const std::string& text, int mode, size_t width) override {
    checked.push_back(text + "|" + std::to_string(mode) + "|" + std::to_string(width));
    std::string out;
    for (char c : text) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    for (const auto& [word, correction] : corrections) {
      const size_t at = out.find(word);
      if (at == std::string::npos) continue;
      if (mode == 0 && withAI.count(form.CertNumber()) != 0) return out.replace(at, word.size(), "AIFlagIsTrue");
      static_cast<ScriptedScanForm&>(form).ShowBehindDialog();
      out.replace(at, word.size(), correction);
      shown = true;
    }
    return out;
  }
  bool TakeDialogShown() override {
    const bool was = shown;
    shown = false;
    return was;
  }
  bool canSpell = true;
  std::map<std::string, std::string> corrections;
  std::set<std::string> withAI;
  std::vector<std::string> checked;
  bool shown = false;
};

inline constexpr const char* kBatch = "LISTBAT";

// A tools test over a batch "LISTBAT" of the data folder, the dictionary read from fixture rows,
// the state table in the table folder, and the scripted progress form.
class ListingsTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    close_dictionary_tables();
    rows = std::make_shared<MemoryRowSource>();
    set_dictionary_row_source(rows);
    tables.emplace();
    set_table_folder(tables->path());
    ASSERT_TRUE(WriteFileAtomically(tables->path() / "States03.txt", "ZA,Zanzia,01,01\r\n"));
    host.stateTable = tables->path() / "States03.txt";
    host.tablePath = tables->path().string();
    rows->SetRows(DictTable::ERN, {{"123456", "ACUTE MYOCARDIAL INFARCTION"},
                                   {"234567", "CORONARY ARTERY DISEASE"},
                                   {"345678", "HYPERTENSION"},
                                   {"777777", "KALA AZAR"},
                                   {"888888", "HIV DISEASE"},
                                   {"555555", "DEPRESSION"}});
    // ERN, ATTRIB, QRYLEVEL, KEYTXT (key texts without blanks)
    rows->SetRows(DictTable::BBD, {{"777777", "0", "1", "KALAAZAR"},
                                   {"888888", "0", "64", "HIVDISEASE"},
                                   {"555555", "0", "16388", "DEPRESSION"},
                                   {"345678", "0", "0", "HYPERTENSION"}});
  }
  void TearDown() override {
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
    set_table_folder({});
    ToolsTest::TearDown();
  }

  // The fixture batch, opened.
  void OpenBatch(const std::vector<Cert>& main, const std::optional<std::vector<Cert>>& ai = std::nullopt) {
    WriteBatch(data(), kBatch, main, ai);
    ASSERT_TRUE(host.FileOpen(Path(std::string(kBatch) + ".DBF"), true));
    host.calls.clear();
  }
  // A report beside the batch, its CR LF read as "\n".
  std::string Report(const std::string& kind) const {
    std::string bytes;
    if (!ReadWholeFile(dir.path() / (std::string(kBatch) + kind), bytes)) return "<missing>";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      text.push_back(bytes[i]);
    }
    return text;
  }
  // The rows of the batch's main table (or its additional-information table, "A") as stored,
  // the batch closed first.
  std::vector<Cert> Stored(const std::string& suffix = "") {
    host.FileClose();
    std::vector<Cert> rows = ReadTable(data() / (std::string(kBatch) + suffix));
    for (Cert& row : rows) {
      for (auto& field : row.fields) field.second = trim_right(field.second);
    }
    return rows;
  }
  std::string ReportPathText(const std::string& kind) const { return (dir.path() / (std::string(kBatch) + kind)).string(); }
  std::string BatchFile() const { return Path(std::string(kBatch) + ".DBF"); }

  std::shared_ptr<MemoryRowSource> rows;
  std::optional<TestFolder> tables;
  FakeProgress progress;
  TEntityDecoder entries;
  TListings listings{host, entries};
};

}  // namespace plox::tools_testing
