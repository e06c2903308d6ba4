// What the shared dialogs need of the program around them: the main window they centre over and
// the owners of dialogs (qtDialogOwner.h), the opener of the help file, the program's file name
// (for the help contexts) and the file dialog filters in Qt's notation.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <string>

#include "common/base/qtDialogOwner.h"

class QAbstractButton;
class QFileDialog;
class QWidget;

namespace plox {

// Centres `form` over `mainWindow` (null: the main window set above); without a main window, on
// the screen. The place is taken from the size the form's layout gives it, and taken again from
// its frame each time it is shown (unless it was moved elsewhere since), so that a form whose
// layout grows it still lies centred; its frame is kept wholly on the screen.
void CenterOverMainWindow(QWidget* form, QWidget* mainWindow = nullptr);
void CenterOnScreen(QWidget* form);
// The top-left corner that puts a frame of `frame` size centred on `over` and wholly inside
// `screen` (at the screen's top-left corner when it is larger than the screen).
QPoint CentredFramePosition(const QSize& frame, const QRect& over, const QRect& screen);

// Where a form's frame goes: the top-left corner for a frame of that size on a screen of that
// geometry.
using FramePlacement = std::function<QPoint(const QSize& frame, const QRect& screen)>;
// Places `form` by its frame (a window manager's frame included once it is known) where `place`
// says, moved only as far as the whole frame lies on the screen's free area; again each time it
// is shown (unless it was moved elsewhere since) and once the window manager's frame is known.
void PlaceByFrame(QWidget* form, FramePlacement place);
// The size of the form's frame as it will be shown (its layout's size before it is first shown).
QSize ShownFrameSize(QWidget* form);

// Return or Enter (no Shift, Ctrl or Alt) on the focused `button` clicks it, as a focused button
// of the programs' dialogs does; for buttons that are no default button (their dialog's edits take
// Enter as a move on).
void ClickOnEnter(QAbstractButton* button);

// Opens the help file at a context; installed by the program (the help unit's ShowHelp).
using DialogHelpOpener = std::function<void(int context)>;
void SetDialogHelpOpener(DialogHelpOpener opener);
void OpenDialogHelp(int context);
// F1 anywhere in `form` opens `context`; 0 gives no help.
void SetF1Help(QWidget* form, int context);

// The running program's file name without its folder.
std::string ProgramFileName();

// "Description|pattern;pattern|..." as Qt name filters, every letter matching both cases.
QStringList QtNameFilters(const std::string& filter);
// Gives the file dialog the filters of "Description|pattern;pattern|...": each is shown by its
// description alone (which names its kind, "OmniVOREL File (*.dbf)"), and matches its patterns in
// either letter case.
void SetDialogNameFilters(QFileDialog* dialog, const std::string& filter);

// The modal result of a dialog's exec(): mrOk for Accepted, mrCancel for Rejected, any other
// value as done(value) set it.
int ModalResultOf(int execResult);

}  // namespace plox
