#include "entry/app/qtStartup.h"

#include <QApplication>
#include <QScreen>

#include <exception>
#include <iostream>
#include <memory>

#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtHelp.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/program_start.h"
#include "entry/app/clsInstanceLock.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/clsStartup.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/dlgMessage.h"
#include "entry/app/dlgProcessed.h"
#include "entry/app/dlgSplash.h"
#include "entry/app/frmFuncKey.h"
#include "entry/app/frmMainForm.h"
#include "entry/app/qtInstanceServer.h"
#include "entry/certificate/frmEditBrowseCert.h"
#include "entry/literal/access.h"

namespace plox {

namespace {
// The forms that live until the program ends (the pickers and the spelling checker join them).
struct LongLivedForms {
  std::unique_ptr<TFuncKeyFrm> funcKeyFrm;
};
}  // namespace

int RunOmnVorel(int argc, char** argv) {
  if (auto refused = RefuseArguments(argc, argv)) {
    std::cerr << *refused << '\n';
    return 2;
  }
  if (auto error = ApplyProgramFolderFromEnvironment()) {
    std::cerr << "OmnVOREL: " << *error << '\n';
    return 2;
  }
  if (!DisplayAvailable()) {
    std::cerr << "OmnVOREL needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen).\n";
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));

  // Without a person to answer (offscreen), boxes go to standard error and questions take their
  // default, so that nothing waits for ever.
  BatchUserDialogs batchDialogs;
  QtUserDialogs qtDialogs;
  qtDialogs.SetBusyFormFactory(&TMsgDialog::CreateBusyForm);
  const bool headless = HeadlessPlatform();
  if (headless) SetUserDialogs(&batchDialogs);
  else SetUserDialogs(&qtDialogs);
  InstallDesktopHelpOpener();

  TInstanceProbe probe(UserRuntimeFolder());
  if (DecideStart(probe) != StartDecision::Run) {
    SetUserDialogs(nullptr);
    return 0;
  }

  try {
    // Later starts reach this program through its socket.
    TRaiseServer raiseServer;
    if (probe.Holds(kApplicationTitle)) raiseServer.Listen(probe.SocketPath(kApplicationTitle));

    auto splash = std::make_unique<TSplashForm>();
    splash->SetTitle("OmniVOREL Application");
    splash->show();
    QApplication::processEvents();

    // The shared dialogs and the progress form, before the controller makes its utilities.
    TSharedDialogsSetup sharedDialogs;

    // The controller of the open batch reads the settings and may reopen the last batch, whose
    // header dialog then has no main window yet.
    InstallHeaderInfoDialog(nullptr);
    TOmnVorel controller;
    TfrmMainForm mainForm(controller);
    controller.AttachWindow(&mainForm);
    TShellCommands commands(controller, mainForm);
    mainForm.SetCommands(&commands);
    // Once the controller has closed its batch, the coding engine's dictionary tables close.
    mainForm.State().AddCloseStep([] { close_dictionary_tables(); });
    qtDialogs.SetParent(&mainForm);
    sharedDialogs.SetMainWindow(&mainForm);
    InstallHeaderInfoDialog(&mainForm);
    // A processing run shows its results over the main window.
    TProcessedResultsView processResults(&mainForm);
    SetProcessResults(&processResults);
    SetDialogHelpOpener([](int context) { ShowHelp(context); });
    raiseServer.SetWindow([&mainForm] { mainForm.RestoreFromRequest(); });

    LongLivedForms forms;
    forms.funcKeyFrm = std::make_unique<TFuncKeyFrm>();
    // The certificate form's window, over the main window, and the function-key card beside it.
    TCertFormServices& certForms = controller.CertFormServices();
    certForms.makeView = [&mainForm](TEditBrowseCert& form) {
      return std::make_unique<TfrmEditBrowseCert>(form, &mainForm);
    };
    certForms.keyCardVisible = [&forms] { return forms.funcKeyFrm->isVisible(); };
    certForms.closeKeyCard = [&forms] { forms.funcKeyFrm->close(); };
    certForms.showKeyCard = [&forms] {
      forms.funcKeyFrm->show();
      forms.funcKeyFrm->raise();
      forms.funcKeyFrm->activateWindow();
    };

    splash.reset();
    // Without a window manager "maximised" means nothing: cover the screen's free area as well.
    if (QScreen* screen = mainForm.screen()) mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    QApplication::exec();
    certForms = TCertFormServices{};
    mainForm.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
    raiseServer.SetWindow({});
    SetHeaderDialogRunner({});
    SetProcessResults(nullptr);
    SetDialogHelpOpener({});
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  SetUserDialogs(nullptr);
  return 0;
}

}  // namespace plox
