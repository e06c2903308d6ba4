#include "common/dialogs/qtSharedDialogs.h"

#include "common/base/MessagePump.h"
#include "common/dialogs/dlgAbout.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/dlgOptions.h"
#include "common/dialogs/dlgProgress.h"
#include "common/dialogs/dlgUtilities.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TSharedDialogFactory::TSharedDialogFactory(QWidget* mainWindow) : mainWindow_(mainWindow) {}

std::unique_ptr<IUtilities> TSharedDialogFactory::CreateUtilities() { return std::make_unique<TdmUtil>(mainWindow_.data()); }

std::unique_ptr<IOptionsDlg> TSharedDialogFactory::CreateOptionsDlg() {
  return std::make_unique<TVorelOptionsDlg>(mainWindow_.data());
}

std::unique_ptr<INewFileQuery> TSharedDialogFactory::CreateNewFileQuery() {
  return std::make_unique<TNewFileQuery>(mainWindow_.data());
}

std::unique_ptr<IBackupDlg> TSharedDialogFactory::CreateBackupDlg() {
  if (backupMaker_) return backupMaker_(mainWindow_.data());
  return DefaultSharedDialogs().CreateBackupDlg();
}

std::unique_ptr<IAboutBox> TSharedDialogFactory::CreateAboutBox() { return std::make_unique<TAboutBox>(mainWindow_.data()); }

std::unique_ptr<IReportViewer> TSharedDialogFactory::CreateReportViewer() {
  return std::make_unique<TReportViewerDlg>(mainWindow_.data(), printers_);
}

TSharedDialogsSetup::TSharedDialogsSetup(QWidget* mainWindow) : factory_(mainWindow) {
  SetDialogMainWindow(mainWindow);
  SetSharedDialogs(&factory_);
  InstallProgressDlg(mainWindow);
}

TSharedDialogsSetup::~TSharedDialogsSetup() {
  SetSharedDialogs(nullptr);
  SetProgressViewFactory({});
  SetProcessMessagesHook({});
  SetDialogMainWindow(nullptr);
}

}  // namespace plox
