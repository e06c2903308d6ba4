// "QUIL Filter": the form of the query filter over TQuilFilter. The form copies its controls into
// the filter before each handler and shows the filter's state after it; the main window reads the
// returned file name after the form closed.
#pragma once

#include <QDialog>

#include <string>

#include "coding/frontend/clsQuilFilter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plox {
class TMaskEdit;
}

namespace plox::quil {

class TfrmQUILFilter : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 696;
  static constexpr int kHeight = 331;

  TfrmQUILFilter(const std::string& currentFile, QWidget* owner = nullptr);

  int ShowModal();
  const std::string& ReturnFileName() const { return filter_.ReturnFileName(); }
  TQuilFilter& Filter() { return filter_; }

  QComboBox* SearchArea() const { return cbSearchArea1_; }
  QComboBox* Operator() const { return cbOperator1_; }
  TMaskEdit* Value1() const { return mebValue1_; }
  TMaskEdit* Value2() const { return mebValue2_; }
  QLabel* Value2Label() const { return lblValue2_; }
  QRadioButton* ListOnly() const { return rbtnListOnly_; }
  QRadioButton* NewFile() const { return rbtnNewFile_; }
  QLineEdit* FileName() const { return tbFileName_; }
  QLabel* KindLabel() const { return lblQIN_; }
  QPushButton* SearchBtn() const { return btnSearch_; }
  QPushButton* ClearBtn() const { return btnClear_; }
  QPushButton* ExitBtn() const { return btnExit_; }

 private:
  void TakeControls();
  void ShowState();

  TQuilFilter filter_;
  QComboBox* cbSearchArea1_ = nullptr;
  QComboBox* cbOperator1_ = nullptr;
  TMaskEdit* mebValue1_ = nullptr;
  TMaskEdit* mebValue2_ = nullptr;
  QLabel* lblValue2_ = nullptr;
  QRadioButton* rbtnListOnly_ = nullptr;
  QRadioButton* rbtnNewFile_ = nullptr;
  QLineEdit* tbFileName_ = nullptr;
  QLabel* lblQIN_ = nullptr;
  QPushButton* btnSearch_ = nullptr;
  QPushButton* btnClear_ = nullptr;
  QPushButton* btnExit_ = nullptr;
};

// Tools > Filter's form, over `owner`.
void InstallQuilFilterForm(QWidget* owner);

}  // namespace plox::quil
