// The demo without a display: the data-entry program's controller and its File > Import,
// Process > All Records and Tools > Sequence Check commands run over the demo folder with no
// window. The state input file named on the command line is imported into a new batch, every
// record is coded against the tables of the demo folder, the batch's certificate numbers are
// checked, and the messages, the processing results, the error listing and the sequence-check
// report are written to standard output. The program folder (with its settings file) is found as the
// program itself finds it (PLOX_PROGRAM_FOLDER).
//
//   plox_demo_run [--import-only] <state input file>
//
// Exits 0 when the import, the processing run and the sequence check all ended normally. With
// --import-only it stops after the import (the demo then hands the batch to OmnVOREL's batch
// mode) and exits 0 when the new batch was imported and opened.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/base/SharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/program_start.h"
#include "entry/app/ShellWindow.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/clsShellCommands.h"
#include "entry/literal/process_services.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

void PrintFile(const std::string& heading, const fs::path& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    std::cout << "(" << path.string() << " could not be read)\n";
    return;
  }
  std::cout << "\n===== " << heading << ": " << path.string() << " =====\n";
  for (char c : bytes) {
    if (c != '\r') std::cout << c;
  }
  std::cout << '\n';
}

// The import dialog answers with the file of the command line; reports are printed instead of
// shown. Every other dialog is the default one, which answers Cancel.
class DemoUtilities : public IUtilities {
 public:
  explicit DemoUtilities(std::string file) : file_(std::move(file)) {}
  bool ExecuteOpenDialog(TFileCmDlgInfo& info) override {
    info.FileName = file_;
    return true;
  }

 private:
  std::string file_;
};

class DemoReportViewer : public IReportViewer {
 public:
  void LoadFromFile(const std::string& path) override { PrintFile("report", path); }
  void AddLine(const std::string& line) override { std::cout << line << '\n'; }
  void SetCaption(const std::string&) override {}
  bool PrintReport(const std::string&) override { return false; }
  int ShowModal() override { return mrOk; }
};

class DemoDialogs : public ISharedDialogFactory {
 public:
  explicit DemoDialogs(std::string file) : file_(std::move(file)) {}
  std::unique_ptr<IUtilities> CreateUtilities() override { return std::make_unique<DemoUtilities>(file_); }
  std::unique_ptr<IOptionsDlg> CreateOptionsDlg() override { return DefaultSharedDialogs().CreateOptionsDlg(); }
  std::unique_ptr<INewFileQuery> CreateNewFileQuery() override { return DefaultSharedDialogs().CreateNewFileQuery(); }
  std::unique_ptr<IBackupDlg> CreateBackupDlg() override { return DefaultSharedDialogs().CreateBackupDlg(); }
  std::unique_ptr<IAboutBox> CreateAboutBox() override { return DefaultSharedDialogs().CreateAboutBox(); }
  std::unique_ptr<IReportViewer> CreateReportViewer() override { return std::make_unique<DemoReportViewer>(); }
  std::unique_ptr<ISequenceCheckDlg> CreateSequenceCheckDlg() override {
    // OK as the dialog was preset: the batch's own range, SERIES.
    return std::make_unique<TUnshownSequenceCheckDlg>(mrOk);
  }

 private:
  std::string file_;
};

// The results form: its figures printed, its print question answered No.
class DemoResults : public IProcessResults {
 public:
  int ShowResults(const ProcessResultsTexts& r) override {
    shown = true;
    std::cout << "\n===== " << (r.caption.empty() ? "Processing Results" : r.caption) << " =====\n"
              << "              Records  Terms\n"
              << "Processed     " << r.processedRecords << "  " << r.processedTerms << '\n'
              << "Complete      " << r.completeRecords << "  " << r.completeTerms << '\n'
              << "Incomplete    " << r.incompleteRecords << "  " << r.incompleteTerms << '\n'
              << "% Complete    " << r.percentCompleteRecords << "  " << r.percentCompleteTerms << '\n'
              << "Time          " << r.time << '\n';
    return mrNo;
  }
  void PrintReport(const std::vector<std::string>&, const std::string&) override {}
  bool shown = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool importOnly = argc == 3 && std::string(argv[1]) == "--import-only";
  if (argc != 2 && !importOnly) {
    std::cerr << "usage: plox_demo_run [--import-only] <state input file>\n";
    return 2;
  }
  const std::string input = fs::absolute(argv[argc - 1]).string();
  if (!fs::is_regular_file(input)) {
    std::cerr << "plox_demo_run: " << input << " is not a file\n";
    return 2;
  }

  if (const auto problem = ApplyProgramFolderFromEnvironment()) {
    std::cerr << "plox_demo_run: " << *problem << '\n';
    return 2;
  }

  BatchUserDialogs boxes([](const std::string& text) { std::cout << "[message] " << text << '\n'; });
  ScopedUserDialogs scopedBoxes(boxes);
  DemoDialogs dialogs(input);
  ScopedSharedDialogs scopedDialogs(dialogs);
  DemoResults results;

  TOmnVorel controller;
  TStateShellWindow window(controller);
  controller.AttachWindow(&window);
  bool ok = false;
  {
    TShellCommands commands(controller, window);
    std::cout << "Import of " << input << '\n';
    commands.FileImportClick();
    if (controller.FileIsOpen() && importOnly) {
      std::cout << "\nImported " << controller.CurrentFileName() << '\n';
      ok = true;
    } else if (controller.FileIsOpen()) {
      const std::string batch = controller.CurrentFileName();
      std::cout << "\nProcess > All Records over " << batch << '\n';
      SetProcessResults(&results);
      commands.ProcessAllClick();
      SetProcessResults(nullptr);
      PrintFile("error listing", fs::path(batch).replace_extension(".EER"));
      std::cout << "\nTools > Sequence Check over " << batch << '\n';
      const bool checked = controller.SequenceCheck();
      ok = results.shown && checked;
    } else {
      std::cout << "The import did not open a batch.\n";
    }
    controller.FileClose();
  }
  controller.AttachWindow(nullptr);
  return ok ? 0 : 1;
}
