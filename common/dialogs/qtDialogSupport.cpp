#include "common/dialogs/qtDialogSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include "common/base/DialogFilter.h"
#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"

namespace plox {

namespace {
QPointer<QWidget>& MainWindowPointer() {
  static QPointer<QWidget> window;
  return window;
}
DialogHelpOpener& HelpOpener() {
  static DialogHelpOpener opener;
  return opener;
}
}  // namespace

void SetDialogMainWindow(QWidget* mainWindow) { MainWindowPointer() = mainWindow; }
QWidget* DialogMainWindow() { return MainWindowPointer().data(); }

void CenterOnScreen(QWidget* form) {
  QScreen* screen = form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize size = form->frameGeometry().size();
  form->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void CenterOverMainWindow(QWidget* form, QWidget* mainWindow) {
  QWidget* main = mainWindow != nullptr ? mainWindow : DialogMainWindow();
  if (main == nullptr || main == form) {
    CenterOnScreen(form);
    return;
  }
  const QRect m = main->frameGeometry();
  const QRect f = form->frameGeometry();
  QScreen* screen = main->screen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
  const Rect placed = CenterDlgWithMainForm({f.left(), f.top(), f.width(), f.height()},
                                            {m.left(), m.top(), m.width(), m.height()}, area.width(), area.height());
  form->move(placed.left, placed.top);
}

void SetDialogHelpOpener(DialogHelpOpener opener) { HelpOpener() = std::move(opener); }

void OpenDialogHelp(int context) {
  if (HelpOpener()) HelpOpener()(context);
}

void SetF1Help(QWidget* form, int context) {
  if (context == 0) return;
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), form);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, form, [context] { OpenDialogHelp(context); });
}

std::string ProgramFileName() {
  const QString path = QCoreApplication::applicationFilePath();
  return ToLatin(QFileInfo(path).fileName());
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  for (const TFilterPart& part : SplitDialogFilter(filter)) {
    QStringList patterns;
    for (const std::string& p : part.patterns) patterns << FromLatin(p);
    filters << FromLatin(part.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

int ModalResultOf(int execResult) {
  if (execResult == QDialog::Accepted) return mrOk;
  if (execResult == QDialog::Rejected) return mrCancel;
  return execResult;
}

}  // namespace plox
