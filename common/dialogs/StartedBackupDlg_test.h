// Tests' backup dialog: the dialog over its real operations, without a window.
#pragma once

#include <memory>
#include <string>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/SharedDialogs.h"
#include "common/dialogs/BackupOperations.h"

namespace plox::testing_support {

// The backup dialog over its operations, without a window: shown, it presses Start with the
// target its list selected (the backup folder; the first drive in the floppy choice).
class TStartedBackupDlg : public IBackupDlg {
 public:
  explicit TStartedBackupDlg(bool removeFiles) { ops.RemoveFilesChecked = removeFiles; }
  void SetBackupPath(const std::string& path) override { ops.BackupPath = path; }
  void SetFileName(const std::string& name) override { ops.SetFileName(name); }
  void SetSourcePath(const std::string& path) override { ops.SourcePath = path; }
  void SetTargetPath(const std::string& path) override { ops.SetTargetPath(path); }
  void SetKind(const std::string& kind) override { ops.Kind = kind; }
  void SetBatchFileName(const std::string& name) override { ops.BatchFileName = name; }
  void SetBackupMode() override { ops.SetBackupMode(); }
  void SetCentralBackupMode() override { ops.SetCentralBackupMode(); }
  void SetRestoreMode() override { ops.SetRestoreMode(); }
  void SetFloppyChoiceMode() override { ops.SetFloppyChoiceMode(); }
  void SetCaption(const std::string& caption) override { ops.SetCaption(caption); }
  void SetRemoveFilesVisible(bool) override {}
  bool RemoveFilesChecked() const override { return ops.RemoveFilesChecked; }
  int ShowModal() override { return ops.Start(); }
  bool RunRestore() override { return ops.RunRestore(); }
  std::string FileName() const override { return ops.FileName; }
  std::string StoppedAfter() const override { return ops.StoppedAfter(); }
  TBackupOperations ops;
};

// Shared dialogs whose backup dialog does its work (TStartedBackupDlg); the restore chooses the
// archives of openAnswers.
class BackupRunningDialogs : public FakeSharedDialogs {
 public:
  std::unique_ptr<IBackupDlg> CreateBackupDlg() override { return std::make_unique<TStartedBackupDlg>(removeFiles); }
  bool removeFiles = false;
};

}  // namespace plox::testing_support
