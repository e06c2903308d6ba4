// The form model of the forms whose rules are written in the window library's events (the
// certificate form, the coding front end's editor): the controls, their texts, the focus and the
// keys, without a toolkit. A Qt form only mirrors the model; everything the events decide happens
// here, so that the rules run and are tested without a display.
//
// - Controls are mask engines (common/base/MaskEdit.h) with their text, caret and selection, and
//   read-only, enabled, visible, tab-stop and colour state. Labels carry a caption, a visibility
//   and a colour.
// - The model owns the focus. A move runs the exit handler of the control left and then the enter
//   handler of the control entered; a handler that sends the focus back or elsewhere decides
//   where it ends (an exit handler that focuses the control being left keeps it there, and the
//   control it would have entered is never entered).
// - A text set by the program puts the caret at 0 and runs the control's change handler, as the
//   window library does.
// - One key entry point takes a key-down (virtual-key code, Shift/Alt/Ctrl) and the character the
//   keystroke produces, and runs in turn: the form's key preview (its key-down handler), the
//   control's key-down handler, the editing keys of the engine (Delete, the caret keys, and
//   Backspace in a masked edit), then for the character the form's key-press handler, the
//   control's key-press filter, the engine (the character typed; Backspace's character in a plain
//   edit only, as a masked edit has already taken the key) and the control's change handler when
//   its text changed; last the
//   focus moves that handlers queued until the keystroke has been handled. A handler that closes
//   the form ends the keystroke there (EndKeystroke): no later stage reaches a control. As in that library, a
//   key-down handler that clears the key stops the key's own editing, not its character; a
//   key-press handler clears the character. Tab and Shift+Tab (without Ctrl or Alt) that no
//   key-down handler cleared move to the next or previous tab stop and produce no character.
//   The control's stages go to the control that had the focus when the key came, even when the
//   form's handler moved the focus meanwhile. A masked edit takes Backspace at its key-down (a
//   handler that clears the key keeps the text) and ignores the Backspace character; an edit
//   without a mask takes the character.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/MaskEdit.h"

namespace plox {

// Virtual-key codes of the platform the forms were written for.
namespace vk {
// The keys the forms name, by their codes; a key comes with its Shift/Alt/Ctrl set (ShiftState).
// A letter or digit key is its upper-case character.
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;  // Alt
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;  // Page Up
inline constexpr int Next = 0x22;   // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Key1 = '1';
inline constexpr int Key2 = '2';
inline constexpr int KeyC = 'C';
inline constexpr int KeyD = 'D';
inline constexpr int KeyI = 'I';
inline constexpr int KeyP = 'P';
inline constexpr int KeyS = 'S';
inline constexpr int KeyW = 'W';
inline constexpr int F1 = 0x70;
// F1 + n - 1 for Fn, n = 1 .. 12.
constexpr int F(int n) { return F1 + n - 1; }
}  // namespace vk

struct ShiftState {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool None() const { return !shift && !alt && !ctrl; }
};

// Colours as the platform writes them: 0x00BBGGRR, or a system colour.
inline constexpr int32_t clWindow = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t clBtnFace = static_cast<int32_t>(0x8000000Fu);

inline constexpr int kNoControl = -1;

struct FormControl {
  std::string name;
  TMaskEngine engine;
  bool readOnly = false;
  bool enabled = true;
  bool visible = true;
  bool tabStop = true;
  int32_t color = clWindow;
  std::string hint;
  int helpContext = 0;
  // Event handlers; empty ones do nothing.
  std::function<void()> onEnter;
  std::function<void()> onExit;
  std::function<void()> onChange;
  std::function<void(int& key, ShiftState shift)> onKeyDown;
  std::function<void(char& ch)> onKeyPress;
};

struct FormLabel {
  std::string name;
  std::string caption;
  bool visible = true;
  int32_t color = 0;  // the text colour
};

class FormModel {
 public:
  FormModel() = default;
  FormModel(const FormModel&) = delete;
  FormModel& operator=(const FormModel&) = delete;

  // ---- controls and labels (ids are indices in the order added) ----
  int AddControl(std::string name, std::string_view editMask, int maxLength);
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  FormControl& Control(int id) { return controls_.at(static_cast<size_t>(id)); }
  const FormControl& Control(int id) const { return controls_.at(static_cast<size_t>(id)); }
  // kNoControl for an unknown name.
  int FindControl(std::string_view name) const;

  int AddLabel(std::string name, std::string caption);
  int LabelCount() const { return static_cast<int>(labels_.size()); }
  FormLabel& Label(int id) { return labels_.at(static_cast<size_t>(id)); }
  const FormLabel& Label(int id) const { return labels_.at(static_cast<size_t>(id)); }
  int FindLabel(std::string_view name) const;

  // ---- texts ----
  std::string Text(int id) const { return Control(id).engine.Text(); }
  // The program sets the text: caret at 0, then the change handler.
  void SetText(int id, std::string_view text);

  // ---- focus ----
  int ActiveControl() const { return active_; }
  // Whether the control can take the focus (visible and enabled).
  bool CanFocus(int id) const;
  // Moves the focus now (exit of the control left, enter of the one entered, redirections).
  // Inside a handler of a move it redirects that move. A control that cannot take the focus is
  // not focused.
  void SetFocus(int id);
  // Moves the focus once the current keystroke has been handled; outside a keystroke at once.
  void QueueFocus(int id);
  // Forgets the moves queued so far (the form has closed).
  void DropQueuedFocus();
  // The next (or previous) tab stop after `from` in the order of the controls, wrapping;
  // kNoControl when there is none.
  int NextTabStop(int from, bool forward) const;
  // Tab: the focus to the next (or previous) tab stop.
  void SelectNext(bool forward);
  bool MovingFocus() const { return moving_; }

  // ---- keys ----
  // The form's key preview: its key-down handler sees every key before the control, its
  // key-press handler every character.
  bool keyPreview = true;
  std::function<void(int& key, ShiftState shift)> onFormKeyDown;
  std::function<void(char& ch)> onFormKeyPress;
  // One keystroke: `ch` is the character the key produces (0 for none; '\b' for Backspace).
  void KeyDown(int key, ShiftState shift = {}, char ch = 0);
  bool InKeystroke() const { return keyDepth_ > 0; }
  // The form closed while the current keystroke is handled: what is left of the keystroke (the
  // control's key-down, the editing, the character and the queued focus moves) reaches no
  // control. Outside a keystroke nothing happens.
  void EndKeystroke() {
    if (keyDepth_ > 0) keystrokeEnded_ = true;
  }
  // While a keystroke's character is handled: its key-down was cleared by a handler (the
  // character comes all the same, as on the platform).
  bool KeyDownCleared() const { return keyCleared_; }

 private:
  void RunHandler(const std::function<void()>& handler) {
    if (handler) handler();
  }
  // The engine's own handling of an editing key; true when the shown text changed.
  bool EditKey(FormControl& control, int key, ShiftState shift);
  void RunQueuedFocus();

  std::vector<FormControl> controls_;
  std::vector<FormLabel> labels_;
  int active_ = kNoControl;
  bool moving_ = false;
  int redirect_ = kNoControl;
  int keyDepth_ = 0;
  bool keyCleared_ = false;
  bool keystrokeEnded_ = false;
  std::vector<int> queuedFocus_;
};

}  // namespace plox
