// How the controller runs the dialogs of its batch tools without depending on the toolkit: the
// program installs each form at start-up (InstallToolDialogs in dlgDelCert.h); without a form
// installed (batch mode, logic tests) a dialog closes at once as with Esc.
//
// - The delete dialog: shown modally over its rules (clsDeleteCertRules.h), which do the work.
// - The certificate-digit change: shown modally over the open batch's certificate record buffer,
//   its additional-information record file and its certificate record file; it renumbers the
//   certificates of a range in both files and leaves them open.
// - The coder statistics' range of dates: shown modally over its rules (clsCoderStatsDlgRules.h);
//   mrOk when the ending date was accepted.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;
class TDeleteCertRules;
class TCoderStatsDlgRules;
class TRejectsSource;
class IUtilities;

using DeleteCertDialogRunner = std::function<void(TDeleteCertRules&)>;
void SetDeleteCertDialogRunner(DeleteCertDialogRunner runner);
void RunDeleteCertDialog(TDeleteCertRules& rules);

using DigitChangeRunner = std::function<void(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile)>;
void SetDigitChangeRunner(DigitChangeRunner runner);
void RunDigitChange(CertRecord& buffer, TVorelFile* aiFile, TVorelFile& certFile);

// The rejects-source question (TfrmRejectsSource) over its rules; without a form installed it
// closes at once with no file chosen. RunRejectsSourceDialog answers the chosen file, or empty.
using RejectsSourceRunner = std::function<void(TRejectsSource&)>;
void SetRejectsSourceRunner(RejectsSourceRunner runner);
std::string RunRejectsSourceDialog(IUtilities& utilities, const std::string& dataPath, bool forDatabase);
// Tools > Illegibles' question (TfrmIllegible): 0 Check, 1 Edit, nothing for Cancel (also when no
// form is installed).
using IllegibleChoiceRunner = std::function<std::optional<int>()>;
void SetIllegibleChoiceRunner(IllegibleChoiceRunner runner);
std::optional<int> RunIllegibleChoiceDialog();

using CoderStatsDialogRunner = std::function<int(TCoderStatsDlgRules&)>;
void SetCoderStatsDialogRunner(CoderStatsDialogRunner runner);
int RunCoderStatsDialog(TCoderStatsDlgRules& rules);

}  // namespace plox
