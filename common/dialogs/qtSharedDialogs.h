// The Qt forms of the shared dialogs, as the file base class and the settings create them
// (ISharedDialogFactory): the open-file dialog, the options dialog, the new-file-name dialog,
// the about box and the report viewer. The backup dialog comes from the maker set with
// SetBackupDlgMaker; without one, from the default factory.
//
// A program installs its forms once at start-up, after it has made its main window:
//
//   TSharedDialogsSetup sharedDialogs(&mainWindow);
//
// which installs this factory, the progress form (TProgressDlg) and the main window the dialogs
// centre over, and takes them away again when it ends.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "common/base/SharedDialogs.h"
#include "common/dialogs/dlgReportVwr.h"

namespace plox {

class TSharedDialogFactory : public ISharedDialogFactory {
 public:
  // `mainWindow` owns the dialogs while they are shown (may be null).
  explicit TSharedDialogFactory(QWidget* mainWindow = nullptr);

  std::unique_ptr<IUtilities> CreateUtilities() override;
  std::unique_ptr<IOptionsDlg> CreateOptionsDlg() override;
  std::unique_ptr<INewFileQuery> CreateNewFileQuery() override;
  std::unique_ptr<IBackupDlg> CreateBackupDlg() override;
  std::unique_ptr<IAboutBox> CreateAboutBox() override;
  std::unique_ptr<IReportViewer> CreateReportViewer() override;

  using BackupDlgMaker = std::function<std::unique_ptr<IBackupDlg>(QWidget* owner)>;
  void SetBackupDlgMaker(BackupDlgMaker maker) { backupMaker_ = std::move(maker); }
  // The printer of the report viewers (tests record instead of printing).
  void SetReportPrinters(ReportPrinterFactory printers) { printers_ = std::move(printers); }

 private:
  QPointer<QWidget> mainWindow_;
  BackupDlgMaker backupMaker_;
  ReportPrinterFactory printers_;
};

class TSharedDialogsSetup {
 public:
  explicit TSharedDialogsSetup(QWidget* mainWindow);
  ~TSharedDialogsSetup();
  TSharedDialogsSetup(const TSharedDialogsSetup&) = delete;
  TSharedDialogsSetup& operator=(const TSharedDialogsSetup&) = delete;
  TSharedDialogFactory& Factory() { return factory_; }

 private:
  TSharedDialogFactory factory_;
};

}  // namespace plox
