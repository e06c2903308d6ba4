// The data-entry program's main window: the menu of every command, the program name in large
// type, the external-cause notice, the version, the Min. button of long commands and the status
// bar with its clock. What it decides lives in TMainWindowState; the window shows that state and
// turns its events into calls on it.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/dialogs/qtProgramEnd.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsMainWindowState.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;

namespace plox {

class TShellCommands;

class TfrmMainForm : public QMainWindow, public IShellWindow {
  Q_OBJECT
 public:
  explicit TfrmMainForm(IShellController& controller, QWidget* parent = nullptr);
  ~TfrmMainForm() override;

  TMainWindowState& State() override { return state_; }

  // The commands behind the File and Process items (not owned); without them those items do
  // nothing.
  void SetCommands(TShellCommands* commands) { commands_ = commands; }

  // The menu state (0 to 5), as the commands set it, and the state by the count of live
  // certificates.
  void SetMenuState(int state) override;
  void SetMenuStateByCount() override;
  // Title alone for an empty name, else title + "-" + name.
  void UpdateCaption(const std::string& name) override;

  // The frame around a long command: menu state 5, hourglass, no close box, Min. shown.
  void BeginLongCommand() override;
  void EndLongCommand() override;
  void ProcessPendingMessages() override;
  // The user-ID prompt of the activation step, at once (Tools > Options turning coder statistics
  // on); an exit chosen there closes the window.
  void PromptUserIdNow() override { PromptUserId(); }
  void SetBusyCursor(bool busy) override;

  // How the program ends when asked from outside or when its close waits for a running command.
  TProgramEnd& ProgramEnd() { return programEnd_; }
  // A menu command is running (a long run inside it may let the close box through).
  bool CommandRunning() const { return commandDepth_ > 0; }

  // A later start asked this program to come to the front.
  void RestoreFromRequest();
  int RaiseRequests() const { return raiseRequests_; }

  // How the user ID is asked for (the user-ID dialog unless replaced).
  void SetUserIdAsker(std::function<std::optional<std::string>()> asker) { askUserId_ = std::move(asker); }

  QAction* Action(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;
  bool HasHandler(const std::string& name) const { return handlers_.count(name) > 0; }
  QLabel* Panel(int index) const { return panels_[index]; }
  QFileDialog* ImportDialog() const { return importDialog_; }
  QFileDialog* MergeDialog() const { return mergeDialog_; }
  QFileDialog* DeleteDialog() const { return deleteDialog_; }

  // Writes the clock into status panel 3 (the timer does it every second).
  void TimerTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void BuildFileDialogs();
  void RefreshMenu();
  void RefreshFromState();
  void FormCreate();
  void ScaleBy(int percent);
  void PromptUserId();
  // A window key pressed in a control inside the window: handled by the window, not the control.
  bool PreviewKey(QWidget* control, QKeyEvent* event);
  void HandleWindowKey(ShellKey key);
  // The frame's close button and system menu on or off while the window stays as it is shown.
  void SetCloseButton(bool on);

  // Menu commands.
  void FileNewClick();
  void FileOpenClick();
  void FileImportClick();
  void FileExportClick();
  void FileCloseClick();
  void FileExitClick();
  void ProcessAllClick();
  void ProcessRejectsClick();
  void ProcessAddClick();
  void SequenceCheckClick();
  void Process200Click();
  void ProcessMultipleClick();
  void EditBrowseClick();
  void EditAddClick();
  void ReportsErrorClick();
  void ToolsOptionsClick();
  void ToolsQCClick();
  void ToolsBuildQRJClick();
  void ToolsFilterClick();
  void ToolsDigitsClick();
  void GenerateRejectDBClick();
  void HelpContentsClick();
  void HelpAboutClick();
  void FileMergeClick();
  void MergeF2FClick();
  void FileDeleteClick();
  void EditDeleteClick();
  void ReportsCoderClick();
  void RegenerateIndexClick();
  void RenameAddInfoDbClick();
  void IllegiblesClick();
  void SpellingClick();
  void ReportsPOIClick();
  void ReportsAIClick();
  void ReportsRareClick();
  void ReportsDurClick();
  void ReportsQueryClick();
  void ReportsAllClick();
  void PrintRejectedCertificatesClick();
  void BackupAllClick();
  void BackupSpecialClick();
  void BackupZORNClick();
  void BackupRestoreClick();
  void ExportCoderStatistics1Click();
  void RunCommand(void (TShellCommands::*command)());
  // The menu item's handler, counted as a running command.
  void RunMenuItem(const std::string& name);

  TMainWindowState state_;
  TShellCommands* commands_ = nullptr;
  std::map<std::string, void (TfrmMainForm::*)()> handlers_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QMenu*> menus_;
  QLabel* label1_ = nullptr;
  QLabel* externProcLbl_ = nullptr;
  QLabel* versionLbl_ = nullptr;
  QPushButton* speedButton1_ = nullptr;
  QLabel* panels_[4] = {};
  QTimer timer_;
  QFileDialog* importDialog_ = nullptr;
  QFileDialog* mergeDialog_ = nullptr;
  QFileDialog* deleteDialog_ = nullptr;
  std::function<std::optional<std::string>()> askUserId_;
  TProgramEnd programEnd_{*this};
  int commandDepth_ = 0;
  bool exitConfirmed_ = false;
  bool closed_ = false;
  bool promptQueued_ = false;
  int raiseRequests_ = 0;
};

}  // namespace plox
