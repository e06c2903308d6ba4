#include "common/dialogs/qtMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "common/base/qtUserDialogs.h"

namespace plox {

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
  setAcceptDrops(false);
  setDragEnabled(false);
}

TMaskEdit::TMaskEdit(const std::string& editMask, int maxLength, QWidget* parent) : TMaskEdit(parent) {
  engine_->SetMaxLength(maxLength);
  SetEditMask(editMask);
}

void TMaskEdit::SetEditMask(const std::string& editMask) {
  TakeSelection();
  engine_->SetEditMask(editMask);
  ShowEngine();
}

void TMaskEdit::ShowEngineOf(TMaskEngine* engine) {
  engine_ = engine != nullptr ? engine : &own_;
  ShowEngine();
}

bool TMaskEdit::event(QEvent* event) {
  // With a key sink Tab is a key like any other: the form's model moves the focus.
  if (keySink_ && event->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QLineEdit::event(event);
}

void TMaskEdit::SetText(const std::string& text) {
  engine_->SetText(text);
  ShowEngine();
}

void TMaskEdit::DeleteClosingUp() {
  if (isReadOnly()) return;
  TakeSelection();
  const size_t caret = engine_->SelStart();
  engine_->DeleteClosingUp();
  engine_->SetCaret(caret);
  ShowEngine();
}

void TMaskEdit::TakeSelection() {
  if (hasSelectedText()) {
    engine_->SetSelection(static_cast<size_t>(selectionStart()), static_cast<size_t>(selectedText().size()));
  } else {
    engine_->SetCaret(static_cast<size_t>(cursorPosition()));
  }
}

void TMaskEdit::ShowEngine() {
  const QString before = QLineEdit::text();
  const QString shown = FromLatin(engine_->EditText());
  {
    QSignalBlocker block(this);
    QLineEdit::setText(shown);
    if (engine_->SelLength() > 0) {
      setSelection(static_cast<int>(engine_->SelStart()), static_cast<int>(engine_->SelLength()));
    } else {
      setCursorPosition(static_cast<int>(engine_->SelStart()));
    }
  }
  if (shown != before) Q_EMIT changed();
}

void TMaskEdit::TypeText(const QString& text) {
  TakeSelection();
  bool any = false;
  for (QChar ch : text) {
    const std::string byte = ToLatin(QString(ch));
    if (byte.size() != 1 || !engine_->KeyPress(byte[0])) {
      QApplication::beep();
      break;
    }
    any = true;
  }
  if (any) ShowEngine();
}

void TMaskEdit::PasteClipboard() {
  if (isReadOnly()) return;
  const QString text = QApplication::clipboard()->text();
  TakeSelection();
  if (!engine_->Paste(ToLatin(text))) QApplication::beep();
  ShowEngine();
}

void TMaskEdit::CutSelection() {
  if (isReadOnly() || !hasSelectedText()) return;
  QApplication::clipboard()->setText(selectedText());
  TakeSelection();
  engine_->DeleteSelection();
  ShowEngine();
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
  if (keySink_) {
    TakeSelection();
    keySink_(event);
    event->accept();
    return;
  }
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteClipboard();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    CutSelection();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord) ||
      event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine)) {
    event->accept();  // every change goes through the engine
    return;
  }
  switch (event->key()) {
    case Qt::Key_Backspace:
      TakeSelection();
      engine_->Backspace();
      ShowEngine();
      event->accept();
      return;
    case Qt::Key_Delete:
      TakeSelection();
      engine_->Delete();
      ShowEngine();
      event->accept();
      return;
    default: break;
  }
  const QString text = event->text();
  const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  if (printable) {
    TypeText(text);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!keySink_ && !isReadOnly() && !event->commitString().isEmpty()) TypeText(event->commitString());
  event->accept();
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
  const int caret = cursorPosition();
  QLineEdit::focusInEvent(event);
  if (keySink_) {
    // The model decides where the caret and the focus are.
    ShowEngine();
    if (event->reason() == Qt::MouseFocusReason && mouseFocus_) mouseFocus_();
    return;
  }
  if (event->reason() == Qt::MouseFocusReason) return;
  if (autoSelect_) {
    selectAll();
  } else {
    deselect();
    setCursorPosition(caret);
  }
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (keySink_ && click_ && event->button() == Qt::LeftButton) {
    TakeSelection();
    click_();
  }
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  if (keySink_) {
    // Changes go through the form's keys only.
    menu.addAction(QStringLiteral("&Copy"), this, [this] { copy(); })->setEnabled(hasSelectedText());
    menu.addAction(QStringLiteral("Select &All"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
    return;
  }
  QAction* cut = menu.addAction(QStringLiteral("Cu&t"), this, [this] { CutSelection(); });
  QAction* copyAction = menu.addAction(QStringLiteral("&Copy"), this, [this] { copy(); });
  QAction* paste = menu.addAction(QStringLiteral("&Paste"), this, [this] { PasteClipboard(); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Select &All"), this, [this] { selectAll(); });
  cut->setEnabled(hasSelectedText() && !isReadOnly());
  copyAction->setEnabled(hasSelectedText());
  paste->setEnabled(!isReadOnly() && !QApplication::clipboard()->text().isEmpty());
  menu.exec(event->globalPos());
}

}  // namespace plox
