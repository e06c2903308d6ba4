#include "entry/app/frmMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "common/base/ProgramEnd.h"
#include "common/base/Utilfuns.h"
#include "common/base/clsHelp.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMenuBar.h"
#include "common/dialogs/qtStatusClock.h"
#include "common/dialogs/qtStyledLabel.h"
#include "entry/app/FileDialogSpec.h"
#include "entry/app/MainMenu.h"
#include "entry/app/clsShellCommands.h"
#include "entry/app/dlgIDEntry.h"

namespace plox {

namespace {

ShellKey KeyOf(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  const int key = e->key();
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) return ShellKey::Escape;
  if (key == Qt::Key_F4 && mods == Qt::AltModifier) return ShellKey::AltF4;
  if (mods == (Qt::ControlModifier | Qt::AltModifier)) {
    if (key == Qt::Key_E) return ShellKey::CtrlAltE;
    if (key == Qt::Key_L) return ShellKey::CtrlAltL;
    if (key == Qt::Key_Q) return ShellKey::CtrlAltQ;
  }
  if (key == Qt::Key_M && mods == (Qt::ControlModifier | Qt::ShiftModifier)) return ShellKey::CtrlShiftM;
  return ShellKey::Other;
}


// The window's key preview: a window key pressed in any control inside the window reaches the
// window's key handler before the control does. The menu bar keeps the focus once a menu was
// opened from the keyboard, and would take Esc for itself from then on.
class WindowKeyPreview : public QObject {
 public:
  WindowKeyPreview(QWidget* window, std::function<bool(QWidget*, QKeyEvent*)> handle)
      : QObject(window), window_(window), handle_(std::move(handle)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The window itself has its key handler; menus, dialogs and other windows keep their keys.
    if (widget == window_ || !window_->isAncestorOf(widget)) return false;
    return handle_(widget, static_cast<QKeyEvent*>(event));
  }

 private:
  QWidget* window_;
  std::function<bool(QWidget*, QKeyEvent*)> handle_;
};

}  // namespace

TfrmMainForm::TfrmMainForm(IShellController& controller, QWidget* parent)
    : QMainWindow(parent), state_(controller) {
  setObjectName(QStringLiteral("frmMainForm"));
  move(0, 0);
  // The window's own xBase context, in which the coding engine opens its dictionary tables, is
  // created here once the engine exists.

  handlers_ = {
      {"FileNew", &TfrmMainForm::FileNewClick},
      {"FileOpen", &TfrmMainForm::FileOpenClick},
      {"FileImport", &TfrmMainForm::FileImportClick},
      {"FileExport", &TfrmMainForm::FileExportClick},
      {"FileClose", &TfrmMainForm::FileCloseClick},
      {"FileExit", &TfrmMainForm::FileExitClick},
      {"ProcessAll", &TfrmMainForm::ProcessAllClick},
      {"ProcessRejects", &TfrmMainForm::ProcessRejectsClick},
      {"ProcessAdd", &TfrmMainForm::ProcessAddClick},
      {"SequenceCheck", &TfrmMainForm::SequenceCheckClick},
      {"Process200", &TfrmMainForm::Process200Click},
      {"ProcessMultiple", &TfrmMainForm::ProcessMultipleClick},
      {"EditBrowse", &TfrmMainForm::EditBrowseClick},
      {"EditAdd", &TfrmMainForm::EditAddClick},
      {"ReportsError", &TfrmMainForm::ReportsErrorClick},
      {"ToolsOptions", &TfrmMainForm::ToolsOptionsClick},
      {"ToolsQC", &TfrmMainForm::ToolsQCClick},
      {"ToolsBuildQRJ", &TfrmMainForm::ToolsBuildQRJClick},
      {"ToolsFilter", &TfrmMainForm::ToolsFilterClick},
      {"ToolsDigits", &TfrmMainForm::ToolsDigitsClick},
      {"GenerateRejectDB", &TfrmMainForm::GenerateRejectDBClick},
      {"HelpContents", &TfrmMainForm::HelpContentsClick},
      {"HelpAbout", &TfrmMainForm::HelpAboutClick},
      {"FileMerge", &TfrmMainForm::FileMergeClick},
      {"MergeF2F", &TfrmMainForm::MergeF2FClick},
      {"FileDelete", &TfrmMainForm::FileDeleteClick},
      {"EditDelete", &TfrmMainForm::EditDeleteClick},
      {"ReportsCoder", &TfrmMainForm::ReportsCoderClick},
      {"RegenerateIndex", &TfrmMainForm::RegenerateIndexClick},
      {"RenameAddInfoDb", &TfrmMainForm::RenameAddInfoDbClick},
      {"Illegibles", &TfrmMainForm::IllegiblesClick},
      {"Spelling", &TfrmMainForm::SpellingClick},
      {"ReportsPOI", &TfrmMainForm::ReportsPOIClick},
      {"ReportsAI", &TfrmMainForm::ReportsAIClick},
      {"ReportsRare", &TfrmMainForm::ReportsRareClick},
      {"ReportsDur", &TfrmMainForm::ReportsDurClick},
      {"ReportsQuery", &TfrmMainForm::ReportsQueryClick},
      {"ReportsAll", &TfrmMainForm::ReportsAllClick},
      {"PrintRejectedCertificates", &TfrmMainForm::PrintRejectedCertificatesClick},
      {"BackupAll", &TfrmMainForm::BackupAllClick},
      {"BackupSpecial", &TfrmMainForm::BackupSpecialClick},
      {"BackupZORN", &TfrmMainForm::BackupZORNClick},
      {"BackupRestore", &TfrmMainForm::BackupRestoreClick},
      {"ExportCoderStatistics1", &TfrmMainForm::ExportCoderStatistics1Click},
  };
  askUserId_ = [this] { return TIDEntryDlg::Ask(this); };

  BuildControls();
  BuildMenu();
  BuildFileDialogs();
  RefreshFromState();

  qApp->installEventFilter(new WindowKeyPreview(this, [this](QWidget* control, QKeyEvent* event) {
    return PreviewKey(control, event);
  }));

  connect(&timer_, &QTimer::timeout, this, &TfrmMainForm::TimerTimer);
  timer_.start(1000);
  TimerTimer();

  FormCreate();
}

TfrmMainForm::~TfrmMainForm() {
  if (QApplication::overrideCursor() != nullptr && state_.LongCommandRunning()) QApplication::restoreOverrideCursor();
}

void TfrmMainForm::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  auto* layout = new QVBoxLayout(central);
  layout->addStretch(3);
  label1_ = StyledLabel(central, "Label1", QStringLiteral("OmniVOREL"), Qt::black, 81, false, QStringLiteral("Arial"));
  layout->addWidget(label1_);
  externProcLbl_ = StyledLabel(central, "ExternProcLbl", QString::fromLatin1(kExternalCauseOffText), Qt::red, 18, true);
  externProcLbl_->hide();
  layout->addWidget(externProcLbl_);
  layout->addStretch(4);

  auto* bottom = new QHBoxLayout();
  versionLbl_ = StyledLabel(central, "VersionLbl", FromLatin(state_.VersionText()), QColor(0, 128, 0), 14, true);
  versionLbl_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  bottom->addWidget(versionLbl_);
  bottom->addStretch();
  speedButton1_ = new QPushButton(QStringLiteral("&Min."), central);
  speedButton1_->setObjectName(QStringLiteral("SpeedButton1"));
  speedButton1_->setCursor(Qt::PointingHandCursor);
  speedButton1_->setFlat(true);
  speedButton1_->hide();
  connect(speedButton1_, &QPushButton::clicked, this, [this] {
    showMinimized();
    QApplication::processEvents();
  });
  bottom->addWidget(speedButton1_);
  layout->addLayout(bottom);
  setCentralWidget(central);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  const int widths[4] = {kStatusPanelWidth, kStatusPanelWidth, kStatusPanelWidth, kStatusPanelWidth};
  const std::vector<QLabel*> panels = AddStatusPanels(bar, widths);
  std::copy(panels.begin(), panels.end(), panels_);
}

void TfrmMainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  TMenuBarParts parts = BuildMenuBar(
      bar, MainMenuItems(), this, [this](const std::string& name) { return handlers_.count(name) > 0; },
      [this](const std::string& name) { RunMenuItem(name); });
  actions_ = std::move(parts.actions);
  menus_ = std::move(parts.menus);
}

void TfrmMainForm::BuildFileDialogs() {
  auto make = [this](const TFileDialogSpec& spec, const char* name) {
    auto* dialog = new QFileDialog(this, FromLatin(spec.title));
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(FromLatin(spec.defaultExtension));
    SetDialogNameFilters(dialog, spec.filter);
    return dialog;
  };
  importDialog_ = make(ImportDialogSpec(), "ImportDialog");
  mergeDialog_ = make(MergeDialogSpec(), "MergeDialog");
  deleteDialog_ = make(DeleteDialogSpec(), "DeleteDialog");
}

QAction* TfrmMainForm::Action(const std::string& name) const { return Named(actions_, name); }

QMenu* TfrmMainForm::Menu(const std::string& name) const { return Named(menus_, name); }

void TfrmMainForm::RefreshMenu() {
  for (auto& [name, action] : actions_) action->setEnabled(state_.Menu().Shown(name));
}

void TfrmMainForm::RefreshFromState() {
  setWindowTitle(FromLatin(state_.Caption()));
  externProcLbl_->setVisible(state_.ExternProcLblVisible());
  for (int i = 0; i < 3; ++i) panels_[i]->setText(FromLatin(state_.Panels()[i]));
  RefreshMenu();
}

void TfrmMainForm::FormCreate() {
  state_.Created();
  QScreen* screen = this->screen();
  if (screen != nullptr) {
    state_.ScreenWidth = screen->geometry().width();
    state_.ScreenHeight = screen->geometry().height();
  }
  int percent = screen != nullptr ? ScreenScalePercent(screen->geometry().width()) : 0;
  if (percent != 0) {
    move(0, 0);
    for (QLabel* panel : panels_) panel->setFixedWidth(ScaledPanelWidth(panel->width(), percent));
    ScaleBy(percent);
  }
}

void TfrmMainForm::ScaleBy(int percent) {
  const auto scaled = [percent](QFont font) {
    if (font.pixelSize() > 0) font.setPixelSize(font.pixelSize() * percent / 100);
    else font.setPointSizeF(font.pointSizeF() * percent / 100);
    return font;
  };
  // The whole window: the controls with a font of their own (the labels) by their own size, the
  // others (the menu bar, the status bar, the button) through the window's font. The menus are
  // windows of their own, which take no font from the window. The file dialogs stay as they are.
  std::vector<QWidget*> ownFont;
  for (QWidget* w : findChildren<QWidget*>()) {
    if (!w->isWindow() && w->testAttribute(Qt::WA_SetFont)) ownFont.push_back(w);
  }
  const QFont window = scaled(font());
  setFont(window);
  for (QWidget* w : ownFont) w->setFont(scaled(w->font()));
  for (const auto& [name, menu] : menus_) {
    menu->setFont(window);
    FitMenuToItems(menu);
  }
}

void TfrmMainForm::SetMenuState(int state) {
  state_.SetMenuState(state);
  RefreshMenu();
}

void TfrmMainForm::SetMenuStateByCount() {
  state_.SetMenuStateByCount();
  RefreshMenu();
}

void TfrmMainForm::UpdateCaption(const std::string& name) {
  if (state_.UpdateCaption(name)) setWindowTitle(FromLatin(state_.Caption()));
}

void TfrmMainForm::BeginLongCommand() {
  state_.BeginLongCommand();
  RefreshMenu();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetCloseButton(false);
  speedButton1_->show();
}

void TfrmMainForm::EndLongCommand() {
  speedButton1_->hide();
  SetCloseButton(true);
  QApplication::restoreOverrideCursor();
  state_.EndLongCommand();
}

void TfrmMainForm::SetCloseButton(bool on) {
  // Only the frame's buttons change: the window is not made anew (a window manager would take a
  // new window for one shown again and drop its maximised state and place).
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowCloseButtonHint, on);
  flags.setFlag(Qt::WindowSystemMenuHint, on);
  overrideWindowFlags(flags);
  if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void TfrmMainForm::RestoreFromRequest() {
  ++raiseRequests_;
  DebugTrace("Raise request received");
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TfrmMainForm::TimerTimer() {
  state_.SetClockText(ToLatin(StatusClockText(QDateTime::currentDateTime())));
  panels_[3]->setText(FromLatin(state_.Panels()[3]));
}

void TfrmMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  state_.Shown();
  RefreshFromState();
}

bool TfrmMainForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !promptQueued_ && state_.FirstActivation() &&
      state_.Controller().CoderStatActive()) {
    // The prompt is modal: run it once the activation has been handled.
    promptQueued_ = true;
    QTimer::singleShot(0, this, &TfrmMainForm::PromptUserId);
  }
  return QMainWindow::event(event);
}

void TfrmMainForm::PromptUserId() {
  promptQueued_ = false;
  // The window shows what its state says before the prompt stands in front of it (Tools >
  // Options has just turned coder statistics on).
  RefreshFromState();
  auto result = state_.PromptUserId(askUserId_);
  RefreshFromState();
  if (result == TMainWindowState::PromptResult::Exit) {
    exitConfirmed_ = true;
    close();
  }
}

void TfrmMainForm::RunMenuItem(const std::string& name) {
  // File > Exit is the close itself, not a command the close would wait for.
  if (name == "FileExit") {
    FileExitClick();
    return;
  }
  ++commandDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{commandDepth_};
  (this->*handlers_.at(name))();
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  const bool ending = ProgramEndRequested();
  if (commandDepth_ > 0 || state_.LongCommandRunning()) {
    // A command runs under the close (its long run let the close box through). The batch is not
    // closed under it: a confirmed exit stops the run as Esc would, and the window closes once
    // the command has come back. A long command's frame has no close box and keeps the window.
    if (!exitConfirmed_ && !ending && !state_.LongCommandRunning()) exitConfirmed_ = AskYesNo(kExitQuestion);
    if (exitConfirmed_ || ending) programEnd_.EndWhenIdle();
    event->ignore();
    return;
  }
  // Asked to end from outside, or the exit already confirmed: no question.
  bool allowed = exitConfirmed_ || ending;
  if (allowed) state_.CloseSteps();
  else allowed = state_.CloseQuery();
  if (!allowed) {
    event->ignore();
    return;
  }
  closed_ = true;
  timer_.stop();
  QApplication::processEvents();
  event->accept();
  // The process ends with its window, also while another of its windows is still shown.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMainForm::keyPressEvent(QKeyEvent* event) {
  ShellKey key = KeyOf(event);
  if (key == ShellKey::Other) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  HandleWindowKey(key);
}

bool TfrmMainForm::PreviewKey(QWidget* control, QKeyEvent* event) {
  const ShellKey key = KeyOf(event);
  if (key == ShellKey::Other) return false;
  // Esc also ends the menu bar's keyboard navigation, so that no menu title stays highlighted
  // when the exit is refused.
  if (key == ShellKey::Escape && control == menuBar()) menuBar()->clearFocus();
  HandleWindowKey(key);
  return true;
}

void TfrmMainForm::HandleWindowKey(ShellKey key) {
  KeyEffect effect = state_.HandleKey(key);
  RefreshFromState();
  if (effect == KeyEffect::Close) close();
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* event) {
  // F1 on a highlighted menu item opens the help at that item's context (rather than the
  // contents, which F1 opens as the short-cut of Help > Contents).
  if (MenuHelpKey(watched, event, kHelpContents)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMainForm::ProcessPendingMessages() { QApplication::processEvents(); }

void TfrmMainForm::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
  }
}

void TfrmMainForm::RunCommand(void (TShellCommands::*command)()) {
  if (commands_ == nullptr) return;
  (commands_->*command)();
  RefreshFromState();
}

void TfrmMainForm::FileNewClick() { RunCommand(&TShellCommands::FileNewClick); }
void TfrmMainForm::FileOpenClick() { RunCommand(&TShellCommands::FileOpenClick); }
void TfrmMainForm::FileImportClick() { RunCommand(&TShellCommands::FileImportClick); }
void TfrmMainForm::FileExportClick() { RunCommand(&TShellCommands::FileExportClick); }
void TfrmMainForm::FileCloseClick() { RunCommand(&TShellCommands::FileCloseClick); }
void TfrmMainForm::ProcessAllClick() { RunCommand(&TShellCommands::ProcessAllClick); }
void TfrmMainForm::ProcessRejectsClick() { RunCommand(&TShellCommands::ProcessRejectsClick); }
void TfrmMainForm::ProcessAddClick() { RunCommand(&TShellCommands::ProcessAddClick); }
void TfrmMainForm::EditAddClick() { RunCommand(&TShellCommands::EditAddClick); }
void TfrmMainForm::SequenceCheckClick() { RunCommand(&TShellCommands::SequenceCheckClick); }
void TfrmMainForm::ProcessMultipleClick() { RunCommand(&TShellCommands::ProcessMultipleClick); }

void TfrmMainForm::Process200Click() {
  if (commands_ == nullptr) return;
  commands_->Process200Click();
  RefreshFromState();
}
void TfrmMainForm::EditBrowseClick() { RunCommand(&TShellCommands::EditBrowseClick); }
void TfrmMainForm::ReportsErrorClick() { RunCommand(&TShellCommands::ReportsErrorClick); }
void TfrmMainForm::ToolsOptionsClick() { RunCommand(&TShellCommands::ToolsOptionsClick); }
void TfrmMainForm::ToolsQCClick() { RunCommand(&TShellCommands::ToolsQCClick); }
void TfrmMainForm::ToolsBuildQRJClick() { RunCommand(&TShellCommands::ToolsBuildQRJClick); }
void TfrmMainForm::ToolsFilterClick() { RunCommand(&TShellCommands::ToolsFilterClick); }
void TfrmMainForm::ToolsDigitsClick() { RunCommand(&TShellCommands::ToolsDigitsClick); }
void TfrmMainForm::GenerateRejectDBClick() { RunCommand(&TShellCommands::GenerateRejectDBClick); }
void TfrmMainForm::HelpAboutClick() { RunCommand(&TShellCommands::HelpAboutClick); }
void TfrmMainForm::FileMergeClick() { RunCommand(&TShellCommands::FileMergeClick); }
void TfrmMainForm::MergeF2FClick() { RunCommand(&TShellCommands::MergeF2FClick); }
void TfrmMainForm::FileDeleteClick() { RunCommand(&TShellCommands::FileDeleteClick); }
void TfrmMainForm::EditDeleteClick() { RunCommand(&TShellCommands::EditDeleteClick); }
void TfrmMainForm::ReportsCoderClick() { RunCommand(&TShellCommands::ReportsCoderClick); }
void TfrmMainForm::RegenerateIndexClick() { RunCommand(&TShellCommands::RegenerateIndexClick); }
void TfrmMainForm::RenameAddInfoDbClick() { RunCommand(&TShellCommands::RenameAddInfoDbClick); }
void TfrmMainForm::IllegiblesClick() { RunCommand(&TShellCommands::IllegiblesClick); }
void TfrmMainForm::SpellingClick() { RunCommand(&TShellCommands::SpellingClick); }
void TfrmMainForm::ReportsPOIClick() { RunCommand(&TShellCommands::ReportsPOIClick); }
void TfrmMainForm::ReportsAIClick() { RunCommand(&TShellCommands::ReportsAIClick); }
void TfrmMainForm::ReportsRareClick() { RunCommand(&TShellCommands::ReportsRareClick); }
void TfrmMainForm::ReportsDurClick() { RunCommand(&TShellCommands::ReportsDurClick); }
void TfrmMainForm::ReportsQueryClick() { RunCommand(&TShellCommands::ReportsQueryClick); }
void TfrmMainForm::ReportsAllClick() { RunCommand(&TShellCommands::ReportsAllClick); }
void TfrmMainForm::PrintRejectedCertificatesClick() { RunCommand(&TShellCommands::PrintRejectedCertificatesClick); }
void TfrmMainForm::BackupAllClick() { RunCommand(&TShellCommands::BackupAllClick); }
void TfrmMainForm::BackupSpecialClick() { RunCommand(&TShellCommands::BackupSpecialClick); }
void TfrmMainForm::BackupZORNClick() { RunCommand(&TShellCommands::BackupZORNClick); }
void TfrmMainForm::BackupRestoreClick() { RunCommand(&TShellCommands::BackupRestoreClick); }
void TfrmMainForm::ExportCoderStatistics1Click() { RunCommand(&TShellCommands::ExportCoderStatistics1Click); }

void TfrmMainForm::FileExitClick() { close(); }

void TfrmMainForm::HelpContentsClick() { ShowHelp(kHelpContents); }

}  // namespace plox
