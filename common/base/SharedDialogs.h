// The dialogs that the file base class and the settings open, seen from the logic: small
// interfaces with the members the logic relies on, and one factory that creates them. The
// program installs the factory of its forms; batch mode keeps the default one (every dialog
// answers Cancel at once); tests install FakeSharedDialogs (FakeSharedDialogs.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/base/clsCmDlgInfo.h"

namespace plox {

// The utilities data module: runs the open-file dialog.
class IUtilities {
 public:
  virtual ~IUtilities() = default;
  // Copies Title, InitialDir, FileName, DefaultExt and Filter into the open-file dialog and shows
  // it; on OK stores the chosen full file name in FileName and answers true.
  virtual bool ExecuteOpenDialog(TFileCmDlgInfo& info) = 0;
};

// The options dialog: one tab per program, only the running program's tab shown.
class IOptionsDlg {
 public:
  virtual ~IOptionsDlg() = default;
  // Caption: the section name followed by " Option Settings"; shows only that program's tab.
  virtual void SetProgram(const std::string& section) = 0;
  // The data-path label, edit and browse button of the DKVOREL and OmniVOREL tabs.
  virtual void SetDataPathEnabled(bool enabled) = 0;

  // Setters write the controls of the current tab; getters read them back (an empty text or
  // false when the tab has no such control).
  virtual void SetDataPath(const std::string& path) = 0;
  virtual void SetTablePath(const std::string& path) = 0;
  virtual void SetBackupPath(const std::string& path) = 0;
  virtual void SetQdwPath(const std::string& path) = 0;
  virtual void SetDictionaryActive(bool on) = 0;
  virtual void SetCoderStatActive(bool on) = 0;
  virtual void SetUseAliasLookup(bool on) = 0;
  // A colour value of the settings: 0x00BBGGRR (red in the low byte).
  virtual void SetAIBackgroundColor(int32_t color) = 0;
  virtual void SetMultipleCauseActive(bool on) = 0;
  virtual std::string GetDataPath() const = 0;
  virtual std::string GetTablePath() const = 0;
  virtual std::string GetBackupPath() const = 0;
  virtual std::string GetQdwPath() const = 0;
  virtual bool GetDictionaryActive() const = 0;
  virtual bool GetCoderStatActive() const = 0;
  virtual bool GetUseAliasLookup() const = 0;
  virtual int32_t GetAIBackgroundColor() const = 0;
  virtual bool GetMultipleCauseActive() const = 0;

  // Shows the dialog modally; answers the modal result (mrOk, mrCancel).
  virtual int ShowModal() = 0;
  // Set by any change of an edit or check box; cleared when the dialog closes with anything but
  // OK.
  virtual bool Changed() const = 0;
};

// "File Name": a seven-letter-or-digit, upper-case name.
class INewFileQuery {
 public:
  virtual ~INewFileQuery() = default;
  virtual int ShowModal() = 0;  // mrOk or mrCancel
  virtual std::string Text() const = 0;
  virtual int MaxLength() const = 0;  // 7
  // Presets the edit before the dialog is shown (the File > Import command offers the input
  // file's name); dialogs that cannot preset keep their empty edit.
  virtual void SetText(const std::string& /*text*/) {}
  // The caption, for a caller that asks for another name than a new batch's ("Rename AI
  // Database File").
  virtual void SetCaption(const std::string& /*caption*/) {}
};

// The backup, central-office and restore dialog over zip archives.
class IBackupDlg {
 public:
  virtual ~IBackupDlg() = default;
  virtual void SetBackupPath(const std::string& path) = 0;
  virtual void SetFileName(const std::string& name) = 0;
  virtual void SetSourcePath(const std::string& path) = 0;
  virtual void SetTargetPath(const std::string& path) = 0;  // kept in backup and central modes only
  virtual void SetKind(const std::string& kind) = 0;        // ".EBK", ".EFB", or a wildcard "*.EBK"
  virtual void SetBatchFileName(const std::string& name) = 0;
  virtual void SetBackupMode() = 0;         // mode 0
  virtual void SetCentralBackupMode() = 0;  // mode 1
  virtual void SetRestoreMode() = 0;        // mode 2
  // Mode 3, the data-entry program's choice of a removable drive for the coder-statistics
  // export: the target list holds the removable drives ("A: FLOPPY") and the backup folder; the
  // modal result is the character code of the chosen drive's letter, or mrCancel.
  virtual void SetFloppyChoiceMode() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The "Remove files when done" box.
  virtual void SetRemoveFilesVisible(bool visible) = 0;
  virtual bool RemoveFilesChecked() const = 0;
  // Shows the dialog modally; mrNone when it closed without a result.
  virtual int ShowModal() = 0;
  // Chooses an archive and extracts it; true when one was restored, its full path then in
  // FileName().
  virtual bool RunRestore() = 0;
  virtual std::string FileName() const = 0;
  // How far the backup, shipment or restore had got when the end of the session stopped it ("3
  // of 7 files"), its message shown; empty when it was not stopped.
  virtual std::string StoppedAfter() const { return {}; }
};

class IAboutBox {
 public:
  virtual ~IAboutBox() = default;
  virtual void SetProductName(const std::string& name) = 0;
  virtual void SetVersion(const std::string& version) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual int ShowModal() = 0;
};

// Viewer and printer of text reports.
class IReportViewer {
 public:
  virtual ~IReportViewer() = default;
  virtual void LoadFromFile(const std::string& path) = 0;
  virtual void AddLine(const std::string& line) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Prints the lines; false when nothing could be printed.
  virtual bool PrintReport(const std::string& title) = 0;
  virtual int ShowModal() = 0;
};

// "Sequence Check": the range of certificate numbers and the kind of the sequence-check report
// (0 STANDARD, 1 SERIES, 2 ACTUAL).
class ISequenceCheckDlg {
 public:
  virtual ~ISequenceCheckDlg() = default;
  // Writes n as six digits into the beginning or ending edit.
  virtual void SetBeginNumber(uint32_t n) = 0;
  virtual void SetEndNumber(uint32_t n) = 0;
  // The edits read back as numbers (the decimal digits at the start of each text).
  virtual uint32_t GetBeginNumber() const = 0;
  virtual uint32_t GetEndNumber() const = 0;
  // The chosen report kind; SERIES until the operator chooses another.
  virtual int GetReportKind() const = 0;
  virtual int ShowModal() = 0;  // mrOk or mrCancel
};

// A sequence-check dialog without a window (batch mode, the demo): it keeps the numbers it is
// given, reads SERIES, and answers `result` when shown.
class TUnshownSequenceCheckDlg : public ISequenceCheckDlg {
 public:
  explicit TUnshownSequenceCheckDlg(int result = mrCancel) : result_(result) {}
  void SetBeginNumber(uint32_t n) override { begin_ = n; }
  void SetEndNumber(uint32_t n) override { end_ = n; }
  uint32_t GetBeginNumber() const override { return begin_; }
  uint32_t GetEndNumber() const override { return end_; }
  int GetReportKind() const override { return 1; }
  int ShowModal() override { return result_; }

 private:
  int result_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
};

// Creates the dialogs; each is created per use and freed by the caller.
class ISharedDialogFactory {
 public:
  virtual ~ISharedDialogFactory() = default;
  virtual std::unique_ptr<IUtilities> CreateUtilities() = 0;
  virtual std::unique_ptr<IOptionsDlg> CreateOptionsDlg() = 0;
  virtual std::unique_ptr<INewFileQuery> CreateNewFileQuery() = 0;
  virtual std::unique_ptr<IBackupDlg> CreateBackupDlg() = 0;
  virtual std::unique_ptr<IAboutBox> CreateAboutBox() = 0;
  virtual std::unique_ptr<IReportViewer> CreateReportViewer() = 0;
  virtual std::unique_ptr<ISequenceCheckDlg> CreateSequenceCheckDlg() = 0;
};

// The program's factory. Until a program installs its own, the default one is used: its dialogs
// show nothing and answer Cancel (or no result) at once.
ISharedDialogFactory& SharedDialogs();
// Installs `factory` (not owned); nullptr goes back to the default.
void SetSharedDialogs(ISharedDialogFactory* factory);
// The default factory, whatever is installed: a program's factory hands it the dialogs that it
// does not make itself.
ISharedDialogFactory& DefaultSharedDialogs();

class ScopedSharedDialogs {
 public:
  explicit ScopedSharedDialogs(ISharedDialogFactory& factory);
  ~ScopedSharedDialogs();
  ScopedSharedDialogs(const ScopedSharedDialogs&) = delete;
  ScopedSharedDialogs& operator=(const ScopedSharedDialogs&) = delete;

 private:
  ISharedDialogFactory* previous_;
};

}  // namespace plox
