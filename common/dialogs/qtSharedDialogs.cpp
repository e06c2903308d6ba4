#include "common/dialogs/qtSharedDialogs.h"

#include "common/base/MessagePump.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgBackup.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/dlgOptions.h"
#include "common/dialogs/dlgProgress.h"
#include "common/dialogs/dlgSequenceCheck.h"
#include "common/dialogs/dlgUtilities.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TSharedDialogFactory::TSharedDialogFactory(QWidget* mainWindow) : mainWindow_(mainWindow) {}

QWidget* TSharedDialogFactory::Owner() const { return mainWindow_ ? mainWindow_.data() : DialogMainWindow(); }

std::unique_ptr<IUtilities> TSharedDialogFactory::CreateUtilities() { return std::make_unique<TdmUtil>(Owner()); }

std::unique_ptr<IOptionsDlg> TSharedDialogFactory::CreateOptionsDlg() {
  return std::make_unique<TVorelOptionsDlg>(Owner());
}

std::unique_ptr<INewFileQuery> TSharedDialogFactory::CreateNewFileQuery() {
  return std::make_unique<TNewFileQuery>(Owner());
}

std::unique_ptr<IBackupDlg> TSharedDialogFactory::CreateBackupDlg() {
  if (backupMaker_) return backupMaker_(Owner());
  return std::make_unique<TBackupDlg>(Owner());
}

std::unique_ptr<IAboutBox> TSharedDialogFactory::CreateAboutBox() { return std::make_unique<TAboutBox>(Owner()); }

std::unique_ptr<IReportViewer> TSharedDialogFactory::CreateReportViewer() {
  return std::make_unique<TReportViewerDlg>(Owner(), printers_);
}

std::unique_ptr<ISequenceCheckDlg> TSharedDialogFactory::CreateSequenceCheckDlg() {
  return std::make_unique<TSequenceCheckDlg>(Owner());
}

TSharedDialogsSetup::TSharedDialogsSetup(QWidget* mainWindow) {
  SetSharedDialogs(&factory_);
  InstallProgressDlg(nullptr);  // the progress form centres over the main window named below
  SetDialogMainWindow(mainWindow);
}

void TSharedDialogsSetup::SetMainWindow(QWidget* mainWindow) { SetDialogMainWindow(mainWindow); }

TSharedDialogsSetup::~TSharedDialogsSetup() {
  SetSharedDialogs(nullptr);
  SetProgressViewFactory({});
  SetProcessMessagesHook({});
  SetDialogMainWindow(nullptr);
}

}  // namespace plox
