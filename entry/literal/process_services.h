// What a processing run needs of the program around it, as two interfaces that the data-entry
// shell implements: the main window's services (its table folder, the multiple-file state, the
// external-cause switch, the menu state, the batch's action log) and the results form
// ("Processing Results" with its print question, and the printout of the results). Until the
// shell installs its own, stand-ins answer: the table folder is the dictionary module's, no
// multiple-file run, the external-cause switch as external_processing_off holds it, nothing
// shown, nothing logged, the results answered No.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plox {

class IProcessShell {
 public:
  virtual ~IProcessShell() = default;
  // The main window's table-folder text (the TablePath setting as the window holds it).
  virtual std::string TablePath() const = 0;
  // True while several files are processed one after the other, with the number of the current
  // file (from 1) and the number of files.
  virtual bool MultipleFileRun() const = 0;
  virtual int CurrentFileNumber() const = 0;
  virtual int FileCount() const = 0;
  // True while the main window shows "External cause processing is now turned OFF!": the coder
  // has switched the external-cause pass off. Asked for every record, since the coder may switch
  // it while a run goes on.
  virtual bool ExternalProcessingOff() const = 0;
  // Which menu commands are enabled (the run sets 3 once its results form has closed).
  virtual void SetMenuState(int state) = 0;
  // One line in the open batch's action log (kind .EEL).
  virtual void LogAction(const std::string& text) = 0;
};

// The value texts of the results form; an empty caption keeps the form's own ("Processing
// Results").
struct ProcessResultsTexts {
  std::string caption;
  std::string processedRecords;
  std::string processedTerms;
  std::string completeRecords;
  std::string completeTerms;
  std::string incompleteRecords;
  std::string incompleteTerms;
  std::string percentCompleteRecords;
  std::string percentCompleteTerms;
  std::string time;
};

class IProcessResults {
 public:
  virtual ~IProcessResults() = default;
  // Shows "Processing Results" modally with its question "Would you like to print the
  // processing results?"; answers mrYes or mrNo.
  virtual int ShowResults(const ProcessResultsTexts& results) = 0;
  // The report viewer: prints the lines, showing the title while printing.
  virtual void PrintReport(const std::vector<std::string>& lines, const std::string& title) = 0;
};

// The installed services (the stand-ins until a program installs its own).
IProcessShell& ProcessShell();
IProcessResults& ProcessResults();
// Installs the services (not owned); nullptr goes back to the stand-in.
void SetProcessShell(IProcessShell* shell);
void SetProcessResults(IProcessResults* results);

// Installs both for the lifetime of the object and restores the previous ones.
class ScopedProcessServices {
 public:
  ScopedProcessServices(IProcessShell* shell, IProcessResults* results);
  ~ScopedProcessServices();
  ScopedProcessServices(const ScopedProcessServices&) = delete;
  ScopedProcessServices& operator=(const ScopedProcessServices&) = delete;

 private:
  IProcessShell* shell_;
  IProcessResults* results_;
};

// Fakes for tests: they keep what the run asked of them.
class FakeProcessShell : public IProcessShell {
 public:
  std::string TablePath() const override { return tablePath; }
  bool MultipleFileRun() const override { return multipleFiles; }
  int CurrentFileNumber() const override { return currentFile; }
  int FileCount() const override { return fileCount; }
  bool ExternalProcessingOff() const override { return externalOff ? externalOff() : false; }
  void SetMenuState(int state) override { menuStates.push_back(state); }
  void LogAction(const std::string& text) override { actions.push_back(text); }

  std::string tablePath;
  bool multipleFiles = false;
  int currentFile = 0;
  int fileCount = 0;
  // Answers the external-cause switch; empty: on.
  std::function<bool()> externalOff;
  std::vector<int> menuStates;
  std::vector<std::string> actions;
};

class FakeProcessResults : public IProcessResults {
 public:
  int ShowResults(const ProcessResultsTexts& results) override {
    shown.push_back(results);
    if (onShow) onShow();
    return answer;
  }
  void PrintReport(const std::vector<std::string>& lines, const std::string& title) override {
    printed.push_back(lines);
    printTitles.push_back(title);
  }

  int answer = 7;  // mrNo
  // Runs while the results are shown.
  std::function<void()> onShow;
  std::vector<ProcessResultsTexts> shown;
  std::vector<std::vector<std::string>> printed;
  std::vector<std::string> printTitles;
};

}  // namespace plox
