// The windows of the reject-source question (a row of a label and a button per kind of reject
// file, and Cancel) and of the illegibles question (Check, the default, or Edit; Esc cancels).
#pragma once

#include <QDialog>

#include <array>

#include "entry/certificate/clsRejectsSource.h"

class QPushButton;

namespace plox {

class TfrmRejectsSource : public QDialog, public IRejectsSourceView {
  Q_OBJECT
 public:
  explicit TfrmRejectsSource(QWidget* parent = nullptr);
  void Run(TRejectsSource& source) override;
  QPushButton* Button(size_t row) const { return buttons_[row]; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  std::array<QPushButton*, 3> buttons_{};
  QPushButton* cancel_;
  TRejectsSource* source_ = nullptr;
};

class TfrmIllegible : public QDialog, public IIllegibleView {
  Q_OBJECT
 public:
  explicit TfrmIllegible(QWidget* parent = nullptr);
  std::optional<int> Run() override;
  QPushButton* CheckBtn() const { return check_; }
  QPushButton* EditBtn() const { return edit_; }

 private:
  QPushButton* check_;
  QPushButton* edit_;
  int choice_ = kIllegibleChoiceCheck;
};

}  // namespace plox
