#include "converter/app/qtStartup.h"

#include <QApplication>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtHelp.h"
#include "common/dialogs/qtProgramEnd.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/end_signals.h"
#include "common/platform/program_start.h"
#include "converter/app/clsBatchStart.h"
#include "converter/app/clsVrl100200.h"
#include "converter/app/frmMainForm.h"

namespace plox::vorel200 {

int RunVorel200(int argc, char** argv) {
  if (auto error = ApplyProgramFolderFromEnvironment()) {
    std::cerr << kVorel200Title << ": " << *error << '\n';
    return 2;
  }
  // The arguments decide before any window: with them, the batch mode needs no display. A
  // termination signal stops its run at the next record, as Esc does, and no further batch starts.
  if (argc > 1) {
    InstallEndSignalHandlers();
    return RunVorel200Batch(std::vector<std::string>(argv + 1, argv + argc));
  }
  if (!DisplayAvailable()) {
    std::cerr << kVorel200Title
              << " needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen).\n";
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kVorel200Title));
  // From here on an end signal waits for the event loop (the window's end watch below).
  InstallEndSignalHandlers();

  // Without a person to answer (offscreen), boxes go to standard error and questions take their
  // default, so that nothing waits for ever.
  BatchUserDialogs batchDialogs;
  QtUserDialogs qtDialogs;
  SetUserDialogs(HeadlessPlatform() ? static_cast<IUserDialogs*>(&batchDialogs) : &qtDialogs);
  InstallDesktopHelpOpener();

  try {
    // The shared dialogs and the progress form, before the controller makes its utilities.
    TSharedDialogsSetup sharedDialogs;
    TVrl100200 controller;
    TfrmMainForm mainForm(controller);
    qtDialogs.SetParent(&mainForm);
    sharedDialogs.SetMainWindow(&mainForm);
    SetDialogHelpOpener([](int context) { ShowHelp(context); });
    // Asked to end from outside (SIGTERM, SIGHUP, the session's end), a running conversion stops
    // as after Esc and the window closes with nobody asked.
    TProgramEnd end(mainForm);
    end.SetUnattendedHook([&batchDialogs] { SetUserDialogs(&batchDialogs); });
    end.Watch();
    mainForm.show();
    QApplication::exec();
    SetDialogHelpOpener({});
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  SetUserDialogs(nullptr);
  return 0;
}

}  // namespace plox::vorel200
