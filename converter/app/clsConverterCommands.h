// The converter's menu commands and window events, without the toolkit: each handler calls the
// controller and sets the window's state as the main window's handlers do; the Qt form forwards
// its menu items, keys and close request here.
#pragma once

#include "converter/app/ConverterWindow.h"
#include "converter/app/clsVrl100200.h"

namespace plox::vorel200 {

class TConverterCommands {
 public:
  TConverterCommands(TVrl100200& controller, IConverterWindow& window);

  // The creation handler: the caption (with the file the controller reopened), the menu state,
  // panel 1.
  void FormCreate();

  void FileOpenClick();
  void FileCloseClick();
  void ProcessAllClick();
  void Reports100StatsClick();
  void Reports200StatsClick();
  void ReportsRejectsClick();
  void SequenceCheckClick();
  void ToolsOptionsClick();
  void HelpContentsClick();
  void HelpAboutClick();
  // Shift+Ctrl+4: the message-file switch.
  void MessageSwitchKey();
  // The close question; true when the window may close.
  bool FormCloseQuery();

  TVrl100200& Controller() { return controller_; }

 private:
  // The menu state with the controller's current file.
  void SetMenuState(int state);

  TVrl100200& controller_;
  IConverterWindow& window_;
};

}  // namespace plox::vorel200
