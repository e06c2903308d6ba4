// Scripted shared dialogs for tests: each dialog records what it was given and answers from the
// plan set beforehand. Install with ScopedSharedDialogs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/base/SharedDialogs.h"

namespace plox {

class FakeSharedDialogs : public ISharedDialogFactory {
 public:
  std::unique_ptr<IUtilities> CreateUtilities() override;
  std::unique_ptr<IOptionsDlg> CreateOptionsDlg() override;
  std::unique_ptr<INewFileQuery> CreateNewFileQuery() override;
  std::unique_ptr<IBackupDlg> CreateBackupDlg() override;
  std::unique_ptr<IAboutBox> CreateAboutBox() override;
  std::unique_ptr<IReportViewer> CreateReportViewer() override;
  std::unique_ptr<ISequenceCheckDlg> CreateSequenceCheckDlg() override;

  // Open-file dialog: each run takes the next answer, a full file name (OK) or nothing (Cancel);
  // Cancel when the plan is used up. Every run records the description it was given.
  std::deque<std::optional<std::string>> openAnswers;
  std::vector<TFileCmDlgInfo> openRequests;
  int utilitiesCreated = 0;

  // New-file-name dialog: each showing takes the next answer; Cancel when the plan is used up.
  struct NewFileAnswer {
    int result;
    std::string text;
  };
  std::deque<NewFileAnswer> newFileAnswers;
  int newFileShown = 0;
  std::vector<std::string> newFilePresets;  // each text a caller preset the edit with
  std::vector<std::string> newFileCaptions;  // each caption a caller gave the dialog
  int newFileMaxLength = 7;

  // Backup dialog: one entry per dialog created, filled as the caller sets it up.
  struct BackupShown {
    std::string backupPath, fileName, sourcePath, targetPath, kind, batchFileName, caption;
    int mode = -1;  // 0 backup, 1 central office, 2 restore, 3 the choice of a removable drive
    bool removeFilesVisible = true;
    bool shown = false;
    bool restoreRun = false;
  };
  std::vector<BackupShown> backups;
  int backupResult = mrOk;  // in mode 3 the character code of the drive letter chosen, or mrCancel
  bool removeFilesChecked = false;
  std::function<void()> onBackupShown;       // runs while the dialog is shown (removes files, ...)
  std::optional<std::string> restoreAnswer;  // the archive RunRestore restores; nothing: none

  struct AboutShown {
    std::string productName, version, caption;
  };
  std::vector<AboutShown> abouts;

  struct ReportShown {
    std::string file, caption;
    std::vector<std::string> lines, printed;
    bool shown = false;
  };
  std::vector<ReportShown> reports;
  int reportResult = mrOk;

  // Options dialog: what the caller filled in, and the user's edits applied while it is shown.
  struct OptionsValues {
    std::string dataPath, tablePath, backupPath, qdwPath;
    bool dictionaryActive = false, coderStatActive = false, useAliasLookup = false, multipleCauseActive = false;
    int32_t aiBackgroundColor = 0;
    bool operator==(const OptionsValues&) const = default;
  };
  struct OptionsShown {
    std::string program;
    bool dataPathEnabled = true;
    OptionsValues filled;
    bool shown = false;
  };
  std::vector<OptionsShown> options;
  std::function<void(OptionsValues&)> optionsEdit;
  int optionsResult = mrOk;

  // Sequence-check dialog: each showing takes the next answer (Cancel when the plan is used up);
  // a number the answer leaves unset reads back as the caller preset it. One entry per dialog
  // created: the numbers preset and whether it was shown.
  struct SequenceCheckAnswer {
    int result = mrOk;
    std::optional<uint32_t> begin, end;
    int kind = 1;
  };
  std::deque<SequenceCheckAnswer> sequenceCheckAnswers;
  struct SequenceCheckShown {
    uint32_t presetBegin = 0, presetEnd = 0;
    bool shown = false;
  };
  std::vector<SequenceCheckShown> sequenceChecks;
};

}  // namespace plox
