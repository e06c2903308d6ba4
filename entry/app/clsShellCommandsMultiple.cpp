// Generate VOREL200 File, Process Multiple and the command line that runs through it.
#include <exception>

#include "common/base/ProgramEnd.h"
#include "common/base/SessionEndStop.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/paths.h"
#include "entry/app/clsShellCommands.h"
#include "entry/batchfiles/clsImportExport.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/place_interval.h"

namespace plox {

namespace {

constexpr char kSeparator = fs::path::preferred_separator;

bool HoldsPathParts(const std::string& text) {
  return text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
         text.find("..") != std::string::npos;
}

}  // namespace

bool TShellCommands::Process200Click() {
  TOmnVorel& c = controller_;
  TImportExport writer(window_.State().TablePath);
  writer.SetWorkingRecords(&c.WorkRecord, &current_header_copy);
  // A run stopped by the program's end logs where it stopped (a program that is ending starts no
  // new file, and says so).
  writer.SetActionLog([&c](const std::string& text) { c.LogAction(text); });
  // Without a batch the writer gets record files of the data folder that open nothing.
  if (!c.MainFile) c.MainFile = std::make_unique<TVorelFile>(c.XbaseContext, fs::path(c.DataPath()), kMainFile);
  if (!c.AIFile) c.AIFile = std::make_unique<TVorelFile>(c.XbaseContext, fs::path(c.DataPath()), kMainFile);

  TExportServices services;
  services.openDictionaryTables = [] { open_dictionary_tables(); };
  services.placeOfInjuryCategory = [](std::string_view text) { return place_of_injury_category(text, 0); };
  services.editHeaderInformation = [&c] { return c.EditHeaderInformation(true); };
  services.externalsActive = [&c] { return c.ExternalsActive(); };
  services.qdwFolder = trim(c.QDWPath()).empty() ? c.ProgramFolderPath().string() : c.QDWPath();
  services.quiet = window_.State().ProcessingMultiple();
  writer.SetExportServices(std::move(services));

  const std::string path = c.MainFile->TablePath().string();
  bool written = writer.CreateVorel200InputFile(*c.MainFile, *c.AIFile, path);
  // The .ERN file follows, unless the .10N file was stopped because the program is ending.
  if (!c.BatchMode && !ProgramEndRequested()) c.WriteErnFile();

  // The rows marked as written reach the batch's files as it closes.
  if (c.FileIsOpen() && !c.FileClose()) written = false;
  if (!path.empty()) c.FileOpen(path, true);
  if (c.MainFile && c.MainFile->IsOpen()) {
    window_.SetMenuStateByCount();
    window_.UpdateCaption(path);
  }
  window_.SetMenuState(4);
  return written;
}

void TShellCommands::ProcessMultipleClick() {
  TOmnVorel& c = controller_;
  TMainWindowState& state = window_.State();
  state.SetProcessingMultiple(true);
  if (c.FileIsOpen()) {
    if (!c.BatchMode &&
        !AskYesNo(replace_substring(kMultipleStillOpenQuestion, "%s", c.CurrentFileName(), kGeneralLimit))) {
      state.SetProcessingMultiple(false);
      return;
    }
    c.FileClose();
  }
  window_.SetMenuState(5);
  bool done = false;
  try {
    done = ProcessMultipleFiles();
  } catch (...) {
    state.SetProcessingMultiple(false);
    window_.SetMenuState(1);
    throw;
  }
  window_.SetMenuState(1);
  state.SetProcessingMultiple(false);
  if (!c.BatchMode) ShowMessage(done ? kMultipleDoneText : kMultipleNotDoneText);
}

bool TShellCommands::ProcessMultipleFiles() {
  TOmnVorel& c = controller_;
  multiple_ = MultipleOutcome();
  if (c.FileIsOpen()) return false;
  window_.UpdateCaption("");
  std::unique_ptr<TVorelMergeFilesDlg> picker = CreateMergeFilesDlg();
  bool sequenceCheckOnly = false;
  if (!c.BatchSingleFile) {
    picker->FillSourceList(fs::path(c.DataPath()) / "*.DBF");
    picker->caption = kMultipleCaption;
    picker->srcLabel = kMultipleSourceLabel;
    picker->dstLabel = kMultipleChosenLabel;
    picker->checkBoxCaption = kSequenceCheckOnly;
    if (c.BatchMode) {
      picker->Show();
      picker->IncAllBtnClick();
    } else {
      picker->ShowModal();
    }
    sequenceCheckOnly = picker->checkBoxChecked;
  }

  if (!picker->HasChosenFiles() && !c.BatchSingleFile) {
    picker.reset();
    ShowMessage(kNoFilesText);
    multiple_.noFiles = true;
    return false;
  }

  std::vector<std::string> chosen;
  picker->GetChosenFiles(chosen);
  c.MultiFileCount = c.BatchSingleFile ? 1 : static_cast<int>(chosen.size());
  for (int i = 1; i <= c.MultiFileCount; ++i) {
    // A program that is ending takes no further batch in hand; the one it stopped counts failed.
    if (ProgramEndRequested()) {
      const int notTaken = c.MultiFileCount - i + 1;
      multiple_.failed += notTaken;
      std::vector<std::string> names;
      for (int j = i; j <= c.MultiFileCount; ++j) {
        names.push_back(c.BatchSingleFile ? BatchArgumentPath(c.BatchArgument, c.DataPath())
                                          : chosen[static_cast<size_t>(j - 1)]);
      }
      ShowMessage(BatchesNotTakenText(i - 1, c.MultiFileCount, names));
      break;
    }
    const std::string path = c.BatchSingleFile ? BatchArgumentPath(c.BatchArgument, c.DataPath())
                                               : c.DataPath() + kSeparator + chosen[static_cast<size_t>(i - 1)];
    const std::string name = fs::path(path).filename().string();
    c.SetLastFileOpened(path);
    c.MultiFileIndex = i;
    c.SetOpeningLastFile(true);
    ++multiple_.batches;
    bool complete = false;
    try {
      // A batch that cannot be opened is skipped: no run, no VOREL200 file, no sequence check.
      if (c.FileOpen()) {
        if (sequenceCheckOnly) {
          complete = c.SequenceCheck();
        } else if (c.ProcessAllRecords()) {
          const bool written = Process200Click();
          // A batch that the end of the session stopped gets no sequence check: its report would
          // stand beside the batch as if the batch had been processed.
          bool checked = false;
          if (ProgramEndRequested()) {
            const std::string batch = c.CurrentFileName().empty() ? path : c.CurrentFileName();
            ShowMessage("The sequence check of " + batch + " was not made: the batch was stopped by the end of the session.");
          } else {
            checked = c.SequenceCheck();
          }
          complete = written && checked;
        }
      } else if (TVorelFile::IsSpecialTableName(name)) {
        // The coder-time table lies among the batches; the open has said why it refuses it.
        --multiple_.batches;
        complete = true;
      }
    } catch (const std::exception& e) {
      ShowMessage(e.what());
    }
    if (!c.FileClose()) complete = false;
    if (!complete) ++multiple_.failed;
    c.SetLastFileOpened("");
    c.SetOpeningLastFile(false);
  }
  c.CloseDatabase();
  return true;
}

std::string TShellCommands::BatchesNotTakenText(long taken, long count, const std::vector<std::string>& notTaken) {
  std::string names;
  for (const std::string& name : notTaken) names += (names.empty() ? "" : ", ") + name;
  const std::string leaves = notTaken.size() == 1 ? names + " was not taken in hand"
                                                  : CountOf(static_cast<long>(notTaken.size()), "batch", "batches") +
                                                        " were not taken in hand: " + names;
  return SessionEndStopMessage("Process Multiple", CountOf(taken, count, "batch", "batches"), leaves);
}

std::string TShellCommands::BatchArgumentPath(const std::string& argument, const std::string& dataPath) {
  if (!HoldsPathParts(argument)) {
    if (argument.size() == 7) return dataPath + kSeparator + argument + ".dbf";
    if (argument.size() == 11) return dataPath + kSeparator + argument;
  }
  return argument;
}

int TShellCommands::RunCommandLine(const std::vector<std::string>& arguments) {
  TOmnVorel& c = controller_;
  bool failed = false;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (ProgramEndRequested()) {
      failed = true;
      ShowMessage(BatchesNotTakenText(static_cast<long>(at), static_cast<long>(arguments.size()),
                                      std::vector<std::string>(arguments.begin() + static_cast<long>(at), arguments.end())));
      break;
    }
    c.BatchArgument = argument;
    c.BatchMode = true;
    c.BatchSingleFile = argument != "*";
    try {
      ProcessMultipleClick();
    } catch (const std::exception& e) {
      ShowMessage(e.what());
      failed = true;
    }
    failed = failed || multiple_.failed > 0 || multiple_.noFiles;
  }
  c.BatchSingleFile = false;
  return failed ? kExitBatchFailed : kExitDone;
}

}  // namespace plox
