// "Processed Output Since Last "Process All Records" (Esc to Exit)": the modal view of a
// certificate's processed output (TProcOutputModel), opened with F6 from the certificate form.
// The form is filled while it is made; ShowProcessedOutput shows it only when the model found
// something to show (otherwise the model has said so).
#pragma once

#include <QDialog>

#include "entry/tools/clsProcOutput.h"

class QTableWidget;

namespace plox {

class TProcOutputFrm : public QDialog {
  Q_OBJECT
 public:
  // Centred over `centreOn` (the certificate form, else the main window); the grid filled.
  TProcOutputFrm(QWidget* centreOn, const CertRecord& record);

  bool HasProcessedData() const { return model_.HasProcessedData; }
  const TProcOutputModel& Model() const { return model_; }
  QTableWidget* ProcessGrid() const { return grid_; }
  int ShowModal();

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  TProcOutputModel model_;
  QTableWidget* grid_ = nullptr;
};

// F6: the view over `record`, shown modally when there is processed output.
void ShowProcessedOutput(const CertRecord& record, QWidget* centreOn);

}  // namespace plox
