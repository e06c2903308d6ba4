#include "entry/literal/process_services.h"

#include "common/base/UserDialogs.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

class ShellStandIn : public IProcessShell {
 public:
  std::string TablePath() const override { return table_folder().string(); }
  bool MultipleFileRun() const override { return false; }
  int CurrentFileNumber() const override { return 0; }
  int FileCount() const override { return 0; }
  bool ExternalProcessingOff() const override { return external_processing_off; }
  void SetMenuState(int) override {}
  void LogAction(const std::string&) override {}
};

class ResultsStandIn : public IProcessResults {
 public:
  int ShowResults(const ProcessResultsTexts&) override { return mrNo; }
  void PrintReport(const std::vector<std::string>&, const std::string&) override {}
};

ShellStandIn g_shellStandIn;
ResultsStandIn g_resultsStandIn;
IProcessShell* g_shell = nullptr;
IProcessResults* g_results = nullptr;

}  // namespace

IProcessShell& ProcessShell() { return g_shell != nullptr ? *g_shell : g_shellStandIn; }
IProcessResults& ProcessResults() { return g_results != nullptr ? *g_results : g_resultsStandIn; }
void SetProcessShell(IProcessShell* shell) { g_shell = shell; }
void SetProcessResults(IProcessResults* results) { g_results = results; }

ScopedProcessServices::ScopedProcessServices(IProcessShell* shell, IProcessResults* results)
    : shell_(g_shell), results_(g_results) {
  g_shell = shell;
  g_results = results;
}

ScopedProcessServices::~ScopedProcessServices() {
  g_shell = shell_;
  g_results = results_;
}

}  // namespace plox
