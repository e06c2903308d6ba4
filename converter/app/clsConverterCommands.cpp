/*
 * Turns menu commands and window events into controller calls and, where the open file or the run
 * may have changed, brings the window's state into line. Caption and panels are set first;
 * SetMenuState then works out the enabled items and has the window show everything. FormCreate has
 * to run before the other handlers, since it sets the starting caption and menu.
 */
#include "converter/app/clsConverterCommands.h"

#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "converter/app/ConverterMenu.h"

namespace plox::vorel200 {

TConverterCommands::TConverterCommands(TVrl100200& controller, IConverterWindow& window)
    : controller_(controller), window_(window) {}

void TConverterCommands::SetMenuState(int state) {
  window_.State().UpdateMenuState(state, controller_.CurrentFileName());
  window_.StateChanged();
}

void TConverterCommands::FormCreate() {
  TMainFormState& state = window_.State();
  state.UpdateCaption({});
  controller_.SetBatchFlag(false);
  // The controller may have reopened the last file: its menu is that of an open file.
  if (controller_.FileIsOpen()) {
    state.UpdateCaption(controller_.LastFileOpened());
    // The batch name and the output paths derive from the current file name, so they are set again
    // after each successful open.
    controller_.SetRunFileNames();
  }
  state.SetPanel(1, kHelpPanel);
  SetMenuState(controller_.FileIsOpen() ? kMenuStateFileOpen : kMenuStateNoFile);
}

void TConverterCommands::FileOpenClick() {
  TMainFormState& state = window_.State();
  if (controller_.FileOpen()) {
    state.UpdateCaption(controller_.CurrentFileName());
    controller_.SetRunFileNames();
    SetMenuState(kMenuStateFileOpen);
    return;
  }
  // The open may have closed the file that was open before it failed: the caption and the menu
  // follow what is open now.
  state.UpdateCaption(controller_.FileIsOpen() ? controller_.CurrentFileName() : std::string());
  SetMenuState(controller_.FileIsOpen() ? kMenuStateFileOpen : kMenuStateNoFile);
}

void TConverterCommands::FileCloseClick() {
  TMainFormState& state = window_.State();
  controller_.FileClose();
  // The caption tells whether a file was open: FileClose has already cleared the controller's
  // name, while the caption still holds the old one.
  if (!state.CaptionShowsFile()) ShowMessage(kNoFileOpenMessage);
  else state.UpdateCaption({});
  SetMenuState(kMenuStateNoFile);
}

void TConverterCommands::ProcessAllClick() {
  TMainFormState& state = window_.State();
  if (!state.CaptionShowsFile()) {
    ShowMessage(kOpenBeforeProcessingMessage);
    return;
  }
  state.SetPanel(0, kProcessingPanel);
  SetMenuState(kMenuStateRunning);
  // ProcessAll runs to its end inside this handler, so the disabled menu and the panel text get
  // their chance to be painted before it starts.
  window_.ProcessPendingMessages();
  const bool completed = controller_.ProcessAll();
  state.SetPanel(0, {});
  window_.StateChanged();
  ShowMessage(completed ? kProcessCompletedMessage : kProcessAbortedMessage);
  // The run may have written or removed .1ST, .2ST and .VRJ files, so the report items are worked
  // out again although the same file is open.
  SetMenuState(kMenuStateFileOpen);
}

void TConverterCommands::Reports100StatsClick() { controller_.ViewReportOfKind(".1ST"); }
void TConverterCommands::Reports200StatsClick() { controller_.ViewReportOfKind(".2ST"); }
void TConverterCommands::ReportsRejectsClick() { controller_.ViewRejectReport(); }
void TConverterCommands::SequenceCheckClick() { controller_.SequenceCheck(); }
void TConverterCommands::ToolsOptionsClick() { controller_.EditOptions(); }
void TConverterCommands::HelpContentsClick() { ShowHelp(kHelpContents); }
void TConverterCommands::HelpAboutClick() { controller_.ShowAbout(); }

void TConverterCommands::MessageSwitchKey() {
  // A local copy is toggled; the controller receives it only when the switch was accepted.
  bool on = controller_.MessageFiles();
  if (window_.State().ToggleMessageFiles(controller_.FileIsOpen(), on)) controller_.SetMessageFiles(on);
  window_.StateChanged();
}

bool TConverterCommands::FormCloseQuery() {
  // Asked to end from outside: nobody is there to answer.
  if (ProgramEndRequested()) return true;
  return MessageDlg(kExitQuestion, DlgType::Confirmation, mbYes | mbNo) == mrYes;
}

}  // namespace plox::vorel200
