#include "entry/app/ToolDialogs.h"

#include "common/base/UserDialogs.h"
#include "entry/certificate/clsRejectsSource.h"

namespace plox {

namespace {
DeleteCertDialogRunner& DeleteRunner() {
  static DeleteCertDialogRunner runner;
  return runner;
}
DigitChangeRunner& DigitRunner() {
  static DigitChangeRunner runner;
  return runner;
}
RejectsSourceRunner& RejectsRunner() {
  static RejectsSourceRunner runner;
  return runner;
}
IllegibleChoiceRunner& IllegibleRunner() {
  static IllegibleChoiceRunner runner;
  return runner;
}
CoderStatsDialogRunner& CoderStatsRunner() {
  static CoderStatsDialogRunner runner;
  return runner;
}
}  // namespace

void SetDeleteCertDialogRunner(DeleteCertDialogRunner runner) { DeleteRunner() = std::move(runner); }
void RunDeleteCertDialog(TDeleteCertRules& rules) {
  if (DeleteRunner()) DeleteRunner()(rules);
}

void SetDigitChangeRunner(DigitChangeRunner runner) { DigitRunner() = std::move(runner); }
void RunDigitChange(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile) {
  if (DigitRunner()) DigitRunner()(buffer, aiFile, certFile);
}

void SetRejectsSourceRunner(RejectsSourceRunner runner) { RejectsRunner() = std::move(runner); }
std::string RunRejectsSourceDialog(IUtilities& utilities, const std::string& dataPath, bool forDatabase) {
  class View : public IRejectsSourceView {
   public:
    void Run(TRejectsSource& source) override {
      if (RejectsRunner()) RejectsRunner()(source);
    }
  } view;
  return RunRejectsSource(view, utilities, dataPath, forDatabase);
}

void SetIllegibleChoiceRunner(IllegibleChoiceRunner runner) { IllegibleRunner() = std::move(runner); }
std::optional<int> RunIllegibleChoiceDialog() {
  return IllegibleRunner() ? IllegibleRunner()() : std::nullopt;
}

void SetCoderStatsDialogRunner(CoderStatsDialogRunner runner) { CoderStatsRunner() = std::move(runner); }
int RunCoderStatsDialog(TCoderStatsDlgRules& rules) { return CoderStatsRunner() ? CoderStatsRunner()(rules) : int(mrCancel); }

}  // namespace plox
