// The certificate form's field handlers: what entering a field, typing into it, its editing and
// movement keys and leaving it do. The handlers are bound to the controls of the form's model
// when the form is made; the form's own key preview and the key filters are the form's.
//
// Entering a field clears SkipFieldChecks, sets JustEntered, puts the caret at the start (most
// fields), paints the field in the highlight colour and shows its hint in status panel 0.
//
// A change of a field moves the focus on when the field is full (the table of each field below);
// the move waits until the keystroke has been handled, and a form that has closed meanwhile
// goes nowhere. Nothing reacts to the texts the record mapping sets (Loading).
//
// The key-down handlers give the field keys: the field jumps (Alt+1, Alt+2, Alt+S, Alt+C,
// Alt+P), Ctrl+W (erase to the end), End, Delete and Backspace closing the text up, Enter and
// Down to the next field, Up to the previous one without the check of most fields; a locked
// parent certificate refuses the editing keys with a message.
//
// Leaving a field checks it: defaults and abbreviations are filled in, a refused value shows its
// message, the field gets back the value of the record being edited (WorkRecord, on the
// additional-information screen AIRecord) and keeps the focus, which it then takes as if entered
// again. "?" in a coded field opens its picker (CertFieldSeams.h); Cancel restores the field.
//
// The cause lines (Part I a to d, Part II, the injury description) share one change handler: a
// ">>" typed on the additional-information screen opens the external-cause picker
// (clsExternCList.h) and the code it builds replaces the ">>"; a code ">R88" asks for the term's
// full text (clsR88Text.h). Leaving a changed cause line runs the spelling checker over it.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/FormModel.h"
#include "entry/certificate/CertFieldSeams.h"
#include "entry/certificate/CertFormFields.h"

namespace plox {

class TEditBrowseCert;
struct CertRecord;

// The colour of the field that has the focus (red 122, green 198, blue 214).
inline constexpr int32_t kFieldHighlightColor = 14075514;

// Messages of the field handlers.
inline constexpr const char* kLockedFieldsMessage =
    "Editing of fields is disallowed on the 'parent' record when there's an AI record available.";
inline constexpr const char* kIncompleteQuestion =
    "Maximum field length reached. Do you want to set the incomplete flag?";
inline constexpr const char* kSexMessage = "Sex must be M, F, or U";
inline constexpr const char* kInvalidAgeMessage = "Invalid Age";
inline constexpr const char* kInvalidUnitMessage = "Invalid time unit. Enter ? for list.";
inline constexpr const char* kAgeUnitMessage = "Invalid Age Value/Unit combination";
inline constexpr const char* kMannerMessage = "Invalid Manner of Death Entered. Press ? for List";
inline constexpr const char* kActivityMessage = "Invalid Activity Code. Press ? for List";
inline constexpr const char* kSurgeryAfterDeathMessage = "Date of surgery cannot be after date of death.";
inline constexpr const char* kInjuryAfterDeathMessage = "Injury date cannot be after date of death.";
inline constexpr const char* kYesNoUnknownMessage = "Value must be Y, N, U (for Unknown) or blank";
inline constexpr const char* kAutopsyMessage = "'Findings Available' is inconsistent with 'Autopsy Performed'.";
inline constexpr const char* kTobaccoMessage = "Invalid Tobacco Use Code Entered. Press ? for List";
inline constexpr const char* kPregnancyMessage = "Invalid Pregnancy Code Entered. Press ? for List";
inline constexpr const char* kTimeInvalidMessage = "Time of Injury is invalid.";
inline constexpr const char* kUnitWithoutTimeMessage = "Time 'unit' not valid if no time is specified.";
inline constexpr const char* kTimeMissingMessage = "Time 'unit' is non-blank and time is not specified.";
inline constexpr const char* kTimeUnitMessage = "Value must be A, P, M (for Military Time) or blank";
inline constexpr const char* kTimeUnitInconsistentMessage = "Time and 'unit' are inconsistent. Please change.";
inline constexpr const char* kTermBlankMessage = "Term cannot be blank";
inline constexpr const char* kPromptsMainScreenMessage =
    "Prompts are only available on the Additional Information screen.";
inline constexpr const char* kExternalPromptsMessage =
    "External Prompts allowed only on the Additional Information screen.";
inline constexpr const char* kNoSpellerMessage = "Spell checker is not loaded";

// The age unit words and their abbreviations: the word, or nothing for a text that is neither.
std::optional<std::string> AgeUnitWord(std::string_view typed);
// The largest age a unit takes (999, the unknown age, goes with every unit); none for a unit
// without a limit.
std::optional<int> AgeUnitLimit(std::string_view unit);

class TCertFieldEntry {
 public:
  explicit TCertFieldEntry(TEditBrowseCert& form);
  TCertFieldEntry(const TCertFieldEntry&) = delete;
  TCertFieldEntry& operator=(const TCertFieldEntry&) = delete;

  // ---- entering ----
  // The OnEnter of every entry field (CertValEnter, SexValEnter, ... StateSpecValEnter).
  void FieldEnter(CertControl control);
  void CertValEnter() { FieldEnter(kCertVal); }

  // ---- changes ----
  void CertValChange();
  void SexValChange();
  void DODValChange();
  void AgeValChange();
  void UnitValChange();
  // The fields that move on to a fixed field once they hold one character.
  void OneCharacterChange(CertControl control, CertControl next);
  // The dates and the time of injury: full, and no date refused.
  void FullDateChange(CertControl control, size_t length);
  // The place of injury and the transport injury: the incomplete question at the last position.
  void FullLineChange(CertControl control);
  // The six cause fields.
  void Cause1aValChange(CertControl sender);

  // ---- keys ----
  void CertValKeyDown(int& key, ShiftState shift);
  void Cause1aValKeyDown(CertControl sender, int& key, ShiftState shift);
  void Dur1aValKeyDown(CertControl sender, int& key, ShiftState shift);
  void DOIValKeyDown(CertControl sender, int& key, ShiftState shift);
  void StateSpecValKeyDown(int& key, ShiftState shift);
  void TimeInjValKeyDown(int& key, ShiftState shift);
  void HandleFieldKey(CertControl sender, int& key, ShiftState shift);

  // ---- exits ----
  void CertValExit();
  void SexValExit();
  void DODValExit();
  void AgeValExit();
  void UnitValExit();
  void MODValExit();
  void DOSValExit() { InjuryDateExit(kDOSVal); }
  void ActCodeValExit();
  void DOIValExit() { InjuryDateExit(kDOIVal); }
  void IAWValExit();
  void POIValExit();
  void Dur1aValExit(CertControl sender);
  void AutPerfValExit();
  void AutFindValExit();
  void TobUseValExit();
  void IfFemValExit();
  void TransInjValExit();
  void CertifierValExit();
  void TimeInjValExit();
  void TimeUnitValExit();
  void Cause1aValExit(CertControl sender);

  // The record being edited: AIRecord on the additional-information screen, else WorkRecord.
  CertRecord& EditedRecord();
  // The value a field shows of the record being edited, as the record mapping shows it, trimmed.
  std::string RecordValue(CertControl control);

 private:
  enum class KeyRules { CertNumber, Cause, Plain, Date, StateSpecific };
  // The field key handling every key-down handler shares, with the differences of its kind.
  void FieldKeyDown(KeyRules rules, CertControl sender, int& key, ShiftState shift);
  void DeleteKey(CertControl sender);
  void BackspaceKey(CertControl sender);

  // The move of a change handler: a redirection while a move runs, else after the keystroke.
  void MoveOn(CertControl to);
  void MoveToNext(CertControl from);
  // A text set by a handler that the same handler's change must not act on.
  void SetQuietly(CertControl control, std::string_view text);
  bool Quiet(CertControl control) const { return quiet_ == control; }
  // The incomplete question (when "(INC)" is hidden), then the move on.
  void OfferIncomplete(CertControl control);

  // The first steps of every exit; false when the check ends there.
  bool BeginExit(CertControl control, bool skippable);
  // The field gets the value of the record being edited (without the focus step).
  void Restore(CertControl control);
  // The focus back to the field, which is entered again.
  void FocusBack(CertControl control);
  // A refused value: the message (information box unless plain), the restore, the focus back.
  void Refuse(CertControl control, const char* message, bool plain = false);
  // The text of the spelling check into the field.
  void SetChecked(CertControl control, const std::string& checked);
  // A field empty after trimming becomes one blank; true when it was empty.
  bool BlankIfEmpty(CertControl control);
  // A code field: "?" runs its picker and takes the code of the line chosen (true), anything else
  // must be one of the codes or is refused with the message.
  bool CodeCheck(CertControl control, CertPickerKind kind, std::initializer_list<std::string_view> codes,
                 const char* message);
  // Runs a picker; on Cancel the field is restored and keeps the focus.
  std::optional<std::string> Pick(CertPickerKind kind, CertControl control);
  void AgeUnitCombination(bool leavingUnit);
  void InjuryDateExit(CertControl control);
  void AutFindCheck();
  // Runs the external-cause picker and the full-text box over a cause line holding ">>" at `at`.
  void ExternalCausePrompt(CertControl sender, size_t at);
  void FullTextPrompt(CertControl sender);

  TEditBrowseCert& form_;
  FormModel& model_;
  // The age text when the age field was entered.
  std::string ageOnEntry_;
  int quiet_ = kNoControl;
};

}  // namespace plox
