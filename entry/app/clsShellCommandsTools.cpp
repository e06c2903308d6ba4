// The main window's merge, delete and batch-tool commands: Merge Multiple (New File), Merge File
// Into Open File, File > Delete, Edit > Delete Certificates, Tools > Change Certificate Digits,
// View/Reports > Coder Statistics, Tools > Regenerate Index and Tools > Rename Additional Info
// Database.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/batch_files.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/tables/Copyfile.h"
#include "entry/app/ActionTexts.h"
#include "entry/app/BatchNames.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

constexpr char kSeparator = fs::path::preferred_separator;

// What the engine reports while `step` runs, and its error code when it reports nothing.
template <typename Step>
std::string EngineProblem(xbase::Code4& code, Step step, int& rc) {
  // Keeps the first report only, since later ones usually follow from it. `text` is a local that
  // the temporary sink refers to, so the caller's sink must be back in place before the return.
  std::string text;
  auto sink = std::move(code.errorSink);
  code.errorSink = [&text](int, const std::string& report) {
    if (text.empty()) text = report;
  };
  rc = step();
  code.errorSink = std::move(sink);
  if (text.empty() && code.errorCode != 0) text = "error " + std::to_string(code.errorCode);
  // Cleared only after the code has gone into `text`, so that the step's error does not stay set
  // in the shared engine context for the calls that follow.
  xbase::code4errorCode(code, 0);
  return text;
}

}  // namespace

// Ends both merge commands once the merged batch has been opened again. If that open failed, the
// merge is still announced, but the window goes to its no-batch state and nothing below touches
// `MainFile`.
void TShellCommands::FinishMerge(const std::string& path) {
  TOmnVorel& c = controller_;
  if (!c.MainFile || !c.MainFile->IsOpen()) {
    ShowMessage(kMergedText);
    ShowNoBatch();
    return;
  }
  c.FlushBatch();
  c.MainFile->SelectTag(1);
  window_.SetMenuStateByCount();
  window_.UpdateCaption(path);
  ShowMessage(kMergedText);
  // Live certificates are what count here: a merged batch without one gets a message in place of
  // the sequence check.
  if (c.LiveCertificateCount() > 0) {
    c.SequenceCheck();
  } else {
    ShowMessage(kNoRecordsForCheckText);
  }
}

void TShellCommands::FileMergeClick() {
  TOmnVorel& c = controller_;
  if (c.FileIsOpen()) {
    // Answering no leaves before the menu state or the open batch has changed.
    if (!AskYesNo(replace_substring(kMultipleStillOpenQuestion, "%s", c.CurrentFileName(), kGeneralLimit))) return;
    c.FileClose();
  }
  window_.SetMenuState(5);
  if (c.MergeMultipleFiles()) {
    // The path is copied before the close, so the reopening and the caption do not depend on what
    // the close leaves as the current name.
    const std::string path = c.CurrentFileName();
    if (c.FileIsOpen()) c.FileClose();
    c.FileOpen(path, true);
    FinishMerge(path);
  } else {
    ShowMessage(kMergeNotDoneText);
    window_.SetMenuState(1);
  }
  window_.SetMenuState(4);
}

// Merges into the open batch, then closes and reopens it so that `FinishMerge` works on a freshly
// opened table. The path comes from the table itself and is empty when there is no `MainFile`.
void TShellCommands::MergeF2FClick() {
  TOmnVorel& c = controller_;
  window_.SetMenuState(5);
  if (c.FileIsOpen()) c.FlushBatch();
  const std::string path = c.MainFile ? c.MainFile->TablePath().string() : std::string();
  if (c.MergeFileIntoOpenFile()) {
    if (c.FileIsOpen()) c.FileClose();
    c.FileOpen(path, true);
    // An additional-information table that the merge left without a live row goes.
    c.RemoveEmptyAdditionalTable();
    FinishMerge(c.CurrentFileName());
  } else {
    ShowMessage(kMergeNotDoneText);
    window_.SetBusyCursor(true);
    // A merge that was not done still ends with the earlier batch open; the empty path of a window
    // without a batch is not opened.
    if (!path.empty()) c.FileOpen(path, true);
    SetMenuStateAfterCommand();
    window_.SetBusyCursor(false);
  }
  window_.SetMenuState(4);
}

// A result of 0 means nothing was deleted and leaves without a log line; 1 is success, and any
// other value is reported and logged as a problem.
void TShellCommands::FileDeleteClick() {
  TOmnVorel& c = controller_;
  const int result = c.FileDelete();
  if (result == 0) {
    ShowMessage(kNoFilesDeletedMessage);
    return;
  }
  ShowMessage(result == 1 ? kFilesDeletedText : kDeletionProblemMessage);
  // The deleted batch's action log, which the deletion keeps, gets the line.
  c.SetCurrentFileName(c.DeletedFileName);
  c.LogAction((result == 1 ? action_text::kFileDeleteSuccessful : action_text::kFileDeleteProblem) + c.DeletedFileName);
  // The name was set only for the log line. Clearing it keeps later commands from taking the
  // deleted batch for the current one.
  c.SetCurrentFileName("");
  window_.UpdateCaption("");
}

void TShellCommands::EditDeleteClick() {
  controller_.DeleteCertificates();
  window_.SetMenuState(4);
}

void TShellCommands::ToolsDigitsClick() {
  controller_.ChangeCertificateDigits();
  window_.SetMenuState(4);
}

void TShellCommands::ReportsCoderClick() { controller_.ViewCoderStatistics(); }

// Packs the main table with the engine's reports captured. `rc` alone decides between failure and
// success; the captured text only explains a failure.
void TShellCommands::RegenerateIndexClick() {
  TOmnVorel& c = controller_;
  if (!c.MainFile || !c.MainFile->IsOpen()) return;
  UserDialogs().ShowBusy(kRegeneratingCaption, kRegeneratingText);
  int rc = 0;
  const std::string problem = EngineProblem(c.XbaseContext, [&c] { return c.MainFile->Pack(); }, rc);
  UserDialogs().HideBusy();
  if (rc != 0) {
    ShowMessage("The index could not be regenerated: " + (problem.empty() ? std::string("the pack failed") : problem));
    return;
  }
  ShowMessage(kRegenerateDoneText);
}

// Asks until a name is confirmed or the user gives up, with a new dialog each round. Cancel and an
// empty name both end it with nullopt; a malformed name, a name in use or a No asks again. The
// result is a full path without extension: " stop001 " gives the data folder, the separator and
// "STOP001".
std::optional<std::string> TShellCommands::AskRenameBase() {
  TOmnVorel& c = controller_;
  while (true) {
    std::unique_ptr<INewFileQuery> dialog = SharedDialogs().CreateNewFileQuery();
    dialog->SetCaption(kRenameCaption);
    const int result = dialog->ShowModal();
    const std::string name = UpperAscii(trim(dialog->Text()));
    if (result != mrOk || name.empty()) {
      ShowMessage(kRenameNoNameText);
      return std::nullopt;
    }
    // The new batch's files are found by its seven-character name, as every batch's are.
    if (!IsBatchName(name)) {
      ShowMessage("File Name must be EXACTLY 7 characters.");
      continue;
    }
    const std::string base = c.DataPath() + kSeparator + name;
    if (ExistsNoCase(fs::path(c.DataPath()), name + ".DBF")) {
      ShowMessage(base + ".DBF already exists. Please choose another name");
      continue;
    }
    if (MessageDlg("Rename AI database to " + base + "?", DlgType::Confirmation, mbYes | mbNo) != mrYes) continue;
    return base;
  }
}

// Makes the additional table of the open batch a batch of its own: for parent STOP001 the files
// STOP001A.* take the new name and STOP001.HDR is copied as their header. The parent is deleted
// only after the new header is accepted; each earlier exit that follows the close reopens it.
void TShellCommands::RenameAddInfoDbClick() {
  TOmnVorel& c = controller_;
  const std::string parent = c.CurrentFileName();
  const fs::path parentPath(parent);
  const fs::path data = parentPath.parent_path();
  const std::string parentStem = StemOf(parentPath.filename().string());
  const std::optional<fs::path> table = FindFileNoCase(data, parentStem + "A.DBF");
  if (parent.empty() || !table) {
    ShowMessage(kNoAIDatabaseText);
    return;
  }
  if (MessageDlg(kRenameWarningText, DlgType::Warning, mbNo | mbOK) != mrOk) return;
  const std::optional<std::string> base = AskRenameBase();
  if (!base) return;
  const std::string newTable = *base + ".DBF";

  // The batch is closed before its files are renamed or copied.
  c.FileClose();
  window_.UpdateCaption(parent);
  auto reopenParent = [&] {
    c.FileOpen(parent, true);
    window_.UpdateCaption(parent);
    SetMenuStateAfterCommand();
  };
  const std::optional<fs::path> parentHeader = FindFileNoCase(data, parentStem + ".HDR");
  if (!parentHeader) {
    ShowMessage(kRenameNoHeaderText);
    reopenParent();
    return;
  }
  const fs::path newHeader = *base + ".HDR";
  std::vector<FileRename> renames;
  // An index or memo file that does not exist is left out, so its absence does not fail the
  // renaming.
  for (const char* kind : {".DBF", ".CDX", ".FPT"}) {
    if (std::optional<fs::path> file = FindFileNoCase(data, parentStem + "A" + kind)) {
      renames.push_back({*file, fs::path(*base + kind)});
    }
  }
  std::string why;
  // The renaming starts only if the header copy succeeded. When the copy is what failed, `why` is
  // still empty and the message ends without a reason.
  if (!CopyTextFile(*parentHeader, newHeader) || !RenameAllOrNone(renames, &why)) {
    // Nothing was renamed: the parent stands as it was.
    std::error_code ec;
    fs::remove(newHeader, ec);
    ShowMessage("The additional information database could not be renamed" + (why.empty() ? "." : ": " + why + "."));
    reopenParent();
    return;
  }
  window_.UpdateCaption(newTable);
  bool accepted = false;
  // The shipment is cleared after the open and before the edit, so the form does not start with
  // the parent's value. A failed open leaves `accepted` false and is undone like a refused header.
  if (c.FileOpen(newTable, true)) {
    current_header_copy.shipment.Clear();
    accepted = c.EditHeaderInformation(true);
  }
  c.FileClose();

  if (!accepted) {
    ShowMessage(kRenameHeaderIncompleteText);
    std::vector<FileRename> back;
    // Undoes the renames last first, with the two names swapped: .DBF, .CDX, .FPT go back as .FPT,
    // .CDX, .DBF.
    for (auto it = renames.rbegin(); it != renames.rend(); ++it) back.push_back({it->to, it->from});
    if (RenameAllOrNone(back, &why)) {
      // The new name's files that the open made (an index, a memo file) and its header go.
      const std::optional<std::string> newBatch = BatchNameOfTable(newTable);
      // Must stay inside the successful branch: only then has the data left the new name. After a
      // failed renaming back, this would delete the table itself.
      if (newBatch) DeleteBatchFiles(data, *newBatch, BatchKinds({".DBF", ".CDX", ".FPT", ".HDR"}));
    } else {
      // The table stays under its new name rather than be lost.
      ShowMessage("The additional information database could not be renamed back: " + why);
    }
    reopenParent();
    return;
  }

  // The new batch stands with its accepted header: the parent goes, but for its archives.
  if (const std::optional<std::string> parentBatch = BatchNameOfTable(parentPath)) {
    // The last step that cannot be undone, reached only with the new batch complete and closed.
    DeleteBatchFiles(data, *parentBatch, AllBatchFilesExcept(kBackupArchiveKinds));
  }
  if (AskYesNo(kRenameOpenQuestion)) {
    if (c.FileOpen(newTable, true)) {
      window_.UpdateCaption(newTable);
      window_.SetMenuStateByCount();
    } else {
      ShowNoBatch();
    }
    window_.SetMenuState(4);
  } else {
    // Both batches are closed by now, so declining to open the new one leaves the window without a
    // batch.
    ShowNoBatch();
  }
}

}  // namespace plox
