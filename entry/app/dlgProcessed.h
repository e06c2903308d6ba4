// "Processing Results": the counts of a processing run and the question whether to print them.
// Yes gives mrYes, No (also Enter and Esc) mrNo.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "entry/app/ProcessingResults.h"
#include "entry/literal/process_services.h"

class QLabel;

namespace plox {

class TProcessedDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProcessedDlg(QWidget* owner = nullptr);

  // Puts the results into the value labels and the caption.
  void Show(const TProcessingResults& results);
  // Shows the form modally with the results; answers mrYes or mrNo.
  static int Run(const TProcessingResults& results, QWidget* owner = nullptr);

  QLabel* Value(const char* name) const;
};

// The results of a processing run as the run asks for them: this form, shown modally, and the
// printout through the report viewer of the shared dialogs.
class TProcessedResultsView : public IProcessResults {
 public:
  explicit TProcessedResultsView(QWidget* owner = nullptr) : owner_(owner) {}
  int ShowResults(const ProcessResultsTexts& results) override;
  void PrintReport(const std::vector<std::string>& lines, const std::string& title) override;

 private:
  QWidget* owner_;
};

// The form's texts of a run's results; an empty caption keeps "Processing Results".
TProcessingResults ProcessingResultsOf(const ProcessResultsTexts& texts);

}  // namespace plox
