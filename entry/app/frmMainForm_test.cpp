#include "entry/app/frmMainForm.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "common/base/clsHelp.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "entry/app/MainMenu.h"
#include "entry/app/clsMainWindowState.h"

namespace plox {
namespace {

// Counts the events of one type a widget receives while it lives.
class EventCounter : public QObject {
 public:
  // The count belongs to the caller and is held by reference, so it has to outlive the counter.
  // Only events from this point on are counted, so the moment of construction sets where counting
  // starts.
  EventCounter(QWidget* widget, QEvent::Type type, int& count) : type_(type), count_(count) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count_;
    // False passes the event on, so the watched widget behaves as it would without the counter.
    return false;
  }

 private:
  QEvent::Type type_;
  int& count_;
};

// The controller made with false gives the window without coder statistics: panel 2 says Off and
// opening it raises no box. The tests that pass true cover the other start, in which a user ID is
// asked.
TEST(frmMainForm, ShowsItsControlsOffscreen) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(form.windowTitle(), "OmniVOREL");
  EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "OmniVOREL");
  EXPECT_EQ(form.findChild<QLabel*>("VersionLbl")->text(), "Version: 2010.10");
  EXPECT_FALSE(form.findChild<QLabel*>("ExternProcLbl")->isVisible());
  EXPECT_FALSE(form.findChild<QPushButton*>("SpeedButton1")->isVisible());
  EXPECT_EQ(form.Panel(0)->text(), "F1-Help");
  EXPECT_EQ(form.Panel(1)->text(), "");
  EXPECT_EQ(form.Panel(2)->text(), "Coder Statistics Off");
  // Only that this panel is filled is checked; its text is not pinned.
  EXPECT_FALSE(form.Panel(3)->text().isEmpty());
  EXPECT_TRUE(dialogs.requests.empty());
}

// On a screen of one of the widths the form is scaled for (the tests' screen is 800 pixels wide:
// 125 %), every text of the window is that much larger: the menu bar and its menus, the status
// panels and the labels; the panels are that much wider.
TEST(frmMainForm, ScalesTheWholeWindowByTheScreenWidth) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  const int percent = ScreenScalePercent(form.screen()->geometry().width());
  // A percent of 0 would turn every expected size below into 0, so the test stops here instead of
  // comparing against nonsense.
  ASSERT_NE(percent, 0) << "a screen width the form is scaled for";
  const double program = QApplication::font().pointSizeF();
  const auto points = [](const QWidget* w) { return w->font().pointSizeF(); };
  // The point size is a double, so nothing is cut off: a 10 point program font at 125 % is
  // expected as 12.5.
  EXPECT_DOUBLE_EQ(points(form.menuBar()), program * percent / 100);
  for (const char* menu : {"FileMenu", "EditMenu", "ProcessMenu", "ReportsMenu", "BackupMenu", "ToolsMenu"}) {
    ASSERT_NE(form.Menu(menu), nullptr) << menu;
    EXPECT_DOUBLE_EQ(points(form.Menu(menu)), program * percent / 100) << menu;
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(points(form.Panel(i)), program * percent / 100) << i;
    EXPECT_EQ(form.Panel(i)->width(), ScaledPanelWidth(160, percent)) << i;
  }
  // The labels of their own sizes (81, 18 and 14 pixels at design).
  EXPECT_EQ(form.findChild<QLabel*>("Label1")->font().pixelSize(), 81 * percent / 100);
  // Pixel sizes are whole numbers and the division drops the fraction: at 125 % the 81 becomes
  // 101, the 18 becomes 22 and the 14 becomes 17.
  EXPECT_EQ(form.findChild<QLabel*>("ExternProcLbl")->font().pixelSize(), 18 * percent / 100);
  EXPECT_EQ(form.findChild<QLabel*>("VersionLbl")->font().pixelSize(), 14 * percent / 100);
  EXPECT_DOUBLE_EQ(points(form.findChild<QPushButton*>("SpeedButton1")), program * percent / 100);
  // The window's own dialogs keep the program's font.
  EXPECT_DOUBLE_EQ(points(form.ImportDialog()), program);
}

}  // namespace
}  // namespace plox

namespace plox {
namespace {

// Counts how often the window reports that it is closing, which tells a close that went through
// from one that was refused: a refused close must leave the count at 0, an accepted one must
// report exactly once.
class ClosingController : public TShellStandIn {
 public:
  using TShellStandIn::TShellStandIn;
  void MainWindowClosing() override { ++closings; }
  int closings = 0;
};

// The control of the window that has the focus, else the window.
QWidget* FocusedIn(TfrmMainForm& form) {
  // A key sent straight to the form would miss the case that matters after a menu was closed, when
  // the menu bar holds the focus and receives the user's key first. Without any focus the result
  // is null, and the form stands in so that the key still has a target.
  QWidget* widget = QApplication::focusWidget();
  return widget != nullptr ? widget : &form;
}

// Alt+F opens the File menu from the keyboard and Esc closes it again, which leaves the focus on
// the menu bar.
void OpenTheFileMenuAndCloseItWithEscape(TfrmMainForm& form) {
  // The ASSERT macros leave only this helper, not the test that called it, so callers wrap the
  // call in ASSERT_NO_FATAL_FAILURE to stop as well.
  QTest::keyClick(FocusedIn(form), Qt::Key_F, Qt::AltModifier);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_EQ(popup, form.Menu("FileMenu"));
  // An open popup takes the keyboard, so Esc goes to it and not to the form, where it would raise
  // the exit question.
  QTest::keyClick(popup, Qt::Key_Escape);
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
  ASSERT_EQ(QApplication::focusWidget(), form.menuBar());
}

TEST(frmMainForm, MenuBarFollowsTheMenuTable) {
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  QMenuBar* bar = form.menuBar();
  QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 7);
  EXPECT_EQ(top[0]->text(), "&File");
  EXPECT_EQ(top[3]->text(), "&View/Reports");

  // Each menu holds its items in table order, separators where the table says.
  for (QAction* menuAction : top) {
    QMenu* menu = menuAction->menu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> shown;
    for (QAction* a : menu->actions()) shown.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    std::vector<std::string> expected;
    // The expected list is built from the same table the window uses: a row belongs to this menu
    // when its menu name equals the action's object name, and a row with separatorAfter adds a
    // dash behind it. Rows A (with separator) and B give A, -, B.
    for (const TMenuItemDef& item : MainMenuItems()) {
      if (menuAction->objectName() != item.menu) continue;
      expected.push_back(item.name);
      if (item.separatorAfter) expected.push_back("-");
    }
    EXPECT_EQ(shown, expected) << menuAction->objectName().toStdString();
  }

  QAction* open = form.Action("FileOpen");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "&Open");
  EXPECT_EQ(open->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(open->property("helpContext").toInt(), 100);
  EXPECT_EQ(form.Action("FileNew")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
  EXPECT_EQ(form.Action("FileExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  EXPECT_EQ(form.Action("ProcessAll")->text(), "&All Records");
  // A hidden item still has its action, so a lookup by name finds it; it is just not shown.
  EXPECT_FALSE(form.Action("HelpIndex")->isVisible());
  EXPECT_FALSE(form.Action("EditRejects")->isVisible());
  for (const TMenuItemDef& item : MainMenuItems()) {
    ASSERT_NE(form.Action(item.name), nullptr) << item.name;
    EXPECT_EQ(form.Action(item.name)->text(), item.caption);
  }
}

TEST(frmMainForm, ItemsEnableByStateAndOnlyBuiltCommandsRun) {
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  // One form goes through all the states without being rebuilt, and not in numeric order, so each
  // state must set every item itself and cannot lean on what the state before it left.
  for (int state : {1, 0, 2, 3, 5, 4}) {
    form.SetMenuState(state);
    for (const TMenuItemDef& item : MainMenuItems()) {
      // Top-level rows open a menu and run no command, so they are left out of the handler check
      // but stay in the enabled check below.
      if (!IsTopLevelMenu(item)) {
        // A handler exactly for the built commands: no enabled item does nothing.
        EXPECT_EQ(form.HasHandler(item.name), IsCommandBuilt(item.name)) << item.name;
      }
      EXPECT_EQ(form.Action(item.name)->isEnabled(), form.State().Menu().Shown(item.name))
          << item.name << " state " << state;
    }
  }
  // The loop takes its expected values from the window's own state object, so a wrong state table
  // would pass there. These lines pin state 1, with no batch open, by name.
  form.SetMenuState(1);
  EXPECT_TRUE(form.Action("FileExit")->isEnabled());
  EXPECT_TRUE(form.Action("HelpContents")->isEnabled());
  EXPECT_TRUE(form.Action("FileOpen")->isEnabled());
  EXPECT_TRUE(form.Action("BackupRestore")->isEnabled());
  EXPECT_FALSE(form.Action("BackupAll")->isEnabled());
  EXPECT_TRUE(form.Menu("FileMenu")->menuAction()->isEnabled());
  EXPECT_FALSE(form.Menu("EditMenu")->menuAction()->isEnabled());
}

TEST(frmMainForm, CaptionShowsTheBatch) {
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  form.UpdateCaption("/data/AL10001.DBF");
  EXPECT_EQ(form.windowTitle(), "OmniVOREL-/data/AL10001.DBF");
  // An empty path drops the dash too, and does not leave "OmniVOREL-" behind.
  form.UpdateCaption("");
  EXPECT_EQ(form.windowTitle(), "OmniVOREL");
}

TEST(frmMainForm, WindowKeysToggleTheSwitches) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  // A child widget counts as visible only while its window is shown, so without this the label
  // checks below would fail whatever the keys did.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* label = form.findChild<QLabel*>("ExternProcLbl");
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "External cause processing is now turned OFF!");
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(label->isVisible());
  // Two presses turn query letters on and off again. Only turning them on raises a box, so one
  // text is expected after both presses; external causes report through the label instead.
  QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Query Letters are now turned ON!"});
  EXPECT_FALSE(form.State().QueryLettersOn());
}

TEST(frmMainForm, EscapeAsksBeforeClosing) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  ClosingController controller(false);
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The answer is planned first because the question is asked and answered inside the key click,
  // before that call returns.
  dialogs.Plan(mrNo);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(controller.closings, 0);
  dialogs.Plan(mrYes);
  // The menu command goes through the same question as Esc, hence the same text twice below, while
  // only the answer Yes reaches the controller.
  form.Action("FileExit")->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(controller.closings, 1);
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"Are you sure you want to exit OmniVOREL?", "Are you sure you want to exit OmniVOREL?"}));
}

// The menu bar keeps the focus once a menu was opened from the keyboard and closed with Esc;
// Esc there still asks before the window closes, and so does every Esc after it.
TEST(frmMainForm, EscapeAfterAMenuClosedWithEscapeStillAsks) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  ClosingController controller(false);
  TfrmMainForm form(controller);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_NO_FATAL_FAILURE(OpenTheFileMenuAndCloseItWithEscape(form));
  EXPECT_TRUE(dialogs.requests.empty());  // closing the menu asks nothing

  dialogs.Plan(mrNo);
  QTest::keyClick(FocusedIn(form), Qt::Key_Escape);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Are you sure you want to exit OmniVOREL?"});
  EXPECT_TRUE(form.isVisible());
  // After No, the menu bar has no highlighted menu left, so the Alt+F below starts from a plain
  // window and not from keyboard navigation.
  EXPECT_EQ(form.menuBar()->activeAction(), nullptr);

  // The same after a menu was opened and left again.
  QTest::keyClick(FocusedIn(form), Qt::Key_F, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  dialogs.Plan(mrYes);
  QTest::keyClick(FocusedIn(form), Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(controller.closings, 1);
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"Are you sure you want to exit OmniVOREL?", "Are you sure you want to exit OmniVOREL?"}));
}

// The window takes its own keys from the controls inside it and leaves them every other key: with
// the menu bar in its keyboard navigation after a menu closed with Esc, Down opens the
// highlighted menu again.
TEST(frmMainForm, TheMenuBarKeepsTheKeysThatAreNotTheWindows) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  ClosingController controller(false);
  TfrmMainForm form(controller);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_NO_FATAL_FAILURE(OpenTheFileMenuAndCloseItWithEscape(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::activePopupWidget(), form.Menu("FileMenu"));
  // Esc closes the reopened menu so that no popup is left open when the form is destroyed; going
  // to the popup, it must not raise the exit question either.
  if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST(frmMainForm, LongCommandFrame) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  ClosingController controller(false);
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* minButton = form.findChild<QPushButton*>("SpeedButton1");
  form.BeginLongCommand();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(minButton->isVisible());
  EXPECT_EQ(minButton->text(), "&Min.");
  EXPECT_EQ(minButton->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  // Qt gives null here when no override cursor is set, so this line relies on the long command
  // having set one.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(form.Action("FileExit")->isEnabled());  // no state touches it; its menu is off
  EXPECT_FALSE(form.Menu("FileMenu")->menuAction()->isEnabled());
  // No way out while the command runs.
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(dialogs.requests.empty());

  // Ending the frame brings back the close button and the cursor and hides the Min. button; the
  // menu state is then set explicitly, as the command's end decides which items apply.
  form.EndLongCommand();
  form.SetMenuState(1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(minButton->isVisible());
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  // Override cursors form a stack, so null shows that each one set at the start was taken off
  // again; a leftover would keep the wait cursor over the whole program.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form.Action("FileExit")->isEnabled());
}

TEST(frmMainForm, ALongCommandKeepsTheWindowMaximizedOnTheScreen) {
  // The close button goes off and on again: the maximised window is never hidden and made anew
  // (a window manager would show it again unmaximised, its title bar above the screen), and
  // stays maximised with its frame on the screen.
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  ClosingController controller(false);
  TfrmMainForm form(controller);
  if (QScreen* screen = form.screen()) form.setGeometry(screen->availableGeometry());
  form.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The native window's ID is kept to compare at the end: a window made anew would carry a
  // different one, even if it looked the same.
  const WId window = form.winId();
  int hidden = 0;
  // Attached after the window is shown, so only hides caused by the long command are counted.
  // Changing flags through setWindowFlags hides a visible widget, which is what this would catch.
  EventCounter hides(&form, QEvent::Hide, hidden);
  form.BeginLongCommand();
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  form.EndLongCommand();
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  // Lets queued window events arrive before the count and the state are read.
  QApplication::processEvents();
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(form.winId(), window);
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
}

TEST(frmMainForm, UserIdAskedAtFirstActivation) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(true);
  TfrmMainForm form(controller);
  int asked = 0;
  std::string panelWhileAsked;
  // The asker notes panel 2 while it runs, which proves that the panel already says On before the
  // user is asked and not only after an answer.
  form.SetUserIdAsker([&]() -> std::optional<std::string> {
    ++asked;
    panelWhileAsked = form.Panel(2)->text().toStdString();
    return std::string("QZWRAL");
  });
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Polls, because the asking need not have happened by the time the window counts as active.
  QTRY_COMPARE(asked, 1);
  EXPECT_EQ(panelWhileAsked, "Coder Statistics On");
  EXPECT_EQ(form.Panel(1)->text(), "User ID: QZWRAL");
  EXPECT_EQ(form.Panel(2)->text(), "Coder Statistics On");
  EXPECT_TRUE(form.findChild<QLabel*>("ExternProcLbl")->isVisible());
  EXPECT_TRUE(form.Action("ReportsCoder")->isVisible());
  EXPECT_TRUE(form.Menu("ReportsMenu")->menuAction()->isEnabled());
  // Not again at the next activation.
  QWidget other;
  // A second window takes the activation away, so that activating the form again is a real change
  // and not a call without effect.
  other.show();
  other.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
  form.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  // Gives a delayed second asking time to run; without the wait the count could be read too early
  // and pass wrongly.
  QTest::qWait(20);
  EXPECT_EQ(asked, 1);
}

TEST(frmMainForm, CancelledUserIdAndExitEndsTheProgram) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  ClosingController controller(true);
  TfrmMainForm form(controller);
  // An empty optional is the cancelled prompt, as opposed to a returned ID.
  form.SetUserIdAsker([] { return std::optional<std::string>(); });
  // Planned before the window is shown, because activation alone leads to the question. The window
  // then closes by itself, so the test waits for it to disappear.
  dialogs.Plan(mrYes);  // exit
  form.show();
  form.activateWindow();
  QTRY_VERIFY(!form.isVisible());
  EXPECT_EQ(controller.closings, 1);
  // The exit question was asked once, by the prompt, not again by the close.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Are you sure you want to exit OmniVOREL?"});
}

TEST(frmMainForm, HelpWithoutHelpFileSaysSo) {
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  form.Action("HelpContents")->trigger();
  // Stops the test when nothing was said, since the next line reads the first text.
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_NE(dialogs.Texts()[0].find("PLOXHELP.html was not found"), std::string::npos);
}

TEST(frmMainForm, F1OnAMenuItemOpensItsHelpContext) {
  TestFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder / "PLOXHelp.html", "<html></html>"));
  SetProgramFolder(folder.path());
  std::vector<std::string> anchors;
  // The opener records the anchor in place of starting a browser, and returning true reports the
  // help as opened, so no box is expected.
  SetHelpOpener([&](const std::filesystem::path&, const std::string& anchor) {
    anchors.push_back(anchor);
    return true;
  });
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QMenu* menu = form.Menu("FileMenu");
  menu->popup(form.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  menu->setActiveAction(form.Action("FileExit"));  // (disabled items cannot be highlighted)
  QTest::keyClick(menu, Qt::Key_F1);
  form.Action("HelpContents")->trigger();
  // F1 on the highlighted item gives "context-" and that item's help context, 130 for FileExit;
  // Contents opens the same file with an empty anchor. F1 also closes the menu.
  EXPECT_EQ(anchors, (std::vector<std::string>{"context-130", ""}));
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(dialogs.requests.empty());
  // The opener and the program folder are global, and the opener refers to this test's local list,
  // so both are put back before that list goes away.
  SetHelpOpener({});
  SetProgramFolder({});
}

TEST(frmMainForm, RaiseRequestRestoresAMinimisedWindow) {
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  form.showMinimized();
  // Counts as one raise request, clears the minimised state and leaves the window visible.
  form.RestoreFromRequest();
  EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.RaiseRequests(), 1);
}

TEST(frmMainForm, FileDialogsForTheCommands) {
  TShellStandIn controller(false);
  TfrmMainForm form(controller);
  EXPECT_EQ(form.ImportDialog()->windowTitle(), "Import E10 File");
  // Qt takes the pattern from the last parentheses, so the first pair is only text for the user.
  // [eE] accepts both .e10 and .E10 where file names are case-sensitive.
  EXPECT_EQ(form.ImportDialog()->nameFilters(), (QStringList{"ASCII File (*.e10) (*.[eE]10)", "All Files (*.*) (*)"}));
  EXPECT_EQ(form.MergeDialog()->windowTitle(), "Select a File to Merge");
  EXPECT_EQ(form.DeleteDialog()->windowTitle(), "Delete Files");
  // A name typed without an extension gets this one: AL10001 becomes AL10001.dbf. The file mode
  // below then accepts only a single file that exists.
  EXPECT_EQ(form.DeleteDialog()->defaultSuffix(), "dbf");
  EXPECT_EQ(form.DeleteDialog()->fileMode(), QFileDialog::ExistingFile);
}

}  // namespace
}  // namespace plox
