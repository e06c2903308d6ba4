// The main window's File and Process commands without the toolkit: each runs the controller's
// operation and then gives the window its caption and menu state and the batch its log line.
// The main window (frmMainForm) calls these from its menu items; tests call them directly over a
// TStateShellWindow.
#pragma once

#include <functional>
#include <string>

#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"

namespace plox {

inline constexpr const char* kVorel200StartText = "Generation of the VOREL200 file will now start.";
inline constexpr const char* kNoErrorListingText = "There is no Error Listing to View";

class TShellCommands {
 public:
  TShellCommands(TOmnVorel& controller, IShellWindow& window);

  TOmnVorel& Controller() { return controller_; }
  IShellWindow& Window() { return window_; }

  // File > New: on a batch created or opened its full name in the caption, menu state 2 and
  // "File|New (File Created)" in its log.
  void FileNewClick();
  // File > Open: the caption, the menu by count and "File|Open"; with no batch open afterwards
  // the window shows none.
  void FileOpenClick();
  // File > Import: the import, then the new batch opened with its tables and header; with
  // listing lines the import error listing is shown.
  void FileImportClick();
  // File > Close: "File|Close" into the closed batch's log, then menu state 1.
  void FileCloseClick();
  // Process > All Records inside the long-command frame; a completed run hands over to Generate
  // VOREL200 File when that command is set.
  void ProcessAllClick();
  void ProcessRejectsClick();
  void ProcessAddClick();
  // Edit > Certificates: the certificate form over the open batch; afterwards the menu by count
  // and "Edit|Certificates" in the batch's log.
  void EditAddClick();
  // Tools > Sequence Check: the controller's sequence check over the open batch; the menu keeps
  // its state.
  void SequenceCheckClick();
  // Edit > Header Information: the header dialog in edit mode over the open batch, then menu
  // state 4.
  void EditBrowseClick();
  // View/Reports > Error Listing: the batch's .EER in the report viewer, or "There is no Error
  // Listing to View".
  void ReportsErrorClick();
  // Tools > Options: the options dialog, which on OK writes the settings and applies them; then
  // the coder-statistics panel, items and menus, the user ID cleared when coder statistics went
  // off, or asked for at once when they came on; menu state 4.
  void ToolsOptionsClick();
  // Help > About: the about box.
  void HelpAboutClick();

  // The Generate VOREL200 File command that Process All hands over to; none: the run ends after
  // its results.
  void SetGenerateVorel200(std::function<void()> command) { generateVorel200_ = std::move(command); }

  // Takes the main table's path, closes the batch and opens it again by that path; on success
  // the menu by count and the path in the caption.
  void Reopen();
  // No batch: the current file name empty, the title alone in the caption, menu state 1.
  void ShowNoBatch();
  // The menu by the count of live certificates, or state 1 when no batch is open.
  void SetMenuStateAfterCommand();

 private:
  TOmnVorel& controller_;
  IShellWindow& window_;
  std::function<void()> generateVorel200_;
};

}  // namespace plox
