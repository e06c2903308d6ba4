// The forms the data-entry program puts around its main window at start-up and keeps until its
// message loop ends: the dialogs of the main window's commands, the processing results, the
// merge-file picker, the printouts, and the certificate form's window with what its keys open (the
// code-list pickers, the function-key card, the spelling checker, the cause lines' prompts, the
// certificate search and the processed output).
//
// Every dialog belongs to the window that opens it, so that it opens in front of that window and
// hands the focus back to it when it closes: the certificate window while one is shown, else the
// main window (a dialog opened from another dialog, like the header dialog's state picker,
// belongs to that dialog).
#pragma once

#include <memory>

namespace plox {

class TCertPickers;
class TFuncKeyFrm;
class TOmnVorel;
class TProcessedResultsView;
class TQtCertPickerWindows;
class TSpellChk;
class TfrmMainForm;
class TfrmSpellClass;

class TOmnVorelForms {
 public:
  // Installs the forms over `mainWindow`; the destructor removes them again.
  TOmnVorelForms(TOmnVorel& controller, TfrmMainForm& mainWindow);
  ~TOmnVorelForms();
  TOmnVorelForms(const TOmnVorelForms&) = delete;
  TOmnVorelForms& operator=(const TOmnVorelForms&) = delete;

  TFuncKeyFrm& KeyCard() const { return *funcKeyFrm_; }
  TQtCertPickerWindows& PickerWindows() const { return *pickerWindows_; }

 private:
  TOmnVorel& controller_;
  std::unique_ptr<TProcessedResultsView> processResults_;
  // The forms that live until the program ends, in the order they are made: the eight
  // long-lived code-list pickers, the function-key card, the spelling checker.
  std::unique_ptr<TQtCertPickerWindows> pickerWindows_;
  std::unique_ptr<TCertPickers> pickers_;
  std::unique_ptr<TFuncKeyFrm> funcKeyFrm_;
  std::unique_ptr<TfrmSpellClass> frmSpellClass_;
  std::unique_ptr<TSpellChk> spellChecker_;
};

}  // namespace plox
