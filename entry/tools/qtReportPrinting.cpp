#include "entry/tools/qtReportPrinting.h"

#include <memory>

#include "common/dialogs/frmStateList.h"
#include "common/dialogs/qtDialogSupport.h"
#include "entry/tools/clsReportViewer.h"

namespace plox {

void InstallReportViewerServices(QWidget* mainWindow, TQtReportPrinter::QPrinterFactory printers) {
  ReportViewerServices services;
  // A printer dialog belongs to the certificate window while one is shown (F7), else to the main
  // window.
  services.makePrinter = [mainWindow, printers] {
    return std::make_unique<TQtReportPrinter>(DialogOwner(mainWindow), printers);
  };
  services.holdStatePicker = [](const std::string& tableFolder) -> std::shared_ptr<void> {
    return std::make_shared<TStateListHolder>(tableFolder);
  };
  SetReportViewerServices(std::move(services));
}

void RemoveReportViewerServices() { SetReportViewerServices({}); }

}  // namespace plox
