// The printouts' services in the program: the default printer over the main window, and the
// shared state picker held while a viewer lives (made only when none exists).
#pragma once

#include "common/dialogs/dlgReportVwr.h"

namespace plox {

// `printers` makes the QPrinter of each print (the tests' PDF printer); empty: the default printer.
void InstallReportViewerServices(QWidget* mainWindow, TQtReportPrinter::QPrinterFactory printers = {});
void RemoveReportViewerServices();

}  // namespace plox
