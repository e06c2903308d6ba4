#include "coding/frontend/qtQuilStartup.h"

#include <QApplication>
#include <QCoreApplication>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "coding/frontend/clsQuil.h"
#include "coding/frontend/clsQuilBatch.h"
#include "coding/frontend/dlgHeaderInfo.h"
#include "coding/frontend/dlgQCSkipVal.h"
#include "coding/frontend/frmQUILFilter.h"
#include "coding/frontend/frmQuil.h"
#include "coding/frontend/qtQuilEditor.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/dlgVorelMergeFiles.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtHelp.h"
#include "common/dialogs/qtInstanceServer.h"
#include "common/dialogs/qtProgramEnd.h"
#include "common/dialogs/qtSharedDialogs.h"
#include "common/platform/clsInstanceLock.h"
#include "common/platform/end_signals.h"
#include "common/platform/program_start.h"

namespace plox::quil {

namespace {

// Batch mode: the named batches run through the stages with no window and no question (every
// message box of the stages goes to standard error). The single-instance check runs as at an
// ordinary start; while the run lasts a later start finds this one running.
int RunBatchMode(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // A termination signal stops the stage at its next record, as Esc does, and no further batch
  // starts.
  InstallEndSignalHandlers();
  BatchUserDialogs batchDialogs;
  ScopedUserDialogs scoped(batchDialogs);
  TInstanceProbe probe(UserRuntimeFolder());
  if (DecideStart(probe, kQuilInstanceName, kQuilAlreadyRunningText) != StartDecision::Run) {
    return kQuilExitBatchFailed;
  }
  int status = kQuilExitBatchFailed;
  try {
    TRaiseServer raiseServer;
    if (probe.Holds(kQuilInstanceName)) raiseServer.Listen(probe.SocketPath(kQuilInstanceName));
    TQuil controller;
    status = RunQuilBatch(controller, std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    ShowMessage(e.what());
    status = kQuilExitBatchFailed;
  }
  return status;
}

}  // namespace

int RunQuil(int argc, char** argv) {
  if (auto error = ApplyProgramFolderFromEnvironment()) {
    std::cerr << kQuilInstanceName << ": " << *error << '\n';
    return kQuilExitCannotStart;
  }
  // The arguments decide before any window: with them, the batch mode needs no display.
  if (argc > 1) return RunBatchMode(argc, argv);
  if (!DisplayAvailable()) {
    std::cerr << kQuilInstanceName
              << " needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen).\n";
    return kQuilExitCannotStart;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kQuilInstanceName));
  // From here on an end signal waits for the event loop (the window's end watch).
  InstallEndSignalHandlers();
  // Without a person to answer (offscreen), boxes go to standard error and questions take their
  // default, so that nothing waits for ever.
  QtUserDialogs qtDialogs;
  return RunQuilWindow(HeadlessPlatform() ? nullptr : &qtDialogs);
}

int RunQuilWindow(QtUserDialogs* boxes) {
  BatchUserDialogs batchDialogs;
  SetUserDialogs(boxes != nullptr ? static_cast<IUserDialogs*>(boxes) : &batchDialogs);
  InstallDesktopHelpOpener();

  TInstanceProbe probe(UserRuntimeFolder());
  if (DecideStart(probe, kQuilInstanceName, kQuilAlreadyRunningText) != StartDecision::Run) {
    SetUserDialogs(nullptr);
    return kQuilExitDone;
  }

  try {
    // Later starts reach this program through its socket.
    TRaiseServer raiseServer;
    if (probe.Holds(kQuilInstanceName)) raiseServer.Listen(probe.SocketPath(kQuilInstanceName));
    // The shared dialogs and the progress form, before the controller makes its utilities.
    TSharedDialogsSetup sharedDialogs;
    TQuil controller;
    TQUILFrm mainForm(controller, nullptr, TQUILFrm::Creation::kLater);
    if (boxes != nullptr) boxes->SetParent(&mainForm);
    sharedDialogs.SetMainWindow(&mainForm);
    SetDialogHelpOpener([](int context) { ShowHelp(context); });
    // The forms of the header fields, the state picker, the merge-file picker and the filter.
    InstallQuilHeaderForms(&mainForm, controller);
    InstallMergeFilesForm(&mainForm);
    InstallQuilFilterForm(&mainForm);
    InstallIntervalDialogForm(&mainForm);
    InstallEditorForm(&mainForm);
    raiseServer.SetWindow([&mainForm] { mainForm.RestoreFromRequest(); });
    // Asked to end from outside (SIGTERM, SIGHUP, the session's end), a running stage stops as
    // after Esc, open dialogs close and the window closes with nobody asked.
    TProgramEnd end(mainForm);
    end.SetUnattendedHook([&batchDialogs] { SetUserDialogs(&batchDialogs); });
    end.Watch();
    // The checks of the file reopened at start-up may ask (its data year): heard from here on,
    // an end signal closes the question, and the window closes without being shown.
    mainForm.FormCreate();
    if (!end.Ending()) mainForm.show();
    QApplication::exec();
    raiseServer.SetWindow({});
    RemoveQuilHeaderForms();
    SetMergeFilesDlgFactory({});
    SetQuilFilterRunner({});
    RemoveIntervalDialogForm();
    RemoveEditorForm();
    SetDialogHelpOpener({});
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  SetUserDialogs(nullptr);
  return kQuilExitDone;
}

}  // namespace plox::quil
