// The Qt forms of the shared dialogs, as the file base class and the settings create them
// (ISharedDialogFactory): the open-file dialog, the options dialog, the new-file-name dialog,
// the about box, the report viewer, the sequence-check dialog and the backup dialog (from the
// maker set with SetBackupDlgMaker when there is one).
//
// A program installs its forms once at start-up, before it makes its controller (the file base
// class creates its open-file utilities when it is constructed):
//
//   TSharedDialogsSetup sharedDialogs;
//   ... make the main window (and with it the controller) ...
//   sharedDialogs.SetMainWindow(&mainWindow);
//
// which installs this factory and the progress form (TProgressDlg), then names the main window
// that the dialogs belong to and centre over; the end of the setup takes them away again.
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
  // `mainWindow` owns the dialogs while they are shown; null: the main window of the shared
  // dialogs (qtDialogSupport.h) at the time a dialog is made.
  explicit TSharedDialogFactory(QWidget* mainWindow = nullptr);

  std::unique_ptr<IUtilities> CreateUtilities() override;
  std::unique_ptr<IOptionsDlg> CreateOptionsDlg() override;
  std::unique_ptr<INewFileQuery> CreateNewFileQuery() override;
  std::unique_ptr<IBackupDlg> CreateBackupDlg() override;
  std::unique_ptr<IAboutBox> CreateAboutBox() override;
  std::unique_ptr<IReportViewer> CreateReportViewer() override;
  std::unique_ptr<ISequenceCheckDlg> CreateSequenceCheckDlg() override;

  using BackupDlgMaker = std::function<std::unique_ptr<IBackupDlg>(QWidget* owner)>;
  void SetBackupDlgMaker(BackupDlgMaker maker) { backupMaker_ = std::move(maker); }
  // The printer of the report viewers (tests record instead of printing).
  void SetReportPrinters(ReportPrinterFactory printers) { printers_ = std::move(printers); }

 private:
  QWidget* Owner() const;

  QPointer<QWidget> mainWindow_;
  BackupDlgMaker backupMaker_;
  ReportPrinterFactory printers_;
};

class TSharedDialogsSetup {
 public:
  explicit TSharedDialogsSetup(QWidget* mainWindow = nullptr);
  ~TSharedDialogsSetup();
  void SetMainWindow(QWidget* mainWindow);
  TSharedDialogsSetup(const TSharedDialogsSetup&) = delete;
  TSharedDialogsSetup& operator=(const TSharedDialogsSetup&) = delete;
  TSharedDialogFactory& Factory() { return factory_; }

 private:
  TSharedDialogFactory factory_;
};

}  // namespace plox
