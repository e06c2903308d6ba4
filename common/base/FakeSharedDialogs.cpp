#include "common/base/FakeSharedDialogs.h"

namespace plox {

namespace {

class FakeUtilities : public IUtilities {
 public:
  explicit FakeUtilities(FakeSharedDialogs& owner) : owner_(owner) {}
  bool ExecuteOpenDialog(TFileCmDlgInfo& info) override {
    owner_.openRequests.push_back(info);
    if (owner_.openAnswers.empty()) return false;
    std::optional<std::string> answer = owner_.openAnswers.front();
    owner_.openAnswers.pop_front();
    if (!answer) return false;
    info.FileName = *answer;
    return true;
  }

 private:
  FakeSharedDialogs& owner_;
};

class FakeOptionsDlg : public IOptionsDlg {
 public:
  FakeOptionsDlg(FakeSharedDialogs& owner, size_t index) : owner_(owner), index_(index) {}
  void SetProgram(const std::string& section) override { Shown().program = section; }
  void SetDataPathEnabled(bool enabled) override { Shown().dataPathEnabled = enabled; }
  void SetDataPath(const std::string& v) override { Filled().dataPath = v; }
  void SetTablePath(const std::string& v) override { Filled().tablePath = v; }
  void SetBackupPath(const std::string& v) override { Filled().backupPath = v; }
  void SetQdwPath(const std::string& v) override { Filled().qdwPath = v; }
  void SetDictionaryActive(bool v) override { Filled().dictionaryActive = v; }
  void SetCoderStatActive(bool v) override { Filled().coderStatActive = v; }
  void SetUseAliasLookup(bool v) override { Filled().useAliasLookup = v; }
  void SetAIBackgroundColor(int32_t v) override { Filled().aiBackgroundColor = v; }
  void SetMultipleCauseActive(bool v) override { Filled().multipleCauseActive = v; }
  std::string GetDataPath() const override { return current_.dataPath; }
  std::string GetTablePath() const override { return current_.tablePath; }
  std::string GetBackupPath() const override { return current_.backupPath; }
  std::string GetQdwPath() const override { return current_.qdwPath; }
  bool GetDictionaryActive() const override { return current_.dictionaryActive; }
  bool GetCoderStatActive() const override { return current_.coderStatActive; }
  bool GetUseAliasLookup() const override { return current_.useAliasLookup; }
  int32_t GetAIBackgroundColor() const override { return current_.aiBackgroundColor; }
  bool GetMultipleCauseActive() const override { return current_.multipleCauseActive; }
  int ShowModal() override {
    Shown().shown = true;
    current_ = Filled();
    if (owner_.optionsEdit) owner_.optionsEdit(current_);
    changed_ = owner_.optionsResult == mrOk && !(current_ == Filled());
    return owner_.optionsResult;
  }
  bool Changed() const override { return changed_; }

 private:
  FakeSharedDialogs::OptionsShown& Shown() { return owner_.options[index_]; }
  FakeSharedDialogs::OptionsValues& Filled() { return Shown().filled; }
  FakeSharedDialogs& owner_;
  size_t index_;
  FakeSharedDialogs::OptionsValues current_;
  bool changed_ = false;
};

class FakeNewFileQuery : public INewFileQuery {
 public:
  explicit FakeNewFileQuery(FakeSharedDialogs& owner) : owner_(owner) {}
  int ShowModal() override {
    ++owner_.newFileShown;
    if (owner_.newFileAnswers.empty()) {
      text_.clear();
      return mrCancel;
    }
    FakeSharedDialogs::NewFileAnswer answer = owner_.newFileAnswers.front();
    owner_.newFileAnswers.pop_front();
    text_ = answer.result == mrCancel ? std::string() : answer.text;
    return answer.result;
  }
  std::string Text() const override { return text_; }
  int MaxLength() const override { return owner_.newFileMaxLength; }
  void SetText(const std::string& text) override { owner_.newFilePresets.push_back(text); }
  void SetCaption(const std::string& caption) override { owner_.newFileCaptions.push_back(caption); }

 private:
  FakeSharedDialogs& owner_;
  std::string text_;
};

class FakeBackupDlg : public IBackupDlg {
 public:
  FakeBackupDlg(FakeSharedDialogs& owner, size_t index) : owner_(owner), index_(index) {}
  void SetBackupPath(const std::string& v) override { Shown().backupPath = v; }
  void SetFileName(const std::string& v) override { Shown().fileName = v; }
  void SetSourcePath(const std::string& v) override { Shown().sourcePath = v; }
  void SetTargetPath(const std::string& v) override { Shown().targetPath = v; }
  void SetKind(const std::string& v) override { Shown().kind = v; }
  void SetBatchFileName(const std::string& v) override { Shown().batchFileName = v; }
  void SetBackupMode() override { Shown().mode = 0; }
  void SetCentralBackupMode() override { Shown().mode = 1; }
  void SetRestoreMode() override { Shown().mode = 2; }
  void SetFloppyChoiceMode() override { Shown().mode = 3; }
  void SetCaption(const std::string& v) override { Shown().caption = v; }
  void SetRemoveFilesVisible(bool v) override { Shown().removeFilesVisible = v; }
  bool RemoveFilesChecked() const override { return owner_.removeFilesChecked; }
  int ShowModal() override {
    Shown().shown = true;
    if (owner_.onBackupShown) owner_.onBackupShown();
    return owner_.backupResult;
  }
  bool RunRestore() override {
    Shown().restoreRun = true;
    if (!owner_.restoreAnswer) return false;
    Shown().fileName = *owner_.restoreAnswer;
    return true;
  }
  std::string FileName() const override { return owner_.backups[index_].fileName; }

 private:
  FakeSharedDialogs::BackupShown& Shown() { return owner_.backups[index_]; }
  FakeSharedDialogs& owner_;
  size_t index_;
};

class FakeAboutBox : public IAboutBox {
 public:
  FakeAboutBox(FakeSharedDialogs& owner, size_t index) : owner_(owner), index_(index) {}
  void SetProductName(const std::string& v) override { owner_.abouts[index_].productName = v; }
  void SetVersion(const std::string& v) override { owner_.abouts[index_].version = v; }
  void SetCaption(const std::string& v) override { owner_.abouts[index_].caption = v; }
  int ShowModal() override { return mrOk; }

 private:
  FakeSharedDialogs& owner_;
  size_t index_;
};

class FakeReportViewer : public IReportViewer {
 public:
  FakeReportViewer(FakeSharedDialogs& owner, size_t index) : owner_(owner), index_(index) {}
  void LoadFromFile(const std::string& path) override { Shown().file = path; }
  void AddLine(const std::string& line) override { Shown().lines.push_back(line); }
  void SetCaption(const std::string& caption) override { Shown().caption = caption; }
  bool PrintReport(const std::string& title) override {
    Shown().printed.push_back(title);
    return true;
  }
  int ShowModal() override {
    Shown().shown = true;
    return owner_.reportResult;
  }

 private:
  FakeSharedDialogs::ReportShown& Shown() { return owner_.reports[index_]; }
  FakeSharedDialogs& owner_;
  size_t index_;
};

class FakeSequenceCheckDlg : public ISequenceCheckDlg {
 public:
  FakeSequenceCheckDlg(FakeSharedDialogs& owner, size_t index) : owner_(owner), index_(index) {}
  void SetBeginNumber(uint32_t n) override { begin_ = Shown().presetBegin = n; }
  void SetEndNumber(uint32_t n) override { end_ = Shown().presetEnd = n; }
  uint32_t GetBeginNumber() const override { return begin_; }
  uint32_t GetEndNumber() const override { return end_; }
  int GetReportKind() const override { return kind_; }
  int ShowModal() override {
    Shown().shown = true;
    if (owner_.sequenceCheckAnswers.empty()) return mrCancel;
    const FakeSharedDialogs::SequenceCheckAnswer answer = owner_.sequenceCheckAnswers.front();
    owner_.sequenceCheckAnswers.pop_front();
    if (answer.result != mrOk) return answer.result;
    begin_ = answer.begin.value_or(begin_);
    end_ = answer.end.value_or(end_);
    kind_ = answer.kind;
    return mrOk;
  }

 private:
  FakeSharedDialogs::SequenceCheckShown& Shown() { return owner_.sequenceChecks[index_]; }
  FakeSharedDialogs& owner_;
  size_t index_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
  int kind_ = 1;
};

}  // namespace

std::unique_ptr<IUtilities> FakeSharedDialogs::CreateUtilities() {
  ++utilitiesCreated;
  return std::make_unique<FakeUtilities>(*this);
}

std::unique_ptr<IOptionsDlg> FakeSharedDialogs::CreateOptionsDlg() {
  options.emplace_back();
  return std::make_unique<FakeOptionsDlg>(*this, options.size() - 1);
}

std::unique_ptr<INewFileQuery> FakeSharedDialogs::CreateNewFileQuery() {
  return std::make_unique<FakeNewFileQuery>(*this);
}

std::unique_ptr<IBackupDlg> FakeSharedDialogs::CreateBackupDlg() {
  backups.emplace_back();
  return std::make_unique<FakeBackupDlg>(*this, backups.size() - 1);
}

std::unique_ptr<IAboutBox> FakeSharedDialogs::CreateAboutBox() {
  abouts.emplace_back();
  return std::make_unique<FakeAboutBox>(*this, abouts.size() - 1);
}

std::unique_ptr<IReportViewer> FakeSharedDialogs::CreateReportViewer() {
  reports.emplace_back();
  return std::make_unique<FakeReportViewer>(*this, reports.size() - 1);
}

std::unique_ptr<ISequenceCheckDlg> FakeSharedDialogs::CreateSequenceCheckDlg() {
  sequenceChecks.emplace_back();
  return std::make_unique<FakeSequenceCheckDlg>(*this, sequenceChecks.size() - 1);
}

}  // namespace plox
