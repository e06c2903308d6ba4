/*
 * Turns menu choices, Esc, key releases and a one-second timer into calls on commands_, then
 * copies what state_ holds back into the widgets. A menu choice reaches RunItem by name, which
 * runs the matching command and calls StateChanged to refresh the title, the enabled items, panels
 * 0 and 1 and the bar's colour. Panel 2 belongs to the clock in TimerTimer. Esc and FileExit both
 * go through close(), so closeEvent decides whether the window may go. The controls must exist
 * before the first clock update and FormCreate, since the clock writes to a panel and commands_
 * was handed this window to call back.
 */
#include "converter/app/frmMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "common/dialogs/qtMenuBar.h"
#include "common/dialogs/qtStatusClock.h"
#include "common/dialogs/qtStyledLabel.h"
#include "converter/app/ConverterMenu.h"

namespace plox::vorel200 {

namespace {

constexpr int kFormHelpContext = 10;
constexpr int kPanelWidths[3] = {200, 200, 150};

// Shift+4 can arrive as the digit or as the dollar sign, depending on the keyboard layout, so both
// codes count. The mask drops other modifiers such as the keypad flag, while Ctrl+Alt+Shift+4
// fails the comparison.
bool IsMessageSwitchKey(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  return mods == (Qt::ControlModifier | Qt::ShiftModifier) && (e->key() == Qt::Key_4 || e->key() == Qt::Key_Dollar);
}

}  // namespace

// Members are built in the order of their declaration: state_ is ready when commands_ receives
// this window, but the action map and panels are not, so the constructor of commands_ must not
// lead to StateChanged.
TfrmMainForm::TfrmMainForm(TVrl100200& controller, QWidget* parent)
    : QMainWindow(parent), state_(controller.GetTitle()), commands_(controller, *this) {
  setObjectName(QStringLiteral("frmMainForm"));
  BuildControls();
  BuildMenu();
  connect(&timer_, &QTimer::timeout, this, &TfrmMainForm::TimerTimer);
  timer_.start(1000);
  // Fills the clock at once; the timer's first tick comes a second later.
  TimerTimer();
  commands_.FormCreate();
  // Fixed single border, centred on the screen.
  adjustSize();
  // The size is frozen only after the labels and panels have their contents, and before centring,
  // which depends on it.
  setFixedSize(size());
  CenterOnScreen(this);
}

TfrmMainForm::~TfrmMainForm() = default;

void TfrmMainForm::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("ClientArea"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(40, 30, 40, 20);
  label1_ = StyledLabel(central, "Label1", QStringLiteral("VOREL200"), QColor(0, 0, 128), 72, true,
                        QStringLiteral("Arial"));
  layout->addWidget(label1_);
  layout->addSpacing(20);
  auto* bottom = new QHBoxLayout();
  verLabel_ = StyledLabel(central, "VerLabel", QStringLiteral("Version: ") + QString::fromLatin1(kVorel200Version),
                          Qt::black, 14, true);
  buildLabel_ = StyledLabel(central, "BuildLabel", QStringLiteral("Build: ") + QString::fromLatin1(kVorel200Build),
                            Qt::black, 14, true);
  bottom->addWidget(verLabel_);
  bottom->addStretch();
  bottom->addWidget(buildLabel_);
  layout->addLayout(bottom);
  setCentralWidget(central);

  // Outside the visible client area; Esc presses it.
  cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), central);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  // The button is in no layout, so this geometry stays: it ends 125 pixels left of the central
  // widget's edge.
  cancelBtn_->setGeometry(-200, -200, 75, 25);
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { close(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, cancelBtn_, &QPushButton::click);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  bar->setAutoFillBackground(true);
  const std::vector<QLabel*> panels = AddStatusPanels(bar, kPanelWidths);
  // Copies without a bound check, so kPanelWidths must not yield more labels than the three slots
  // of panels_.
  std::copy(panels.begin(), panels.end(), panels_);
}

void TfrmMainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  TMenuBarParts parts = BuildMenuBar(
      bar, ConverterMenuItems(), this, [](const std::string&) { return true; },
      [this](const std::string& name) { RunItem(name); });
  actions_ = std::move(parts.actions);
  menus_ = std::move(parts.menus);
}

// An unknown name returns without a refresh. HelpIndex shares the handler of HelpContents, and
// FileExit stays out of the table because it closes the window instead of running a command.
void TfrmMainForm::RunItem(const std::string& name) {
  using Handler = void (TConverterCommands::*)();
  static const std::map<std::string, Handler> handlers = {
      {"FileOpen", &TConverterCommands::FileOpenClick},
      {"FileClose", &TConverterCommands::FileCloseClick},
      {"ProcessAll", &TConverterCommands::ProcessAllClick},
      {"ReportsRejects", &TConverterCommands::ReportsRejectsClick},
      {"Reports100Stats", &TConverterCommands::Reports100StatsClick},
      {"Reports200Stats", &TConverterCommands::Reports200StatsClick},
      {"SequenceCheck", &TConverterCommands::SequenceCheckClick},
      {"ToolsOptions", &TConverterCommands::ToolsOptionsClick},
      {"HelpContents", &TConverterCommands::HelpContentsClick},
      {"HelpIndex", &TConverterCommands::HelpContentsClick},
      {"HelpAbout", &TConverterCommands::HelpAboutClick},
  };
  if (name == "FileExit") {
    close();
    return;
  }
  auto handler = handlers.find(name);
  if (handler == handlers.end()) return;
  (commands_.*(handler->second))();
  StateChanged();
}

QAction* TfrmMainForm::Action(const std::string& name) const { return Named(actions_, name); }

QMenu* TfrmMainForm::Menu(const std::string& name) const { return Named(menus_, name); }

QLabel* TfrmMainForm::Label(const std::string& name) const {
  return findChild<QLabel*>(QString::fromStdString(name));
}

// Stops at panel 1 because TimerTimer writes panel 2 itself.
void TfrmMainForm::StateChanged() {
  setWindowTitle(FromLatin(state_.Caption()));
  for (auto& [name, action] : actions_) action->setEnabled(state_.Enabled(name));
  for (int i = 0; i < 2; ++i) panels_[i]->setText(FromLatin(state_.Panels()[static_cast<size_t>(i)]));
  PaintStatusBar(statusBar(), state_.StatusBarRed());
}

// Handlers run nested inside the command that calls this, so a close request can arrive in the
// middle of a run; closeEvent checks for that.
void TfrmMainForm::ProcessPendingMessages() { QApplication::processEvents(); }

void TfrmMainForm::TimerTimer() {
  state_.SetPanel(2, ToLatin(StatusClockText(QDateTime::currentDateTime())));
  panels_[2]->setText(FromLatin(state_.Panels()[2]));
}

// Once a close has been agreed, closed_ lets a repeated close event pass without a second
// question. During a run the test stops at the menu state, so FormCloseQuery is not called.
void TfrmMainForm::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  // While a run is active its progress form takes Esc; the window stays.
  if (state_.MenuState() == kMenuStateRunning || !commands_.FormCloseQuery()) {
    event->ignore();
    return;
  }
  closed_ = true;
  timer_.stop();
  event->accept();
}

void TfrmMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (IsMessageSwitchKey(event)) {
    commands_.MessageSwitchKey();
    return;
  }
  QMainWindow::keyReleaseEvent(event);
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* event) {
  // F1 on a highlighted menu item opens the help at that item's context; the form's own context
  // when none is highlighted.
  if (MenuHelpKey(watched, event, kFormHelpContext)) return true;
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace plox::vorel200
