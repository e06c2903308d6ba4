#include "common/base/FormModel.h"

#include <algorithm>

namespace plox {

namespace {

// A move that keeps being redirected by its handlers ends after this many steps.
constexpr int kMaxFocusSteps = 32;

}  // namespace

int FormModel::AddControl(std::string name, std::string_view editMask, int maxLength) {
  FormControl control;
  control.name = std::move(name);
  control.engine = TMaskEngine(editMask, maxLength);
  controls_.push_back(std::move(control));
  return static_cast<int>(controls_.size()) - 1;
}

int FormModel::FindControl(std::string_view name) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].name == name) return static_cast<int>(i);
  }
  return kNoControl;
}

int FormModel::AddLabel(std::string name, std::string caption) {
  FormLabel label;
  label.name = std::move(name);
  label.caption = std::move(caption);
  labels_.push_back(std::move(label));
  return static_cast<int>(labels_.size()) - 1;
}

int FormModel::FindLabel(std::string_view name) const {
  for (size_t i = 0; i < labels_.size(); ++i) {
    if (labels_[i].name == name) return static_cast<int>(i);
  }
  return kNoControl;
}

void FormModel::SetText(int id, std::string_view text) {
  FormControl& control = Control(id);
  control.engine.SetText(text);
  RunHandler(control.onChange);
}

bool FormModel::CanFocus(int id) const {
  if (id < 0 || id >= ControlCount()) return false;
  const FormControl& control = Control(id);
  return control.visible && control.enabled;
}

void FormModel::SetFocus(int id) {
  if (!CanFocus(id)) return;
  if (moving_) {
    // A handler of the move in progress sends the focus elsewhere.
    redirect_ = id;
    return;
  }
  moving_ = true;
  int target = id;
  for (int step = 0; step < kMaxFocusSteps && target != active_; ++step) {
    if (active_ != kNoControl) {
      redirect_ = kNoControl;
      const int left = active_;
      RunHandler(Control(left).onExit);
      if (redirect_ != kNoControl) {
        target = redirect_;
        if (target == left) break;  // sent back: the control keeps the focus
      }
    }
    active_ = target;
    redirect_ = kNoControl;
    RunHandler(Control(active_).onEnter);
    if (redirect_ == kNoControl || redirect_ == active_) break;
    target = redirect_;  // the entered control passes the focus on: it is left in turn
  }
  redirect_ = kNoControl;
  moving_ = false;
}

void FormModel::QueueFocus(int id) {
  if (keyDepth_ > 0) {
    queuedFocus_.push_back(id);
  } else {
    SetFocus(id);
  }
}

int FormModel::NextTabStop(int from, bool forward) const {
  const int n = ControlCount();
  if (n == 0) return kNoControl;
  int i = from;
  for (int step = 0; step < n; ++step) {
    if (forward) {
      i = i < 0 || i + 1 >= n ? 0 : i + 1;
    } else {
      i = i <= 0 ? n - 1 : i - 1;
    }
    if (Control(i).tabStop && CanFocus(i)) return i;
  }
  return kNoControl;
}

void FormModel::SelectNext(bool forward) {
  const int next = NextTabStop(active_, forward);
  if (next != kNoControl) SetFocus(next);
}

bool FormModel::EditKey(FormControl& control, int key, ShiftState shift) {
  TMaskEngine& e = control.engine;
  const size_t length = e.EditText().size();
  const size_t start = e.SelStart();
  const size_t end = start + e.SelLength();
  // Without Shift the caret moves (a selection collapses towards the key's side); with Shift the
  // selection grows or shrinks on that side.
  auto select = [&](size_t from, size_t to) { e.SetSelection(from, to > from ? to - from : 0); };
  switch (key) {
    case vk::Left:
      if (shift.shift) select(start > 0 ? start - 1 : 0, end);
      else e.SetCaret(e.SelLength() > 0 ? start : (start > 0 ? start - 1 : 0));
      return false;
    case vk::Right:
      if (shift.shift) select(start, std::min(end + 1, length));
      else e.SetCaret(e.SelLength() > 0 ? end : std::min(start + 1, length));
      return false;
    case vk::Home:
      if (shift.shift) select(0, end);
      else e.SetCaret(0);
      return false;
    case vk::End:
      if (shift.shift) select(start, length);
      else e.SetCaret(length);
      return false;
    case vk::Delete: {
      if (control.readOnly || shift.ctrl || shift.alt) return false;
      const std::string before = e.EditText();
      e.Delete();
      return e.EditText() != before;
    }
    case vk::Back: {
      // A masked edit takes Backspace as an editing key; a plain edit takes its character.
      if (!e.IsMasked() || control.readOnly || shift.ctrl || shift.alt) return false;
      const std::string before = e.EditText();
      e.Backspace();
      return e.EditText() != before;
    }
    default: return false;
  }
}

void FormModel::KeyDown(int key, ShiftState shift, char ch) {
  ++keyDepth_;
  int k = key;
  // The keystroke belongs to the control that had the focus when it came, also when the form's
  // key preview moves the focus elsewhere. A handler that closes the form ends it (EndKeystroke).
  const int target = active_;
  const bool cleared = keyCleared_;
  if (keyPreview && onFormKeyDown) onFormKeyDown(k, shift);
  if (!keystrokeEnded_ && k != 0 && target != kNoControl && Control(target).onKeyDown) {
    Control(target).onKeyDown(k, shift);
  }
  keyCleared_ = key != 0 && k == 0;

  bool tabbed = false;
  if (keystrokeEnded_) {
    // The key is spent.
  } else if (k == vk::Tab && !shift.ctrl && !shift.alt) {
    SelectNext(!shift.shift);
    tabbed = true;
  } else if (k != 0 && target != kNoControl) {
    FormControl& control = Control(target);
    if (EditKey(control, k, shift)) RunHandler(control.onChange);
  }

  if (ch != 0 && !tabbed && !keystrokeEnded_) {
    char c = ch;
    if (keyPreview && onFormKeyPress) onFormKeyPress(c);
    if (!keystrokeEnded_ && c != 0 && target != kNoControl && Control(target).onKeyPress) Control(target).onKeyPress(c);
    if (!keystrokeEnded_ && c != 0 && target != kNoControl && !Control(target).readOnly) {
      FormControl& control = Control(target);
      const std::string before = control.engine.EditText();
      if (c == '\b') {
        // The character of Backspace edits a plain edit only; a masked edit has taken the key.
        if (!control.engine.IsMasked()) control.engine.Backspace();
      } else {
        control.engine.KeyPress(c);
      }
      if (control.engine.EditText() != before) RunHandler(control.onChange);
    }
  }
  keyCleared_ = cleared;
  --keyDepth_;
  if (keyDepth_ == 0) {
    const bool ended = keystrokeEnded_;
    keystrokeEnded_ = false;
    if (ended) {
      queuedFocus_.clear();
    } else {
      RunQueuedFocus();
    }
  }
}

void FormModel::DropQueuedFocus() { queuedFocus_.clear(); }

void FormModel::RunQueuedFocus() {
  // A focus move may itself queue another; each runs in turn.
  for (int step = 0; step < kMaxFocusSteps && !queuedFocus_.empty(); ++step) {
    const int id = queuedFocus_.front();
    queuedFocus_.erase(queuedFocus_.begin());
    SetFocus(id);
  }
  queuedFocus_.clear();
}

}  // namespace plox
