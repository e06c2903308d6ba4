// What the certificate form asks of the program around it and of its window.
//
// ICertFormHost is the data-entry program's side (entry/app implements it over the controller of
// the open batch and its main window): the batch's two record files, the hand-over record, the
// entry form of the Edit > Certificates command, the settings the form reads, the coder
// statistics, the main window's menu state, remembered bounds and cursor, help, the function-key
// card, the certificate search, the processed output, printing, the clock, and the window of a
// form. A dialog the program does not have yet is a call that does nothing.
//
// ICertFormView is the form's window: the Qt form, or in tests a view whose modal run plays a
// script of keys. The window only shows the form's state; it never decides anything.
//
// The field checks reach the program's code-list pickers and spelling checker (CertFieldSeams.h)
// through the host, and the windows of the form's own small dialogs (the external-cause picker
// and the full-text box) through ICertDialogView. A host without them answers none: a picker
// then ends as with Cancel and a changed cause line finds no spelling checker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/base/LocalClock.h"
#include "common/base/Utilfuns.h"
#include "common/tables/CertRecord.h"

namespace plox {

class TEditBrowseCert;
class TVorelFile;
class TExternCList;
class TR88Text;
class ICertPickers;
class ICertSpeller;

class ICertFormView {
 public:
  virtual ~ICertFormView() = default;
  // Shows the window and runs until the form closes it.
  virtual void ShowModal() = 0;
  // Shows the window and returns at once.
  virtual void ShowNonBlocking() = 0;
  // Hides the window (the form stays) and shows it again.
  virtual void Hide() = 0;
  virtual void ShowAgain() = 0;
  // The form has closed: the window goes (a modal run ends).
  virtual void Close() = 0;
  // The window takes the focus (after the function-key card, for instance).
  virtual void Activate() = 0;
  virtual Rect Bounds() const = 0;
  virtual void SetBounds(const Rect& bounds) = 0;
  // Where the window stands on the screen now, with the frame a window manager draws around it
  // (the window alone where there is none): the rectangle the form's dialogs open over.
  virtual Rect Frame() const { return Bounds(); }
  // Shows the form's state as it is now.
  virtual void Refresh() = 0;
};

// The window of one of the form's small modal dialogs: its modal run lasts until the dialog
// closes it.
class ICertDialogView {
 public:
  virtual ~ICertDialogView() = default;
  virtual void ShowModal() = 0;
  virtual void Close() = 0;
  // Shows the dialog's state as it is now.
  virtual void Refresh() = 0;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

class ICertFormHost {
 public:
  virtual ~ICertFormHost() = default;

  // ---- the open batch ----
  // The certificate table and the additional-information table (an object that may be closed);
  // null when there is none.
  virtual TVorelFile* MainFile() = 0;
  virtual TVorelFile* AIFile() = 0;
  // The additional-information table's file name (the batch name followed by "A.DBF").
  virtual std::string AIFileName() const = 0;
  // The batch's file name as the captions show it.
  virtual std::string CurrentFileName() const = 0;
  // The record through which a certificate passes between the form, the screens it opens and the
  // parts that review one certificate.
  virtual CertRecord& HandOverRecord() = 0;
  // The form of the Edit > Certificates command while it is shown, else null.
  virtual TEditBrowseCert* EntryForm() = 0;

  // ---- settings ----
  virtual std::string TablePath() const = 0;
  virtual std::filesystem::path ProgramFolder() const = 0;
  virtual int32_t AIBackgroundColor() const = 0;
  virtual bool CoderStatActive() const = 0;

  // ---- the program ----
  // One work period of the coder: its start (seconds since midnight) and the certificates saved.
  virtual void RecordCoderStatistics(int32_t start, int32_t count) = 0;
  virtual void SetMenuState(int state) = 0;
  // The main window's copy of the last entry form's bounds (all zero: none yet).
  virtual Rect EntryFormBounds() const = 0;
  virtual void RememberEntryFormBounds(const Rect& bounds) = 0;
  virtual ScreenSize Screen() const = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void ShowHelp(int context) = 0;
  // The function-key card: whether it is shown, hiding it, and showing it (it takes the focus).
  virtual bool FunctionKeyCardVisible() const = 0;
  virtual void CloseFunctionKeyCard() = 0;
  virtual void ShowFunctionKeyCard() = 0;
  // F5: the certificate search dialog over the open batch. It looks the number up in a record
  // of its own and answers the number found (six digits), or nothing when the coder left it.
  virtual std::optional<std::string> FindCertificate() = 0;
  // F6: the processed output of a certificate; it says itself when there is nothing to show.
  virtual void ShowProcessedOutput(const CertRecord& record) = 0;
  // Prints one certificate (the printout of the listing tools).
  virtual void PrintCertificate(const CertRecord& record) = 0;
  virtual LocalClock Clock() const = 0;
  // The window of a form; null when the program has none (batch mode).
  virtual std::unique_ptr<ICertFormView> MakeView(TEditBrowseCert& form) = 0;

  // ---- the field checks' pickers, speller and dialogs ----
  // The code-list pickers and the spelling checker of the program; null: none.
  virtual ICertPickers* Pickers() { return nullptr; }
  virtual ICertSpeller* Speller() { return nullptr; }
  // The windows of the external-cause picker and of the full-text box; null: none.
  virtual std::unique_ptr<ICertDialogView> MakeExternCListView(TExternCList& /*picker*/) { return nullptr; }
  virtual std::unique_ptr<ICertDialogView> MakeR88TextView(TR88Text& /*dialog*/) { return nullptr; }
};

}  // namespace plox
