#include "entry/tools/qtReportPrinting.h"

#include <memory>

#include "common/dialogs/frmStateList.h"
#include "entry/tools/clsReportViewer.h"

namespace plox {

void InstallReportViewerServices(QWidget* mainWindow, TQtReportPrinter::QPrinterFactory printers) {
  ReportViewerServices services;
  services.makePrinter = [mainWindow, printers] { return std::make_unique<TQtReportPrinter>(mainWindow, printers); };
  services.holdStatePicker = [](const std::string& tableFolder) -> std::shared_ptr<void> {
    return std::make_shared<TStateListHolder>(tableFolder);
  };
  SetReportViewerServices(std::move(services));
}

void RemoveReportViewerServices() { SetReportViewerServices({}); }

}  // namespace plox
