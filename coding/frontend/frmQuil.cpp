/*
 * Turns window events into command calls and shows the resulting state. A menu action travels by
 * its name through RunItem to a method of commands_, which was given this window as its
 * IQuilWindow; StateChanged then copies state_ into the title, the actions and the first status
 * panel. The clock in the second panel runs apart from that, on a one-second timer. Controls and
 * menu must be built before the creation handler or the timer runs, since both may write to them.
 * Two flags, created_ and closed_, let creation run once and spare a window already closed a
 * second close question.
 */
#include "coding/frontend/frmQuil.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "coding/frontend/QuilMenu.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMenuBar.h"
#include "common/dialogs/qtStatusClock.h"
#include "common/dialogs/qtStyledLabel.h"

namespace plox::quil {

namespace {

constexpr int kFormHelpContext = 10;
constexpr int kPanelWidths[2] = {400, 50};
const QColor kGreen(0, 128, 0);

// Shift+Ctrl+4 on key up (the 4 key gives "$" with Shift on most layouts).
bool IsDebugSwitchKey(const QKeyEvent* e) {
  // Keeps only the three modifiers that matter, so a keypad flag does not spoil the comparison,
  // while an extra Alt does: Shift+Ctrl+Alt+4 is no match.
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  return mods == (Qt::ControlModifier | Qt::ShiftModifier) && (e->key() == Qt::Key_4 || e->key() == Qt::Key_Dollar);
}

// Ctrl+Alt+1: the reset of the first certificate digit.
bool IsFirstDigitKey(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  return mods == (Qt::ControlModifier | Qt::AltModifier) && e->key() == Qt::Key_1;
}

}  // namespace

TQUILFrm::TQUILFrm(TQuil& controller, QWidget* parent, Creation creation)
    : QMainWindow(parent), state_(controller.GetTitle()), commands_(controller, *this) {
  setObjectName(QStringLiteral("QUILFrm"));
  BuildControls();
  BuildMenu();
  connect(&timer1_, &QTimer::timeout, this, &TQUILFrm::Timer1Timer);
  timer1_.start(1000);
  // The timer's first tick comes only after a full second; this call fills the clock panel before
  // the window is shown.
  Timer1Timer();
  // With kLater the caller must call FormCreate itself; until then the creation handler has not
  // run.
  if (creation == Creation::kNow) FormCreate();
  resize(586, 385);
  CenterOnScreen(this);
}

TQUILFrm::~TQUILFrm() = default;

void TQUILFrm::FormCreate() {
  if (created_) return;
  // Set before the handler runs, so a call that arrives while the handler is still busy, for
  // instance with a question open, returns at once.
  created_ = true;
  commands_.FormCreate();
}

void TQUILFrm::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(30, 30, 30, 20);
  QLabel* title = StyledLabel(central, "MainFormLabel", QStringLiteral("QUIL/OBLONIX"), Qt::black, 64, false);
  // The face of the design, else the desktop's serif face.
  QFont face = title->font();
  face.setFamilies({QStringLiteral("Baskerville Old Face")});
  face.setStyleHint(QFont::Serif);
  title->setFont(face);
  layout->addWidget(title);
  layout->addStretch();
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(StyledLabel(central, "VerLabel", QStringLiteral("Version: ") + QString::fromLatin1(kQuilVersion),
                                kGreen, 14, true));
  // The stretch pushes the version to the left edge and the build to the right.
  bottom->addStretch();
  bottom->addWidget(StyledLabel(central, "Buildlbl", QStringLiteral("Build: ") + QString::fromLatin1(kQuilBuild),
                                kGreen, 14, true));
  layout->addLayout(bottom);
  setCentralWidget(central);

  // One pixel wide and no pixel high: nothing to see, but Esc presses it.
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), central);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->setGeometry(0, 0, 1, 0);
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { close(); });
  // The shortcut belongs to the whole window, so Esc works wherever the focus is. It goes through
  // the button's click to close(), and so meets the same question in closeEvent as other ways of
  // closing.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, cancelBtn_, &QPushButton::click);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  bar->setAutoFillBackground(true);
  const std::vector<QLabel*> panels = AddStatusPanels(bar, kPanelWidths);
  // panels_ has two slots, so no more than two labels may come back here; change kPanelWidths and
  // panels_ together.
  std::copy(panels.begin(), panels.end(), panels_);
  // The last panel, the clock's, reaches to the right end of the bar (at least its own width).
  bar->removeWidget(panels_[1]);
  panels_[1]->setMinimumWidth(kPanelWidths[1]);
  panels_[1]->setMaximumWidth(QWIDGETSIZE_MAX);
  bar->addWidget(panels_[1], 1);
  // QStatusBar::removeWidget hides the widget it takes out, and adding it again does not bring it
  // back into view, so it has to be shown explicitly.
  panels_[1]->show();
}

void TQUILFrm::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // The predicate lets in every item of the table. Each action reports its own name, which RunItem
  // looks up.
  TMenuBarParts parts = BuildMenuBar(
      bar, QuilMenuItems(), this, [](const std::string&) { return true; },
      [this](const std::string& name) { RunItem(name); });
  actions_ = std::move(parts.actions);
  menus_ = std::move(parts.menus);
  // Four menus set their own help context again each time they open.
  for (const TMenuOpenHelp& open : QuilMenuOpenHelp()) {
    // Menu() searches menus_, so this loop must follow the assignment above.
    QMenu* menu = Menu(open.menu);
    const int context = open.helpContext;
    // Menu and context are captured by value, because the loop's variables are gone by the time
    // the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [menu, context] { menu->menuAction()->setProperty("helpContext", context); });
  }
}

void TQUILFrm::RunItem(const std::string& name) {
  using Handler = void (TQuilCommands::*)();
  // Built once, on the first call, and shared by all windows: it holds pointers to member
  // functions, not to a particular commands_. A new menu item needs an entry here under exactly
  // the name it has in the menu table.
  static const std::map<std::string, Handler> handlers = {
      {"FileNewMnu", &TQuilCommands::FileNewMnuClick},
      {"FileOpenMnu", &TQuilCommands::FileOpenMnuClick},
      {"FileCloseMnu", &TQuilCommands::FileCloseMnuClick},
      {"FileExitMnu", &TQuilCommands::FileExitMnuClick},
      {"ProcessQUILInputMnu", &TQuilCommands::ProcessQUILInputMnuClick},
      {"ProcessQUILRejectsMnu", &TQuilCommands::ProcessQUILRejectsMnuClick},
      {"ProcessOblonixMnu", &TQuilCommands::ProcessOblonixMnuClick},
      {"RerunOblonixMnu", &TQuilCommands::RerunOblonixMnuClick},
      {"FileMergeOblonixMnu", &TQuilCommands::FileMergeOblonixMnuClick},
      {"BackupRestoreFromBackupMnu", &TQuilCommands::BackupRestoreFromBackupMnuClick},
      {"EditHeaderInfoMnu", &TQuilCommands::EditHeaderInfoMnuClick},
      {"EditVORELRejMnu", &TQuilCommands::EditVORELRejMnuClick},
      {"EditQUILRejMnu", &TQuilCommands::EditQUILRejMnuClick},
      {"EditAllInputMnu", &TQuilCommands::EditAllInputMnuClick},
      {"ToolsEditQCFileMnu", &TQuilCommands::ToolsEditQCFileMnuClick},
      {"BackupAllFilesMnu", &TQuilCommands::BackupAllFilesMnuClick},
      {"BackupSendAllFilestoZORNMnu", &TQuilCommands::BackupSendAllFilestoZORNMnuClick},
      {"BackupOBX1", &TQuilCommands::BackupOBX1Click},
      {"ToolsQUILSequenceCheckMnu", &TQuilCommands::ToolsQUILSequenceCheckMnuClick},
      {"ToolsOblonixSequenceCheckMnu", &TQuilCommands::ToolsOblonixSequenceCheckMnuClick},
      {"ToolsUndo21", &TQuilCommands::ToolsUndo21Click},
      {"RebuildVRJFile1", &TQuilCommands::RebuildVRJFile1Click},
      {"ToolsFilter1", &TQuilCommands::ToolsFilter1Click},
      {"CopyOBX", &TQuilCommands::CopyOBXClick},
      {"ViewVORELRejectsMnu", &TQuilCommands::ViewVORELRejectsMnuClick},
      {"ViewQUILRejectsMnu", &TQuilCommands::ViewQUILRejectsMnuClick},
      {"ViewQUILStatsMnu", &TQuilCommands::ViewQUILStatsMnuClick},
      {"ViewOblonixStatsMnu", &TQuilCommands::ViewOblonixStatsMnuClick},
      {"ViewQUILInputMnu", &TQuilCommands::ViewQUILInputMnuClick},
      {"ViewUCodesMnu", &TQuilCommands::ViewUCodesMnuClick},
      {"ViewRareCausesMnu", &TQuilCommands::ViewRareCausesMnuClick},
      {"ToolsOptionsMnu", &TQuilCommands::ToolsOptionsMnuClick},
      {"HelpContentsMnu", &TQuilCommands::HelpContentsMnuClick},
      {"HelpAboutQUILMnu", &TQuilCommands::HelpAboutQUILMnuClick},
  };
  auto handler = handlers.find(name);
  // An item without an entry, such as HelpIndexMnu, does nothing.
  if (handler == handlers.end()) return;
  (commands_.*(handler->second))();
}

QAction* TQUILFrm::Action(const std::string& name) const { return Named(actions_, name); }

QMenu* TQUILFrm::Menu(const std::string& name) const { return Named(menus_, name); }

// Finds a label by its object name, for example "VerLabel"; the result is null when no child label
// has that name.
QLabel* TQUILFrm::Label(const std::string& name) const { return findChild<QLabel*>(QString::fromStdString(name)); }

void TQUILFrm::StateChanged() {
  setWindowTitle(FromLatin(state_.Caption()));
  // An item the state does not show stays in the menu but is greyed, and its shortcut stops
  // working with it.
  for (auto& [name, action] : actions_) action->setEnabled(state_.Menu().Shown(name));
  panels_[0]->setText(FromLatin(state_.Panels()[0]));
  PaintStatusBar(statusBar(), state_.StatusBarRed());
}

// This also delivers keys, clicks and close requests, so they can arrive while the caller is still
// in the middle of its work.
void TQUILFrm::ProcessPendingMessages() { QApplication::processEvents(); }

void TQUILFrm::Timer1Timer() {
  // The state gets the text first and the label is filled from it, so state_ and the screen agree
  // on panel 1.
  state_.SetPanel(1, ToLatin(StatusClockText(QDateTime::currentDateTime())));
  panels_[1]->setText(FromLatin(state_.Panels()[1]));
}

void TQUILFrm::RestoreFromRequest() {
  ++raiseRequests_;
  DebugTrace("Raise request received");
  // Clears only the minimized bit: a window that was maximized before it was minimized comes back
  // maximized.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TQUILFrm::closeEvent(QCloseEvent* event) {
  // Once the question has been answered with yes, a further close event passes without asking
  // again.
  if (closed_) {
    event->accept();
    return;
  }
  // On a no the event is ignored: the window stays open, closed_ stays false and the clock keeps
  // running, so the next attempt asks afresh.
  if (!commands_.FormCloseQuery()) {
    event->ignore();
    return;
  }
  closed_ = true;
  timer1_.stop();
  event->accept();
}

void TQUILFrm::keyReleaseEvent(QKeyEvent* event) {
  if (IsDebugSwitchKey(event)) {
    commands_.DebugSwitchKey();
    return;
  }
  if (IsFirstDigitKey(event)) {
    commands_.FirstDigitKey();
    return;
  }
  // Keys other than the two combinations go on to the base class; those two end here.
  QMainWindow::keyReleaseEvent(event);
}

bool TQUILFrm::eventFilter(QObject* watched, QEvent* event) {
  // F1 on a highlighted menu item opens the help at that item's context; the form's own context
  // when none is highlighted.
  if (MenuHelpKey(watched, event, kFormHelpContext)) return true;
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace plox::quil
