#include "common/base/SharedDialogs.h"

namespace plox {

namespace {

// Batch mode: nothing is shown, every dialog answers Cancel or no result.
class NoUtilities : public IUtilities {
 public:
  bool ExecuteOpenDialog(TFileCmDlgInfo&) override { return false; }
};

class NoOptionsDlg : public IOptionsDlg {
 public:
  void SetProgram(const std::string&) override {}
  void SetDataPathEnabled(bool) override {}
  void SetDataPath(const std::string&) override {}
  void SetTablePath(const std::string&) override {}
  void SetBackupPath(const std::string&) override {}
  void SetQdwPath(const std::string&) override {}
  void SetDictionaryActive(bool) override {}
  void SetCoderStatActive(bool) override {}
  void SetUseAliasLookup(bool) override {}
  void SetAIBackgroundColor(int32_t) override {}
  void SetMultipleCauseActive(bool) override {}
  std::string GetDataPath() const override { return {}; }
  std::string GetTablePath() const override { return {}; }
  std::string GetBackupPath() const override { return {}; }
  std::string GetQdwPath() const override { return {}; }
  bool GetDictionaryActive() const override { return false; }
  bool GetCoderStatActive() const override { return false; }
  bool GetUseAliasLookup() const override { return false; }
  int32_t GetAIBackgroundColor() const override { return 0; }
  bool GetMultipleCauseActive() const override { return false; }
  int ShowModal() override { return mrCancel; }
  bool Changed() const override { return false; }
};

class NoNewFileQuery : public INewFileQuery {
 public:
  int ShowModal() override { return mrCancel; }
  std::string Text() const override { return {}; }
  int MaxLength() const override { return 7; }
};

class NoBackupDlg : public IBackupDlg {
 public:
  void SetBackupPath(const std::string&) override {}
  void SetFileName(const std::string&) override {}
  void SetSourcePath(const std::string&) override {}
  void SetTargetPath(const std::string&) override {}
  void SetKind(const std::string&) override {}
  void SetBatchFileName(const std::string&) override {}
  void SetBackupMode() override {}
  void SetCentralBackupMode() override {}
  void SetRestoreMode() override {}
  void SetFloppyChoiceMode() override {}
  void SetCaption(const std::string&) override {}
  void SetRemoveFilesVisible(bool) override {}
  bool RemoveFilesChecked() const override { return false; }
  int ShowModal() override { return mrNone; }
  bool RunRestore() override { return false; }
  std::string FileName() const override { return {}; }
};

class NoAboutBox : public IAboutBox {
 public:
  void SetProductName(const std::string&) override {}
  void SetVersion(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  int ShowModal() override { return mrOk; }
};

class NoReportViewer : public IReportViewer {
 public:
  void LoadFromFile(const std::string&) override {}
  void AddLine(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  bool PrintReport(const std::string&) override { return false; }
  int ShowModal() override { return mrOk; }
};

class NoDialogs : public ISharedDialogFactory {
 public:
  std::unique_ptr<IUtilities> CreateUtilities() override { return std::make_unique<NoUtilities>(); }
  std::unique_ptr<IOptionsDlg> CreateOptionsDlg() override { return std::make_unique<NoOptionsDlg>(); }
  std::unique_ptr<INewFileQuery> CreateNewFileQuery() override { return std::make_unique<NoNewFileQuery>(); }
  std::unique_ptr<IBackupDlg> CreateBackupDlg() override { return std::make_unique<NoBackupDlg>(); }
  std::unique_ptr<IAboutBox> CreateAboutBox() override { return std::make_unique<NoAboutBox>(); }
  std::unique_ptr<IReportViewer> CreateReportViewer() override { return std::make_unique<NoReportViewer>(); }
  std::unique_ptr<ISequenceCheckDlg> CreateSequenceCheckDlg() override {
    return std::make_unique<TUnshownSequenceCheckDlg>();
  }
};

ISharedDialogFactory*& Installed() {
  static ISharedDialogFactory* factory = nullptr;
  return factory;
}

}  // namespace

ISharedDialogFactory& DefaultSharedDialogs() {
  static NoDialogs none;
  return none;
}

ISharedDialogFactory& SharedDialogs() {
  ISharedDialogFactory* installed = Installed();
  return installed != nullptr ? *installed : DefaultSharedDialogs();
}

void SetSharedDialogs(ISharedDialogFactory* factory) { Installed() = factory; }

ScopedSharedDialogs::ScopedSharedDialogs(ISharedDialogFactory& factory) : previous_(Installed()) {
  Installed() = &factory;
}
ScopedSharedDialogs::~ScopedSharedDialogs() { Installed() = previous_; }

}  // namespace plox
