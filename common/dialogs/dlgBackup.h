// The backup dialog: the list of targets, "Remove files when done" and Start, Close and Help,
// over TBackupOperations (BackupOperations.h), which decides everything. The backup, the
// central-office shipment and the floppy choice show it; the restore runs without showing it.
#pragma once

#include <QDialog>

#include "common/base/SharedDialogs.h"
#include "common/dialogs/BackupOperations.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace plox {

inline constexpr int kBackupHelpContext = 33;

class TBackupDlg : public QDialog, public IBackupDlg {
  Q_OBJECT
 public:
  explicit TBackupDlg(QWidget* owner = nullptr);

  void SetBackupPath(const std::string& path) override { ops_.BackupPath = path; }
  void SetFileName(const std::string& name) override { ops_.SetFileName(name); }
  void SetSourcePath(const std::string& path) override { ops_.SourcePath = path; }
  void SetTargetPath(const std::string& path) override { ops_.SetTargetPath(path); }
  void SetKind(const std::string& kind) override { ops_.Kind = kind; }
  void SetBatchFileName(const std::string& name) override { ops_.BatchFileName = name; }
  void SetBackupMode() override;
  void SetCentralBackupMode() override;
  void SetRestoreMode() override;
  void SetFloppyChoiceMode() override;
  void SetCaption(const std::string& caption) override { ops_.SetCaption(caption); }
  void SetRemoveFilesVisible(bool visible) override;
  bool RemoveFilesChecked() const override;
  int ShowModal() override;
  bool RunRestore() override;
  std::string FileName() const override { return ops_.FileName; }
  std::string StoppedAfter() const override { return ops_.StoppedAfter(); }

  TBackupOperations& Operations() { return ops_; }
  QListWidget* BackupListLb() const { return list_; }
  QCheckBox* BackupCheckBox() const { return check_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QPushButton* CloseBtn() const { return closeBtn_; }
  QPushButton* HelpBtn() const { return helpBtn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillList();
  void OKBtnClick();
  void Finish(int result);

  TBackupOperations ops_;
  QListWidget* list_ = nullptr;
  QCheckBox* check_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* closeBtn_ = nullptr;
  QPushButton* helpBtn_ = nullptr;
};

}  // namespace plox
