// The certificate entry and browse form without a toolkit: the rules of TfrmEditBrowseCert.
//
// Coders add certificates to the open batch and browse and correct the stored ones in it; the
// parts that review one certificate (the processing run's error prompt, the listing passes) open
// it on one certificate, and the form opens a second instance of itself over the
// additional-information table (the additional-information screen). The controls are those of
// CertFormFields.h in a FormModel (common/base/FormModel.h), which owns the focus and runs the
// keys; the window (ICertFormView) only shows the state.
//
// This class holds the record mapping (RecordToControls, ControlsToRecord, ClearControls,
// SetFieldsReadOnly), the life cycle and modes (creation, show, edit and add mode, the record
// position, printing, resizing, closing, the work periods of the coder statistics), the save
// (StateSpecValExit, RecordsDiffer and the one store routine every write of the form goes
// through), the date and required-field checks, and the key entry point with the form's key
// handler: its order of tests, help and the function-key card, the flags keys, Ctrl+Enter, Esc,
// find, processed output and printing (clsEditBrowseCertKeys.cpp), the typing mode and the
// fields' character filters with the lock of a parent that has additional information
// (clsEditBrowseCertFilters.cpp), the additional-information screen and the delete keys
// (clsEditBrowseCertAI.cpp) and the page keys (clsEditBrowseCertNav.cpp). The fields' enter,
// change, key-down and exit handlers are TCertFieldEntry's (clsCertFieldEntry.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/FormModel.h"
#include "common/base/LocalClock.h"
#include "common/base/Utilfuns.h"
#include "common/tables/CertRecord.h"
#include "entry/certificate/CertFormFields.h"
#include "entry/certificate/CertFormHost.h"

namespace plox {

class TVorelFile;
class TCertFieldEntry;

// The labels of the form that carry data.
enum CertLabel : int {
  kIncLbl,
  kLine1bLabel,
  kLine1cLabel,
  kLine1dLabel,
  kLabel12,
  kPoICode,
  kDataYr,
  kSODVal,
  kCertLabelCount
};

// The work period of the coder statistics and the function-key card's switch: one object that a
// form shares with its additional-information screen.
struct TCoderPeriod {
  int32_t CoderPeriodStart = 0;  // seconds since midnight
  int32_t CoderPeriodCount = 0;  // certificates saved in the period
  bool FuncKeyCardOn = false;
};

// How the form adapts to the screen it opens on.
struct CertFormScreenScale {
  bool adapted = false;   // the width is one of the table's; otherwise nothing changes
  double widthFactor = 1.0;
  double heightFactor = 1.0;
  double panelFactor = 1.0;
  int panelsScaled = 0;   // how many status panels take the panel factor (from the left)
  int scaleNumerator = 100;  // controls scaled by numerator / denominator (100/100: not scaled)
  int scaleDenominator = 100;
};
CertFormScreenScale CertFormScreenScaleFor(int screenWidth, int screenHeight);

// Colours of the form's labels.
inline constexpr int32_t clRed = 0x0000FF;
inline constexpr int32_t clBlue = 0xFF0000;
inline constexpr int32_t clBlack = 0x000000;

// Messages.
inline constexpr const char* kDataChangedQuestion = "Data Has Changed,\nDo You Want To Save It?";
inline constexpr const char* kRequiredFieldsMessage =
    "Some Required Fields Do Not Have A Value,\nCurrent record will not be saved.";
inline constexpr const char* kDuplicateNumberQuestion =
    "Duplicate certificate number. Do you want to overwrite the existing record.";
inline constexpr const char* kAddCaption = "Add Certificates: ";
inline constexpr const char* kEditCaption = "Edit Certificates: ";
inline constexpr const char* kAddAICaption = "Add Certificates - Additional Information";
inline constexpr const char* kAICaptionSuffix = " - Additional Information";
inline constexpr int kCertFormHelpContext = 52;
inline constexpr const char* kNoFindOnAIMessage = "Cannot perform a 'find' while in the AI screen.";
inline constexpr const char* kNoProcessedOnAIMessage = "Cannot view processed information from the AI screen.";
inline constexpr const char* kNoPrintOnAIMessage =
    "Cannot print from the AI screen. Print from the 'parent' record instead.";
inline constexpr const char* kLockedMessage =
    "Editing of fields is disallowed on the 'parent' record when there's an AI record available.";
inline constexpr const char* kAINumberMessage =
    "You cannot change the certificate number on the AI screen. First delete the AI record,\nthen change the "
    "certificate number on the 'parent' record, then recreate the AI and update.";
inline constexpr const char* kAIRequiredMessage =
    "Some Required Fields Do Not Have A Value,\nPlease provide this information before attempting to add AI.";
inline constexpr const char* kF3ParentOnlyMessage = "F3 key is available only from the 'parent' record.";
inline constexpr const char* kNoLaterAIMessage = "No AI records exist after this certificate number.";
inline constexpr const char* kDeleteQuestion = "Are You Sure You Want To Delete This Record?";
inline constexpr const char* kNoMoreRecordsClosing = "No More Records, Closing Form...";
inline constexpr const char* kDeleteAIQuestion = "Are You Sure You Want To Delete This Additional Information?";
inline constexpr const char* kAIDeleteFailedMessage = "Couldn't delete Additional Information for Certificate #";
inline constexpr const char* kFirstCertificateMessage = "You are at the first certificate.";
inline constexpr const char* kNoMoreRecordsMessage = "No More Records";
inline constexpr const char* kAddRecordsQuestion = "No More Records.\nDo You Want To Add Records?";
inline constexpr const char* kTypingOvr = "Typing Mode: OVR";
inline constexpr const char* kTypingIns = "Typing Mode: INS";
inline constexpr const char* kAIPanelText = "ADDITIONAL INFORMATION";

// The overwrite-typing mask of a free-text field: one optional character for each of its
// positions, literals not stored, blank as the fill; empty for a field without typing modes.
std::string OvrMaskOf(CertControl control);
// The fields whose typing mode Ins switches, in the order it switches them.
const std::vector<CertControl>& TypingModeFields();

// What the status bar's owner-drawn additional-information panel shows.
struct CertStatusPanel {
  bool filled = false;    // false: the button face, no text
  int32_t color = clBtnFace;
  std::string text;
};

class TEditBrowseCert {
 public:
  // The batch's entry form (no number), or a form for one certificate: `number` padded with '0'
  // to six digits, `oneCertificate` the one-certificate flag. An additional-information screen
  // shares its parent's work period; any other form has a period of its own.
  explicit TEditBrowseCert(ICertFormHost& host, std::string_view number = {}, bool oneCertificate = false,
                           std::shared_ptr<TCoderPeriod> period = nullptr);
  ~TEditBrowseCert();
  TEditBrowseCert(const TEditBrowseCert&) = delete;
  TEditBrowseCert& operator=(const TEditBrowseCert&) = delete;

  ICertFormHost& Host() { return host_; }
  FormModel& Model() { return model_; }
  const FormModel& Model() const { return model_; }
  std::string Text(CertControl control) const { return model_.Text(control); }
  FormLabel& Label(CertLabel label) { return model_.Label(label); }
  const FormLabel& Label(CertLabel label) const { return model_.Label(label); }
  const std::shared_ptr<TCoderPeriod>& Period() const { return period_; }
  // The fields' enter, change, key-down and exit handlers (clsCertFieldEntry.h).
  TCertFieldEntry& Fields() { return *fields_; }

  // ---- record mapping ----
  void RecordToControls(CertRecord& record);
  void ControlsToRecord(CertRecord& target);
  void ClearControls();
  void SetFieldsReadOnly(bool lock);

  // ---- life cycle and modes ----
  void SetEditMode(TVorelFile& file);
  void ShowRecordPosition(long position, bool recount);
  // F7: asks, then prints WorkRecord as last read or saved.
  void PrintCertificate();
  // Shows the form through its window: modally (returns once the form has closed) or without
  // blocking; false when there is no window.
  bool ShowModal();
  bool ShowNonBlocking();
  // Whether the program gives the form a window (the window is made on the first ask).
  bool HasWindow() { return EnsureView(); }
  // Hides the form and shows it again (its show handler runs again).
  void Hide();
  void ShowAgain();
  // Closes the form (the close handler runs once); the window goes.
  void Close();
  // The window was resized or moved.
  void FormResize(const Rect& bounds);
  bool Visible() const { return visible_; }
  bool Closed() const { return closed_; }
  const Rect& Bounds() const { return bounds_; }
  // The window's present frame on the screen, after every resize and scale (the rectangle of
  // Bounds while the form has no window).
  Rect Frame() const { return view_ ? view_->Frame() : bounds_; }
  // The event handlers (public so that the window and the other parts of the form can run them).
  void FormShow();
  void FormActivate();
  void FormClose();
  void EndOfRecordCtrlEnter();

  // ---- saving ----
  // The save; `sender` is the control that has the focus.
  void StateSpecValExit(int sender);
  bool RecordsDiffer(CertRecord controls, CertRecord loaded);
  // The one write of the form: `record` under its number into `file`. The row of that number is
  // rewritten when `overwrite` allows it (it is asked only when the row exists), else the record
  // is appended when `append` allows it; then, when `movedFrom` names another number, that row is
  // deleted and the table packed. A number that is not six digits, and a refused update, append,
  // delete, pack or flush, is reported ("Certificate " + number + " could not be written to " +
  // path + ".") and sets SaveFailed.
  enum class StoreResult { Updated, Appended, Declined, Failed };
  StoreResult StoreCertificate(TVorelFile& file, const CertRecord& record, std::string_view movedFrom,
                               const std::function<bool()>& overwrite, const std::function<bool()>& append);

  // ---- checks ----
  bool CheckDate(std::string_view text);
  bool IsBlank(std::string& text);
  bool IsLeapYear(int year) const;
  bool CheckRequiredFields();

  // ---- keys ----
  // The key entry point: the window sends every key-down here (with the character it produces).
  void KeyDown(int key, ShiftState shift = {}, char ch = 0);
  // The form's key preview: every key passes here before the focused field sees it. A key set to
  // 0 does not reach the field; a changed key is what the field receives.
  void FormKeyDown(int& key, ShiftState shift);
  // Ins (any modifier) and Ctrl+Enter: the free-text fields between overwrite and insert typing.
  void ToggleTypingMode();
  // The click into a field (after the click has placed the caret).
  void CertValClick(int sender);
  // The owner-drawn panel 3 of the status bar.
  CertStatusPanel StatusBarDrawPanel() const;
  // The character filters of the fields: the lock of a parent with an additional-information
  // record, the certificate number of the additional-information screen, the dropped line feed,
  // and each field's own rule. `key` is the typed character; 0 drops it.
  void SexValKeyPress(int sender, char& key);
  void Cause1aValKeyPress(int sender, char& key);
  void Cause2ValKeyPress(int sender, char& key);
  void MODValKeyPress(int sender, char& key);
  void CertValKeyPress(int sender, char& key);
  void AgeValKeyPress(int sender, char& key);
  void UnitValKeyPress(int sender, char& key);
  void Dur1aValKeyPress(int sender, char& key);
  void POIValKeyPress(int sender, char& key);
  void StateSpecValKeyPress(int sender, char& key);
  void TransInjValKeyPress(int sender, char& key);
  void CertifierValKeyPress(int sender, char& key);
  void InjuryDescValKeyPress(int sender, char& key);
  // The additional-information screen while this form shows it (F9), else null.
  TEditBrowseCert* AIScreenForm() const { return aiScreen_; }

  // ---- state ----
  CertRecord WorkRecord;
  CertRecord AIRecord;
  CertRecord LoadedRecord;
  CertRecord ControlsRecord;
  CertRecord ShownRecord;
  TVorelFile* MainFile = nullptr;
  TVorelFile* AIFile = nullptr;
  std::string RequestedNumber;
  std::string LoadedNumber;
  std::string LastExitedField;
  bool EditMode = true;
  bool SingleRecord = false;
  bool OpenedForOne = false;
  bool AIScreen = false;
  // On the additional-information screen: the parent was in add mode when it opened the screen
  // (its caption then reads "Add Certificates - Additional Information").
  bool ParentAddMode = false;
  bool HasAIRecord = false;
  bool KeepOnShow = false;
  bool Loading = false;
  bool SkipFieldChecks = false;
  bool AgeFromCode = false;
  bool JustEntered = false;
  bool DateRefused = false;
  bool SkipNextAdvance = false;
  // Ctrl+Enter in a field that moves on when full: its change and exit handling put back the
  // value of the working record and do not move on.
  bool SuppressAutoAdvance = false;
  // Ctrl+W in a field: the key press that follows it is treated by the key filters.
  bool EraseToEndPending = false;
  bool TypingModeOvr = true;
  // The form was opened by the processing run's review of a certificate.
  bool ProcessingPass = false;
  long RecordTotal = 0;
  long RecordPosition = 0;
  bool AddNext = false;
  bool ClosingByEsc = false;
  bool SaveByKey = false;
  bool SaveQuiet = false;
  bool RequiredOk = false;
  bool CloseAfterSave = false;
  bool OverwriteSilently = false;
  bool RequiredMessageShown = false;
  bool SaveOnClose = true;
  // The last write of the form was refused (the form stays on the certificate).
  bool SaveFailed = false;
  // The last save wrote nothing because the coder declined to overwrite the certificate of
  // that number (a key that moves stays on the certificate).
  bool StoreDeclined = false;
  // F8 on the additional-information screen, and its PgDn, closed it: its closing Esc saves
  // nothing.
  bool AIDeleteDone = false;
  bool ClosedByPageKey = false;
  // The additional-information table held no live row when F9 opened it.
  bool AIFileWasEmpty = false;

  std::string Caption;
  int32_t Panel1Color = clBtnFace;
  bool Panel2Visible = false;
  // Status panels 0 (hint), 1 "F1-Help", 2 record position, 3 additional information, 4 typing
  // mode.
  std::array<std::string, 5> Panels;
  std::array<int, 5> PanelWidths{};
  CertFormScreenScale Scale;
  // Help contexts of the form and of each control (assigned on every show).
  int HelpContext = 0;

  // The enter handler of StateSpecVal that the save puts back (the field handlers set it).
  std::function<void()> StateSpecValEnterHandler;

 private:
  void BuildControls();
  void FormCreate();
  bool EnsureView();
  void BeginShow();
  void RefreshView();
  // A period that holds saved certificates (coder statistics on) is recorded and a new one
  // starts; otherwise nothing changes.
  void FlushWorkPeriod();
  // Starts a new work period, recording the old one first when it holds saved certificates.
  void RestartWorkPeriod();
  void CountSavedCertificate();
  int32_t SecondsNow() const;
  void FocusCertVal();
  // Prepares the next new certificate after an append in add mode.
  void OfferNextNumber();
  void AssignHelpContexts();
  // The save's write of WorkRecord (the store routine under the save's rules: in edit mode the
  // duplicate question for a changed number and the move of the row, in add mode the duplicate
  // question unless OverwriteSilently and the append only with the required fields), counted
  // for the work period. No next number is offered.
  StoreResult StoreWorkRecord();

  // ---- the key filters (clsEditBrowseCertFilters.cpp) ----
  // The lock, the additional-information screen's certificate number (`certificateNumber`) and
  // the line feed; false when the character was dropped.
  bool CommonFilterSteps(char& key, bool certificateNumber);
  void EraseToEndCharacter(CertControl family, char& key);

  // A key path closes the form: it has saved what it saves, so the close does not save again.
  void CloseByKey() {
    SaveOnClose = false;
    Close();
  }

  // ---- key handling (clsEditBrowseCertKeys.cpp) ----
  void BindKeyHandlers();
  // "Move the focus on": the next control in tab order, at once (the left field's exit runs).
  void MoveFocusOn();
  // "Run the save": the save with the focused control as sender.
  void RunSave();
  // The focused field's text taken out and put back (its change handling runs twice).
  void RetypeFocusedText();
  // Whether the last save leaves the form on its certificate (a refused or declined write).
  bool SaveKeptCertificate() const { return SaveFailed || StoreDeclined; }
  void ToggleFunctionKeyCard();
  void ToggleIncomplete();
  void ToggleContinuation(int focused);
  // Ctrl+Enter in edit mode; false when it stopped the key.
  bool CtrlEnter(int& key, int focused);
  // The additional-information screen's save for the save keys; false when it kept the screen
  // open. `esc`: no required-field check; `pageDown`: PgDn without Ctrl.
  bool AISave(bool esc, bool pageDown);
  // The write of AIRecord into the additional-information table, counted for the work period.
  bool StoreAIRecord();
  // The parent's save before a jump (Ctrl+PgUp, Ctrl+PgDn, F3, F5); false when the form is to
  // stay on its certificate.
  bool QuickSave();
  void ShowAfterMove();
  // The stages of the key handler; each answers false when it stopped the key (or closed the
  // form), true when the later tests go on.
  void HandleFormKey(int& key, ShiftState shift);
  void AddModeEsc(int& key);
  void EditModeEsc(int& key);
  // After an Esc whose save was refused: the form stays open on its certificate.
  void StayAfterRefusedEsc();
  bool Find();

  // ---- the additional-information keys (clsEditBrowseCertAI.cpp) ----
  bool OpenAIScreen();
  bool NextAICertificate();
  bool DeleteCertificate();
  bool DeleteAIRecord();
  // An additional-information table left without live rows goes with its files.
  void DropEmptyAIFile();

  // ---- the page keys (clsEditBrowseCertNav.cpp) ----
  bool FirstOrLast(bool last);
  bool PriorCertificate();
  // PgDn; false when it stopped the key.
  bool NextCertificate();
  // A new certificate in add mode: after the last one (`afterLast`) or numbered `gapNumber`.
  void StartNewCertificate(bool afterLast, long gapNumber);
  // Row 21: the add-mode page-down stage; false when it stopped the key.
  bool AddModePageDown();
  // The typed changes dropped: the certificate as last shown comes back in edit mode.
  void RestoreShownCertificate();
  // After a page key whose save could not write the certificate: the focus back to `field`, the
  // field the coder was in when they pressed the key.
  void BackAfterFailedSave(int field);

  ICertFormHost& host_;
  LocalClock clock_;
  FormModel model_;
  std::shared_ptr<TCoderPeriod> period_;
  std::unique_ptr<ICertFormView> view_;
  std::unique_ptr<TCertFieldEntry> fields_;
  Rect bounds_;
  bool visible_ = false;
  bool closing_ = false;
  bool closed_ = false;
  // The controls hold a loaded certificate (from RecordToControls to ClearControls).
  bool holdsLoaded_ = false;
  TEditBrowseCert* aiScreen_ = nullptr;
  // Inside the save that PgUp asked for on a batch without certificates: the typed certificate
  // is stored and then the form closes.
  bool closeAfterStore_ = false;
  int formKeyDepth_ = 0;
};

}  // namespace plox
