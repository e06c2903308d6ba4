// The rules of the QUIL editor form without a toolkit: the controls of the form as the controls
// of a form model (masks, lengths, upper case, tab order), the focus and the keys, the three views
// (the record with its code grid, the QUIL messages, the viewer panel with the data-entry
// program's record), showing and saving a record, the moves, the search, the help contexts and
// the rules of closing. The record model TQuilEdit holds the records; the form TfrmEditAllInput
// only paints this class and hands it every key.
//
// What the files, the grid's own editing and the field checks add comes in through the hooks
// (TQuilEditorHooks) and the model's control handlers; an empty hook does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/frontend/clsQuilEdit.h"
#include "common/base/FormModel.h"
#include "common/base/clsHelp.h"

namespace plox::quil {

// The controls in tab order; the message memo last (it has no tab stop).
enum EditorControl : int {
  kCertVal,
  kEntCodes,
  kICDGrid,
  kRejectVal,
  kUCVal,
  kQUILRejectVal,
  kMODVal,
  kActVal,
  kAutopVal,
  kFindingsVal,
  kCertifierVal,
  kTobacVal,
  kPregVal2,
  kStateVal,
  kPOIVal,
  kIAWVal,
  kDoInjVal,
  kTimeInjVal,
  kCloseBtn,
  kHelpBtn,
  kQUILMsgViewer,
  kEditorControlCount
};

// The labels the form changes while it runs.
enum EditorLabel : int {
  kRecCountLbl,
  kMsgLabel,
  kLine1bLbl,
  kLine1cLbl,
  kLine1dLbl,
  kPartIILbl,
  kBtnAI,  // the button btnAI: its caption and visibility
  kEditorLabelCount
};

// The read-only fields of the viewer panel, in the order of the panel.
enum ViewerField : int {
  kViewSex,
  kViewAge,
  kViewUnit,
  kViewDateOfDeath,
  kView1a,
  kViewDur1a,
  kView1b,
  kViewDur1b,
  kView1c,
  kViewDur1c,
  kView1d,
  kViewDur1d,
  kViewPartII,
  kViewInjuryDescription,
  kViewDateOfInjury,
  kViewPlaceOfInjury,
  kViewDateOfSurgery,
  kViewTobacco,
  kViewPregnancy,
  kViewPlaceOfInjuryText,
  kViewTransportText,
  kViewerFieldCount
};

inline constexpr const char* kEditorDesignCaption = "Edit All Input Records";
inline constexpr const char* kEntCodesMask =
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
    "cccccccccccccccccccccccccc;0; ";
inline constexpr const char* kStateValMask = "cccccccccccccccccccccccccccccc;0; ";
inline constexpr const char* kUCValMask = ">l9999;0; ";
inline constexpr const char* kUnableToOpenFile = "Unable to open file.";
inline constexpr const char* kCertificateExists = "Certificate number already exists.  Please re-enter.";
inline constexpr const char* kSaveAborted = "Save aborted - record has invalid data.";
inline constexpr const char* kUpdatingMaybesCaption = "Updating Maybes - Saving .QRJ file";
inline constexpr const char* kNoSearchPerformed = "No search performed";
inline constexpr const char* kInvalidCertificate = "Invalid Certificate Number.  Please Reenter.";
inline constexpr const char* kOmniFileInUse =
    "Omni Vorel file in use.\nClose File in Omni Vorel.\nThen re-enter QUIL Editor.";
inline constexpr const char* kNoOmniFile = "No Omni Vorel file found.";
inline constexpr const char* kExitWithoutSaving = "Exit without saving?";
inline constexpr const char* kCodesDoNotFit = "Codes do not fit the grid.\nCorrect them in the code line.";
inline constexpr const char* kShowOrig = "Show Orig.";
inline constexpr const char* kShowAI = "Show AI";
inline constexpr const char* kOrigShown = "Orig. Shown";
inline constexpr int kEditorFormHelpContext = 8;
inline constexpr int kStatusPanelCount = 5;

// The help topic HelpBtn opens in a mode; 0 for none.
int EditorModeHelpTopic(int mode);

// What the form leaves to the editor's files, the grid's editing and its cell check. Every hook
// may stay empty: it then does nothing (a cell check then passes).
struct TQuilEditorHooks {
  // The record list's swap copy, at the end of every record save.
  std::function<void()> writeSwapFile;
  // A saved close of mode 2: the .VRJ saved and merged into the .QIN; 1 merged, 7 (No: the
  // form closes unsaved), 2 (Cancel: it stays open).
  std::function<int()> saveAndMergeVrj;
  // The saves of a saved close of modes 0, 1 and 3, after the record save; false (after its
  // message) when the save failed: the editor then stays open with its records, for a retry.
  std::function<bool()> saveOnClose;
  // Every close: the swap copies retired.
  std::function<void()> retireSwapFiles;
  // The grid's cell check; false keeps the focus in the grid.
  std::function<bool(const std::string& cell)> validGridCell;
  // A move of the grid's current cell (a click); false when the cell being left holds it.
  std::function<bool(int column, int row)> selectGridCell;
  // The grid's keys: its key-down and its character filter (a cleared character is consumed).
  std::function<void(int& key, ShiftState shift)> gridKeyDown;
  std::function<void(char& ch)> gridKeyPress;
  // Ctrl+Backspace, Ctrl+Enter and Ctrl+D on the grid's current row or cell.
  std::function<void(int row)> deleteGridRow;
  std::function<void(int row)> insertGridRow;
  std::function<void()> deleteGridCell;
  // The Insert key (the typing mode).
  std::function<void()> insertBtnClick;
};

class TQuilEditorForm {
 public:
  using Grid = std::array<std::array<std::string, kCodeColumns>, kCodeRows>;
  // The certificate search: the text of its number field after it closed (empty: no search).
  using CertSearch = std::function<std::string()>;

  TQuilEditorForm(int mode, std::string fileName);
  ~TQuilEditorForm();
  TQuilEditorForm(const TQuilEditorForm&) = delete;
  TQuilEditorForm& operator=(const TQuilEditorForm&) = delete;

  // ---- life ----
  // Creates the record model; loaded: the grid's cell at column 7, row 4 and the first record
  // shown; else "Unable to open file." and the opened flag cleared.
  void FormCreate();
  // The focus into the code line (or the certificate of a new file's first line), the help
  // contexts set.
  void FormShow();
  // Close requests (the Close button, Esc reaching it, the window's close box, the saving keys).
  void CloseBtnClick() { Close(); }
  void Close();
  // Whether a close may go on; the closing branches of the saved and unsaved form. A saved close
  // saves here, so that a save that fails keeps the editor open in every mode.
  bool FormCloseQuery();
  // The swap copies retired, the model freed.
  void FormClose();
  // The program is ending from outside (SIGTERM, SIGHUP, the session's end) in the middle of an
  // edit: nobody answers "Exit without saving?". The form's values go into the current record,
  // the swap copy is written and kept for the next opening's recovery, and the form closes
  // without touching the edited file.
  void EndUnattended();
  bool Closed() const { return closed_; }

  // ---- records ----
  void ShowRecord();
  // Writes the form into the current record; false when the record may not be left.
  bool SaveRecord() { return SaveRecordFor(false); }
  // The grid from the code text and back (the model's cells between them).
  void FillGrid();
  void SaveGrid();
  // The code line left: its text into the record, then the grid from it.
  void ApplyCodesText();

  // ---- buttons ----
  void FirstBtnClick();
  void NextBtnClick();
  void PrevBtnClick();
  void LastBtnClick();
  void FindBtnClick();
  void MsgBtnClick();
  void OmniViewClick();
  void ToggleOriginal();
  void btnAIClick();
  void HelpBtnClick();

  // ---- keys ----
  // One keystroke into the form (the form's key preview first, then the focused control).
  void KeyDown(int key, ShiftState shift = {}, char ch = 0);
  void FormKeyDown(int& key, ShiftState shift);
  // Types the characters one keystroke each.
  void Type(const std::string& text);

  // ---- the grid ----
  void ICDGridEnter();
  void ICDGridExit();
  // The grid focused at a cell; while the code text does not fit the grid the code line takes
  // the focus instead.
  void FocusGridCell(int column, int row);
  const Grid& GridCells() const { return grid_; }
  Grid& GridCells() { return grid_; }
  int GridColumn() const { return gridColumn_; }
  int GridRow() const { return gridRow_; }
  void SetGridCell(int column, int row);
  // The user moves the current cell (through the select-cell hook when there is one).
  void ICDGridSelectCell(int column, int row);
  bool GridMode() const { return gridMode_; }
  void SetGridMode(bool on) { gridMode_ = on; }
  bool GridInvalid() const { return gridInvalid_; }
  void SetGridInvalid(bool on) { gridInvalid_ = on; }
  bool Deleting() const { return deleting_; }
  void SetDeleting(bool on) { deleting_ = on; }

  // ---- what the form shows ----
  FormModel& Model() { return model_; }
  const FormModel& Model() const { return model_; }
  std::string Text(EditorControl control) const { return model_.Text(control); }
  void SetText(EditorControl control, const std::string& text) { model_.SetText(control, text); }
  int ActiveControl() const { return model_.ActiveControl(); }
  void Focus(int control) { model_.SetFocus(control); }
  // A click into a field: it is entered without selecting its text.
  void FocusByMouse(int control);
  const FormLabel& Label(EditorLabel label) const { return model_.Label(label); }

  bool GridVisible() const { return gridVisible_; }
  bool MsgPanelVisible() const { return msgPanelVisible_; }
  bool MessageViewShown() const { return model_.Control(kQUILMsgViewer).visible; }
  bool OmniPanelVisible() const { return omniPanelVisible_; }
  bool OmniPanelEnabled() const { return omniPanelEnabled_; }
  bool DataEntryLinesVisible() const { return dataEntryLinesVisible_; }
  int32_t OmniPanelColor() const { return omniPanelColor_; }
  const std::vector<std::string>& MessageLines() const { return messageLines_; }
  const std::string& ViewerText(ViewerField field) const { return viewerTexts_[field]; }
  const std::string& ViewerHint(ViewerField field) const { return viewerHints_[field]; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  const std::string& StatusPanel(int panel) const { return statusPanels_.at(static_cast<size_t>(panel)); }
  void SetStatusPanel(int panel, std::string text) { statusPanels_.at(static_cast<size_t>(panel)) = std::move(text); }
  static int StatusPanelWidth(int panel) { return panel < 4 ? 125 : 50; }
  // The help context of a control (set by FormShow).
  int HelpContext(EditorControl control) const { return model_.Control(control).helpContext; }

  // ---- flags and parts ----
  int Mode() const { return mode_; }
  const std::string& FileName() const { return fileName_; }
  bool Opened() const { return opened_; }
  bool Saved() const { return saved_; }
  void SetSaved(bool on) { saved_ = on; }
  TQuilEdit* Edit() { return edit_.get(); }
  const TQuilEdit* Edit() const { return edit_.get(); }

  TQuilEditorHooks hooks;
  // The certificate search dialog; without one no search is made.
  CertSearch certSearch;
  // Opens the help file at a context.
  std::function<void(int context)> showHelp = [](int context) { ShowHelp(context); };

 private:
  void BuildControls();
  bool SaveRecordFor(bool closing);
  // The controls' values into the current record (steps 1 to 4 of the record save); false when
  // the certificate field holds no number (the record then keeps its stored number; unless
  // closing, nothing is written).
  bool WriteFieldsToRecord(bool closing);
  void Move(int (TQuilEdit::*move)());
  // The duplicate check of Alt+F9, PgUp and Ctrl+PgUp: false after its message.
  bool CertificateFree();
  void AltF9();
  void SaveAndClose();
  void ShowGridView();
  void HideMessageView();
  void HideViewerPanel();
  void ShowViewerPanel();
  void ShowLineLabels(bool byContinuation);
  void SetLabelVisible(EditorLabel label, bool on) { model_.Label(label).visible = on; }
  void GridKeyDown(int& key, ShiftState shift);

  int mode_;
  std::string fileName_;
  bool opened_ = true;
  bool saved_ = false;
  bool closed_ = false;
  bool gridMode_ = false;
  bool gridInvalid_ = false;
  bool deleting_ = false;
  bool mouseEntry_ = false;  // the field being entered was clicked into
  std::unique_ptr<TQuilEdit> edit_;
  FormModel model_;
  Grid grid_{};
  int gridColumn_ = 7;
  int gridRow_ = 4;
  bool gridVisible_ = true;
  bool msgPanelVisible_ = false;
  bool omniPanelVisible_ = false;
  bool omniPanelEnabled_ = false;
  bool dataEntryLinesVisible_ = false;
  int32_t omniPanelColor_ = clBtnFace;
  std::vector<std::string> messageLines_;
  std::array<std::string, kViewerFieldCount> viewerTexts_{};
  std::array<std::string, kViewerFieldCount> viewerHints_{};
  std::string caption_ = kEditorDesignCaption;
  std::array<std::string, kStatusPanelCount> statusPanels_{"PgDn - Next", "PgUp - Previous", "Alt-F9 - Save",
                                                           "F1 - Help", "Replace"};
};

}  // namespace plox::quil
