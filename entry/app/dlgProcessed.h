// "Processing Results": the counts of a processing run and the question whether to print them.
// Yes gives mrYes, No (also Enter and Esc) mrNo.
#pragma once

#include <QDialog>

#include "entry/app/ProcessingResults.h"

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

}  // namespace plox
