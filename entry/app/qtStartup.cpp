#include "entry/app/qtStartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtHelp.h"
#include "common/dialogs/qtInstanceServer.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/clsInstanceLock.h"
#include "common/platform/end_signals.h"
#include "common/platform/program_start.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/clsStartup.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/dlgMessage.h"
#include "entry/app/dlgSplash.h"
#include "entry/app/frmMainForm.h"
#include "entry/app/qtOmnVorelForms.h"
#include "entry/literal/access.h"

namespace plox {

namespace {

// Batch mode: the named batches (or "*", every batch of the data folder) processed with no
// window and no question, through the controller and the state-only window. The single-instance
// check runs as at an ordinary start; while the run lasts a later start finds this one running.
int RunBatchMode(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  BatchUserDialogs batchDialogs;
  SetUserDialogs(&batchDialogs);
  // A termination signal stops the run at its next certificate; the batch is closed as after
  // Esc and the run ends as failed.
  InstallEndSignalHandlers();
  TInstanceProbe probe(UserRuntimeFolder());
  if (DecideStart(probe) != StartDecision::Run) {
    SetUserDialogs(nullptr);
    return kExitBatchFailed;
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  int status = kExitBatchFailed;
  try {
    TRaiseServer raiseServer;
    if (probe.Holds(kApplicationTitle)) raiseServer.Listen(probe.SocketPath(kApplicationTitle));
    SetMergeFilesDlgFactory([] { return std::make_unique<TBatchMergeFilesDlg>(); });
    TOmnVorel controller;
    TStateShellWindow window(controller);
    controller.AttachWindow(&window);
    {
      TShellCommands commands(controller, window);
      commands.SetGenerateVorel200([&commands] { commands.Process200Click(); });
      status = commands.RunCommandLine(arguments);
    }
    controller.AttachWindow(nullptr);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
    status = kExitBatchFailed;
  }
  close_dictionary_tables();
  SetMergeFilesDlgFactory({});
  SetUserDialogs(nullptr);
  return status;
}

}  // namespace

int RunOmnVorel(int argc, char** argv) {
  if (auto error = ApplyProgramFolderFromEnvironment()) {
    std::cerr << "OmnVOREL: " << *error << '\n';
    return kExitCannotStart;
  }
  // Arguments mean batch mode, which is decided before any window or display is needed.
  if (argc > 1) return RunBatchMode(argc, argv);
  if (!DisplayAvailable()) {
    std::cerr << "OmnVOREL needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen).\n";
    return kExitCannotStart;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  // From here on an end signal waits for the event loop (the main window watches for it).
  InstallEndSignalHandlers();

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
    commands.SetGenerateVorel200([&commands] { commands.Process200Click(); });
    mainForm.SetCommands(&commands);
    // Once the controller has closed its batch, the coding engine's dictionary tables close.
    mainForm.State().AddCloseStep([] { close_dictionary_tables(); });
    qtDialogs.SetParent(&mainForm);
    sharedDialogs.SetMainWindow(&mainForm);
    SetDialogHelpOpener([](int context) { ShowHelp(context); });
    raiseServer.SetWindow([&mainForm] { mainForm.RestoreFromRequest(); });
    // Asked to end from outside (SIGTERM, SIGHUP, the session's end), the program closes its
    // batch as its close does, with nobody left to answer a question.
    mainForm.ProgramEnd().SetUnattendedHook([&batchDialogs] { SetUserDialogs(&batchDialogs); });
    mainForm.ProgramEnd().Watch();
    {
      TOmnVorelForms forms(controller, mainForm);
      splash.reset();
      // Without a window manager "maximised" means nothing: cover the screen's free area as well.
      if (QScreen* screen = mainForm.screen()) mainForm.setGeometry(screen->availableGeometry());
      mainForm.showMaximized();
      QApplication::exec();
    }
    mainForm.SetCommands(nullptr);
    controller.AttachWindow(nullptr);
    raiseServer.SetWindow({});
    SetDialogHelpOpener({});
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  SetUserDialogs(nullptr);
  return 0;
}

}  // namespace plox
