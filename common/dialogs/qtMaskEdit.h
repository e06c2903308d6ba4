// The masked edit of the forms: a line edit whose typing, deleting, pasting and text follow the
// suite's mask engine (common/base/MaskEdit.h) rather than Qt's own input mask, whose letters and
// text rules differ. Without a mask it is a plain edit with a maximum length.
//
// changed() is the edit's change event: it fires whenever the shown text changes, by typing or
// by SetText, after the caret has been placed, so that a handler can read where the caret stands.
//
// A form whose rules live in a form model (common/base/FormModel.h) makes the edit show an engine
// of the model instead of its own (ShowEngineOf) and takes every key press (Tab included) through
// SetKeySink: the edit then changes nothing by itself, and Refresh shows the engine as the model
// left it.
#pragma once

#include <QLineEdit>

#include <functional>
#include <string>

#include "common/base/MaskEdit.h"

namespace plox {

class TMaskEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TMaskEdit(QWidget* parent = nullptr);
  TMaskEdit(const std::string& editMask, int maxLength, QWidget* parent = nullptr);

  void SetEditMask(const std::string& editMask);
  std::string EditMask() const { return engine_->EditMask(); }
  void SetMaxLength(int length) { engine_->SetMaxLength(length); }
  int MaxLength() const { return engine_->MaxLength(); }
  // Typed letters, and texts set, in upper case.
  void SetUpperCase(bool on) { engine_->SetUpperCase(on); }
  // Entering the field from the keyboard selects its whole text (on by default); off, the caret
  // stays where it was.
  void SetAutoSelect(bool on) { autoSelect_ = on; }

  // The text as the program reads it (8-bit), and setting it (caret at 0).
  std::string Text() const { return engine_->Text(); }
  void SetText(const std::string& text);
  std::string EditText() const { return engine_->EditText(); }
  void Clear() { SetText({}); }
  // Every required position of the mask holds a character.
  bool IsComplete() const { return engine_->Validate(); }

  // Removes the selected characters (or the one at the caret) and closes the rest up; the caret
  // stays where it was.
  void DeleteClosingUp();

  // Shows `engine` (not owned; it outlives the edit) instead of the edit's own.
  void ShowEngineOf(TMaskEngine* engine);
  // Every key press goes to `sink` (the caret and selection the mouse left are handed to the
  // engine first) and the edit edits nothing itself; `mouseFocus` runs when a click gives the
  // edit the focus.
  void SetKeySink(std::function<void(QKeyEvent*)> sink) { keySink_ = std::move(sink); }
  void SetMouseFocusSink(std::function<void()> sink) { mouseFocus_ = std::move(sink); }
  // Runs after a click into the edit, once the caret or selection the click left is in the
  // engine (with a key sink only).
  void SetClickSink(std::function<void()> sink) { click_ = std::move(sink); }
  // The caret and selection that the mouse left in the line edit go to the engine.
  void HandSelectionToEngine() { TakeSelection(); }
  // Shows the engine's text, caret and selection.
  void Refresh() { ShowEngine(); }

 Q_SIGNALS:
  void changed();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The caret and selection of the line edit into the engine, and the engine's text back.
  void TakeSelection();
  void ShowEngine();
  void TypeText(const QString& text);
  void PasteClipboard();
  void CutSelection();

  TMaskEngine own_;
  TMaskEngine* engine_ = &own_;
  std::function<void(QKeyEvent*)> keySink_;
  std::function<void()> mouseFocus_;
  std::function<void()> click_;
  bool autoSelect_ = true;
};

}  // namespace plox
