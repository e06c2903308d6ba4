// The header information dialog of the coding front end without a toolkit: the six header
// fields of an input file (shipment, lot, section, data year, state code, coder status) as the
// controls of a form model, the OK button, the five marks of the dialog, the check of each field
// when it is left, the moves when a field is full, the state code's look-up in the state lists
// of States03.txt (alpha and older numeric codes) with the state picker behind a seam, Esc's
// question and the rules of closing. The controller owns one for its life: a new input file, the
// header update, the reader of a file's first line and the merge of .OBX files use it, and the
// dialog THeaderInfoDlg shows it.
//
// The fields are the model's controls 0 to 5 in the order of the dialog, the OK button control 6.
// While the dialog is hidden a field set by the program still runs its change handler (so that a
// state code read from a file is looked up), but no focus moves.
#pragma once

#include <functional>
#include <string>

#include "coding/frontend/QuilHeaderDialog.h"
#include "common/base/FormModel.h"
#include "common/base/LocalClock.h"
#include "common/tables/clsStateList.h"

namespace plox::quil {

enum class QuilHeaderField { Shipment, Lot, Section, DataYear, StateCode, CoderStatus };
inline constexpr int kQuilHeaderFieldCount = 6;
inline constexpr int kHeaderOkButton = 6;

inline constexpr const char* kHeaderCaption = "Header Information";
inline constexpr const char* kShipmentFieldMessage = "Shipment number must be 1-999 or A01-Z99";
inline constexpr const char* kLotFieldMessage = "Lot number must be 1 - 9999";
inline constexpr const char* kSectionFieldMessage = "Section number must be 0 - 9";
inline constexpr const char* kDataYearFieldMessage = "Data year incorrect";
inline constexpr const char* kStateBlankFieldMessage = "This field cannot be left blank";
inline constexpr const char* kStateLengthMessage = "Alpha state code must be two characters.";
inline constexpr const char* kCoderStatusFieldMessage = "Coder stats must be 0 - 9";
inline constexpr const char* kNotAStateCode = " is not a valid state code";
inline constexpr const char* kCancelHeaderQuestion = "Are you sure you want to Cancel?";

// The design of one field: component name, label, edit mask, length.
struct THeaderFieldDesign {
  const char* name;
  const char* label;
  const char* mask;
  int length;
};
const THeaderFieldDesign& HeaderFieldDesign(QuilHeaderField field);

// What leaving a field decides: whether it passes, its text afterwards and the message of a
// failure. `presentYear` is the last year a data year may name.
struct THeaderFieldCheck {
  bool ok = true;
  std::string text;
  std::string message;
};
THeaderFieldCheck CheckHeaderField(QuilHeaderField field, const std::string& text, int presentYear);

// The state picker "Select the State" over the state lists: the chosen row, or -1 on Cancel.
// The program installs its form; without one the picker answers Cancel.
using QuilStatePicker = std::function<int(const TStateList& states)>;
void SetQuilStatePicker(QuilStatePicker picker);
int RunQuilStatePicker(const TStateList& states);

class THeaderFields {
 public:
  explicit THeaderFields(LocalClock clock = SystemLocalTime);
  THeaderFields(const THeaderFields&) = delete;
  THeaderFields& operator=(const THeaderFields&) = delete;

  // The state picker's creation: the four state lists read again from States03.txt of the table
  // folder (its file error shown when it cannot be read, the lists then empty).
  bool LoadStates(const std::string& tablePath);
  const TStateList& States() const { return states_; }
  void SetClock(LocalClock clock) { clock_ = std::move(clock); }

  // ---- the fields ----
  void ClearFields();
  std::string Text(QuilHeaderField field) const;
  // Sets a field's text as the program does: its change handler runs.
  void SetText(QuilHeaderField field, const std::string& text);
  // The six texts.
  TQuilHeaderFields Values() const;

  // ---- the dialog ----
  // Shown: the cancelled mark set, the accepted mark cleared, the focus in the shipment field.
  void FormShow();
  // Hidden again (the dialog has closed).
  void FormHide();
  bool Shown() const { return shown_; }
  // One keystroke into the dialog (the form's key preview, then the focused control).
  void KeyDown(int key, ShiftState shift = {}, char ch = 0);
  // Types the characters one keystroke each into the focused control.
  void Type(const std::string& text);
  // The OK button: the accepted mark set, the cancelled mark cleared, then the close request.
  void OkBtnClick();
  // The window's close button.
  void CloseBoxClick();
  // The dialog asked to close (by Esc's Yes, OK with every field passing, or the close box).
  bool CloseRequested() const { return closeRequested_; }
  // The field or button with the focus (a control of Model()).
  int ActiveControl() const { return model_.ActiveControl(); }
  void Focus(int control) { model_.SetFocus(control); }

  bool Cancelled() const { return cancelled_; }
  bool Accepted() const { return accepted_; }
  bool LastCheckPassed() const { return lastCheck_; }

  FormModel& Model() { return model_; }
  const FormModel& Model() const { return model_; }
  int PresentYear() const { return PresentYearFromClock(clock_); }

 private:
  static int Id(QuilHeaderField field) { return static_cast<int>(field); }
  // The check of a field; on failure its message, the focus back (when shown) and false.
  bool RunCheck(QuilHeaderField field);
  // A field full or a state code found moves the focus on, only while the dialog is shown and
  // no check or close runs.
  void MoveTo(int control);
  void FieldExit(QuilHeaderField field);
  void FieldChange(QuilHeaderField field);
  void StateCodeChange();
  void FieldKeyDown(int& key);
  void OkKeyDown(int& key);
  void FormKeyDown(int& key);
  // FormCloseQuery: true when the dialog may close.
  bool CloseQuery();
  void RequestClose();

  FormModel model_;
  TStateList states_;
  LocalClock clock_;
  bool cancelled_ = true;
  bool accepted_ = false;
  bool lastCheck_ = true;
  bool movingUp_ = false;
  bool suppressChange_ = false;
  bool shown_ = false;
  bool checking_ = false;
  bool closing_ = false;
  bool closeRequested_ = false;
};

}  // namespace plox::quil
