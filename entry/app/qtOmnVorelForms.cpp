#include "entry/app/qtOmnVorelForms.h"

#include "common/dialogs/dlgVorelMergeFiles.h"
#include "common/dialogs/qtDialogSupport.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsCertFormHost.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/app/dlgCertSearch.h"
#include "entry/app/dlgDelCert.h"
#include "entry/app/dlgHeaderInfo.h"
#include "entry/app/dlgProcessed.h"
#include "entry/app/frmFuncKey.h"
#include "entry/app/frmMainForm.h"
#include "entry/batchfiles/BuildQrjRules.h"
#include "entry/batchfiles/QCSampleRules.h"
#include "entry/batchfiles/dlgQCSample.h"
#include "entry/batchfiles/frmBuildQRJ.h"
#include "entry/certificate/clsCertPickers.h"
#include "entry/certificate/clsSpellChk.h"
#include "entry/certificate/frmCodeList.h"
#include "entry/certificate/frmEditBrowseCert.h"
#include "entry/certificate/frmExternCList.h"
#include "entry/certificate/frmSpellClass.h"
#include "entry/literal/process_services.h"
#include "entry/tools/clsFilterDialog.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/dlgFilter.h"
#include "entry/tools/frmProcOutput.h"
#include "entry/tools/qtReportPrinting.h"

namespace plox {

TOmnVorelForms::TOmnVorelForms(TOmnVorel& controller, TfrmMainForm& mainWindow) : controller_(controller) {
  TfrmMainForm* main = &mainWindow;
  InstallMergeFilesForm(main);
  InstallHeaderInfoDialog(main);
  InstallToolDialogs(main);
  InstallQCSampleDialog(main);
  InstallBuildQrjDialog(main);
  InstallFilterDialog(main);
  // A processing run shows its results over the main window.
  processResults_ = std::make_unique<TProcessedResultsView>(main);
  SetProcessResults(processResults_.get());

  pickerWindows_ = std::make_unique<TQtCertPickerWindows>(main);
  pickers_ = std::make_unique<TCertPickers>(*pickerWindows_);
  funcKeyFrm_ = std::make_unique<TFuncKeyFrm>(main);
  frmSpellClass_ = std::make_unique<TfrmSpellClass>(main);
  // The speller reads the word list of the table folder as it is known now; the library's
  // message when it cannot.
  spellChecker_ = TSpellChk::Create(controller.TablePath(), frmSpellClass_.get());
  // The spelling scan's progress window steps aside when the checker shows the scan's form.
  spellChecker_->SetHideProgress(&HideProgressWindow);

  // The certificate form's window, over the main window; what its keys open belongs to the
  // certificate window in front.
  TCertFormServices& certForms = controller.CertFormServices();
  certForms.makeView = [main](TEditBrowseCert& form) { return std::make_unique<TfrmEditBrowseCert>(form, main); };
  certForms.makeExternCListView = [main](TExternCList& picker) {
    return std::make_unique<TfrmExternCList>(picker, DialogOwner(main));
  };
  certForms.makeR88TextView = [main](TR88Text& box) { return std::make_unique<TfrmR88Text>(box, DialogOwner(main)); };
  certForms.pickers = pickers_.get();
  certForms.speller = spellChecker_.get();
  // The function-key card lives as long as the program: it belongs to the main window, and to the
  // certificate window while it is shown over it (that window's modal run leaves it the focus).
  TFuncKeyFrm* card = funcKeyFrm_.get();
  certForms.keyCardVisible = [card] { return card->isVisible(); };
  certForms.closeKeyCard = [card] { card->close(); };
  certForms.showKeyCard = [card, main] {
    LendToFrontWindow(card, main);
    card->show();
    card->raise();
    card->activateWindow();
  };
  // F5: the certificate search over the open batch.
  certForms.findCertificate = [&controller, main] {
    return TCertSearchFrm::Find(controller.MainFile.get(), DialogOwner(main));
  };
  // F6: the processed output, centred over the certificate form, else over the main window.
  certForms.showProcessedOutput = [main](const CertRecord& record) { ShowProcessedOutput(record, DialogOwner(main)); };
  // The printouts print on the default printer over the main window.
  InstallReportViewerServices(main);
}

TOmnVorelForms::~TOmnVorelForms() {
  controller_.CertFormServices() = TCertFormServices{};
  SetHeaderDialogRunner({});
  SetDeleteCertDialogRunner({});
  SetCoderStatsDialogRunner({});
  SetDigitChangeRunner({});
  SetRejectsSourceRunner({});
  SetIllegibleChoiceRunner({});
  SetQCSampleDialogRunner({});
  SetBuildQrjDialogRunner({});
  SetFilterDialogRunner({});
  RemoveReportViewerServices();
  SetProcessResults(nullptr);
  SetMergeFilesDlgFactory({});
}

}  // namespace plox
