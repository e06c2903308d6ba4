// What the data-entry program's main window decides, without the toolkit: its program-wide
// switches (multiple processing, external-cause processing, query letters, the coder's user ID),
// the caption, the status-bar texts, the menu state, the window keys, the user-ID prompt, the
// close question and the long-command frame. The form (frmMainForm) shows this state and
// forwards its events here.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/base/Utilfuns.h"
#include "entry/app/clsMenuState.h"

namespace plox {

// What the main window needs of the controller of the open batch. The controller implements it;
// until it exists the stand-in below answers for a program without an open batch.
class IShellController {
 public:
  virtual ~IShellController() = default;
  virtual std::string Title() const = 0;    // the program title, "OmniVOREL"
  virtual std::string Version() const = 0;  // "2010.10"
  virtual bool CoderStatActive() const = 0;
  virtual bool FileIsOpen() const = 0;
  // The main record file's count of live certificates; 0 when there is none.
  virtual long LiveCertificateCount() const = 0;
  // The full name of the open batch's main table, or empty.
  virtual std::string CurrentFileName() const = 0;
  // The close steps of the controller once the exit is confirmed: store the open batch's name
  // (or the empty name) as the last file opened, close the batch, write changed settings.
  virtual void MainWindowClosing() = 0;
};

class TShellStandIn : public IShellController {
 public:
  explicit TShellStandIn(bool coderStatActive = false) : coderStatActive_(coderStatActive) {}
  std::string Title() const override { return "OmniVOREL"; }
  std::string Version() const override { return "2010.10"; }
  bool CoderStatActive() const override { return coderStatActive_; }
  bool FileIsOpen() const override { return false; }
  long LiveCertificateCount() const override { return 0; }
  std::string CurrentFileName() const override { return {}; }
  void MainWindowClosing() override {}

 private:
  bool coderStatActive_;
};

// The reserved user ID that switches external-cause processing off.
inline constexpr const char* kReservedUserId = "QZWRAL";
inline constexpr const char* kExitQuestion = "Are you sure you want to exit OmniVOREL?";
inline constexpr const char* kQueryLettersOnText = "Query Letters are now turned ON!";
inline constexpr const char* kExternalCauseOffText = "External cause processing is now turned OFF!";
inline constexpr const char* kUserIdMissingText = "You must enter a User ID to use OmniVOREL";

// The keys the main window handles itself.
enum class ShellKey { Escape, AltF4, CtrlAltE, CtrlAltL, CtrlAltQ, CtrlShiftM, Other };
enum class KeyEffect { None, Close };

// The screen width's scaling of the form, in percent; 0 for a width that is not scaled.
int ScreenScalePercent(int screenWidth);
// A status panel's width at a percentage (truncated).
int ScaledPanelWidth(int width, int percent);

inline constexpr int kStatusPanelWidth = 160;

// The user-ID dialog's own check: a user ID is needed (blanks do not count).
bool UserIdAccepted(const std::string& text);

class TMainWindowState {
 public:
  // The constructor's part of the window: title and caption, menu state 1, the status texts.
  explicit TMainWindowState(IShellController& controller);

  IShellController& Controller() { return controller_; }

  // Caption: the title alone for an empty name, else title + "-" + name. True when it changed.
  bool UpdateCaption(const std::string& name);
  const std::string& Caption() const { return caption_; }
  const std::string& Title() const { return title_; }

  void SetMenuState(int state) { menu_.SetMenuState(state); }
  // State 0 when the controller counts at least one live certificate, else state 2.
  void SetMenuStateByCount();
  const TMenuState& Menu() const { return menu_; }
  TMenuState& Menu() { return menu_; }

  // The creation handler: resets the switches and asks for the user ID at the next activation.
  void Created();
  // The show handler: status panel 2 and the coder-statistics items.
  void Shown();

  // The activation handler's prompt. `ask` shows the user-ID dialog and gives the ID or nothing
  // (Cancel). A cancelled prompt asks the exit question: Yes answers Exit, No prompts again.
  enum class PromptResult { NotDue, Accepted, Exit };
  PromptResult PromptUserId(const std::function<std::optional<std::string>()>& ask);

  // The close handler: asks the exit question; on Yes runs the close steps and answers true.
  bool CloseQuery();
  // The close steps alone (after an exit already confirmed).
  void CloseSteps();
  // Extra close steps that belong to other parts (the coding engine's dictionary tables), run
  // after the controller's, in the order given.
  void AddCloseStep(std::function<void()> step) { closeSteps_.push_back(std::move(step)); }

  KeyEffect HandleKey(ShellKey key);

  // The long-command frame: menu state 5 while a long command runs; Min. shown, no close box.
  void BeginLongCommand();
  void EndLongCommand();
  bool LongCommandRunning() const { return longCommand_; }

  // External-cause processing is on while the "turned OFF" label is hidden and the coding engine
  // has not seen an external cause in the record it codes.
  bool ExternalCauseProcessingOn() const { return !externProcLblVisible_ && !externalCauseSeen_; }
  bool ExternProcLblVisible() const { return externProcLblVisible_; }
  void SetExternProcLblVisible(bool on) { externProcLblVisible_ = on; }
  bool ExternalCauseSeen() const { return externalCauseSeen_; }
  void SetExternalCauseSeen(bool on) { externalCauseSeen_ = on; }

  bool QueryLettersOn() const { return queryLettersOn_; }
  bool ProcessingMultiple() const { return processingMultiple_; }
  void SetProcessingMultiple(bool on) { processingMultiple_ = on; }
  const std::string& UserId() const { return userId_; }
  bool FirstActivation() const { return firstActivation_; }
  // Tools > Options turning coder statistics on asks for the user ID again; turning them off
  // forgets it and switches external-cause processing back on.
  void SetFirstActivation(bool on) { firstActivation_ = on; }
  void ClearUserId();

  // Copies of the settings, refreshed whenever the controller applies its options.
  std::string DataPath;
  std::string TablePath;
  const std::string HelpFileName = "PLOXHELP.HLP";
  // The last bounds of the certificate form (all zero: none yet); the next one opens with them.
  Rect EntryFormBounds;
  // The screen the window stands on (0: not known).
  int ScreenWidth = 0;
  int ScreenHeight = 0;

  // The four status panels: "F1-Help", the user ID, coder statistics, the clock (the form fills
  // panel 3 from its timer).
  const std::array<std::string, 4>& Panels() const { return panels_; }
  void SetClockText(const std::string& text) { panels_[3] = text; }

  std::string VersionText() const { return "Version: " + controller_.Version(); }

 private:
  IShellController& controller_;
  TMenuState menu_;
  std::string title_;
  std::string caption_;
  std::array<std::string, 4> panels_;
  std::vector<std::function<void()>> closeSteps_;
  std::string userId_;
  bool externProcLblVisible_ = false;
  bool externalCauseSeen_ = false;
  bool queryLettersOn_ = false;
  bool processingMultiple_ = false;
  bool firstActivation_ = false;
  bool longCommand_ = false;
};

}  // namespace plox
